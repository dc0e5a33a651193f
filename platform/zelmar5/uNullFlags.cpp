#include "platform/zelmar5/uNullFlags.h"

#include <array>
#include <cstring>

namespace mv {

void NullFlags::Resize(size_t slots) {
  // Bits past the size stay set, so the slots a later growth brings in are null already.
  if (slots < size_) {
    words_.resize(WordsFor(slots));
    if (slots % kBits != 0) words_.back() |= ~uint64_t{0} << (slots % kBits);
  } else {
    words_.resize(WordsFor(slots), ~uint64_t{0});
  }
  size_ = slots;
}

namespace {

// The eight bits of a byte spread to the low bits of eight bytes, lowest bit first.
constexpr std::array<uint64_t, 256> SpreadTable() {
  std::array<uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned j = 0; j < 8; ++j)
      if (bits & (1u << j)) table[bits] |= uint64_t{1} << (8 * j);
  return table;
}
constexpr std::array<uint64_t, 256> kSpread = SpreadTable();

}  // namespace

bool NullFlags::AnyNull(const uint64_t* words, size_t first, size_t last) {
  const size_t head = first / kBits, tail = last / kBits;
  const uint64_t fromFirst = ~uint64_t{0} << (first % kBits);
  const uint64_t toLast = ~uint64_t{0} >> (kBits - 1 - last % kBits);
  if (head == tail) return (words[head] & fromFirst & toLast) != 0;
  uint64_t any = (words[head] & fromFirst) | (words[tail] & toLast);
  for (size_t w = head + 1; w < tail; ++w) any |= words[w];
  return any != 0;
}

void NullFlags::KeepValues(const uint64_t* words, size_t first, size_t n, uint8_t* mask) {
  if (n == 0) return;
  // Columns mostly hold no nulls: a range without any leaves the mask as it is.
  if (!AnyNull(words, first, first + n - 1)) return;
  size_t i = 0;
  // Eight slots at a time: their flags, taken from one word or two, become eight bytes.
  for (; i + 8 <= n; i += 8) {
    const size_t slot = first + i;
    const size_t shift = slot % kBits;
    uint64_t flags = words[slot / kBits] >> shift;
    if (shift > kBits - 8) flags |= words[slot / kBits + 1] << (kBits - shift);  // slot + 7 lies there
    uint64_t bytes;
    std::memcpy(&bytes, mask + i, sizeof bytes);
    bytes &= kSpread[~flags & 0xFF];
    std::memcpy(mask + i, &bytes, sizeof bytes);
  }
  for (; i < n; ++i) mask[i] &= static_cast<uint8_t>(!IsNull(words, first + i));
}

}  // namespace mv
