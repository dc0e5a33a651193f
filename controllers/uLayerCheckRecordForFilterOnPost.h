#pragma once
// "Платформа.Слои.ПроверитьТекущуюЗаписьПоФильтру" (TLayerCheckRecordForFilterOnPost): whether
// the current record of "Слой" (required) still passes the layer's inner filter, for the events
// around posting a record.
//
// "Результат" := true without an inner filter, or when the data has no records and inserts none.
// Otherwise the filter is evaluated over the current record (uLayerExpressionCalculator.h): a
// value of 1 leaves "Результат" as it is (other listeners' answers stand); any other value
// raises the text of "СообщениеОбОшибке" as a plain EBaseException when the parameters hold it,
// else writes "Результат" := false. Errors of the filter text itself pass through.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerCheckRecordForFilterOnPost : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
