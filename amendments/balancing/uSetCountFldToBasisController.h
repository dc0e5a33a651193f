#pragma once
// Counting the rows pumped into a basis (TSetCountFldToBasisController, not registered by name):
// connected to the basis layer's event "ЗакачкаЗаписи" while rows are pumped in, it sets "Count"
// of the layer's current record (the pumped one) to 1, so each such row starts with one
// contribution. The value is written as the pump writes it: no edit, no pending change.
//
// Parameter "Слой" (ILayer, required): the basis; its data must have the field "Count".
//
// Threads: the layer's. Errors: CheckRequiredParams's; a missing "Count" field; no current
// record.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct ILayer;
class TStaticSet;

class TSetCountFldToBasisController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Pumps `rows` into the layer's data without pending changes, each pumped row counted once
// through a TSetCountFldToBasisController connected to "ЗакачкаЗаписи" for the pump alone
// (disconnected however the pump ends).
void PumpCountedRows(ILayer& layer, TStaticSet& rows);

}  // namespace mv
