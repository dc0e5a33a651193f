#pragma once
// Controllers that set what a layer's data shows or calculates:
//   "Платформа.Слои.ПересчитатьВычислимыеПоля" (TLayerRecalcFieldsController): recalculates the
//       expression fields of every record of "Слой" in storage order; with "ПересоздатьВычПоля"
//       true the handlers of the calculated fields are first made again from the description
//       (the data's fields and rows stay as they are). Raises
//       "TLayerRecalcFieldsController.Perform: в Layer.Data требуется TStaticSet" without a
//       layer's data;
//   "Платформа.УстановитьФильтрСлояПоОграничению" (TSetLayerFilterByCondition): the text of the
//       condition "Condition" of the variables "ПараметрыОграничений" becomes the filter of the
//       data of "Слой" (both required), switched on; no condition or an empty text leaves the
//       filter as it is;
//   "Платформа.Слои.МногострочныеСлои.ЗапретитьВычисления" (TLayerFixedLineLockCalcController):
//       when the header of "Слой" (required) has a field of aggregation type 2 over this layer's
//       alias, the layer's context value "СписокПолейДляВыборки" becomes empty text, so the
//       multi-line detail selects no fields for calculation.
//
// Threads: the layer's thread. Errors: plain exceptions with the text above, the missing
// parameters' error, and what the dataset and the filter language raise.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerRecalcFieldsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetLayerFilterByCondition : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerFixedLineLockCalcController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
