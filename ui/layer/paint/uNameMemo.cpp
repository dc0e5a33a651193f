/*
 * Fills and grows the hash table of remembered names, keeping enough slots free for the header's
 * probe loop to end.
 */
#include "ui/layer/paint/uNameMemo.h"

namespace mv {

void TNameMemo::Remember(std::string_view name, Answer answer) {
  // With 16 slots the eighth name still fits (16 > 16 is false); before the ninth the table grows
  // to 32.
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
