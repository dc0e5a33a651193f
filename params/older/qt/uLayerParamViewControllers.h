#pragma once
// The layer parameter's row and the field parameters shown under it (the older panel).
//
// TAddLayersHistoryController (requires "Представление", the layer parameter's row, and
// "Модель", the parameter): a chosen layer joins the row's history. The entry is the value's text
// + "=" + the tag; a history without entries gets it appended, else it goes to index 1 (right
// after "Очистить=") unless an entry of that name (any letter case) is there. The list becomes the
// row's history list, then its pick list and the parameter's value items. Nothing for an empty
// value.
//
// TAddLayerParamsToModel (requires "Модель", the layer parameter, and "Представление", its row):
// the older build of the chosen layer's integer fields (AddLayerIntFieldParams), each integer
// parameter shown through "ДобавлениеПараметраЦелое" of the row's view.
//
// Threads: the GUI thread; the instances keep no state. Errors: the argument checks and those of
// AddLayerIntFieldParams.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TAddLayersHistoryController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddLayerParamsToModel : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
