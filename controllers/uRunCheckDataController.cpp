/*
 * Checks a layer's data either with a rule set passed by the caller or with the layer's own check,
 * and stores the outcome as a Boolean result. RulesOf unwraps the passed set and throws if it
 * holds something else.
 */
#include "controllers/uRunCheckDataController.h"

#include "controllers/uControllerParams.h"
#include "engine/fields/uLayerControlRules.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TRunCheckDataController";

TLayerControlRules& RulesOf(IParamValues& params) {
  const Variant value = params.Get_Value("КонтрольныеСоотношения");
  auto set = value.Type() == VarType::Unknown ? value.AsInterface<IStaticSet>() : nullptr;
  // The adapter can wrap any data set, so the cast decides whether it really holds control rules;
  // a null at either step ends in the same exception.
  auto* rules = set ? dynamic_cast<TLayerControlRules*>(&set->DataSet()) : nullptr;
  if (!rules)
    throw EIllegalArgumentException(
        kClassName, std::string(kClassName) + ".Perform: в КонтрольныеСоотношения требуются контрольные соотношения",
        "Perform");
  return *rules;
}

}  // namespace

void TRunCheckDataController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kClassName, params);
  bool passed = false;
  if (params->HasValue("КонтрольныеСоотношения")) {
    TLayerControlRulesExecuter executer;
    passed = executer.Execute(layer.Get(), RulesOf(*params));
  } else {
    passed = layer->CheckData();
  }
  params->Set_Value("Результат", passed);
}

}  // namespace mv
