#include "ui/layer/paint/uNameMemo.h"

#include <functional>

namespace mv {

// The slot holding the name, or the free slot where it would go.
size_t TNameMemo::SlotOf(std::string_view name) const {
  const size_t mask = entries_.size() - 1;
  size_t i = std::hash<std::string_view>{}(name) & mask;
  while (entries_[i].used && entries_[i].name != name) i = (i + 1) & mask;
  return i;
}

const TNameMemo::Answer* TNameMemo::Find(std::string_view name) const {
  if (entries_.empty()) return nullptr;
  const Entry& entry = entries_[SlotOf(name)];
  return entry.used ? &entry.answer : nullptr;
}

void TNameMemo::Remember(std::string_view name, Answer answer) {
  if (2 * (used_ + 1) > entries_.size()) Grow();
  Entry& entry = entries_[SlotOf(name)];
  if (!entry.used) {
    entry = {std::string(name), answer, true};
    ++used_;
  }
  entry.answer = answer;
}

void TNameMemo::Clear() {
  entries_.clear();
  used_ = 0;
}

void TNameMemo::Grow() {
  std::vector<Entry> old(entries_.empty() ? 16 : entries_.size() * 2);
  old.swap(entries_);
  for (Entry& entry : old)
    if (entry.used) entries_[SlotOf(entry.name)] = std::move(entry);
}

}  // namespace mv
