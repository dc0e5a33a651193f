#pragma once
// "Платформа.ПоказатьСправочникМодально" (THandbookFormShower): shows "Слой" (required) modally
// in the handbook form (uHandbookFormItf.h) under the caption "Заголовок" (required); with
// "Контрольная" true the form is made as the form of a control. "Результат" := the modal result.
//
// Whatever way the call ends (the form may fail), the keyboard focus goes back to the window
// that had it (through the project's IFocusKeeper, when the host has windows), and the
// customizer's record-revert switch and the data's read-only switch, which the form may change
// while it shows the layer, are given back the values they had. Raises EClassNotSupported when no
// handbook form is registered. Threads: the host thread; the form is modal.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class THandbookFormShower : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
