/*
 * Answers the menu interfaces from metadata rows. The two row classes take reading, writing and
 * the search for related rows from TDefinitionRow and refer to each other by key: a menu leads to
 * its items and an item to the menu it opens, so calling Get_Items and Get_Submenu in turn walks
 * the whole menu tree. The list classes name the columns their layers must have, and FindMenuDef
 * is the way in by name.
 */
#include "ui/framework/uMenuDefs.h"

#include "engine/components/uDefinitionList.h"
#include "engine/components/uControllersDef.h"
#include "engine/manager/uEntityListFactory.h"
#include "ui/framework/uDefinitionRow.h"

namespace mv {

namespace {

class TMenuDef : public ComImplements<TDefinitionRow, IMenuDef> {
 public:
  using ComImplements::ComImplements;
  void Set_Name(const std::string& name) override { Write("Название", name); }
  std::string Get_Name() override { return Text("Название"); }
  ComPtr<IList> Get_Items() override { return Children(items_, kMenuItemDefsLayer, "ИДМеню"); }
  int32_t Get_ID() override { return Get_AttributeValue("ИД").AsInt32Or(0); }

 private:
  ComPtr<IList> items_;
};

class TMenuItemDef : public ComImplements<TDefinitionRow, IMenuItemDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_Name() override { return Text("Имя"); }
  void Set_Name(const std::string& name) override { Write("Имя", name); }
  std::string Get_MenuName() override { return Text("ИмяМеню"); }
  void Set_MenuName(const std::string& name) override { Write("ИмяМеню", name); }
  std::string Get_SubmenuName() override { return Text("ИмяПодменю"); }
  void Set_SubmenuName(const std::string& name) override { Write("ИмяПодменю", name); }
  void Set_Position(int32_t position) override { Write("Позиция", position); }
  int32_t Get_Position() override { return Integer("Позиция"); }
  void Set_Text(const std::string& text) override { Write("Текст", text); }
  std::string Get_Text() override { return Text("Текст"); }
  ComPtr<IMenuDef> Get_Submenu() override {
    return Reference<IMenuDef>(submenu_, "ИДПодменю", kMenuDefsLayer, nullptr);
  }
  int32_t Get_ID() override { return Integer("ИД"); }
  int32_t Get_MenuID() override { return Integer("ИДМеню"); }
  int32_t Get_SubmenuID() override { return Integer("ИДПодменю"); }

 private:
  // A column without a value reads 0, so an item that opens no menu has 0 as its Get_SubmenuID.
  int32_t Integer(const char* column) { return Get_AttributeValue(column).AsInt32Or(0); }

  ComPtr<IUnknown> submenu_;
};

struct TMenuDefList : ComImplements<TDefinitionList<TMenuDef>> {
  explicit TMenuDefList(ILayer& layer) : ComImplements(layer, {"Название"}) {}
};

// Items are looked up by their menu, never by ID: the data keeps "Позиция" order.
struct TMenuItemDefList : ComImplements<TDefinitionList<TMenuItemDef, TLayerEntityList>> {
  explicit TMenuItemDefList(ILayer& layer)
      : ComImplements(layer, {"ИД", "ИДМеню", "ИДПодменю", "Имя", "ИмяМеню", "ИмяПодменю", "Позиция", "Текст"},
                      "Позиция") {}
};

}  // namespace

ComPtr<IMenuDef> FindMenuDef(const std::string& name) {
  ComPtr<ILayerEntityList> menus = SystemDefinitionList(kMenuDefsLayer);
  // Without a list the loop does not run and the result is empty. Each call goes through the menus
  // in list order, comparing letter case too: "файл" does not find "Файл".
  for (int32_t i = 0; menus && i < menus->Size(); ++i) {
    auto menu = QueryAs<IMenuDef>(menus->Get(i));
    if (menu && menu->Get_Name() == name) return menu;
  }
  return {};
}

void RegisterMenuDefLists() {
  // Must run before the lists of these layers are made: the mapping is what turns their rows into
  // TMenuDef and TMenuItemDef.
  RegisterEntityListClass<TMenuDefList>(kMenuDefsLayer);
  RegisterEntityListClass<TMenuItemDefList>(kMenuItemDefsLayer);
}

}  // namespace mv
