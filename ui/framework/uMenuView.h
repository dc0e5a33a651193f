#pragma once
// Menus of screens built from menu metadata (uMenuDefs.h): the menu controls, the view of a menu
// and the evented object of each built item.
//
// TMainMenuControl holds a menu bar (a widget laid out like any control); TPopupMenuControl a
// pop-up menu, hidden until popped up. Both are TMenuControl, whose RootMenu takes the items.
//
// TMenuView, the adapter of a menu control:
//   "Имя"      reads the name last written. Writing stores the name, finds the menu
//              description whose "Название" is the value (exactly) and builds the menu from it:
//              the items built before are removed (a click can no longer reach them), then the
//              description's items are added in "Позиция" order (equal positions keep the
//              description's order), each with its caption, and each item that opens a submenu
//              gets the submenu's items the same way. A new item map holds every item's
//              TMenuItemConnectionPoints by its "Имя" at the top level and by dotted paths below
//              ("A", "A.B").
//   "Элемент"  reads the item map (Null until a menu is built).
// Other names go to TControlView; these two compare exactly. EnumProps adds ("Имя", 3, name) and
// ("Элемент", 13, map).
//
// TMenuItemConnectionPoints fires "Клик" (a new empty parameter collection) when its item is
// triggered; the item holds it as long as the item lives. A delegate asked for "Клик" in any
// letter case is a TControllerDelegate of "Клик". A failure of a listener ends that click: it is
// logged, not passed into the event loop.
//
// Errors: writing "Имя" with a name no description has raises EBaseException "Не удалось
// получить описание меню. Возможно оно не зарегистрировано." (method "Set_PropValue"): the name
// stays stored and the menu unchanged. A description that opens itself, directly or through its
// submenus, or nests deeper than 64 menus, is refused with its chain ("Описание меню содержит
// само себя: a -> b -> a"); the menu is then left empty.
// Threads: the GUI thread.

#include <QMenu>
#include <QPointer>

#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/controls/uControlView.h"
#include "ui/framework/uMenuDefs.h"

namespace mv {

class TMenuControl : public TControl {
 public:
  using TControl::TControl;
  // The widget whose actions are the top-level items.
  QWidget& RootMenu() const { return *Widget(); }
};

class TMainMenuControl : public TMenuControl {
 public:
  TMainMenuControl();
};

class TPopupMenuControl : public TMenuControl {
 public:
  TPopupMenuControl();
  QMenu& Menu() const { return static_cast<QMenu&>(RootMenu()); }
};

class TMenuItemConnectionPoints : public ComImplements<TEventedObject> {
 public:
  // The connection points of `item`, made its click handler.
  static ComPtr<TMenuItemConnectionPoints> Attach(QAction* item);
  QAction* Item() const { return item_; }

  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  void Click();

  QPointer<QAction> item_;
};

class TMenuView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

 private:
  TMenuControl& Control() const { return ControlAs<TMenuControl>("TMenuControl"); }
  void BuildMenu(IMenuDef& menu);
  void AddItems(QWidget& parent, IMenuDef& menu, const std::string& prefix);
  void RemoveItems();

  std::string name_;
  ComPtr<TInterfaceMap> items_;
};

}  // namespace mv
