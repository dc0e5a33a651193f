#pragma once
// Data packets: a dataset's fields and rows as one self-checking byte string, the form in which
// the remote registry keeps the interface structure and the restriction settings
// (metaeditors/docs/packets-and-remote-registry.md describes the layout).
//
// Writing never fails for an open or closed set (its visible rows are written). Reading checks
// the whole packet before it touches the target: a packet of another kind or version, one cut
// short, one with bytes after its end or with counts beyond the limits below raises
// EDataPacketError, and the target is then left as it was; the reader never reads past the end.
// Threads: the caller's; no state of its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

inline constexpr uint16_t kDataPacketVersion = 1;
// Bounds a packet may not exceed (a registry value is no bulk store).
inline constexpr uint32_t kMaxPacketFields = 1024;
inline constexpr uint32_t kMaxPacketRows = 1'000'000;
inline constexpr uint32_t kMaxPacketFieldName = 255;

class EDataPacketError : public EBaseException {
 public:
  EDataPacketError(const std::string& message, std::string methodName);
};

// The fields (name, type, size) and the visible rows of `source`.
std::string WriteDataPacket(TStaticSet& source);
// Replaces the fields and rows of `target` by those of the packet; the rows come in unchanged
// (no pending updates) and the set is left open on its first row.
void ReadDataPacket(std::string_view packet, TStaticSet& target);

}  // namespace mv::documents
