/*
 * Builds tool bar buttons from metadata rows and puts them into a view. The factory finds a bar's
 * row by name, makes a view for each of its button rows, sorts the views and hands them out in a
 * TButtonListHolder. The inject controller takes such a holder by its handle, sets up the target
 * bar and runs the placing controller once per view. The two halves meet only in the holder, and
 * RegisterToolBarDef makes both reachable by name.
 */
#include "ui/framework/uToolBars.h"

#include <algorithm>
#include <vector>

#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uToolBar.h"
#include "ui/framework/uDefinitionRow.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

namespace {

constexpr const char* kPlaceViewControllerName = "Платформа.Представления.ПоместитьПредставление";
// Property kind of an object carried as its handle.
constexpr PropKind kObjectHandleKind = static_cast<PropKind>(6);

class TToolBarButtonDef : public ComImplements<TDefinitionRow, IToolBarButtonDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_ID() override { return Integer("ИД"); }
  int32_t Get_ToolBarID() override { return Integer("СсылкаНаПанельКнопок"); }
  std::string Get_Name() override { return Text("Название"); }
  std::string Get_Text() override { return Text("Текст"); }
  std::string Get_Hint() override { return Text("Подсказка"); }
  int32_t Get_ImageIndex() override { return Integer("Картинка"); }
  int32_t Get_Style() override { return Integer("Стиль"); }
  int32_t Get_Down() override { return Integer("Нажата"); }
  int32_t Get_Index() override { return Integer("Индекс"); }

 private:
  // A column that yields no integer counts as 0, so a button without "Индекс" sorts as index 0 and
  // one without "Нажата" is not pressed.
  int32_t Integer(const char* column) { return Get_AttributeValue(column).AsInt32Or(0); }
};

class TToolBarDef : public ComImplements<TDefinitionRow, IToolBarDef> {
 public:
  using ComImplements::ComImplements;
  int32_t Get_ID() override { return Get_AttributeValue("ИД").AsInt32Or(0); }
  std::string Get_Name() override { return Text("Название"); }
  int32_t Get_ShowHints() override { return Get_AttributeValue("ПоказыватьПодсказки").AsInt32Or(0); }
  ComPtr<IList> Get_Buttons() override { return Children(buttons_, kToolBarButtonDefsLayer, "СсылкаНаПанельКнопок"); }

 private:
  ComPtr<IList> buttons_;
};

struct TToolBarDefList : ComImplements<TDefinitionList<TToolBarDef>> {
  explicit TToolBarDefList(ILayer& layer) : ComImplements(layer, {"Название", "ПоказыватьПодсказки"}) {}
};

struct TToolBarButtonDefList : ComImplements<TDefinitionList<TToolBarButtonDef>> {
  explicit TToolBarButtonDefList(ILayer& layer)
      : ComImplements(layer, {"Название", "Текст", "Подсказка", "Картинка", "Стиль", "Нажата",
                              "СсылкаНаПанельКнопок", "Индекс"}) {}
};

TToolBarButtonStyle ButtonStyleOf(int32_t ordinal) {
  // tbsDivider is the upper bound of the check, so the styles have to run without gaps from 0 up
  // to it; a style added behind it would be taken for unknown.
  const bool known = ordinal >= 0 && ordinal <= static_cast<int32_t>(TToolBarButtonStyle::tbsDivider);
  return known ? static_cast<TToolBarButtonStyle>(ordinal) : TToolBarButtonStyle::tbsButton;
}

// The button of a definition row, wrapped in its view; the view owns the button, and whoever
// the view is placed into keeps the view.
ComPtr<TToolButtonView> ButtonView(IToolBarButtonDef& def) {
  auto* button = new TToolBarButton();
  button->SetCaption(QString::fromStdString(def.Get_Text()));
  button->SetHint(QString::fromStdString(def.Get_Hint()));
  button->SetImageIndex(def.Get_ImageIndex());
  button->SetStyle(ButtonStyleOf(def.Get_Style()));
  button->SetDown(def.Get_Down() != 0);
  // The tag carries the index out of the row: Fill sorts the finished views by it and no longer
  // looks at the definitions.
  button->SetTag(def.Get_Index());
  auto view = MakeCom<TToolButtonView>(button, true);
  // The name must be set before the view reaches the holder, because Add reads it at once as the
  // key of its map.
  view->SetInternalObjectName(def.Get_Name());
  return view;
}

class TToolBarFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TToolBarFactory() : ComImplements(kToolBarDefsLayer, "Название") {}

  // Unlike FindChild this does not consult the metadata, so a wrong bar name goes unnoticed here
  // and raises later, when Fill looks for the row.
  ComPtr<IObjectFactory> GetChild(const std::string& name) override {
    if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
    return ComPtr<IObjectFactory>(this);
  }
  // A registered child, else the factory itself for a bar's name: the object factory routes a
  // bare bar name here, so metadata reaches a holder by the bar's name alone. A database
  // without tool-bar metadata routes nothing here.
  ComPtr<IObjectFactory> FindChild(const std::string& name) override {
    if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
    const bool found = GuardedRowLookup([&] {
      // The row is fetched only to learn that it exists and is then dropped. A missing definition
      // list counts as not found, so FindChild answers null.
      auto bars = SystemDefinitionList(kToolBarDefsLayer);
      ComPtr<IUnknown> row;
      return bars && bars->FindByKeyFields("Название", Variant(name), IToolBarDef::IID, row);
    });
    return found ? ComPtr<IObjectFactory>(this) : nullptr;
  }
  ComPtr<IUnknown> CreateObject(const std::string& name) override {
    auto holder = MakeCom<TButtonListHolder>();
    Fill(*holder, name, "CreateObject");
    return ComPtr<IUnknown>(static_cast<IObject*>(holder.Get()));
  }
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues*) override {
    // Cleared before anything can fail, so neither a false answer nor an error leaves an old
    // object with the caller.
    object.Reset();
    auto holder = MakeCom<TButtonListHolder>();
    // Asked of the still empty holder, before the row lookup. The two failures therefore differ:
    // an unsupported interface gives false even for an unknown bar name, while an unknown name
    // with a supported interface raises.
    if (!Supports(static_cast<IObject*>(holder.Get()), iid)) return false;
    Fill(*holder, name, "CreateObjectGetItf");
    object = ComPtr<IUnknown>(static_cast<IObject*>(holder.Get()));
    return true;
  }

 private:
  // Fills the holder for both creation methods; the method name is passed in only for the error.
  // The views are gathered in a local vector and reach the holder after sorting, so an error while
  // building them leaves its list empty.
  void Fill(TButtonListHolder& holder, const std::string& name, const char* method) {
    ComPtr<IUnknown> row;
    if (!FindRow(name, IToolBarDef::IID, row))
      throw EBaseException(ClassName(),
                           "Не удалось получить описание панели кнопок [" + name + "]. Возможно оно не зарегистрировано.",
                           method);
    auto def = QueryAs<IToolBarDef>(row);
    holder.SetShowHints(def->Get_ShowHints() != 0);
    std::vector<ComPtr<TToolButtonView>> views;
    ComPtr<IList> buttons = def->Get_Buttons();
    for (int32_t i = 0; i < buttons->Size(); ++i) views.push_back(ButtonView(*QueryAs<IToolBarButtonDef>(buttons->Get(i))));
    // The sort is stable, so buttons with equal indexes stay in the order Get_Buttons gave them:
    // rows with indexes 2, 1, 2 come out as second, first, third.
    std::stable_sort(views.begin(), views.end(),
                     [](const auto& a, const auto& b) { return a->GetControl()->Tag() < b->GetControl()->Tag(); });
    for (const auto& view : views) holder.Add(ComPtr<IView>(view.Get()));
  }
};

// The holder that the source's property "Объект" carries; empty when it carries none.
TButtonListHolder* HolderOf(IUnknown* source) {
  // The pointer given back holds no reference, so the caller has to take one before the source can
  // go away.
  auto accessor = QueryAs<IObjectPropsAccessor>(source);
  if (!accessor) return nullptr;
  const Variant value = accessor->GetPropValue("Объект");
  return value.IsNullOrEmpty() ? nullptr : ResolveHandleAs<TButtonListHolder>(value.AsInt64());
}

}  // namespace

// --- the holder ---

void TButtonListHolder::Add(ComPtr<IView> view) {
  // The list gives the order of placing and the map the access by name, so both are filled
  // together. The name is read only now; renaming the view later does not move its entry in the
  // map.
  views_->Add(ComPtr<IUnknown>(view.Get()));
  byName_->Put(view->GetInternalObjectName(), ComPtr<IUnknown>(view.Get()));
}

Variant TButtonListHolder::Get_PropValue(const std::string& name) {
  // The holder's own two names are tested first and so take precedence over a property of the same
  // name in the base class.
  if (SameText(name, "Элемент")) return Variant(ComPtr<IInterfaceMap>(byName_.Get()));
  if (SameText(name, "Объект")) return Variant(ObjectHandle());
  return TEventedObject::Get_PropValue(name);
}

ComPtr<IList> TButtonListHolder::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  // The base class may answer no list, and the two entries below need one.
  if (!list) list = MakeCom<TArrayList>();
  list->Add(MakePropDescription("Элемент", pkSubAccessor, Variant(ComPtr<IInterfaceMap>(byName_.Get()))));
  list->Add(MakePropDescription("Объект", kObjectHandleKind, Variant(ObjectHandle())));
  return list;
}

// --- the inject controller ---

void TToolBarInjectController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Источник", "Назначение"});
  ComPtr<IController> place = CreateController(kPlaceViewControllerName);
  TButtonListHolder* holder = HolderOf(params->Get_AsItf("Источник").Get());
  auto target = params->Get_AsItf("Назначение").As<ICompositeView>();
  if (!place || !holder || !target) return;
  // Keeps the holder while its views are placed: the source may be its only owner.
  ComPtr<IObject> keep(static_cast<IObject*>(holder));
  // A target that offers no IViewControl skips the tool bar settings but still receives the views.
  if (auto control = target.As<IViewControl>()) {
    TControl* bar = control->GetControl();
    auto* toolBar = dynamic_cast<TToolBar*>(bar);
    // Also reached when the view has no control, reported as "nil". The call must not return,
    // since toolBar is used right after it; no view has been placed at this point.
    if (!toolBar) RaiseInvalidCast(bar ? bar->ClassName() : "nil", "TToolBar");
    toolBar->SetShowHint(holder->ShowHints());
    toolBar->SetList(true);
  }
  // One parameter set serves all calls: the target stays in it, and the loop exchanges only the
  // view.
  auto placing = MakeCom<TParamValues>();
  placing->Set_Value("Подложка", Variant(ComPtr<IView>(target.Get())));
  ComPtr<IList> views = holder->Views();
  for (int32_t i = 0; i < views->Size(); ++i) {
    placing->Set_Value("Представление", Variant(QueryAs<IView>(views->Get(i))));
    place->Execute(placing.Get());
  }
}

void RegisterToolBarDef() {
  RegisterEntityListClass<TToolBarDefList>(kToolBarDefsLayer);
  // Fill relies on each button row answering IToolBarButtonDef, and this mapping is what gives the
  // layer's rows that interface.
  RegisterEntityListClass<TToolBarButtonDefList>(kToolBarButtonDefsLayer);
  ObjectFactory()->RegisterFactory(kToolBarsFactoryName, MakeCom<TToolBarFactory>(), "ПанелиКнопок");
  const TUiControllerRow rows[] = {SharedUiController<TToolBarInjectController>(kInjectToolBarControllerName)};
  RegisterUiControllers(rows);
}

}  // namespace mv
