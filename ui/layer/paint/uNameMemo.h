#pragma once
// TNameMemo: whole-number answers remembered by name (spelt exactly), for a question asked
// again and again about a few names, as painting asks for the ID of each cell's field. An open
// addressing table: a probe costs less than one in a node map, whose bucket is a division.
// Threads: one at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

class TNameMemo {
 public:
  using Answer = std::optional<int64_t>;

  // The answer remembered for the name; nullptr when there is none.
  const Answer* Find(std::string_view name) const {
    if (entries_.empty()) return nullptr;
    const Entry& entry = entries_[SlotOf(name)];
    return entry.used ? &entry.answer : nullptr;
  }
  void Remember(std::string_view name, Answer answer);
  void Clear();

 private:
  struct Entry {
    std::string name;
    Answer answer;
    bool used = false;
  };
  // The slot holding the name, or the free slot where it would go.
  size_t SlotOf(std::string_view name) const {
    const size_t mask = entries_.size() - 1;
    size_t i = Hash(name) & mask;
    while (entries_[i].used && entries_[i].name != name) i = (i + 1) & mask;
    return i;
  }
  // FNV-1a: names are short, and a call to a general hash costs more than the bytes do.
  static size_t Hash(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return static_cast<size_t>(hash ^ (hash >> 32));
  }
  void Grow();

  std::vector<Entry> entries_;  // a power of two in size, at most half used
  size_t used_ = 0;
};

}  // namespace mv
