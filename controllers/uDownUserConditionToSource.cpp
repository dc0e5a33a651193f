/*
 * Copies a user's restriction from the source variables of a parameter-passing event to its target
 * variables.
 */
#include "controllers/uDownUserConditionToSource.h"

namespace mv {

void TDownUserConditionToSource::AssignParams(IAssignParamsEvent* event) {
  ComPtr<IVariables> source = event->GetSourceParams();
  ComPtr<IVariables> target = event->GetTargetParams();
  if (!source || !target || !source->Has("$Source.Condition")) return;
  const Variant condition = source->Get("$Source.Condition");
  // An empty text counts as no restriction, so a "Condition" already in the target survives.
  if (condition.IsNullOrEmpty() || condition.AsString().empty()) return;
  target->Set("Condition", condition);
}

}  // namespace mv
