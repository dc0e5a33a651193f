#pragma once
// Recalculation of natural keys on demand: every stored record of a layer gets its key computed
// again (uNaturalKey.h), and the records whose key changed are saved.
//
// Threads: the caller's thread. Errors: EBaseException family.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uABLOutPutItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// "Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя": recomputes the keys of every stored record of
// the layer "Алиас" (layer-data tables other than "CalcData" with a natural key) and saves the
// records whose key changed; layers its key refers to are brought up to date first (each layer
// once per run, so references that loop back end there). A layer that keeps data versions is
// recalculated once per version (in the versions helper's order, "$Version.ВерсияДанных" set in
// its context), or once as opened when "ПоТекущейВерсии" is true. Optional "ОстановитьсяНаОшибке"
// (default true: the first error ends the run) and "ОкноЛога" (IABLOutPut: each error is written
// there as it happens); result "ЛогОшибок": the errors, each after CR LF.
class TReCalculateNaturalKeyController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя": the same for the open layer "Слой".
class TReCalculateNaturalKeyInOpenedLayerController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Recomputes the keys of the open layer's records group by group of "UpdateGroupIndex", saving
// each group (records whose key did not change are not saved); each error is written to `output`
// when one is given and appended to `errorLog` (after CR LF), or, with `stopOnError`, raised
// after being written. While it runs, when the layer
// "НСИ.Заявки.Заголовок" exists, the controller "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя" hears
// each save ("ПередЗакрытиемТранзакции", "Слой"), unless the contextual property
// "Планирование.НеПересчитыватьНатуральныйКлючНСИ" is "1".
void RecalculateNaturalKeysInLayer(ILayer& layer, bool stopOnError, IABLOutPut* output, std::string& errorLog);

// How a failure to compute the key of the current record of the layer's data is reported: the
// layer's alias, the record's "LayerVersion" and `message`.
std::string NaturalKeyErrorText(ILayer& layer, const std::string& message);

}  // namespace mv
