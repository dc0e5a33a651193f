#pragma once
// After a handbook level inside a request is saved, before its dataset settles the saved changes
// ("ДоПримененияИзмененийВСлое", connected by the handbook's before-open step).
//
// TSkipLayerUpdateStatusController reads "Слой" (the level; nothing happens without it). A stored
//   record deleted in the dataset comes back as an unchanged row once the save's transaction has
//   committed, so it stays visible with its request status "deleted" (1); a record the request
//   itself inserted (status 3) goes as usual, and nothing comes back when the save is undone. The
//   dataset's view, position and bound controls are left as they were. Then the change rows'
//   counters are recounted (RecountChangedDetails).
//
// RecountChangedDetails walks the change rows of the level's request (the layer under
//   "ИсторияИзменений" in its context) from the top level down by owner alias and owner key path:
//   each row's "КоличествоИзмененныхЗаписейДетали" becomes the number of its detail rows that
//   still carry a change, and a row left with no own change (status 0) and no changed details is
//   dropped. The change rows' order, range and controls come back, also on error. Rows nested
//   deeper than 64 levels (a key path that leads back to itself) raise EBaseException
//   "Строки изменений заявки вложены глубже 64 уровней".
//
// Threads: the host thread, inside the level's save. Errors of the datasets propagate.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSkipLayerUpdateStatusController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

namespace requests {
void RecountChangedDetails(ILayer& layer);
}  // namespace requests

}  // namespace mv
