#pragma once
// "Платформа.Слои.ФормированиеДанных.РазыменоватьПеречисленияВДанныхСлоя"
// (TLayerEnumDereferenceController): a layer's rows with enumeration values read as names, for
// scripts. "Слой" required. "Результат" := a dataset adapter over a copy of the layer's visible
// rows in which every enumeration field (8) holds the name of its value and every
// multi-enumeration field (18) the names of its set bits 0 to 30 joined by "; " (ILayer::CalcEnums);
// the adapter owns the copy. A layer without enumeration fields is answered with an adapter over
// its own data, which keeps the layer alive and frees nothing when released. A singleton without
// state.
//
// Threads: the host thread. Errors: CheckRequiredParams's; the layer's and the enumeration
// store's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerEnumDereferenceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
