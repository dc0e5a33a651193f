#pragma once
// The detail tabs of a summary form's balancing screen:
// "Платформа.СводныеФормы.БалансировкаСводныхФорм.ЗаполнитьТабыДетализаций" (TBPVDetailsTabCreator)
// fills a tab control with one tab per detail form of the current summary row.
//   "ПанельЗакладок"  the view of a tab control
//   "Слой"            the summary layer (its current row's "Источник" picks the source)
//   "Источники"       the open layer of "Платформа.СводныеФормы.ОписаниеФормирования" of the form
//                     (a computed source's primary forms in its detail "ПервичныеФормы")
//   "СписокФорм"      IStringKeyMap of the open detail layers (nested maps of primary forms too)
//   "Создать"         false only clears the tabs
// A plain source gives one tab captioned with its designation; a computed source one tab per
// listed primary form, captioned with the layer's name. Each tab carries a string value with the
// alias of the layer it shows, owned by the tab control; the last tab added comes first. Nothing
// changes when the control refuses the change.
//
// Threads: the GUI thread. Errors: CheckRequiredParams's, the invalid-cast error for a view whose
// control is no tab control.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TBPVDetailsTabCreator : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The screens' procedure of the slot "RegisterBalancePivotFormControllers": the engine's
// controllers and the tab filler.
void RegisterBalancePivotFormControllersWithTabs();

}  // namespace mv
