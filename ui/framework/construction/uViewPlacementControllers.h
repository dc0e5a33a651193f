#pragma once
// Controllers that place, remove, connect and dispose of views at run time. Each checks its
// required parameters first (CheckRequiredParams under its class name); none writes "Результат".
//
//   "Платформа.Представления.СвязатьСМоделью" (TConnectViewToModel): "Представление", "Модель",
//     "Связь" (an objects bind): puts the view and the model into the bind's slots
//     "Представление" and "Модель" and connects it.
//   "Платформа.Представления.ПоместитьПредставление" (TPlaceViewToCompositeView): "Представление",
//     "Подложка" (a layout container view), optional "СвойстваРаскладки" (the constraint text)
//     and "ИмяПредставления" (names the view). Nothing when either view is Null. The view's
//     control leaves its earlier parent; the backing takes it (unless its manager is a named-area
//     manager, which places it itself), then the manager places it under the constraint; a
//     composite backing also holds it as a child view it does not own (the view's holder, a
//     cache or a holder of buttons, finalizes it).
//   "Платформа.Представления.УбратьПредставление" (TRemoveViewFromCompositeView): optional
//     "Представление" (nothing when absent or Null), then "Подложка" is required: the view leaves
//     the backing (its child views, or its controls) and its manager. A backing without a parent
//     is parked on "FictiveForm" meanwhile.
//   "Платформа.ФинализироватьПредставление" (TFinalizeViewController): "Представление"; nothing
//     when "Объект" is Null or absent. Finalizes the view (its control parked meanwhile); with
//     "Кэш" and "ПутьВКэше" also writes Null at that path of the cache.
//   "Платформа.Представления.УдалитьПредставлениеВКэше" (TDestroyViewInCacheController): "Кэш",
//     "ПутьВКэше"; when the path holds a view, finalizes it (parked) and writes Null there.
//
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

#define MV_VIEW_PLACEMENT_CONTROLLER(Name)                       \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                       \
    void Execute(IParamValues* params) override;                 \
  };

MV_VIEW_PLACEMENT_CONTROLLER(TConnectViewToModel)
MV_VIEW_PLACEMENT_CONTROLLER(TPlaceViewToCompositeView)
MV_VIEW_PLACEMENT_CONTROLLER(TRemoveViewFromCompositeView)
MV_VIEW_PLACEMENT_CONTROLLER(TFinalizeViewController)
MV_VIEW_PLACEMENT_CONTROLLER(TDestroyViewInCacheController)

#undef MV_VIEW_PLACEMENT_CONTROLLER

// Finalizes the view with its control parked on "FictiveForm" meanwhile.
void FinalizeViewParked(IView* view);

}  // namespace mv
