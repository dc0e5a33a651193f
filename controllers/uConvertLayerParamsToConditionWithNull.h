#pragma once
// "Платформа.Слои.ПреобразоватьПараметрыОграниченийВФильтр": turns the "$Layer.<field>" values
// of a layer's parameters into a restriction in which an empty field matches too, for callers
// whose rows may leave a restricting field empty.
//
// Parameters, both required (the required-parameter error names the class): "Слой" (ILayer),
// "ПараметрыСлоя" (IVariables). Every variable "$Layer.<field>" (case kept) of a field the layer
// describes becomes (<field> = value) OR (<field> IS NULL), the value converted as the layer-field
// restriction converts it (date texts, classifier codes through their mask), and leaves
// "ПараметрыСлоя"; operation variables ("....Ограничение") and names of no field stay. The
// conditions, joined with AND in the variables' order, go into "Condition" of "ПараметрыСлоя"
// (the layer applies it as the caller's restriction), joined with AND to a condition object
// already there; with none built "Condition" is untouched.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TConvertLayerParamsToConditionWithNull : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
