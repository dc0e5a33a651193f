/*
 * Reads and writes a string of bytes at a position that may lie past the end. Seek and SetSize can
 * leave it there; Read then yields nothing, and Write fills the gap.
 */
#include "platform/com/uStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace mv {

HRESULT TMemoryStream::Read(void* buffer, uint32_t count, uint32_t* read) {
  if (!buffer && count) return E_POINTER;
  // Guards the unsigned subtraction: with 5 bytes and position 8 it would wrap instead of giving
  // 0.
  const uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const auto n = static_cast<uint32_t>(std::min<uint64_t>(count, available));
  if (n) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  if (read) *read = n;
  return n == count ? S_OK : S_FALSE;
}

HRESULT TMemoryStream::Write(const void* buffer, uint32_t count, uint32_t* written) {
  if (written) *written = 0;
  if (!buffer && count) return E_POINTER;
  try {
    // Zero bytes fill a gap: size 3, position 5 and count 2 give size 7, with bytes 3 and 4 zero.
    if (bytes_.size() < position_ + count) bytes_.resize(position_ + count, '\0');
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  }
  if (count) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  if (written) *written = count;
  return S_OK;
}

HRESULT TMemoryStream::Seek(int64_t move, uint32_t origin, uint64_t* position) {
  int64_t base = 0;
  switch (origin) {
    case soFromBeginning: base = 0; break;
    case soFromCurrent: base = static_cast<int64_t>(position_); break;
    case soFromEnd: base = static_cast<int64_t>(bytes_.size()); break;
    default: return E_INVALIDARG;
  }
  // Tested before adding so that the sum cannot overflow; from base 10, -10 is accepted and -11
  // refused.
  if (move < -base || move > INT64_MAX - base) return E_INVALIDARG;
  position_ = static_cast<uint64_t>(base + move);
  if (position) *position = position_;
  return S_OK;
}

HRESULT TMemoryStream::SetSize(uint64_t size) {
  try {
    bytes_.resize(size, '\0');
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace mv
