#include "controllers/uDownUserConditionToSource.h"

#include "engine/components/uAssignParamsDelegate.h"

namespace mv {

void TDownUserConditionToSource::Execute(IParamValues* params) {
  auto event = params->Get_Value("ОписаниеПередачи").AsInterface<IAssignParamsEvent>();
  ComPtr<IVariables> source = event ? event->GetSourceParams() : nullptr;
  ComPtr<IVariables> target = event ? event->GetTargetParams() : nullptr;
  if (!source || !target || !source->Has("$Source.Condition")) return;
  const Variant condition = source->Get("$Source.Condition");
  if (condition.IsNullOrEmpty() || condition.AsString().empty()) return;
  target->Set("Condition", condition);
}

}  // namespace mv
