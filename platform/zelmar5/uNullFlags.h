#pragma once
// The null flags of a column: one bit per slot (set = null), so a column of a million values
// spends 125 KB on them instead of a megabyte. Slots past the size read as null, so growing
// makes the new slots null without touching them one by one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv {

class NullFlags {
 public:
  static constexpr size_t kBits = 64;

  void Reserve(size_t slots) { words_.reserve(WordsFor(slots)); }
  // New slots are null.
  void Resize(size_t slots);

  bool IsNull(size_t slot) const { return IsNull(words_.data(), slot); }
  void SetNull(size_t slot) { words_[slot / kBits] |= Bit(slot); }
  void SetNotNull(size_t slot) { words_[slot / kBits] &= ~Bit(slot); }
  void Put(size_t slot, bool isNull) { isNull ? SetNull(slot) : SetNotNull(slot); }

  // The words, bit i % 64 of word i / 64 for slot i, for loops over many slots.
  const uint64_t* Words() const { return words_.data(); }
  static bool IsNull(const uint64_t* words, size_t slot) { return (words[slot / kBits] >> (slot % kBits)) & 1; }
  // Whether any of the slots first..last (both included, first <= last) is null: a loop over rows
  // within them that finds none may skip the per-row check.
  static bool AnyNull(const uint64_t* words, size_t first, size_t last);
  // Clears the mask bytes (0 or 1 each) of the null ones among the n slots from `first`, eight
  // at a time, so a condition can fill the mask first without taking bits apart per slot.
  static void KeepValues(const uint64_t* words, size_t first, size_t n, uint8_t* mask);

 private:
  static size_t WordsFor(size_t slots) { return (slots + kBits - 1) / kBits; }
  static uint64_t Bit(size_t slot) { return uint64_t{1} << (slot % kBits); }

  std::vector<uint64_t> words_;
  size_t size_ = 0;
};

}  // namespace mv
