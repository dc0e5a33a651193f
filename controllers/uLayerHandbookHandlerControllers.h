#pragma once
// The controllers that reach the handbook of a layer's field through the field's handbook handler
// (the layer handbook handler of the field itself, or of the main field it is linked to):
//   "Платформа.Слои.ОбновитьДанныеСправочника" (TRefreshLayerHBO): lets the handler's handbook
//       layer go, so that its next use reads it again;
//   "Платформа.Слои.ПолучитьСлойСправочника"   (TGetSourceLayerHBO): "СлойИсточник" := the
//       handler's handbook layer (opened when needed); left unset when the field has no handbook.
// Both require "Слой" (ILayer) and "ИмяПоля". A field without a handbook handler is left alone.
// Threads: the layer's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TRefreshLayerHBO : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetSourceLayerHBO : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
