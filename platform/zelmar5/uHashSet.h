#pragma once
// A set of 64-bit hashes by open addressing, for filters that rule most values out before
// comparing any: whether a hash is in it takes a probe or two. The table is sized once for at
// most `most` distinct hashes and stays at most half full. Hashes that differ only in their lowest
// bit count as one (that bit marks a taken place), so a hit means "maybe", a miss "surely not".
//
// A set made without room holds nothing and must not be asked. Not for use by two threads at
// once while one adds.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv {

class THashSet {
 public:
  THashSet() = default;
  explicit THashSet(size_t most) {
    size_t size = 64;
    while (size < most * 2) size *= 2;
    places_.assign(size, 0);
  }

  // At most `most` distinct hashes in all.
  void Add(uint64_t h) {
    const size_t mask = places_.size() - 1;
    h |= 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      if (places_[i] == h) return;
      if (places_[i] == 0) {
        places_[i] = h;
        ++distinct_;
        return;
      }
    }
  }
  bool Holds(uint64_t h) const {
    const size_t mask = places_.size() - 1;
    h |= 1;
    for (size_t i = h & mask; places_[i] != 0; i = (i + 1) & mask)
      if (places_[i] == h) return true;
    return false;
  }
  size_t Distinct() const { return distinct_; }

 private:
  std::vector<uint64_t> places_;  // 0: free
  size_t distinct_ = 0;
};

}  // namespace mv
