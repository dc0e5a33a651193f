#pragma once
// How a layer is calculated, asked by metadata, scripts and the dependency sort:
//
// "Платформа.Слои.ПолучитьАлиасыСлоевИсточников" (TGetDependenciesForLayer): "АлиасСлоя" (required).
//   "Результат" is the comma text (CommaText) of the aliases the layer depends on, each once
//   (without regard to case) in order of first appearance: per field of its prototype's
//   description, the classifier name of a reference field (type 13) as the fields description
//   reports it, else for a "LayerData" field whose formula begins with "@" the formula's alias
//   (after "@", before the first ":"); then the alias of every source layer of the solver's
//   calculation information. "" when there is none.
// "Платформа.Слои.ПолучитьДанныеИсточников" (TGetLayerCalcSources): "Слой" (required).
//   "Источники" is the source layers of the layer's solve context (IInterfaceMap), or nothing
//   when the layer has not been calculated.
// "Платформа.Слои.ПолучитьАлгоритмВычисленияСлоя" (TGetLayerCalcSolveInfo): "Слой" (required).
//   "Алгоритм" is a dataset adapter, made for the project bound to the layers manager, over the
//   operations (one row per calculation operation) of the layer's calculation information; the
//   adapter keeps that information alive.
//
// Threads: the host thread. Errors: CheckRequiredParams' error naming the class; what the
// layers manager and the solver raise (an unknown alias, a formula that does not compile).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TGetDependenciesForLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetLayerCalcSources : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetLayerCalcSolveInfo : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
