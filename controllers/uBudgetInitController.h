#pragma once
// TBudgetInitController: a new record of a multi-budget layer belongs to the layer's budget. The
// layers manager connects it to "НоваяЗапись" of every layer while multi-budget work is on.
//
// Reads "Слой" (ILayer). For a layer of budget b >= 1 the new record's "BudgetRef" becomes b;
// a layer that is not multi-budget (or of no budget) is left alone. While no current budget is
// chosen (b = 2147483647) raises "Не выбран текущий бюджет!", which stops the new record.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TBudgetInitController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
