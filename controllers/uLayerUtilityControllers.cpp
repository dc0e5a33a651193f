/*
 * Four stateless controllers that act on a layer or on the layers manager. Each one that needs
 * input takes it from the parameters and passes the work on: to the regrouping of rows, to the
 * layer's context variables or to the manager. The constructor controller hands its new layer out
 * through "Слой", the same parameter from which the grouping and context controllers take theirs.
 * The cache controller ignores its parameters and empties two sides in turn.
 */
#include "controllers/uLayerUtilityControllers.h"

#include "controllers/uControllerParams.h"
#include "controllers/uRegroupData.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDispatch.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// The keys, the layer's version and reference, then every field to itself or its aggregate.
std::string DefaultGroupingRule(ILayerDescription& description) {
  return "default=false;insert=true;update=true;keys=" + description.GetKeyFieldList() + ";" +
         description.GetGroupMappingWithAggregates();
}

}  // namespace

void TLayerInnerGroupDataController::Execute(IParamValues* params) {
  constexpr const char* kSender = "TLayerInnerGroupDataController";
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Слой");
  TStaticSet& data = LayerStaticSet(kSender, *layer);
  const std::string rule = params->HasValue("СтрокаГруппировки") ? params->Get_AsString("СтрокаГруппировки")
                                                                  : DefaultGroupingRule(*layer->GetDescription());
  // Replacing is the default twice over: for a missing "Удалять" and for a value that AsBoolOr
  // cannot read.
  const bool replace = !params->HasValue("Удалять") || params->Get_Value("Удалять").AsBoolOr(true);
  RegroupVisibleRows(data, rule, replace);
}

void TAddContextParamsController::Execute(IParamValues* params) {
  constexpr const char* kSender = "TAddContextParamsController";
  CheckRequiredParams(kSender, params, {"Слой", "Значения"});
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Слой");
  ComPtr<IVariables> context = layer->GetContextParams();
  // Items apply in order and values stay strings: "A=1,A=2" leaves A as the string "2", not a
  // number.
  for (const std::string& item : ReadCommaList(params->Get_AsString("Значения")))
    context->Set(ExtractPairName(item), Variant(ExtractPairValue(item, false)));
}

void TLayerConstructorController::Execute(IParamValues* params) {
  constexpr const char* kSender = "TLayerConstructorController";
  if (!params->HasValue("Идентификатор"))
    throw EBaseException(kSender, std::string(kSender) + ".Perform :" + " Не задан идентификатор слоя", "Perform");
  const Variant identifier = params->Get_Value("Идентификатор");
  const int32_t options = params->HasValue("Опции") ? params->Get_Value("Опции").AsInt32Or(0) : 0;
  // The options are cut to their low eight bits, so 257 acts as 1.
  ComPtr<ILayer> layer = RequiredLayersManager(kSender)->CreateLayerEx(identifier, static_cast<uint8_t>(options));
  params->Set_Value("Слой", ComPtr<ILayer>(layer));
}

void TLayerManagerCacheThrowDownController::Execute(IParamValues*) {
  constexpr const char* kSender = "TLayerManagerCacheThrowDownController";
  // The automation side is emptied even when the engine's own caches could not be.
  try {
    // Getting the manager is inside the try as well, so a failure there is also only logged.
    RequiredLayersManager(kSender)->RefreshCache();
  } catch (const std::exception& e) {
    Log::Write(LogLevel::Warning, kSender, std::string("Сброс кэшей менеджера слоёв не удался: ") + e.what());
  }
  void* layersMan = nullptr;
  ComPtr<IUnknown> project = GetProjectServer();
  // Unlike the step above, an error from here on reaches the caller.
  if (!project || Failed(project->QueryInterface(kILayersManIID, &layersMan)) || !layersMan)
    throw EBaseException(kSender, "модуль RozAzedevOvarer: не могу получить интерфейс ILayerMan", "Perform");
  // QueryInterface has already counted a reference for the caller, so the pointer is attached
  // without counting it again, and the ComPtr releases it. The cast relies on the interface behind
  // kILayersManIID being a dispatch interface.
  auto dispatch = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(layersMan));
  std::vector<Variant> none;
  dispatch->Invoke("RefreshCache", DispatchKind::Method, none);
}

}  // namespace mv
