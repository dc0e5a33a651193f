#pragma once
// Budgets of multi-budget layers: the current budget, the budget a layer works in, the SQL text
// of a budget restriction, and TBudgetConditionController, which restricts a multi-budget layer
// to the rows of its budget.
//
// TBudgetConditionController (connected to "ПолучениеОграниченийДляСлоя" when multi-budget
// work is on): for a layer of budget b >= 1, ("BUDGETREF" = b) or ("BUDGETREF" = 0); for no
// budget chosen (b < 1), the rows of no budget, of budget 0 and of the external budget
// ("Платформа.ТекущийБюджетВнешнийИД"; no restriction at all while that is empty). The layer
// describing versions ("Платформа.Версионность.ОписаниеВерсий", exactly so spelled) also reads
// the rows of the multi-version layers that are not multi-budget; their aliases are read once
// per controller.

#include <string>

#include "controllers/uConditionController.h"
#include "engine/layer/uLayerItf.h"

namespace mv {

// System property "Платформа.ТекущийБюджет" when set, else the host's setting "ТекущийБюджет",
// else -1. A property that is no integer raises the conversion error.
int32_t GetCurrentBudgetID();
// -1 for a layer that is not multi-budget; else "$BudgetRef" of its context unless that is
// Null, blank or -2 (the current budget), else GetCurrentBudgetID.
int32_t GetLayerBudgetID(ILayer* layer);
// The budget restriction as SQL text over "BudgetRef": empty for -1; "(BudgetRef=<b>) or
// (BudgetRef=0)" for a budget other than Null, 0 and the external ID; else "(BudgetRef is NULL)
// or (BudgetRef in (0,<external ID>))" (-1 when none is set). A budget that is no integer
// raises the conversion error, so only numbers reach the text.
std::string BudgetRefCondition(const Variant& budget);
// The aliases of the multi-version layers that are not multi-budget (layers handbook
// "Платформа.Слои.ОписанияСлоев"), each in double quotes, joined by commas.
std::string GetMultiVersionLayerAliases();

class TBudgetConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;

 private:
  std::string aliases_;  // GetMultiVersionLayerAliases, read on first need
};

}  // namespace mv
