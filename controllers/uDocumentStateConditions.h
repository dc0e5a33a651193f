#pragma once
// The restrictions of documents by their workflow state and dates, each a condition controller
// the layers manager connects to "ПолучениеОграниченийДляСлоя" of document layers.
//
// TStateConditionController: "$Layer.Сотояние" (the name as the system spells it) selects
//   1 accepted ("AcceptDate" is not null), 2 not rejected ("RejectDate" is null), 3 neither
//   accepted nor rejected, 4 rejected; without it "Задачи.ВыбиратьОтклоненные" = 0 hides the
//   rejected. "ТипДатыУнивер" 4 (or absent) puts the date range ("НачальнаяДата",
//   "КонечнаяДата") on "AcceptDate", -4 on "RejectDate", anything else nowhere. The answer is
//   ("DocStateRef" is null) or (date and state): rows without a state are never hidden.
// TStatesGetTaskCondition: "КодыСостояний", a comma list of state codes, gives the rows in one
//   of them ("DOCSTATEREF" = code, joined by OR); items that are no integers are skipped.
// TDateOpenConditionController: "$Layer.ВыбратьНезакрытые" = 1 gives, for the query only, the
//   rows open today ("DateOpen" <= today or empty, "DateClose" > today or empty; yyyymmdd).
//
// Non-integer selectors raise the message of GetIntParam.

#include "controllers/uConditionController.h"

namespace mv {

class TStateConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

class TStatesGetTaskCondition : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

class TDateOpenConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

}  // namespace mv
