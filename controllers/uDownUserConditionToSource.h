#pragma once
// TDownUserConditionToSource: a parameter-passing controller that hands a user's restriction on
// to the source layers of a calculation: when the event's source variables hold a non-empty
// "$Source.Condition", the target variables get it as "Condition". Not reached by name: the
// formula controllers connect an instance to the layers they calculate.
//
// Takes the event in "ОписаниеПередачи" (IAssignParamsEvent), as every passer does.
// Threads: the firing layer's.

#include "platform/orvanta/uAssignParamsController.h"

namespace mv {

class TDownUserConditionToSource : public TAssignParamsController {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

}  // namespace mv
