/*
 * Builds tool panel models from metadata rows and registers the list classes and factories that
 * make them reachable by name. A request for an object finds its row by "Name" and hands it to the
 * factory's own Build. For a group, Build gathers panel IDs from the membership layer and asks the
 * object factory for each panel by name, which in turn has the panel factory read that panel's
 * elements. The code keeps no rows or models between calls, so each creation reads the layers
 * anew.
 */
#include "ui/framework/uComponentsPanelsDefs.h"

#include <algorithm>
#include <vector>

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"
#include "ui/framework/uComponentsPanelsModel.h"

namespace mv {

namespace {

constexpr const char* kMissingPanel = "TComponentsPanelsModel.Init: Описание компонентной панели отсутвует";

struct TComponentsPanelsEntityList : ComImplements<TDefinitionList<TRecordAdapter>> {
  explicit TComponentsPanelsEntityList(ILayer& layer) : ComImplements(layer, {"Name", "Note"}) {}
};

struct TComponentsPanelEntityList : ComImplements<TDefinitionList<TRecordAdapter>> {
  explicit TComponentsPanelEntityList(ILayer& layer) : ComImplements(layer, {"Name", "Note"}) {}
};

// The five columns after "Note" are read by TComponentsPanelFactory::ElementOf under the same
// literal names, so the two places must change together.
struct TComponentsPanelElementsEntityList : ComImplements<TDefinitionList<TRecordAdapter>> {
  explicit TComponentsPanelElementsEntityList(ILayer& layer)
      : ComImplements(layer, {"Name", "Note", "Картинка", "Подсказка", "Стиль", "Нажата", "Индекс"}) {}
};

std::string Text(IEntity& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }
// Falls back to 0, so an element whose "Индекс" is not set sorts before one with index 1.
int32_t Integer(IEntity& row, const char* column) { return row.Get_AttributeValue(column).AsInt32Or(0); }

// The rows of a panel layer that pass the filter; none when the database lacks the layer.
ComPtr<IList> RowsWhere(const char* layer, const std::string& filter) {
  auto list = SystemDefinitionList(layer);
  // An empty list stands in for a missing layer, so callers can loop up to Size() without a null
  // check.
  return list ? list->GetByFilter(filter) : ComPtr<IList>(MakeCom<TArrayList>());
}

// The row of a panel layer named so (any letter case); empty for an empty or unknown name.
ComPtr<IEntity> RowNamed(const std::string& layer, const std::string& name) {
  auto list = name.empty() ? nullptr : SystemDefinitionList(layer.c_str());
  ComPtr<IUnknown> row;
  if (!list || !list->FindByKeyFields("Name", Variant(name), IEntity::IID, row)) return {};
  return QueryAs<IEntity>(row);
}

// A factory that builds a new model object for each row name of its layer.
class TPanelRowsFactory : public ComImplements<TMetadataRowFactory> {
 public:
  explicit TPanelRowsFactory(const char* layer) : ComImplements(layer, "Name") {}

  // A registered child, else the factory itself for any name.
  ComPtr<IObjectFactory> GetChild(const std::string& name) override {
    // The name is not looked up here, unlike in FindChild; an unknown one fails later, in
    // CreateObject.
    if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
    return ComPtr<IObjectFactory>(this);
  }
  // A registered child, else the factory itself for a row name: the object factory routes a
  // bare panel name here.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override {
    if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
    // A name without a row must get null, so that this factory does not claim names that belong to
    // others.
    const bool found = GuardedRowLookup([&] { return static_cast<bool>(RowNamed(MetadataLayerName(), name)); });
    return found ? ComPtr<IObjectFactory>(this) : nullptr;
  }
  ComPtr<IUnknown> CreateObject(const std::string& name) override {
    ComPtr<IEntity> row = RowNamed(MetadataLayerName(), name);
    if (!row) throw EBaseException(ClassName(), kMissingPanel, "CreateObject");
    return Build(*row);
  }
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues*) override {
    object.Reset();
    ComPtr<IUnknown> made = CreateObject(name);
    // On success the caller gets the plain IUnknown and must still query it for iid; on failure or
    // an exception object stays empty, as it was reset first.
    if (!Supports(made.Get(), iid)) return false;
    object = made;
    return true;
  }

 protected:
  virtual ComPtr<IUnknown> Build(IEntity& row) = 0;
};

class TComponentsPanelFactory : public ComImplements<TPanelRowsFactory> {
 public:
  TComponentsPanelFactory() : ComImplements(kPanelsLayer) {}

 protected:
  ComPtr<IUnknown> Build(IEntity& row) override {
    auto panel = MakeCom<TComponentsPanel>();
    panel->SetName(Text(row, "Name"));
    std::vector<ComPtr<IComponentsPanelElement>> elements;
    // For a panel whose "ИД" is 7 the filter reads "ИдПанели=7".
    ComPtr<IList> rows = RowsWhere(kPanelElementsLayer, "ИдПанели=" + std::to_string(row.Get_AttributeValue("ИД").AsInt64()));
    for (int32_t i = 0; i < rows->Size(); ++i) elements.push_back(ElementOf(*QueryAs<IEntity>(rows->Get(i))));
    // Elements with equal indexes keep the order in which the filter returned them: rows with
    // indexes 2, 1, 1 come out as the second, the third, then the first.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const auto& a, const auto& b) { return a->GetIndex() < b->GetIndex(); });
    // GetElements answers the panel's own list, not a copy, so adding here fills the panel.
    ComPtr<IList> list = panel->GetElements();
    for (const auto& element : elements) list->Add(ComPtr<IUnknown>(element.Get()));
    return ComPtr<IUnknown>(static_cast<IComponentsPanel*>(panel.Get()));
  }

 private:
  static ComPtr<IComponentsPanelElement> ElementOf(IEntity& row) {
    auto element = MakeCom<TComponentsPanelElement>();
    element->SetIndex(Integer(row, "Индекс"));
    element->SetName(Text(row, "Name"));
    element->SetViewKind(kPanelButtonViewKind);
    ComPtr<IParamValues> properties = element->GetProperties();
    properties->Set_Value("Caption", Text(row, "Name"));
    properties->Set_Value("Down", Integer(row, "Нажата"));
    properties->Set_Value("Hint", Text(row, "Подсказка"));
    properties->Set_Value("ImageIndex", Integer(row, "Картинка"));
    properties->Set_Value("Style", Integer(row, "Стиль"));
    return element;
  }
};

class TComponentsPanelsFactory : public ComImplements<TPanelRowsFactory> {
 public:
  TComponentsPanelsFactory() : ComImplements(kPanelGroupsLayer) {}

 protected:
  ComPtr<IUnknown> Build(IEntity& row) override {
    auto model = MakeCom<TComponentsPanels>();
    model->SetName(Text(row, "Name"));
    // The finished list is handed over whole, so "ПослеВставки" is not fired for loaded panels,
    // unlike for a new panel written through Set_PropValue.
    model->SetPanels(PanelsOfGroup(row.Get_AttributeValue("ИД").AsInt64()));
    return ComPtr<IUnknown>(static_cast<IComponentsPanels*>(model.Get()));
  }

 private:
  // The panels the group's members name, numbered in the order the panel layer gives them. The
  // filter is built from the stored integers alone.
  ComPtr<IList> PanelsOfGroup(int64_t groupID) {
    ComPtr<IList> panels = MakeCom<TArrayList>();
    ComPtr<IList> members = RowsWhere(kPanelGroupMembersLayer, "ИДГруппы=" + std::to_string(groupID));
    std::string filter;
    for (int32_t i = 0; i < members->Size(); ++i) {
      const Variant panelID = QueryAs<IEntity>(members->Get(i))->Get_AttributeValue("ИдПанели");
      if (panelID.IsNullOrEmpty()) continue;
      // Members 3, Null and 8 give "ИД=3 or ИД=8"; a panel listed twice repeats its term but does
      // not match its row twice.
      filter += (filter.empty() ? "ИД=" : " or ИД=") + std::to_string(panelID.AsInt64());
    }
    // A group without usable members ends here, so the panel layer is not queried with an empty
    // condition.
    if (filter.empty()) return panels;
    ComPtr<IList> rows = RowsWhere(kPanelsLayer, filter);
    for (int32_t i = 0; i < rows->Size(); ++i) {
      const std::string name = Text(*QueryAs<IEntity>(rows->Get(i)), "Name");
      // The object factory may route this name to something other than the panel factory, hence
      // the check that the result really is a panel.
      auto panel = CreateObjectAs<IComponentsPanel>(name);
      if (!panel)
        throw EBaseException(ClassName(), "Объект \"" + name + "\" не является компонентной панелью", "CreateObject");
      // The number counts the rows found, not the stored IDs; a panel created outside a group
      // keeps index 0.
      panel->SetIndex(i);
      panels->Add(ComPtr<IUnknown>(panel.Get()));
    }
    return panels;
  }
};

}  // namespace

// RowNamed and RowsWhere look the layers up under the same constants that are mapped here, so a
// layer name has to change in the constant, not at one of its uses.
void RegisterComponentsPanels() {
  RegisterEntityListClass<TComponentsPanelsEntityList>(kPanelGroupsLayer);
  RegisterEntityListClass<TComponentsPanelEntityList>(kPanelsLayer);
  RegisterEntityListClass<TComponentsPanelElementsEntityList>(kPanelElementsLayer);
  ObjectFactory()->RegisterFactory(kPanelGroupsFactoryName, MakeCom<TComponentsPanelsFactory>(),
                                   "Платформа.Интерфейсы.ПанелиИнструментов");
  ObjectFactory()->RegisterFactory(kPanelFactoryName, MakeCom<TComponentsPanelFactory>(), "");
}

}  // namespace mv
