#pragma once
// TUserConditionController: the restriction a caller hands in as "Condition": a condition text,
// or a condition object (copied through its text). Null, Empty and blank texts give none.
// Raises "TBaseConditionController.GetCondition: pnCondition <> IDocCondition" for an object
// that is no condition, "TBaseConditionController.GetCondition: pnCondition - неизвестный тип"
// for a value of another type, and the constructor's error for a malformed text.

#include "controllers/uConditionController.h"

namespace mv {

class TUserConditionController : public ComImplements<TConditionController> {
 public:
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override;
};

}  // namespace mv
