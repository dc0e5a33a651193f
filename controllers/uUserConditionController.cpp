/*
 * Turns the "Condition" value of an event into a newly parsed condition, reading a text directly
 * and an object through its text.
 */
#include "controllers/uUserConditionController.h"

#include "controllers/uLayerHelpers.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

ComPtr<IDocCondition> TUserConditionController::GetCondition(IConditionEvent* event) {
  constexpr const char* kMethod = "TBaseConditionController.GetCondition: ";
  ComPtr<IVariables> params = EventParams(event);
  // An event without parameters is treated like one without a condition.
  const Variant condition = params ? params->Get("Condition") : Variant();
  if (condition.IsNullOrEmpty()) return {};
  if (condition.IsString()) {
    if (Trim(condition.AsString()).empty()) return {};
    return ConditionConstructor()->ParseCondition(condition.AsString());
  }
  if (condition.IsUnknown()) {
    // The cast gives null for an object that lacks the interface, which is reported before its
    // text is read.
    auto given = condition.AsInterface<IDocCondition>();
    if (!given) throw EBaseException(ClassName(), std::string(kMethod) + "pnCondition <> IDocCondition", "GetCondition");
    return ConditionConstructor()->ParseCondition(given->Text());
  }
  throw EBaseException(ClassName(), std::string(kMethod) + "pnCondition - неизвестный тип", "GetCondition");
}

}  // namespace mv
