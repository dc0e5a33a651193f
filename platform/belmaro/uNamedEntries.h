#pragma once
// Values kept under names that compare without regard to case, in the order they were first
// put (a name put again keeps its place). A lookup goes through a hash of the case-folded name,
// so registries of hundreds of classes answer without comparing the name with each of them.
// Not synchronized: one thread at a time, as the factories that hold them.

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/belmaro/uText.h"

namespace mv {

template <class Value>
class TNamedEntries {
 public:
  using Entry = std::pair<std::string, Value>;

  // The value put under `name` (any letter case); null when none.
  Value* Find(std::string_view name) {
    const auto it = positions_.find(FoldCase(name));
    return it == positions_.end() ? nullptr : &entries_[it->second].second;
  }

  // Puts `value` under `name`: a new name goes last, a known one keeps its place and first spelling.
  void Put(const std::string& name, Value value) {
    const auto [it, added] = positions_.try_emplace(FoldCase(name), entries_.size());
    if (added)
      entries_.emplace_back(name, std::move(value));
    else
      entries_[it->second].second = std::move(value);
  }

  void Erase(std::string_view name) {
    const auto it = positions_.find(FoldCase(name));
    if (it == positions_.end()) return;
    const size_t at = it->second;
    positions_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [folded, position] : positions_)
      if (position > at) --position;
  }

  // Every entry in order; a copy may be walked while the entries change.
  const std::vector<Entry>& Entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  void Clear() {
    entries_.clear();
    positions_.clear();
  }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> positions_;
};

}  // namespace mv
