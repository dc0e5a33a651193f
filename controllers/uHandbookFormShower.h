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

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// Shows `layer` modally in the handbook form under `caption` for the choice of one record (the
// form offers no multiple selection); answers the modal result (1: OK, the layer's current
// record being the choice). The keyboard focus goes back to the window that had it, also when
// the form fails. Raises EClassNotSupported when no handbook form is registered.
int32_t ShowHandbookForOneChoice(ILayer& layer, const std::string& caption);

class THandbookFormShower : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
