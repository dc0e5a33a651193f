#pragma once
// The steps of a layer's calculation pipeline that reach the solver, and the handler that puts
// them into the pipeline:
//   "Платформа.Слои.ФормированиеДанных.ВычислитьФормулы" (TLayerCalculateController): gives the
//       layer a fresh solve context and calculates it; parameters "Layer", "ConsistAnalizeMode",
//       "ControlSource", "SourceLayers"; writes "ControlSourceUsed";
//   "Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик" (TLayerScriptController): runs the
//       layer's macros; parameters "Layer", "ControlSource", "SourceLayers", "ScriptExecMoment"
//       (non-zero: the macros that run after the calculation).
// TFormCalcPipeDescription, connected to "ФормированиеОписанияКонвейераДляВычисленияНаСлое",
// appends the formula step (priority 90) when a field of the layer has a formula that does not
// begin with "@", and the macro steps before (80) and after (60) it when the layer names macros.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kCalculateFormulasController = "Платформа.Слои.ФормированиеДанных.ВычислитьФормулы";
inline constexpr const char* kRunLayerMacrosController = "Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик";

class TLayerCalculateController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerScriptController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TFormCalcPipeDescription : public ComImplements<TBaseObject, IController> {
 public:
  // "Описание": the step list (IList); "Слой": the layer.
  void Execute(IParamValues* params) override;
};

}  // namespace mv
