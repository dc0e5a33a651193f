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
// appends the standard steps of a layer's calculation to "Описание" (IList of pipeline steps),
// from the layer's description, context, linked-field handlers and creation options:
//   110 the calculation over several versions, alone, when a versioned layer (not "CalcData")
//       under the new versioning asks for every version ("$Version.ВыбратьБезОграничений" not
//       "0"); a "CalcData" layer that asks is told so through the dialog service instead;
//   100 dereference, when the layer has linked-field handlers;
//    90 formulas, when a field's formula is not blank and does not begin with "@";
//    80 the macros before the calculation, when the layer names macros;
//    70 dereference again, when linked fields meet formulas or macros;
//    60 the macros after the calculation;
//    50 the restriction filter, always;
//    40 the version from the context, for formulas of a versioned layer under the new versioning;
//    30 the classifier levels, for a layer created with option 4;
//     0 the stored handbook's fields, when "$System.АлиасХранимогоСправочника" is not empty.
// Each step reads "Layer"; the formula steps also "ConsistAnalizeMode", "ControlSource" and
// "SourceLayers" and give back "ControlSourceUsed"; the macro steps read "ControlSource",
// "SourceLayers" and the constant "ScriptExecMoment". Raises nothing of its own.

#include "platform/belmaro/uBaseObject.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kCalculateFormulasController = "Платформа.Слои.ФормированиеДанных.ВычислитьФормулы";
inline constexpr const char* kRunLayerMacrosController = "Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик";
inline constexpr const char* kDereferenceController = "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки";
inline constexpr const char* kApplyRestrictionFilterController =
    "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям";
inline constexpr const char* kCalculateClassifierLevelsController =
    "Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов";
inline constexpr const char* kPumpStoredHandbookController =
    "Платформа.Слои.ФормированиеДанных.ЗакачатьПоляХранимогоСправочника";
inline constexpr const char* kCalculateForVersionsController = "Платформа.Версионность.ВычислитьДанныеСлояДляНесколькихВерсий";
inline constexpr const char* kSetVersionFromContextController = "Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста";

// The layer a step's parameter `name` holds (checked with CheckRequiredParams under `sender`);
// raises EIllegalArgumentException "<sender>.Perform: в <name> требуется слой" for another value.
ComPtr<ILayer> RequiredLayerParam(const std::string& sender, IParamValues* params, const char* name);
// The layer's dataset; raises "<sender>.Perform: в Layer.Data требуется TStaticSet" without one.
TStaticSet& LayerStaticSet(const std::string& sender, ILayer& layer);

class TLayerCalculateController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TLayerScriptController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

struct ILayerDescription;
// Whether a field of the description has a formula that is not blank and does not begin with "@":
// such a layer calculates its fields through the solver.
bool HasFormulas(ILayerDescription& description);

class TFormCalcPipeDescription : public ComImplements<TBaseObject, IController> {
 public:
  // "Описание": the step list (IList); "Слой": the layer.
  void Execute(IParamValues* params) override;
};

}  // namespace mv
