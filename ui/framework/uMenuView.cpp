/*
 * Turns a menu description into live Qt menus and actions, and gives each built action an evented
 * object that reports its click. Writing the view's name finds the description, clears what was
 * built before and walks the items recursively, so a nested menu is filled by the same code as the
 * top level. Widgets and the map from dotted path to evented object are replaced together and have
 * to stay in step. Clicks then travel from the Qt action through its evented object to the
 * connected listeners.
 */
#include "ui/framework/uMenuView.h"

#include <QAction>
#include <QMenuBar>
#include <algorithm>
#include <vector>

#include "engine/components/uNameChainGuard.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kClick = "Клик";
// Past this depth menus are taken for a loop even when no name repeats.
constexpr size_t kMaxMenuNesting = 64;

// Nested AddItems calls on one thread share this chain through their guards, which is how a menu
// met again inside itself is noticed.
std::vector<std::string>& BuildChain() {
  thread_local std::vector<std::string> chain;
  return chain;
}

// The menu's items by position; equal positions keep the description's order.
std::vector<ComPtr<IMenuItemDef>> OrderedItems(IMenuDef& menu) {
  std::vector<ComPtr<IMenuItemDef>> items;
  ComPtr<IList> list = menu.Get_Items();
  // A missing list gives no items, and an entry that does not offer IMenuItemDef is skipped.
  for (int32_t i = 0; list && i < list->Size(); ++i)
    if (auto item = list->Get(i).As<IMenuItemDef>()) items.push_back(item);
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a->Get_Position() < b->Get_Position(); });
  return items;
}

}  // namespace

TMainMenuControl::TMainMenuControl() : TMenuControl(new QMenuBar()) { SetClassName("TMainMenuControl"); }

TPopupMenuControl::TPopupMenuControl() : TMenuControl(new QMenu()) {
  SetClassName("TPopupMenuControl");
  SetVisible(false);
}

// --- items ---

ComPtr<TMenuItemConnectionPoints> TMenuItemConnectionPoints::Attach(QAction* item) {
  auto points = MakeCom<TMenuItemConnectionPoints>();
  // The pointer is a QPointer: Item() answers null once Qt has deleted the action, even if this
  // object is still held through the map.
  points->item_ = item;
  // The item holds its handler: the handler lives while a click can reach it.
  QObject::connect(item, &QAction::triggered, item, [points] { points->Click(); });
  return points;
}

void TMenuItemConnectionPoints::Click() {
  try {
    FireEvent(kClick, MakeCom<TParamValues>().Get());
  } catch (const std::exception& error) {
    // Exceptions must not cross the event loop that delivered the click.
    Log::Format(LogLevel::Error, ClassName(), "Ошибка обработки выбора пункта меню: {}", error.what());
  }
}

ComPtr<IControllerDelegate> TMenuItemConnectionPoints::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kClick)) return MakeCom<TControllerDelegate>(kClick, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TMenuItemConnectionPoints::EnumConnectionPoints() {
  constexpr std::string_view names[] = {kClick};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), names);
}

// --- the view ---

Variant TMenuView::Get_PropValue(const std::string& name) {
  if (name == "Имя") return Variant(name_);
  // Each build makes a new map, so a map read earlier goes on listing the items of the earlier
  // build.
  if (name == "Элемент") return items_ ? Variant(ComPtr<IInterfaceMap>(items_)) : Variant();
  return TControlView::Get_PropValue(name);
}

void TMenuView::Set_PropValue(const std::string& name, const Variant& value) {
  if (name != "Имя") return TControlView::Set_PropValue(name, value);
  name_ = value.AsString();
  // The lookup has to come before BuildMenu, whose first act is to clear the menu.
  ComPtr<IMenuDef> menu = FindMenuDef(name_);
  if (!menu)
    throw EBaseException(ClassName(), "Не удалось получить описание меню. Возможно оно не зарегистрировано.",
                         "Set_PropValue");
  BuildMenu(*menu);
}

ComPtr<IList> TMenuView::EnumProps() {
  ComPtr<IList> list = TControlView::EnumProps();
  list->Add(MakePropDescription("Имя", pkString, Variant(name_)));
  list->Add(MakePropDescription("Элемент", pkSubAccessor, items_ ? Variant(ComPtr<IInterfaceMap>(items_)) : Variant()));
  return list;
}

void TMenuView::BuildMenu(IMenuDef& menu) {
  RemoveItems();
  items_ = MakeCom<TInterfaceMap>();
  try {
    AddItems(Control().RootMenu(), menu, "");
  } catch (...) {
    // AddItems adds actions as it goes, so a failure deep down leaves a half-built menu; widgets
    // and map are both reset before the error goes on.
    RemoveItems();
    items_ = MakeCom<TInterfaceMap>();
    throw;
  }
}

void TMenuView::AddItems(QWidget& parent, IMenuDef& menu, const std::string& prefix) {
  // The guard lives for the whole call, so the name stays in the chain while the submenus below
  // are built.
  TNameChainGuard guard(BuildChain(), menu.Get_Name(), kMaxMenuNesting, ClassName(), "Описание меню содержит само себя",
                        "Описания меню вложены глубже 64 уровней");
  for (const ComPtr<IMenuItemDef>& item : OrderedItems(menu)) {
    const QString caption = QString::fromStdString(item->Get_Text());
    ComPtr<IMenuDef> submenu = item->Get_Submenu();
    QMenu* opened = submenu ? new QMenu(caption, &parent) : nullptr;
    // A submenu is represented in its parent by its own menu action, so both kinds of item are
    // added and attached alike.
    QAction* action = opened ? opened->menuAction() : new QAction(caption, &parent);
    parent.addAction(action);
    // An item "B" under "A" comes with prefix "A." and gets path "A.B"; its own children then get
    // prefix "A.B.".
    const std::string path = prefix + item->Get_Name();
    items_->Put(path, ComPtr<IUnknown>(static_cast<IEventedObject*>(TMenuItemConnectionPoints::Attach(action).Get())));
    if (opened) AddItems(*opened, *submenu, path + ".");
  }
}

// Removed at once and deleted later: the click being handled may be one of them.
void TMenuView::RemoveItems() {
  QWidget& root = Control().RootMenu();
  // actions() returns a copy of the list, so removing from the widget does not disturb the loop.
  for (QAction* action : root.actions()) {
    root.removeAction(action);
    // A submenu's action belongs to its QMenu, so deleting the menu takes the action along, and
    // also the nested menus and actions parented to it.
    if (QMenu* opened = action->menu()) opened->deleteLater();
    else action->deleteLater();
  }
}

}  // namespace mv
