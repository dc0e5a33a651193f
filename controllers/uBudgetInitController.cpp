#include "controllers/uBudgetInitController.h"

#include <limits>

#include "controllers/uBudgetConditions.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

void TBudgetInitController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = QueryAs<ILayer>(params->Get_AsItf("Слой").Get());
  const int32_t budget = GetLayerBudgetID(layer.Get());
  if (budget <= 0) return;
  // The budget a workplace reads while its user has chosen none.
  if (budget == std::numeric_limits<int32_t>::max())
    throw EBaseException(ClassName(), "Не выбран текущий бюджет!", "Execute");
  // "BudgetRef" is a system field, closed to the user's edits.
  WriteFieldValue(layer->GetData()->FieldByName("BudgetRef"), Variant(budget));
}

}  // namespace mv
