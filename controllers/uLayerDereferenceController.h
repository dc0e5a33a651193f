#pragma once
// TLayerDereferenceController: the dereference step of a layer's calculation, registered twice:
//   "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки" (reads the handbooks as cached);
//   "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовкиСОбновлениемКэша" (refresh mode: each
//       layer handbook handler first lets its handbook layer go from the owner's cache, so that the
//       handbook is read again).
// Parameter "Layer" (ILayer, required). On a layer with records, every linked-field handler of
// the layer's customizer, in list order, fills its linked fields over all records (the handler
// keeps the cursor and switches the controls off). A layer without records is left alone.
//
// Threads: the layer's. Errors: a missing or empty "Layer" (RequiredLayerParam), and whatever a
// handler raises, unchanged.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerDereferenceController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TLayerDereferenceController(bool refreshCache) : refreshCache_(refreshCache) {}
  void Execute(IParamValues* params) override;

 private:
  const bool refreshCache_;
};

}  // namespace mv
