#pragma once
// The values of the older panel's choice parameters as their rows show them: controllers
// connected (through the row's bind) to the parameter's "ПолучитьЗначениеПараметра", which
// answer "Результат" from the row instead of the stored value.
//
//   TGetResultFlagFromView         "Параметр" (the row), "Результат": 1 when the row's check box
//                                  is ticked, else Null.
//   TGetResultFlagExFromView       "Представление" (the row), "Результат": from the row's shown
//                                  value, any letter case: "Не ограничивать" Null, "Да" 1,
//                                  anything else 0.
//   TGetResultPicklistFromViewEx   "Представление" (the row), "Результат": the value part of the
//                                  pick-list item ("name=value") whose name is the row's shown
//                                  value (any letter case), else an empty text.
// Instances are stateless. Threads: the GUI thread. Errors: the argument checks only.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TGetResultFlagFromView : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetResultFlagExFromView : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetResultPicklistFromViewEx : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
