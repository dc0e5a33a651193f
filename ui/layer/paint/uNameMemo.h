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
  const Answer* Find(std::string_view name) const;
  void Remember(std::string_view name, Answer answer);
  void Clear();

 private:
  struct Entry {
    std::string name;
    Answer answer;
    bool used = false;
  };
  size_t SlotOf(std::string_view name) const;
  void Grow();

  std::vector<Entry> entries_;  // a power of two in size, at most half used
  size_t used_ = 0;
};

}  // namespace mv
