/*
 * Builds the nested variant arrays that describe a menu to the host, and routes a command ID back
 * to the item's click handler. Add gives each child its ID, ItemArray puts that ID into the item's
 * array, and DispatchCommand searches the tree for it. The item tree itself is the only lookup
 * structure, so a change to it shows in the next array or dispatch.
 */
#include "com/uSectionMenu.h"

#include <atomic>

namespace mv {

namespace {
std::atomic<int32_t> lastCommandID{0};

// Hidden is tested first because -1 has all bits set and cannot be combined. A checked, disabled
// item gives 8 | 3 = 11.
int32_t StateBits(const TMenuItem& item) {
  if (!item.visible) return kMenuItemHidden;
  return (item.checked ? kMenuItemChecked : 0) | (item.enabled ? 0 : kMenuItemDisabled);
}

// Depth first, testing the children but not `item` itself, so the root's ID 0 finds nothing.
const TMenuItem* FindByCommand(const TMenuItem& item, int32_t commandID) {
  for (const auto& child : item.Children()) {
    if (child->CommandID() == commandID) return child.get();
    if (const TMenuItem* found = FindByCommand(*child, commandID)) return found;
  }
  return nullptr;
}
}  // namespace

TMenuItem& TMenuItem::Add(std::string childCaption) {
  auto child = std::make_unique<TMenuItem>(std::move(childCaption));
  // The increment comes first, so IDs start at 1 and 0 is left to items that were never added.
  child->commandID_ = ++lastCommandID;
  children_.push_back(std::move(child));
  return *children_.back();
}

Variant TMainMenu::ItemArray(const TMenuItem& item) const {
  const bool usesImageList = item.bitmap == 0 && item.imageIndex >= 0 && item.imageIndex < images.count;
  std::vector<Variant> fields = {
      Variant(item.caption),
      Variant(item.radioItem ? kMenuRadioItemType : 0),
      Variant(StateBits(item)),
      Variant(item.CommandID()),
      Variant(item.bitmap != 0 ? item.bitmap : usesImageList ? images.handle : int64_t{0}),
      Variant(usesImageList ? item.imageIndex : -1),
  };
  if (!item.Children().empty()) {
    std::vector<Variant> children;
    children.reserve(item.Children().size());
    for (const auto& child : item.Children()) children.push_back(ItemArray(*child));
    fields.push_back(Variant::MakeArray(std::move(children)));
  }
  return Variant::MakeArray(std::move(fields));
}

Variant TMainMenu::MenuArray() const {
  std::vector<Variant> fields = ItemArray(root_).Array().Items();
  // ItemArray gives a childless root 6 fields and any other 7; both must grow to 9 before index 8
  // is set.
  fields.resize(9);  // index 6 stays empty for a root without items, 7 holds no interface
  fields[8] = Variant(-1);
  return Variant::MakeArray(std::move(fields));
}

bool TMainMenu::DispatchCommand(int32_t commandID) {
  const TMenuItem* item = FindByCommand(root_, commandID);
  if (!item) return false;
  if (item->onClick) item->onClick();
  return true;
}

}  // namespace mv
