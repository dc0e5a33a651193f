/*
 * Presents the rows of five metadata layers as style sheets, styles and settings, and works out
 * what a style inherits. A style reaches its settings and its parent through the row base class,
 * by key columns; Get_AllSettings first walks the parent links and then merges from the eldest
 * style down, so the nearer style wins. The list classes tie a layer to its row class, and the two
 * factories look up rows by name. The types are local to this unit, so callers reach them by layer
 * or factory name once RegisterStyleDefs has run.
 */
#include "ui/framework/uStyleDefs.h"

#include <vector>

#include "engine/components/uDefinitionList.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uText.h"
#include "ui/framework/uDefinitionRow.h"

namespace mv {

namespace {

// Replaces the first setting of the same property name (any letter case) in place, else appends.
void MergeStyleSetting(IList& settings, IPropertyValueDef& setting) {
  const std::string name = setting.Get_PropertyName();
  for (int32_t i = 0; i < settings.Size(); ++i) {
    // An entry that is not a property setting gives null here; it is stepped over and stays in the
    // list.
    auto present = QueryAs<IPropertyValueDef>(settings.Get(i));
    if (present && SameText(present->Get_PropertyName(), name)) {
      // Writing into the same slot keeps the order: inherited Color, Font merged with own font,
      // Width gives Color, own font, Width.
      settings.Set(i, ComPtr<IUnknown>(&setting));
      return;
    }
  }
  settings.Add(ComPtr<IUnknown>(&setting));
}

// The style, its parent, the parent's parent... up to a style without parent. Metadata does not
// guard the parent links, so a chain that comes back raises instead of running on for ever.
std::vector<ComPtr<IViewStyleDef>> ParentChain(IViewStyleDef& style, const std::string& sender) {
  // The chain starts with the asked style itself, so a style that names itself as parent is caught
  // on the first pass.
  std::vector<ComPtr<IViewStyleDef>> chain{ComPtr<IViewStyleDef>(&style)};
  while (auto parent = chain.back()->Get_InheritFromStyle()) {
    // The newcomer is compared with the whole chain because the loop may close above the start:
    // for A, B, C where C inherits from B, the chain is A, B, C when B comes back, and the error
    // names C.
    for (const auto& passed : chain)
      if (SameObject(passed.Get(), parent.Get()))
        throw EBaseException(sender,
                             "Цикл наследования стилей: стиль \"" + chain.back()->Get_Name() + "\" наследует сам себя",
                             "Get_AllSettings");
    chain.push_back(parent);
  }
  return chain;
}

// A style of a sheet or a global style; they differ in the layer of their settings.
class TStyleDefRow : public ComImplements<TDefinitionRow, IViewStyleDef> {
 public:
  TStyleDefRow(TLayerEntityList& list, RecBuf buffer, const char* settingsLayer)
      : ComImplements(list, buffer), settingsLayer_(settingsLayer) {}

  std::string Get_Name() override { return Text("ИмяСтиля"); }
  void Set_Name(const std::string& name) override { Write("ИмяСтиля", name); }
  ComPtr<IList> Get_Settings() override { return Children(settings_, settingsLayer_, "ИДСтиля"); }
  // The parent is looked up among the global styles for both kinds of style, so only the first
  // link can lead out of a sheet; from there on the chain stays in the global layer.
  ComPtr<IViewStyleDef> Get_InheritFromStyle() override {
    return Reference<IViewStyleDef>(parent_, "ИДПредка", kGlobalStyleDefsLayer, "Get_InheritFromStyle");
  }
  // The argument is not looked at: the parent link cannot be changed through this interface, not
  // even cleared with null.
  void Set_InheritFromStyle(IViewStyleDef*) override { RefuseWrite("Set_InheritFromStyle"); }
  ComPtr<IList> Get_AllSettings() override {
    const auto chain = ParentChain(*this, ClassName());
    // Without a parent the style's own list goes out, not a copy, so a change to that list is a
    // change to the style's list; the merged list below belongs to the caller.
    if (chain.size() == 1) return Get_Settings();
    // Only the list is new. Its entries are the setting objects of the styles themselves, so a
    // write to one goes to the style it came from, which may be a shared parent.
    ComPtr<IList> merged = MakeCom<TArrayList>();
    ComPtr<IList> eldest = chain.back()->Get_Settings();
    // The eldest settings are copied without merging, so repeated names among them survive: A=1,
    // A=2 overridden by A=3 gives A=3, A=2.
    for (int32_t i = 0; i < eldest->Size(); ++i) merged->Add(eldest->Get(i));
    // rbegin is the eldest style, already copied, and the chain has at least two styles here, so
    // the step past it stays in range. The asked style comes last and overrides the others.
    for (auto generation = chain.rbegin() + 1; generation != chain.rend(); ++generation) {
      ComPtr<IList> own = (*generation)->Get_Settings();
      for (int32_t i = 0; i < own->Size(); ++i)
        if (auto setting = QueryAs<IPropertyValueDef>(own->Get(i))) MergeStyleSetting(*merged, *setting);
    }
    return merged;
  }

 private:
  // Kept as a bare pointer, so the text must outlive the row; both subclasses pass a layer name
  // constant.
  const char* settingsLayer_;
  ComPtr<IList> settings_;
  ComPtr<IUnknown> parent_;
};

class TViewStyleDef : public ComImplements<TStyleDefRow> {
 public:
  TViewStyleDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer, kStyleSettingDefsLayer) {}
};

class TViewGlobalStyleDef : public ComImplements<TStyleDefRow> {
 public:
  TViewGlobalStyleDef(TLayerEntityList& list, RecBuf buffer)
      : ComImplements(list, buffer, kGlobalStyleSettingDefsLayer) {}
};

// The settings of both kinds of style.
class TViewStyleSettingDef : public ComImplements<TDefinitionRow, IPropertyValueDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_PropertyName() override { return Text("ИмяСвойства"); }
  void Set_PropertyName(const std::string& name) override { Write("ИмяСвойства", name); }
  std::string Get_Value() override { return Text("Значение"); }
  void Set_Value(const std::string& value) override { Write("Значение", value); }
};

class TViewStyleSheetDef : public ComImplements<TDefinitionRow, IViewStyleSheetDef> {
 public:
  using ComImplements::ComImplements;
  std::string Get_Name() override { return Text("ИмяСтилевойТаблицы"); }
  void Set_Name(const std::string& name) override { Write("ИмяСтилевойТаблицы", name); }
  ComPtr<IList> Get_Styles() override { return Children(styles_, kStyleDefsLayer, "ИДСтилевойТаблицы"); }

 private:
  ComPtr<IList> styles_;
};

struct TViewStyleSheetDefList : ComImplements<TDefinitionList<TViewStyleSheetDef>> {
  explicit TViewStyleSheetDefList(ILayer& layer) : ComImplements(layer, {"ИмяСтилевойТаблицы"}) {}
};

struct TViewStyleDefList : ComImplements<TDefinitionList<TViewStyleDef>> {
  explicit TViewStyleDefList(ILayer& layer) : ComImplements(layer, {"ИмяСтиля", "ИДСтилевойТаблицы", "ИДПредка"}) {}
};

struct TViewGlobalStyleDefList : ComImplements<TDefinitionList<TViewGlobalStyleDef>> {
  explicit TViewGlobalStyleDefList(ILayer& layer) : ComImplements(layer, {"ИмяСтиля", "ИДПредка"}) {}
};

// Serves both settings layers, since their rows have the same columns.
struct TViewStyleSettingDefList : ComImplements<TDefinitionList<TViewStyleSettingDef>> {
  explicit TViewStyleSettingDefList(ILayer& layer) : ComImplements(layer, {"ИмяСвойства", "Значение"}) {}
};

// The rows of a style layer by name, as the interface asked for; no object is built.
class TStyleRowsFactory : public ComImplements<TMetadataRowFactory> {
 public:
  using ComImplements::ComImplements;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues*) override {
    // Cleared first, so a failed lookup does not leave the caller's earlier object in place.
    object.Reset();
    return FindRow(name, iid, object);
  }
};

class TStyleSheetsDefFactory : public ComImplements<TStyleRowsFactory> {
 public:
  TStyleSheetsDefFactory() : ComImplements(kStyleSheetDefsLayer, "ИмяСтилевойТаблицы") {}
};

class TGlobalStylesDefFactory : public ComImplements<TStyleRowsFactory> {
 public:
  TGlobalStylesDefFactory() : ComImplements(kGlobalStyleDefsLayer, "ИмяСтиля") {}
};

}  // namespace

void RegisterStyleDefs() {
  RegisterEntityListClass<TViewStyleDefList>(kStyleDefsLayer);
  RegisterEntityListClass<TViewStyleSettingDefList>(kStyleSettingDefsLayer);
  RegisterEntityListClass<TViewStyleSheetDefList>(kStyleSheetDefsLayer);
  RegisterEntityListClass<TViewGlobalStyleDefList>(kGlobalStyleDefsLayer);
  RegisterEntityListClass<TViewStyleSettingDefList>(kGlobalStyleSettingDefsLayer);
  ObjectFactory()->RegisterFactory(kStyleSheetDefsFactoryName, MakeCom<TStyleSheetsDefFactory>(), "");
  ObjectFactory()->RegisterFactory(kGlobalStyleDefsFactoryName, MakeCom<TGlobalStylesDefFactory>(), "");
}

}  // namespace mv
