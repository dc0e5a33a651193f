#pragma once
// TLayerFilterController, "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям": the
// rows of a layer that fail its restrictions leave it after they were read or calculated.
//
// Parameters: "Layer" (ILayer, required); "НеОчищать" (Boolean, optional: true computes the
// restriction and removes nothing). Answer: "Фильтр", the restriction's filter text, written only
// when the layer's handlers answered a restriction.
//
// A layer without records, or whose context defines "$Filter.ОтключитьПостФильтрацию" (with any
// value), is left alone. Otherwise the layer's "ПолучениеОграниченийДляСлоя" is fired with the
// for-query flag false and the layer's context; the unchanged rows visible through
// "not (<restriction>)" are cleared (Clear: not a pending change). Pending changes (rows added or
// changed and not yet saved) stay whatever the restriction says: the save's checks answer for
// them. The data's view (filter text, switch, range, update kinds, record-filter callback) is the
// same afterwards.
//
// Threads: the layer's. Errors: a missing or empty "Layer" (RequiredLayerParam), and what the
// restriction's handlers or the filter text raise.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerFilterController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
