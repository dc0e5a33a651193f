/*
 * Unwraps the event object from the parameter collection and passes it to AssignParams, which
 * derived classes supply.
 */
#include "platform/orvanta/uAssignParamsController.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"

namespace mv {

void TAssignParamsController::Execute(IParamValues* params) {
  constexpr std::string_view kEvent = "ОписаниеПередачи";
  CheckRequiredParams(ClassName(), params, {kEvent});
  const Variant value = params->Get_Value(kEvent);
  // Asking IsUnknown first sends a plain value, such as a string, to the same error as an object
  // of another interface.
  auto event = value.IsUnknown() ? value.AsInterface<IAssignParamsEvent>() : nullptr;
  if (!event)
    throw EIllegalArgumentException(ClassName(),
                                    "TAssignParamsController.Execute: Params[ОписаниеПередачи] <> IAssignParamsEvent",
                                    "Execute");
  AssignParams(event.Get());
}

}  // namespace mv
