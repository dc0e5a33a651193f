#pragma once
// "Платформа.Слои.УстановитьФильтрИсточникаДляСправочника": narrows the records a field's
// handbook over a layer offers, from metadata connected to the handler's events.
//
// Parameters, all required (the required-parameter error names the class):
// "ОбработчикСправочника" (a linked-field handler), "ИмяПоля" (string), "Фильтр" (an expression
// over the handbook's columns). When the handler's main field is "ИмяПоля" (any case) and it is a
// handbook over a layer, its extra filter becomes "Фильтр" from the handbook's next opening on;
// otherwise nothing changes. An object that is no linked-field handler raises the interface
// error (E_NOINTERFACE).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerLinkedFieldSetSourceFilter : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
