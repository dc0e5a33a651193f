/*
 * Tells a missing request from one of the wrong kind by two separate errors, and calls the
 * subclass's GetCondition only with an event that is set.
 */
#include "controllers/uConditionController.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

void TConditionController::Perform(IParamValues* params) {
  constexpr std::string_view kRequest = "ОписаниеОграничений";
  if (!params || !params->HasValue(kRequest))
    throw EBaseException(ClassName(), "TConditionController.Perform: Params[ОписаниеОграничений] = nil", "Perform");
  ComPtr<IConditionEvent> event;
  const Variant request = params->Get_Value(kRequest);
  // Only a value that holds an interface is converted; any other type leaves event empty and ends
  // in the second error.
  if (request.IsUnknown()) event = request.AsInterface<IConditionEvent>();
  if (!event)
    throw EBaseException(ClassName(), "TConditionController.Perform: Params[ОписаниеОграничений] <> IConditionEvent",
                         "Perform");
  params->Set_AsItf("Результат", ComPtr<IUnknown>(GetCondition(event.Get())));
}

}  // namespace mv
