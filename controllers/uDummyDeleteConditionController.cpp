/*
 * Limits a layer that marks deleted rows to its unmarked ones, judging by the event's sender.
 */
#include "controllers/uDummyDeleteConditionController.h"

#include "controllers/uLayerHelpers.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

ComPtr<IDocCondition> TDummyDeleteConditionController::GetCondition(IConditionEvent* event) {
  // A null event ends in the same error as a missing sender.
  ComPtr<IUnknown> sender = event ? event->GetSender() : nullptr;
  if (!sender)
    throw EBaseException(ClassName(), "TDummyDeleteConditionController.GetCondition: не задан вызывающий объект (Sender)",
                         "GetCondition");
  auto layer = QueryAs<ILayer>(sender.Get());
  // A sender that is no layer is left unrestricted, not refused; the null check must precede the
  // calls on it.
  if (!layer || !layer->GetDeleteMode() || !layer->IsLayerDataClass()) return {};
  if (SameText(layer->GetDescription()->GetTableName(), "CalcData")) return {};
  return ConditionConstructor()->ParseCondition("IsDeleted <> 1");
}

}  // namespace mv
