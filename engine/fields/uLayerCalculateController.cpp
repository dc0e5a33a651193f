#include "engine/fields/uLayerCalculateController.h"

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerSolveContext.h"
#include "engine/fields/uLayerSolver.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {

ComPtr<ILayer> LayerParam(IParamValues* params, const char* name) { return params->Get_Value(name).AsInterface<ILayer>(); }

ComPtr<ILayer> RequiredLayer(const std::string& sender, IParamValues* params) {
  CheckRequiredParams(sender, params, {"Layer"});
  ComPtr<ILayer> layer = LayerParam(params, "Layer");
  if (!layer) throw EIllegalArgumentException(sender, sender + ".Perform: в Layer требуется слой", "Perform");
  return layer;
}

bool HasFormulas(ILayerDescription& description) {
  ComPtr<ILayerFieldsDescription> fields = description.Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const std::string formula = Trim(fields->Get_Formula());
    if (!formula.empty() && formula[0] != '@') return true;
  }
  return false;
}

void AddMapping(IList& mappings, const std::string& name, int32_t direction = 0) {
  mappings.Add(MakeCom<TCallerParamMappingDefImpl>(name, "", direction, name, "Параметры"));
}

void AddStep(IList& steps, const char* controller, int32_t priority, bool calculation, const char* scriptMoment) {
  auto step = MakeCom<TPipelineControllerDefImpl>(controller, std::string(controller) + ":" + std::to_string(priority),
                                                  priority);
  IList& mappings = *step->Get_ParamMappings();
  AddMapping(mappings, "Layer");
  AddMapping(mappings, "ControlSource");
  AddMapping(mappings, "SourceLayers");
  if (calculation) {
    AddMapping(mappings, "ConsistAnalizeMode");
    AddMapping(mappings, "ControlSourceUsed", 1);
  } else {
    mappings.Add(MakeCom<TCallerParamMappingDefImpl>("ScriptExecMoment", "", 0, scriptMoment, "Константа"));
  }
  steps.Add(step);
}

}  // namespace

void TLayerCalculateController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayer("TLayerCalculateController", params);
  layer->SetSolveContext(nullptr);
  auto context = MakeCom<TLayerSolveContext>();
  context->SetConsistAnalizeMode(params->Get_Value("ConsistAnalizeMode").AsBoolOr(false));
  layer->SetSolveContext(context);
  const bool used = GetLayerSolver()->CalculateLayer(layer.Get(), LayerParam(params, "ControlSource").Get(),
                                                     params->Get_Value("SourceLayers").AsInterface<IInterfaceMap>().Get());
  params->Set_Value("ControlSourceUsed", used);
}

void TLayerScriptController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayer("TLayerScriptController", params);
  GetLayerSolver()->RunLayerMacros(layer.Get(), LayerParam(params, "ControlSource").Get(),
                                   params->Get_Value("SourceLayers").AsInterface<IInterfaceMap>().Get(),
                                   params->Get_Value("ScriptExecMoment").AsInt32Or(0) != 0);
}

void TFormCalcPipeDescription::Execute(IParamValues* params) {
  ComPtr<IList> steps = params->Get_Value("Описание").AsInterface<IList>();
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!steps || !layer || !layer->GetDescription()) return;
  ComPtr<ILayerDescription> description = layer->GetDescription();
  const bool macros = !Trim(description->Get_MacrosName()).empty();
  if (HasFormulas(*description)) AddStep(*steps, kCalculateFormulasController, 90, true, nullptr);
  if (macros) {
    AddStep(*steps, kRunLayerMacrosController, 80, false, "0");
    AddStep(*steps, kRunLayerMacrosController, 60, false, "1");
  }
}

}  // namespace mv
