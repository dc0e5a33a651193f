/*
 * Keeps a section's tool buttons paired with their click handlers and serves both to the host by
 * index.
 */
#include "com/uSectionToolButtons.h"

#include <string>

namespace mv {

void TToolButtonList::Add(TToolButton button, std::function<void()> onClick) {
  buttons_.push_back({std::move(button), std::move(onClick)});
}

// The single range check behind Button and Click; an empty list rejects every index. The reference
// holds until the next Add, which may move the entries.
TToolButtonList::TEntry& TToolButtonList::EntryAt(int32_t index) {
  if (index < 0 || index >= Count())
    throw EComError(DISP_E_BADINDEX, "Кнопки с номером " + std::to_string(index) + " нет в списке");
  return buttons_[static_cast<size_t>(index)];
}

TToolButton TToolButtonList::Button(int32_t index) { return EntryAt(index).button; }

void TToolButtonList::Click(int32_t index) {
  TEntry& entry = EntryAt(index);
  if (entry.onClick) entry.onClick();
}

}  // namespace mv
