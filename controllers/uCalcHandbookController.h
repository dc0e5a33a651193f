#pragma once
// "Платформа.Слои.ФормированиеДанных.ЗакачатьПоляХранимогоСправочника" (TCalcHandbookController):
// a step of a layer's calculation that copies fields of a stored handbook into the layer's rows.
//
// Required "Layer" (the Latin word, as the pipeline passes it). The handbook is the layer whose
// alias the layer's context holds in "$System.АлиасХранимогоСправочника" (nothing happens when it
// is missing or empty): the one the layer's entity manager keeps for that alias and the context
// the layer passes to its sources ("ПередачаПараметров", assignment variant 1), else a new one
// made by the layers manager and opened in that context; a kept one whose data is closed is opened
// again. Its rows are grouped into the layer's rows by the layer's key fields: each row of the
// layer whose keys match gets the keys and "NaturalKey", "DateOpen", "DateClose", "AcceptDate",
// "RejectDate" and "DocStateRef" of the handbook row; no row is added.
// Threads: the layer's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCalcHandbookController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
