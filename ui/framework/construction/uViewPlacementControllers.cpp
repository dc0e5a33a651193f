/*
 * Controllers that connect, place, remove and finalise views, taking their operands from named
 * parameters. Placing and removing keep up to three parties in step: the backing, its layout
 * manager and, when the backing is a composite view, its record of views. Removal and finalisation
 * run with a control parked on the fictive form where needed. The last two controllers can also
 * empty the cache entry that led to the view.
 */
#include "ui/framework/construction/uViewPlacementControllers.h"

#include "engine/components/uObjectPaths.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/uAreaLayoutManager.h"

namespace mv {

namespace {

TControl* ControlOfView(IUnknown* view) {
  auto control = QueryAs<IViewControl>(view);
  return control ? control->GetControl() : nullptr;
}

}  // namespace

void FinalizeViewParked(IView* view) {
  // The scope outlives the Finalize call, so the control stays parked throughout. A view without a
  // control passes nullptr here.
  TFictiveParentScope parked(ControlOfView(view));
  view->Finalize();
}

void TConnectViewToModel::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Модель", "Связь"});
  auto bind = params->Get_AsItf("Связь").As<IObjectsBind>();
  bind->Set_Obj("Представление", params->Get_AsItf("Представление").As<IObject>());
  bind->Set_Obj("Модель", params->Get_AsItf("Модель").As<IObject>());
  // Both ends are set first, as the connection is made between the objects the bind holds at this
  // moment.
  bind->Connect();
}

void TPlaceViewToCompositeView::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Подложка"});
  auto view = params->Get_AsItf("Представление").As<IView>();
  auto backing = params->Get_AsItf("Подложка").As<ILayoutContainer>();
  if (!view || !backing) return;
  const std::string constraint = params->HasValue("СвойстваРаскладки") ? params->Get_AsString("СвойстваРаскладки") : "";
  // Set before placing, because PlaceView below reads the name back from the view.
  if (params->HasValue("ИмяПредставления")) view->SetInternalObjectName(params->Get_AsString("ИмяПредставления"));
  auto layoutControl = view.As<ILayoutControl>();
  // Takes the control off its former parent before the backing receives it.
  if (TControl* control = ControlOfView(view.Get())) control->SetParent(nullptr);
  ComPtr<ILayoutManager> manager = backing->Get_LayoutManager();
  // With an area layout manager the view is handed over through the manager alone. With another
  // manager both the backing and the manager receive it, and without a manager only the backing
  // does.
  if (!manager.As<IAreaLayoutManager>()) backing->AddLayoutControl(layoutControl.Get());
  if (manager) manager->AddLayoutControl(layoutControl.Get(), constraint);
  if (auto composite = backing.As<ICompositeView>()) composite->PlaceView(view->GetInternalObjectName(), view);
}

void TRemoveViewFromCompositeView::Execute(IParamValues* params) {
  auto view = params->HasValue("Представление") ? params->Get_AsItf("Представление").As<IView>() : nullptr;
  // No view means nothing to remove, so the call ends quietly; "Подложка" is demanded only after
  // this.
  if (!view) return;
  CheckRequiredParams(ClassName(), params, {"Подложка"});
  auto backing = params->Get_AsItf("Подложка").As<ILayoutContainer>();
  auto layoutControl = view.As<ILayoutControl>();
  if (!backing || !layoutControl) return;
  TControl* backingControl = ControlOfView(backing.Get());
  // Read before the parking below, which may give the backing a parent and would make it look
  // shown. A shown backing stays where it is and, if composite, also drops the view through
  // RemoveView; one without a parent is parked instead and skips that step.
  const bool shown = backingControl && backingControl->Parent();
  TFictiveParentScope parked(shown ? nullptr : backingControl);
  auto composite = backing.As<ICompositeView>();
  if (shown && composite) composite->RemoveView(view.Get());
  // The control leaves the backing in both cases, so no removed view stays on screen.
  backing->RemoveLayoutControl(layoutControl.Get());
  if (ComPtr<ILayoutManager> manager = backing->Get_LayoutManager()) manager->RemoveLayoutControl(layoutControl.Get());
}

void TFinalizeViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление"});
  if (params->Get_Value("Объект").IsNullOrEmpty()) return;
  if (auto view = params->Get_AsItf("Представление").As<IView>()) FinalizeViewParked(view.Get());
  // Runs after finalising and only when both the cache and the path are given, so the path no
  // longer leads to the finalised view.
  if (params->HasValue("Кэш") && params->HasValue("ПутьВКэше"))
    SetValueByPath(params->Get_Value("Кэш"), params->Get_AsString("ПутьВКэше"), Variant::Null());
}

void TDestroyViewInCacheController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш", "ПутьВКэше"});
  const Variant cache = params->Get_Value("Кэш");
  if (cache.IsNullOrEmpty()) return;
  const std::string path = params->Get_AsString("ПутьВКэше");
  // A path that leads to no view ends the call and leaves the entry as it is.
  auto view = GetValueByPath(cache, path).AsInterface<IView>();
  if (!view) return;
  FinalizeViewParked(view.Get());
  // The entry is cleared last, so it stays in the cache if finalising raises.
  SetValueByPath(cache, path, Variant::Null());
}

}  // namespace mv
