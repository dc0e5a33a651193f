#pragma once
// The base of parameter-passing controllers: the listeners of "ПередачаПараметров" that decide
// which values of the sender's context travel to the receiver's new context.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uAssignParamsEventItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TAssignParamsController : public ComImplements<TBaseObject, IController> {
 public:
  // Takes the event from "ОписаниеПередачи" (required) and hands it to AssignParams. Raises the
  // required-parameter error naming the class when it is missing, and
  // "TAssignParamsController.Execute: Params[ОписаниеПередачи] <> IAssignParamsEvent" when it
  // holds something else.
  void Execute(IParamValues* params) override;

 protected:
  // Writes into the event's target what this controller passes.
  virtual void AssignParams(IAssignParamsEvent* event) = 0;
};

}  // namespace mv
