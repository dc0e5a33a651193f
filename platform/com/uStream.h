#pragma once
// The stream interface of the object model (a sequence of bytes with a position), and a stream
// over bytes in memory.

#include <cstdint>
#include <string>

#include "platform/com/uComObject.h"

namespace mv {

enum TStreamSeekOrigin : uint32_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

struct IStream : virtual IUnknown {
  MV_INTERFACE("{0000000C-0000-0000-C000-000000000046}", IUnknown);
  // Reads up to `count` bytes at the position and moves past them; `read` (when given) gets
  // how many came: fewer than asked only at the end (S_FALSE then).
  virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* read) = 0;
  // Writes `count` bytes at the position, growing the stream as needed.
  virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
  // Moves the position by `move` from the origin; `position` (when given) gets the new one.
  // A position before the start is refused (E_INVALIDARG).
  virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) = 0;
  // Cuts or extends (with zero bytes) the stream; the position stays.
  virtual HRESULT SetSize(uint64_t size) = 0;
};

// A stream over bytes in memory, positioned at its start. One thread at a time.
class TMemoryStream : public ComImplements<ComObjectRoot, IStream> {
 public:
  explicit TMemoryStream(std::string bytes = {}) : bytes_(std::move(bytes)) {}

  HRESULT Read(void* buffer, uint32_t count, uint32_t* read) override;
  HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override;
  HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) override;
  HRESULT SetSize(uint64_t size) override;

  const std::string& Bytes() const { return bytes_; }
  uint64_t Position() const { return position_; }

 private:
  std::string bytes_;
  uint64_t position_ = 0;
};

}  // namespace mv
