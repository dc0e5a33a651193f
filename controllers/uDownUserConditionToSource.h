#pragma once
// TDownUserConditionToSource: a listener of "ПередачаПараметров" that hands a user's restriction
// on to the source layers of a calculation: when the event's source variables hold a non-empty
// "$Source.Condition", the target variables get it as "Condition". Not reached by name: the
// formula controllers connect an instance to the layers they calculate.
//
// Takes the event in "ОписаниеПередачи" (IAssignParamsEvent); a call without one passes nothing.
// Threads: the firing layer's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TDownUserConditionToSource : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
