#pragma once
// Menus declared in metadata: menus by name ("Платформа.Представления.Меню.ОписаниеМеню") and
// their items ("….ОписаниеЭлементовМеню": caption, position, the menu an item opens). Each row,
// through its entity list, answers IMenuDef or IMenuItemDef (and IEntity for any column).
//
// A menu's items are the item rows whose "ИДМеню" is the menu's "ИД", kept by the row and read
// again on every call once the item layer's list has changed; the item list keeps its data in
// "Позиция" order. An item's submenu is the menu row its "ИДПодменю" refers to, or none.
// A list refuses, when it is made, a layer that lacks a column its rows read.
// Threads: the thread of the system entity manager.

#include <string>

#include "engine/manager/uEntityListItf.h"

namespace mv {

inline constexpr const char* kMenuDefsLayer = "Платформа.Представления.Меню.ОписаниеМеню";
inline constexpr const char* kMenuItemDefsLayer = "Платформа.Представления.Меню.ОписаниеЭлементовМеню";

struct IMenuDef : virtual IEntity {
  MV_INTERFACE("{8B170A7A-761E-4CA5-BA31-9D885116310C}", IEntity);
  virtual void Set_Name(const std::string& name) = 0;
  // "Название".
  virtual std::string Get_Name() = 0;
  // IMenuItemDef rows.
  virtual ComPtr<IList> Get_Items() = 0;
  virtual int32_t Get_ID() = 0;
};

struct IMenuItemDef : virtual IEntity {
  MV_INTERFACE("{A42E727D-2C39-47F1-9AFC-4BE25013D1E2}", IEntity);
  // "Имя": the item's key in its menu view's item map.
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_MenuName() = 0;
  virtual void Set_MenuName(const std::string& name) = 0;
  virtual std::string Get_SubmenuName() = 0;
  virtual void Set_SubmenuName(const std::string& name) = 0;
  virtual void Set_Position(int32_t position) = 0;
  virtual int32_t Get_Position() = 0;
  // "Текст": the caption.
  virtual void Set_Text(const std::string& text) = 0;
  virtual std::string Get_Text() = 0;
  // The menu the item opens; empty for a plain item.
  virtual ComPtr<IMenuDef> Get_Submenu() = 0;
  virtual int32_t Get_ID() = 0;
  virtual int32_t Get_MenuID() = 0;
  virtual int32_t Get_SubmenuID() = 0;
};

// The first menu whose "Название" is `name` (exactly); empty when none, also without a started
// engine or a menu layer in its database.
ComPtr<IMenuDef> FindMenuDef(const std::string& name);

// Maps the menu layer, then the item layer, to their list classes in "Layers.EntityListFactory".
void RegisterMenuDefLists();

}  // namespace mv
