#pragma once
// The main menu of a section as data, and the menu array through which the host merges it into
// its frame (IProjectManager.AddMenu / ReplaceMenu, platform/host/uHostItf.h).
//
// Menu array of one item: a variant array indexed 0 to 6 —
//   0 caption; 1 0x200 for a radio item, else 0;
//   2 -1 for a hidden item, else 8 when checked, bitwise with 3 when disabled;
//   3 the item's command ID;
//   4 the item's own bitmap handle, else the image list's handle when the item's image index lies
//     inside the list, else 0;  5 that image index when the list is used, else -1;
//   6 only for an item with children: the array (0 to count - 1) of their menu arrays, in order.
// A whole main menu is its root item's array enlarged to 0 to 8: 7 an interface reference (none)
// and 8 the integer -1.
//
// Host thread; nothing is locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

inline constexpr int32_t kMenuRadioItemType = 0x200;
inline constexpr int32_t kMenuItemHidden = -1;
inline constexpr int32_t kMenuItemChecked = 8;
inline constexpr int32_t kMenuItemDisabled = 3;  // grayed and disabled

// The images the menu's items refer to by index.
struct TMenuImageList {
  int64_t handle = 0;
  int32_t count = 0;
};

// One menu item. Every item added under another gets a command ID unique within the process, by
// which the host tells the clicks on merged menus apart.
class TMenuItem {
 public:
  explicit TMenuItem(std::string itemCaption = {}) : caption(std::move(itemCaption)) {}
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  std::string caption;
  bool radioItem = false;
  bool visible = true;
  bool checked = false;
  bool enabled = true;
  int64_t bitmap = 0;      // the item's own bitmap handle; 0 for none
  int32_t imageIndex = -1;  // in the menu's image list
  std::function<void()> onClick;

  // Adds a child at the end.
  TMenuItem& Add(std::string childCaption);
  const std::vector<std::unique_ptr<TMenuItem>>& Children() const { return children_; }
  int32_t CommandID() const { return commandID_; }

 private:
  int32_t commandID_ = 0;
  std::vector<std::unique_ptr<TMenuItem>> children_;
};

// A main menu: an invisible root whose children are the items of the menu bar.
class TMainMenu {
 public:
  TMenuItem& Root() { return root_; }
  TMenuImageList images;

  // The menu array of the root enlarged to 0 to 8 (see above).
  Variant MenuArray() const;
  // The menu array of one item and its children.
  Variant ItemArray(const TMenuItem& item) const;
  // Runs the click handler of the item with `commandID` (when it has one); false when no item of
  // the menu has that ID.
  bool DispatchCommand(int32_t commandID);

 private:
  TMenuItem root_;
};

}  // namespace mv
