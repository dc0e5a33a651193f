/*
 * Builds, removes and refreshes the visualizer of a layer: a view and an objects bind that joins
 * it to the layer. Creation returns both in the parameters, and removal finds them again by the
 * paths its caller gives. Refreshing starts from a top bind, follows the detail binds held in
 * caches down to the deepest one, and then either refreshes the interface shown there or reopens
 * the layer between Disconnect and Connect. The other controllers put a user interface into a
 * container and install or run layouts.
 */
#include "ui/layer/registration/uLayerVisualizerControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uObjectPaths.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uLayoutItf.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/construction/uCompositeViewConstructor.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/registration/uLayerDataControllers.h"
#include "ui/layer/registration/uLayerGridControllers.h"

namespace mv {

namespace {

constexpr const char* kLevelBindPath = "Элемент[Платформа.Интерфейсы.РедакторДокументов.СвязьУровняСоСлоем]";
constexpr const char* kLevelBindPart = "СвязьУровняСоСлоем";
constexpr const char* kDetailBindPath = "Кэш[СвязьДетали]";
constexpr const char* kDetailInterfacePath = "Кэш[ИнтерфейсВДетализации]";

// A value of another variant type gives an empty pointer, not an error, so the caller decides
// whether that means "nothing there" or a failure.
template <class I>
ComPtr<I> InterfaceOf(const Variant& value) {
  return value.Type() == VarType::Unknown ? value.AsInterface<I>() : ComPtr<I>();
}

// One detail field that is neither hidden nor marked hidden is enough. VisualizerNames uses the
// answer to choose the level view over the plain table editor.
bool HasVisibleDetail(ILayer& model) {
  auto fields = model.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (IsDetailFieldType(fields->Get_FieldType()) && !fields->IsHidden() && !fields->IsHiddenMark()) return true;
  return false;
}

TControl* ControlOf(IUnknown* view) {
  auto control = QueryAs<IViewControl>(view);
  return control ? control->GetControl() : nullptr;
}

// Finalises what a failed creation made, keeping the failure that ended it.
void FinalizeMade(const ComPtr<IObjectsBind>& bind, const ComPtr<IView>& view) {
  // The bind goes first, while the view it refers to is still whole. Either pointer may be empty,
  // depending on how far the creation got.
  try {
    if (bind) bind->Finalize();
    if (view) view->Finalize();
  } catch (const std::exception&) {
    // The creation's own failure is what the caller must see.
  }
}

// The view and the bind a visualizer of `model` is made of, as the parameters name them.
std::pair<std::string, std::string> VisualizerNames(IParamValues* params, ILayer& model) {
  // Missing, null and empty parameters all come out as an empty string, so the tests below have
  // one case for "not given".
  auto text = [&](const char* name) {
    return params->HasValue(name) && !params->Get_Value(name).IsNullOrEmpty() ? params->Get_AsString(name)
                                                                                : std::string();
  };
  const std::string view = text("ИмяПредставления");
  const std::string bind = text("ИмяСвязи");
  // A view name requires a bind name with it. A bind name alone is no error: it is passed over and
  // the layer's fields decide both names.
  if (!view.empty() && bind.empty())
    throw EBaseException("TCreateLayerVisualizer", "TCreateLayerVisualizer: не определено имя связи модели с визуализатором");
  if (!view.empty()) return {view, bind};
  if (HasVisibleDetail(model)) return {kLevelViewName, kLevelBindName};
  return {kTableEditorViewName, kTableEditorBindName};
}

// The bind of the level a bind shows: at the level path, else the first child bind so named.
ComPtr<IObjectsBind> LevelBind(IObjectsBind& bind) {
  const Variant held = GetValueByPath(Variant(ComPtr<IUnknown>(&bind)), kLevelBindPath);
  if (!held.IsNullOrEmpty()) {
    auto level = InterfaceOf<IObjectsBind>(held);
    if (!level) throw EBaseException("TRefreshCurrentDetail", "Не могу получить объект связи для детализации");
    return level;
  }
  return {};
}

ComPtr<IObjectsBind> HeldBind(IObjectsBind& bind, const char* path) {
  return InterfaceOf<IObjectsBind>(GetValueByPath(Variant(ComPtr<IUnknown>(&bind)), path));
}

// The bind of the deepest detail shown below `current` (binds keep no bound state of their own:
// a bind held in a cache is one that shows). Bounded, so that binds holding each other end.
ComPtr<IObjectsBind> DeepestDetailBind(ComPtr<IObjectsBind> current) {
  // Each round goes one detail down, directly or through the level bind. A level that holds no
  // detail ends the walk at the current bind, not at that level.
  for (int depth = 0; current && depth < 64; ++depth) {
    ComPtr<IObjectsBind> next = HeldBind(*current, kDetailBindPath);
    if (!next) {
      ComPtr<IObjectsBind> level = HeldBind(*current, kLevelBindPath);
      if (!level) break;
      next = HeldBind(*level, kDetailBindPath);
      if (!next) break;
    }
    current = next;
  }
  return current;
}

}  // namespace

void TCreateLayerVisualizer::Execute(IParamValues* params) {
  CheckRequiredParams("TCreateLayerVisualizer", params, {"Модель"});
  // A null layer is a valid request: the caller gets Null for both results and no exception.
  if (params->Get_Value("Модель").IsNullOrEmpty()) {
    params->Set_Value("Представление", Variant::Null());
    return params->Set_Value("Связь", Variant::Null());
  }
  ComPtr<ILayer> model = RequiredLayerParam("TCreateLayerVisualizer", params, "Модель");
  const auto [viewName, bindName] = VisualizerNames(params, *model);
  ComPtr<IView> view;
  ComPtr<IObjectsBind> bind;
  try {
    view = CreateObjectAs<IView>(viewName);
    if (!view) throw EBaseException("TCreateLayerVisualizer", "Представление с именем \"" + viewName + "\" не зарегистрировано");
    bind = CreateObjectAs<IObjectsBind>(bindName);
    if (!bind) throw EBaseException("TCreateLayerVisualizer", "Связь объектов \"" + bindName + "\" не зарегистрирована");
    // The control is bound on a window: the fictive form holds it meanwhile.
    TFictiveParentScope parked(ControlOf(view.Get()));
    // Both ends must be set before Connect, which joins them.
    bind->Set_Obj("Представление", ComPtr<IObject>(view));
    bind->Set_Obj("Модель", QueryAs<IObject>(model.Get()));
    bind->Connect();
  } catch (const std::exception& e) {
    FinalizeMade(bind, view);
    // Whatever std::exception ended the creation leaves as an EBaseException with the same text;
    // its original type is not kept.
    throw EBaseException("TCreateLayerVisualizer", e.what());
  }
  // Written only after Connect has succeeded, so a failed creation leaves these two parameters as
  // they were.
  params->Set_Value("Представление", Variant(view));
  params->Set_Value("Связь", Variant(bind));
}

void TRemoveVisualizer::Execute(IParamValues* params) {
  CheckRequiredParams("TRemoveVisualizer", params, {"Владелец", "Подложка", "ПутьКПредставлению", "ПутьКСвязи"});
  const Variant owner = params->Get_Value("Владелец");
  const std::string bindPath = params->Get_AsString("ПутьКСвязи");
  // The bind is finalised before its view, and also when no view is held at the other path.
  if (auto bind = InterfaceOf<IObjectsBind>(GetValueByPath(owner, bindPath))) {
    bind->Finalize();
    SetValueByPath(owner, bindPath, Variant::Null());
  }
  const std::string viewPath = params->Get_AsString("ПутьКПредставлению");
  auto view = InterfaceOf<IView>(GetValueByPath(owner, viewPath));
  if (!view) return;
  auto remove = MakeCom<TParamValues>();
  remove->Set_Value("Подложка", params->Get_Value("Подложка"));
  remove->Set_Value("Представление", Variant(view));
  // The view leaves its container before it is finalised, so the container does not hold a
  // finalised view.
  CreateController("Платформа.Представления.УбратьПредставление")->Execute(remove.Get());
  {
    // The fictive form holds the control while the view is finalised, since it has just left its
    // container.
    TFictiveParentScope parked(ControlOf(view.Get()));
    view->Finalize();
  }
  SetValueByPath(owner, viewPath, Variant::Null());
}

void TRefreshCurrentDetail::Execute(IParamValues* params) {
  CheckRequiredParams("TRefreshCurrentDetail", params, {"Связь"});
  auto top = InterfaceOf<IObjectsBind>(params->Get_Value("Связь"));
  if (!top) return;
  ComPtr<IObjectsBind> level = LevelBind(*top);
  ComPtr<IObjectsBind> current = level ? level : top;
  if (auto owner = QueryAs<ICompositeView>(current->Get_Obj("Представление").Get()))
    if (ComPtr<IView> shown = owner->GetView(level ? "РедакторТаблицы" : "КорневойЭлемент"))
      params->Set_Value("ПредставлениеУровня", Variant(shown));
  current = DeepestDetailBind(current);
  const Variant shownInterface = GetValueByPath(Variant(ComPtr<IUnknown>(current.Get())), kDetailInterfacePath);
  if (!shownInterface.IsNullOrEmpty()) {
    auto ui = InterfaceOf<IUserInterface>(shownInterface);
    if (!ui) throw EBaseException("TRefreshCurrentDetail", "Не могу получить интерфейс детализации");
    if (auto refreshable = QueryAs<IRefreshable>(ui.Get())) refreshable->Refresh();
    return;
  }
  // With a level L under the top bind T and no detail, the walk returns L and T is reopened
  // instead. With a detail D under L, D itself is reopened.
  if (current.Get() == level.Get()) current = top;
  ComPtr<IVariables> given;
  // The caller's parameters are meant for the top layer only; a detail is reopened with its own
  // context.
  if (current.Get() == top.Get() && params->HasValue("Параметры"))
    given = InterfaceOf<IVariables>(params->Get_Value("Параметры"));
  // Disconnecting comes before the context is copied, so anything it leaves there, such as kept
  // grid filters, is in the copy.
  current->Disconnect();
  auto model = QueryAs<ILayer>(current->Get_Obj("Модель").Get());
  if (!model) throw EBaseException("TRefreshCurrentDetail", "Слой не задан. Укажите слой на панели параметров", "Perform");
  auto context = MakeCom<TVariables>();
  if (ComPtr<IVariables> own = model->GetContextParams()) context->Assign(own.Get());
  if (auto refresh = QueryAs<IEntityManagerRefresh>(model->GetEntityManager().Get())) refresh->RefreshChanged();
  if (given) {
    // The caller's collection replaces the layer's context, so the kept filters are carried over
    // into it; otherwise they would be lost on reopening.
    for (const char* kept : {kGridColumnFiltersParam, kGridColumnFiltersStrParam})
      if (context->Has(kept)) given->Set(kept, context->Get(kept));
    model->Open(given.Get(), true);
  } else {
    model->Open(context.Get(), true);
  }
  current->Connect();
}

void TPutItfAsDetailView::Execute(IParamValues* params) {
  CheckRequiredParams("TPutItfAsDetailView", params, {"Кэш", "ПутьВКэше", "Подложка"});
  const Variant cache = params->Get_Value("Кэш");
  const std::string path = params->Get_AsString("ПутьВКэше");
  auto container = InterfaceOf<ILayoutContainer>(params->Get_Value("Подложка"));
  if (!container) throw EBaseException("TPutItfAsDetailView", "Параметр \"Подложка\" не поддерживает ILayoutContainer");
  // The interface shown so far is taken out of the container, finalised and cleared from the cache
  // before the new one is considered.
  if (auto shown = InterfaceOf<IUserInterface>(GetValueByPath(cache, path))) {
    shown->Uninstall(container.Get());
    shown->Finalize();
    SetValueByPath(cache, path, Variant::Null());
  }
  // Without a new interface the call only removes the old one.
  if (!params->HasValue("Интерфейс") || params->Get_Value("Интерфейс").IsNullOrEmpty()) return;
  auto ui = InterfaceOf<IUserInterface>(params->Get_Value("Интерфейс"));
  if (!ui) throw EBaseException("TPutItfAsDetailView", "Параметр \"Интерфейс\" не поддерживает IUserInterface");
  const std::string layout = params->HasValue("СвойстваРаскладки") ? params->Get_AsString("СвойстваРаскладки") : "";
  ui->Install(container.Get(), layout);
  // Cached after Install, so a failed installation leaves the entry empty.
  SetValueByPath(cache, path, Variant(ui));
}

void TLayoutContainerController::Execute(IParamValues* params) {
  CheckRequiredParams("TLayoutContainerController", params, {"Представление"});
  // The parameter defaults to true; only an explicit false skips the layout.
  if (!OptionalBoolParam(*params, "ИзменитьРаскладку", true)) return;
  ViewParamAs<ILayoutContainer>(params, "Представление", "ILayoutContainer")->DoLayout();
}

void TInstallLayoutController::Execute(IParamValues* params) {
  CheckRequiredParams("TInstallLayoutController", params, {"Представление", "ИмяРаскладки"});
  if (!OptionalBoolParam(*params, "ИзменитьРаскладку", true)) return;
  const std::string name = params->Get_AsString("ИмяРаскладки");
  // The name is looked up in the layout definitions factory, not in the root one, and an unknown
  // name raises before the view is touched.
  auto layout = CreateObjectAs<ILayoutDescription>(name, nullptr, ObjectFactory()->GetFactory(kLayoutDefFactoryName).Get());
  if (!layout) throw EBaseException("TInstallLayoutController", "Описание раскладки с именем \"" + name + "\" не найдено");
  auto view = ViewParamAs<ICompositeView>(params, "Представление", "ICompositeView");
  MakeCom<TViewLayoutConstructor>()->SetViewLayout(layout.Get(), view.Get());
}

}  // namespace mv
