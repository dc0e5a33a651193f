#pragma once
// TConditionController: the base of every controller that answers a restriction event
// ("ПолучениеОграниченийДляСлоя", "ПолучениеОграниченийДляЗадачи") with a record condition.
//
// Perform takes the request from "ОписаниеОграничений" (an IConditionEvent), asks GetCondition
// and writes the answer into "Результат", also when it is empty (the condition delegate skips
// empty answers). Raises "TConditionController.Perform: Params[ОписаниеОграничений] = nil" when
// the parameter is missing, "... <> IConditionEvent" when it holds something else; whatever
// GetCondition raises passes out unchanged.
//
// A subclass overrides GetCondition only, returns an empty interface for no restriction, and
// keeps no state between calls: one instance serves every layer cloned from a prototype.

#include "engine/components/uConditionDelegate.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TConditionController : public ComImplements<TBaseObject, IController, IConditionListener> {
 public:
  void Execute(IParamValues* params) override { Perform(params); }
  void Perform(IParamValues* params);
  // The condition this controller adds for the request, or empty.
  ComPtr<IDocCondition> GetCondition(IConditionEvent* event) override = 0;
};

}  // namespace mv
