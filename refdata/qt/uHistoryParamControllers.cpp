#include "refdata/qt/uHistoryParamControllers.h"

#include "engine/layer/uLayerItf.h"
#include "params/older/uParamsConstraintItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/history/uHistoryParams.h"

namespace mv {

using namespace requests;

void TNCIHistoryGetParamsConstraints::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрыОграничений"});
  ComPtr<IParamsConstraint> panel = params->Get_Value("ПараметрыОграничений").AsInterface<IParamsConstraint>();
  if (!panel) throw EIllegalArgumentException(ClassName(), "В \"ПараметрыОграничений\" требуется панель ограничений", "Perform");
  ComPtr<ILayer> layer = params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  ComPtr<IVariables> result = layer ? layer->GetContextParams() : CoVariables::Create();
  for (const char* name : {kHistoryView, kHistoryDateTo, kHistoryRequests, kHistoryShowUpdates, kHistoryShowNew,
                           kHistoryShowAdded})
    if (ComPtr<IParamBase> param = panel->FindParam(name)) result->Set(name, param->GetValue());
  params->Set_Value("Результат", Variant(result));
}

}  // namespace mv
