/*
 * Builds button views from a panels model, places them in a substrate, takes them out again and
 * swaps click handlers. The inject controller hands the work to TPanelsPlacing, which stores each
 * new view in the optional cache under a key made from the model's names. The re-inject controller
 * rebuilds those keys to find the views, so it depends on the same cache and unchanged names. The
 * replace controller touches only the model: buttons listen to the element's delegates, so a swap
 * there reaches views already placed.
 */
#include "ui/framework/uComponentsPanelsControllers.h"

#include <utility>

#include "engine/components/uControllersStd.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/uComponentsPanelsDefs.h"
#include "ui/framework/uComponentsPanelsModel.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

namespace {

constexpr const char* kPlaceViewControllerName = "Платформа.Представления.ПоместитьПредставление";

// The setup answers of "НастройкаКнопки" and the element properties they are stored under.
constexpr std::pair<const char*, const char*> kSetupAnswers[] = {
    {"Текст", "Caption"},         {"Нажата", "Down"}, {"Хинт", "Hint"},
    {"ИндексКартинки", "ImageIndex"}, {"Стиль", "Style"}, {"Видимость", "Visible"}};

template <class I>
ComPtr<I> ItemAt(IList& list, int32_t index) {
  return QueryAs<I>(list.Get(index));
}

// Panel "Main" with element "Save" gives "Main.Save". Placing and taking out both build their keys
// here, so a change of format applies to both at once.
std::string ElementKey(IComponentsPanel& panel, IComponentsPanelElement& element) {
  return panel.GetName() + "." + element.GetName();
}

// Built from the panel's position, not its name, so the panels must keep their order between
// placing and taking out.
std::string SeparatorKey(int32_t index) { return "separator" + std::to_string(index); }

// A missing cache and a missing key both give null, which callers treat as "not built yet" or
// "nothing to take out".
ComPtr<IView> CachedView(IObjectCache* cache, const std::string& key) {
  return cache && cache->Contains(key) ? cache->Get(key).AsInterface<IView>() : nullptr;
}

// Throws rather than returning null, so callers use the result unchecked.
ComPtr<IView> NewView(const std::string& kind) {
  auto view = CreateObjectAs<IView>(kind);
  if (!view) throw EClassNotSupported(kind);
  return view;
}

// Builds and places the views of one group into one substrate.
class TPanelsPlacing {
 public:
  // The model is held by reference and the cache by plain pointer, so the caller must keep both
  // alive while placing runs. The substrate is set once in the shared parameters; Place then
  // changes only the view.
  TPanelsPlacing(IComponentsPanels& model, ComPtr<ICompositeView> substrate, IObjectCache* cache)
      : model_(model), cache_(cache), place_(CreateController(kPlaceViewControllerName)) {
    params_->Set_Value("Подложка", Variant(std::move(substrate)));
  }

  // The order of calls is the order of placing. Panels with elements a, b and c, d give a, b,
  // separator0, c, d, separator1: a separator also follows the last panel, and a panel without
  // elements still gets one.
  void PlaceAll() {
    ComPtr<IList> panels = model_.GetPanels();
    for (int32_t i = 0; i < panels->Size(); ++i) {
      ComPtr<IComponentsPanel> panel = ItemAt<IComponentsPanel>(*panels, i);
      ComPtr<IList> elements = panel->GetElements();
      for (int32_t j = 0; j < elements->Size(); ++j) {
        ComPtr<IComponentsPanelElement> element = ItemAt<IComponentsPanelElement>(*elements, j);
        ComPtr<IView> view = CachedView(cache_, ElementKey(*panel, *element));
        Place(view ? view : ElementView(*panel, *element));
      }
      Place(Separator(i));
    }
  }

 private:
  void Place(ComPtr<IView> view) {
    params_->Set_Value("Представление", Variant(std::move(view)));
    place_->Execute(params_.Get());
  }

  // Builds a view in a fixed order: name, delegates, cache, setup, properties. It runs only for
  // elements the cache does not hold, so "НастройкаКнопки" is not fired again for a cached view.
  ComPtr<IView> ElementView(IComponentsPanel& panel, IComponentsPanelElement& element) {
    const std::string kind = element.GetViewKind();
    ComPtr<IView> view = NewView(kind);
    view->SetInternalObjectName(element.GetName());
    Log::Format(LogLevel::Info, kInjectPanelsControllerName, "Создание представления {}({}) в компонентной панели {}",
                element.GetName(), kind, panel.GetName());
    HandOverDelegates(element, *view);
    // Stored before setup, so when a setup handler throws, the view stays in the cache and the
    // next run places it as it stands.
    if (cache_) cache_->Put(ElementKey(panel, element), Variant(view), true);
    // Must come before the properties are copied, because the answers reach the view only through
    // the element's properties.
    SetUp(element);
    ComPtr<IParamValues> properties = element.GetProperties();
    auto accessor = view.As<IObjectPropsAccessor>();
    for (const std::string& name : properties->Names()) accessor->SetPropValue(name, properties->Get_Value(name));
    // Set again because the properties just copied may have changed the name.
    view->SetInternalObjectName(element.GetName());
    return view;
  }

  // The element's delegates listen to the view's events of the same names: handlers connected
  // to the element run for the button, as they stand at the time of the click.
  static void HandOverDelegates(IComponentsPanelElement& element, IView& view) {
    auto events = QueryAs<IEventedObject>(&view);
    if (!events) return;
    // The delegate itself is connected, not its present listeners; this is what lets
    // TComponentPanelsReplaceController work without the view.
    for (const ComPtr<IControllerDelegate>& delegate : element.Get_ConnectionPoints()->Delegates())
      events->ConnectController(delegate->Get_EventName(), ComPtr<IController>(delegate.Get()));
  }

  // Fires "НастройкаКнопки" and keeps the answers in the element's properties.
  void SetUp(IComponentsPanelElement& element) {
    // One object carries the question and the answers: handlers read "Имя" and write their values
    // beside it. It is new for each element, so answers for one button cannot leak into the next.
    auto setup = MakeCom<TParamValues>();
    setup->Set_AsString("Имя", element.GetName());
    if (auto events = QueryAs<IConnectionPoints>(&model_)) events->FireEvent(kButtonSetupEvent, setup.Get());
    ComPtr<IParamValues> properties = element.GetProperties();
    // Only answers that were given are stored; a property without one keeps its value. An answer
    // "Текст" of "Open" becomes the element's "Caption".
    for (const auto& [answer, property] : kSetupAnswers)
      if (setup->HasValue(answer)) properties->Set_Value(property, setup->Get_Value(answer));
  }

  // Uses the cache like element views do, but has no setup event and no model properties. Without
  // a cache each run makes new separators.
  ComPtr<IView> Separator(int32_t index) {
    const std::string key = SeparatorKey(index);
    if (ComPtr<IView> kept = CachedView(cache_, key)) return kept;
    ComPtr<IView> separator = NewView(kPanelButtonViewKind);
    separator.As<IObjectPropsAccessor>()->SetPropValue("Enabled", Variant(false));
    separator->SetInternalObjectName(key);
    if (cache_) cache_->Put(key, Variant(separator), true);
    return separator;
  }

  IComponentsPanels& model_;
  IObjectCache* cache_;
  ComPtr<IController> place_;
  ComPtr<IParamValues> params_ = MakeCom<TParamValues>();
};

// An object not built on TBaseObject has no such flag to read and counts as not finalized.
bool IsFinalized(IUnknown* object) {
  auto* base = dynamic_cast<TBaseObject*>(QueryAs<IObject>(object).Get());
  return base && base->Finalized();
}

ComPtr<IObjectCache> CacheOf(IParamValues* params) {
  return params->HasValue("Кэш") ? params->Get_AsItf("Кэш").As<IObjectCache>() : nullptr;
}

// Takes the cached view of `key` out of the substrate and its layout manager.
void TakeOut(IObjectCache& cache, const std::string& key, ILayoutContainer& substrate) {
  auto control = CachedView(&cache, key).As<ILayoutControl>();
  if (!control) return;
  // Both calls are needed: a layout manager can keep its own reference to the control, as
  // TBorderLayout does in its slots, and would go on placing it. The cache entry stays, so a later
  // inject reuses the view.
  substrate.RemoveLayoutControl(control.Get());
  if (ComPtr<ILayoutManager> manager = substrate.Get_LayoutManager()) manager->RemoveLayoutControl(control.Get());
}

// The listener of the delegate that is a standard caller; empty when none.
ComPtr<IController> StandardCallerOf(IControllerDelegate& delegate, int32_t& priority) {
  // Recognised by class name; the first match wins. The priority is written only on a match, so
  // the caller must initialise it.
  for (const DelegateListener& listener : delegate.Listeners())
    if (listener.controller && listener.controller->GetClass() == "TStdControllerCaller") {
      priority = listener.priority;
      return listener.controller;
    }
  return {};
}

}  // namespace

void TComponentPanelsInjectController::Execute(IParamValues* params) {
  CheckRequiredParams(kInjectPanelsControllerName, params, {"Модель", "Подложка"});
  auto substrate = params->Get_AsItf("Подложка").As<ICompositeView>();
  auto container = substrate.As<ILayoutContainer>();
  auto viewControl = substrate.As<IViewControl>();
  TControl* control = viewControl ? viewControl->GetControl() : nullptr;
  // Any failed condition ends the call quietly, before the model is looked at.
  if (!substrate || !container || IsFinalized(substrate.Get()) || !control || !control->Parent() ||
      !container->Get_LayoutManager())
    return;
  auto model = params->Get_AsItf("Модель").As<IComponentsPanels>();
  if (!model) return;
  ComPtr<IObjectCache> cache = CacheOf(params);
  // A named local, so it lasts until PlaceAll has returned or thrown; an unnamed temporary would
  // end before placing starts.
  TFictiveParentScope parked(control);
  TPanelsPlacing(*model, substrate, cache.Get()).PlaceAll();
}

void TComponentPanelsReInjectController::Execute(IParamValues* params) {
  CheckRequiredParams(kReInjectPanelsControllerName, params, {"Модель", "Подложка"});
  auto container = params->Get_AsItf("Подложка").As<ILayoutContainer>();
  auto model = params->Get_AsItf("Модель").As<IComponentsPanels>();
  // Without a cache there is nothing to find the placed views by.
  ComPtr<IObjectCache> cache = CacheOf(params);
  // An empty group is turned away here, before the control is parked.
  if (!container || !model || !cache || model->GetPanels()->Size() == 0) return;
  auto viewControl = container.As<IViewControl>();
  TControl* control = viewControl ? viewControl->GetControl() : nullptr;
  // The reverse of the inject controller, which refuses a control without a parent: here just such
  // a control is parked, and one with a parent gives the scope null.
  TFictiveParentScope parked(control && !control->Parent() ? control : nullptr);
  ComPtr<IList> panels = model->GetPanels();
  // Walks the model as it is now, so a view whose element was renamed or removed since placing is
  // not found.
  for (int32_t i = 0; i < panels->Size(); ++i) {
    ComPtr<IComponentsPanel> panel = ItemAt<IComponentsPanel>(*panels, i);
    ComPtr<IList> elements = panel->GetElements();
    for (int32_t j = 0; j < elements->Size(); ++j)
      TakeOut(*cache, ElementKey(*panel, *ItemAt<IComponentsPanelElement>(*elements, j)), *container);
    TakeOut(*cache, SeparatorKey(i), *container);
  }
}

void TComponentPanelsReplaceController::Execute(IParamValues* params) {
  CheckRequiredParams("TComponentPanelsReplaceController", params,
                      {"Панель", "Представление", "Кнопка", "НовыйОбработчик"});
  auto model = params->Get_AsItf("Панель").As<IComponentsPanels>();
  if (!model) return;
  const std::string mapping = params->HasValue("МаппингПараметров") ? params->Get_AsString("МаппингПараметров") : "";
  const std::string button = params->Get_AsString("Кнопка");
  ComPtr<IList> panels = model->GetPanels();
  for (int32_t i = 0; i < panels->Size(); ++i) {
    ComPtr<IList> elements = ItemAt<IComponentsPanel>(*panels, i)->GetElements();
    for (int32_t j = 0; j < elements->Size(); ++j) {
      ComPtr<IComponentsPanelElement> element = ItemAt<IComponentsPanelElement>(*elements, j);
      // The search goes on after a match, so elements of the same name in several panels are all
      // handled.
      if (element->GetName() != button) continue;
      // An element nobody connected a click to has no caller to swap.
      ComPtr<IControllerDelegate> click = element->Get_ConnectionPoints()->FindDelegate("Клик");
      int32_t priority = 0;
      ComPtr<IController> old = click ? StandardCallerOf(*click, priority) : nullptr;
      if (!old) continue;
      // Built before the old caller is removed, so if creating the new handler throws, the button
      // keeps its old one. Each matching element gets its own caller.
      auto caller = MakeCom<TStdControllerCaller>(params->Get_AsItf("Представление").As<IObject>(), mapping,
                                                  CreateController(params->Get_AsString("НовыйОбработчик")));
      click->RemoveListener(old.Get());
      // Takes over the old listener's priority, so the new caller keeps its rank among the other
      // "Клик" listeners: one found at 5 is replaced at 5.
      click->AddListener(ComPtr<IController>(caller.Get()), priority);
    }
  }
}

void RegisterComponentsPanelsOnScreen() {
  RegisterComponentsPanels();
  // A further controller of this group needs its own row here to be registered under its name.
  const TUiControllerRow rows[] = {SharedUiController<TComponentPanelsInjectController>(kInjectPanelsControllerName),
                                   SharedUiController<TComponentPanelsReInjectController>(kReInjectPanelsControllerName),
                                   SharedUiController<TComponentPanelsReplaceController>(kReplacePanelButtonControllerName)};
  RegisterUiControllers(rows);
}

}  // namespace mv
