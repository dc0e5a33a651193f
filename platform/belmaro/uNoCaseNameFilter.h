#pragma once
// Which names a collection may hold, in any letter case, told without folding a whole name.
//
// Many names asked of a set's columns or a context's variables are not among them: such a name
// is mostly told apart by its number of characters and its first letter (TextShapeNoCase),
// several times cheaper than the case-insensitive hash a lookup would make. Names are never
// taken out: after a removal the filter may still let a name through, which costs only the
// lookup it would have made anyway. Not synchronized.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/belmaro/uText.h"

namespace mv {

class TNoCaseNameFilter {
 public:
  void Add(std::string_view name) {
    const size_t bit = TextShapeNoCase(name) % kBits;
    bits_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  // False only when no name added since the last Clear equals `name` without regard to case.
  bool MayHold(std::string_view name) const {
    const size_t bit = TextShapeNoCase(name) % kBits;
    return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  void Clear() { bits_ = {}; }

 private:
  static constexpr size_t kBits = 256;
  std::array<uint64_t, kBits / 64> bits_{};
};

}  // namespace mv
