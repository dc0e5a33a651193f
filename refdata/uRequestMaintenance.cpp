/*
 * Adjusts layer contexts and shuts down cached objects for handbooks shown in requests. One class
 * hands the source record's account to the receiving parameters as an equality condition, one
 * lifts the FUID restriction from a layer's context, and one finalizes what a cache holds. They
 * share no state and can run in any order.
 */
#include "refdata/uRequestMaintenance.h"

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uAssignParamsEventItf.h"
#include "platform/orvanta/uController.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

void TSendLayerFacialCLSToDetailLayer::AssignParams(IAssignParamsEvent* event) {
  ComPtr<ILayer> source = QueryAs<ILayer>(event->GetObject().Get());
  ComPtr<IVariables> target = event->GetTargetParams();
  if (!source || !target) return;
  // FieldByName raises when the field is missing; as it runs before the first Set, the target then
  // stays untouched.
  const TField& account = source->GetData()->FieldByName(kAccount);
  target->Set("$Layer.FacialAccCls", Variant(static_cast<int32_t>(account.AsInteger())));
  target->Set("$Layer.Condition", Variant("="));
}

void TNCIDisableFUIDFilter::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  ComPtr<IVariables> context = layer->GetContextParams();
  context->Remove("$Layer.FUID");
  context->Remove("$Layer.FUID.Ограничение");
  context->Set("НеФильтроватьFUID", Variant(int32_t{1}));
}

void TNCIDestroyObjectInCacheController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш"});
  ComPtr<IObjectCache> cache = params->Get_Value("Кэш").AsInterface<IObjectCache>();
  if (!cache) throw EIllegalArgumentException(ClassName(), "В \"Кэш\" требуется кэш объектов", "Perform");
  ComPtr<IParamValues> values = cache->GetValues();
  if (!values) return;
  for (const std::string& name : values->Names()) {
    const Variant value = cache->Get(name);
    // Plain values in the cache, and interfaces that are not an IObject, are passed over.
    if (value.Type() != VarType::Unknown) continue;
    if (ComPtr<IObject> object = value.AsInterface<IObject>()) object->Finalize();
  }
}

}  // namespace mv
