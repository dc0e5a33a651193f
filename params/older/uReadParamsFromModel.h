#pragma once
// TReadParamsFromModelVules: the restrictions an older panel gives the layer it opens.
//
// Requires "Представление" (not used further) and "Модель" (IParamsConstraint); writes into
// "Параметры" a new variables collection holding, per parameter N of the model in list order:
//   N                 the parameter's value (GetValue), or for a layer parameter (value type 15)
//                     its tag (the chosen layer's ID) as an integer;
//   N.Ограничение     the restriction code, when the parameter has one (a classifier parameter,
//                     value types 6 and 22, never gives "between").
// A parameter whose value is Null, whose value reads as an empty text, or which is disabled
// gives nothing. The value is asked for each time it is used (the handlers of
// "ПолучитьЗначениеПараметра" answer from the row that shows the parameter), two times for a
// layer parameter and three for the others.
// Threads: the host thread. Errors: the argument checks; listeners' errors pass through.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TReadParamsFromModelVules : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
