/*
 * Fills in what the condition failures carry: the general one is raised under "DocumentConditions"
 * with E_INVALIDARG, and the syntax one also keeps text, position and detail apart from the
 * message.
 */
#include "platform/orvanta/docconditions/uConditionErrors.h"

namespace mv {

EConditionError::EConditionError(const std::string& message, std::string methodName)
    : EBaseException("DocumentConditions", message, std::move(methodName), E_INVALIDARG) {}

EConditionSyntaxError::EConditionSyntaxError(const std::string& text, int position, const std::string& detail)
    : EConditionError("Ошибка в условии \"" + text + "\" в позиции " + std::to_string(position) + ": " + detail,
                      "ParseCondition"),
      TextErrorPlace(text, position, detail) {}

}  // namespace mv
