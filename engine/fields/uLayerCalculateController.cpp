/*
 * Describes a layer's calculation as a list of pipeline steps and carries out the two kinds of
 * step that call the solver. TFormCalcPipeDescription inspects the layer and appends steps through
 * AddStep, which ties each to a controller name, a priority and the parameters it exchanges with
 * the pipeline. TLayerCalculateController and TLayerScriptController read those same parameters
 * when run, so the names in the mappings and in the Execute methods must stay equal. The solve
 * context installed by the calculation belongs to the layer, not to the controllers.
 */
#include "engine/fields/uLayerCalculateController.h"

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerSolveContext.h"
#include "engine/fields/uLayerSolver.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/host/uHostItf.h"

namespace mv {

// D3 of the pipeline: a field whose formula (Formula1 then Formula2) is not blank and does not
// begin with "@".
// Asked at every opening: the rows are read in place, the description's cursor left alone.
bool HasFormulas(ILayerDescription& description) {
  TStaticSet& fields = description.Fields()->Data();
  // A description without one of these columns is read as if that part of the formula were empty.
  const TSector first = fields.FindSector("Formula1");
  const TSector second = fields.FindSector("Formula2");
  for (RecBuf row : fields.ViewRecords()) {
    // The parts are joined before the test, so only the first visible character counts: "@a" with
    // "b" is no formula here, while a blank first part with "x+1" is one.
    const std::string formula =
        Trim((first ? first.AsString(row) : std::string()) + (second ? second.AsString(row) : std::string()));
    if (!formula.empty() && formula[0] != '@') return true;
  }
  return false;
}

namespace {

// The result may be nil: the optional "ControlSource" is handed on as it is, while
// RequiredLayerParam turns nil into an exception.
ComPtr<ILayer> LayerParam(IParamValues* params, const char* name) { return params->Get_Value(name).AsInterface<ILayer>(); }


// D4: the customizer holds a linked-field handler.
bool HasLinkedFields(ILayer& layer) {
  ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
  ComPtr<IStringKeyMap> handlers = customizer ? customizer->LinkedFieldsList() : nullptr;
  return handlers && handlers->Size() > 0;
}

// D1 and D2: a versioned layer under the new versioning.
bool UsesNewVersioning(ILayerDescription& description) {
  // The layer's own flag is tested first, so the system property is read only for versioned
  // layers.
  return description.Get_UseVersions() != 0 &&
         SameText(SystemProperties().Get("Системные.Версии.ИспользоватьНовуюВерсионность"), "да");
}

// On false `value` is left untouched; on true it may still be empty, which callers have to test
// themselves.
bool ContextHas(ILayer& layer, const char* name, std::string& value) {
  ComPtr<IVariables> context = layer.GetContextParams();
  if (!context || !context->Has(name)) return false;
  value = context->Get(name).AsString();
  return true;
}

// The calculation cannot fetch every version of a calculated layer: the user learns that the
// version restriction stays. Without a dialog service the note goes to the log only.
void TellVersionRestrictionStays() {
  constexpr const char* kText =
      "Выборка всех версий данных для вычислимых слоев не поддерживается. Данные будут выбраны с ограничением по "
      "версии.";
  Log::Write(LogLevel::Warning, "TFormCalcPipeDescription", kText);
  if (auto dialogs = QueryAs<IDialogService>(GetProjectServer()))
    dialogs->Ask(TDialogRequest{"", kText, TDialogIcon::Warning, dbOK});
}

// Mapping sets of the steps: L is "Layer"; C adds the calculation's inputs and its answer;
// S(moment) adds the sources and the macros' moment.
enum class Mappings { L, C, S };

// The parameter has the same name in the step and in the pipeline. Direction 0 hands a value to
// the step, 1 brings its answer back.
void AddMapping(IList& mappings, const std::string& name, int32_t direction = 0) {
  mappings.Add(MakeCom<TCallerParamMappingDefImpl>(name, "", direction, name, "Параметры"));
}

void AddStep(IList& steps, const char* controller, int32_t priority, Mappings set, const char* scriptMoment = "") {
  // The priority is part of the step's name because a controller can appear twice: the dereference
  // steps of one layer end in ":100" and ":70".
  auto step = MakeCom<TPipelineControllerDefImpl>(controller, std::string(controller) + ":" + std::to_string(priority),
                                                  priority);
  IList& mappings = *step->Get_ParamMappings();
  AddMapping(mappings, "Layer");
  if (set == Mappings::C) {
    AddMapping(mappings, "ConsistAnalizeMode");
    AddMapping(mappings, "ControlSource");
    AddMapping(mappings, "SourceLayers");
    AddMapping(mappings, "ControlSourceUsed", 1);
  } else if (set == Mappings::S) {
    AddMapping(mappings, "ControlSource");
    AddMapping(mappings, "SourceLayers");
    // Here the fourth argument is the value itself, not a parameter name: "0" or "1", which
    // TLayerScriptController reads as a number.
    mappings.Add(MakeCom<TCallerParamMappingDefImpl>("ScriptExecMoment", "", 0, scriptMoment, "Константа"));
  }
  steps.Add(step);
}

// Step 1: true when the one multi-version step replaces the ordinary ones.
bool DescribeMultiVersion(IList& steps, ILayer& layer, ILayerDescription& description) {
  std::string selectAll;
  // The checks run left to right, so `selectAll` is filled before it is compared. Any value other
  // than "0", even an empty one, asks for all versions.
  if (!UsesNewVersioning(description) || !ContextHas(layer, "$Version.ВыбратьБезОграничений", selectAll) ||
      selectAll == "0")
    return false;
  // After the note the answer is false, so the ordinary steps are still described for this layer.
  if (layer.IsCalculatedLayer()) {
    TellVersionRestrictionStays();
    return false;
  }
  AddStep(steps, kCalculateForVersionsController, 110, Mappings::C);
  return true;
}

}  // namespace

ComPtr<ILayer> RequiredLayerParam(const std::string& sender, IParamValues* params, const char* name) {
  // This call deals with the parameter's presence; the test below catches one that is there but
  // holds no layer.
  CheckRequiredParams(sender, params, {name});
  ComPtr<ILayer> layer = LayerParam(params, name);
  if (!layer)
    throw EIllegalArgumentException(sender, sender + ".Perform: в " + name + " требуется слой", "Perform");
  return layer;
}

TStaticSet& LayerStaticSet(const std::string& sender, ILayer& layer) {
  TStaticSet* data = layer.GetData();
  if (!data) throw EBaseException(sender, sender + ".Perform: в Layer.Data требуется TStaticSet", "Perform");
  return *data;
}

void TLayerCalculateController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TLayerCalculateController", params, "Layer");
  // The former context is dropped before a new one is made, so nothing of an earlier calculation
  // carries over. The analysis mode is set before the context is attached, so the solver finds it
  // complete.
  layer->SetSolveContext(nullptr);
  auto context = MakeCom<TLayerSolveContext>();
  context->SetConsistAnalizeMode(params->Get_Value("ConsistAnalizeMode").AsBoolOr(false));
  layer->SetSolveContext(context);
  const bool used = GetLayerSolver()->CalculateLayer(layer.Get(), LayerParam(params, "ControlSource").Get(),
                                                     params->Get_Value("SourceLayers").AsInterface<IInterfaceMap>().Get());
  // The solver's answer is the step's only output, mapped back to the pipeline by AddStep.
  params->Set_Value("ControlSourceUsed", used);
}

void TLayerScriptController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TLayerScriptController", params, "Layer");
  // The layer's solve context is not replaced here, so the macros work with whatever context the
  // layer has. A missing moment counts as 0.
  GetLayerSolver()->RunLayerMacros(layer.Get(), LayerParam(params, "ControlSource").Get(),
                                   params->Get_Value("SourceLayers").AsInterface<IInterfaceMap>().Get(),
                                   params->Get_Value("ScriptExecMoment").AsInt32Or(0) != 0);
}

void TFormCalcPipeDescription::Execute(IParamValues* params) {
  ComPtr<IList> steps = params->Get_Value("Описание").AsInterface<IList>();
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  // Incomplete parameters leave the step list as it was, without an error.
  if (!steps || !layer || !layer->GetDescription()) return;
  ComPtr<ILayerDescription> description = layer->GetDescription();
  // The multi-version step stands alone: returning here also leaves out the restriction filter and
  // all later steps.
  if (DescribeMultiVersion(*steps, *layer, *description)) return;
  // With linked fields and macros but no formulas, the steps down to the filter are 100, 80, 70,
  // 60 and 50.
  const bool formulas = HasFormulas(*description);
  const bool linked = HasLinkedFields(*layer);
  const bool macros = !Trim(description->Get_MacrosName()).empty();
  if (linked) AddStep(*steps, kDereferenceController, 100, Mappings::L);
  if (formulas) AddStep(*steps, kCalculateFormulasController, 90, Mappings::C);
  if (macros) AddStep(*steps, kRunLayerMacrosController, 80, Mappings::S, "0");
  // Formulas and macros change the data: the linked fields are filled again from what they left.
  if (linked && (formulas || macros)) AddStep(*steps, kDereferenceController, 70, Mappings::L);
  if (macros) AddStep(*steps, kRunLayerMacrosController, 60, Mappings::S, "1");
  AddStep(*steps, kApplyRestrictionFilterController, 50, Mappings::L);
  if (formulas && UsesNewVersioning(*description)) AddStep(*steps, kSetVersionFromContextController, 40, Mappings::L);
  if (layer->GetLayerOptions() & LayerOptions::ClassifierGeneralisationFields)
    AddStep(*steps, kCalculateClassifierLevelsController, 30, Mappings::L);
  std::string storedHandbook;
  // An alias that is present but empty counts as none.
  if (ContextHas(*layer, "$System.АлиасХранимогоСправочника", storedHandbook) && !storedHandbook.empty())
    AddStep(*steps, kPumpStoredHandbookController, 0, Mappings::L);
}

}  // namespace mv
