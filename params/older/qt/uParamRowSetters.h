#pragma once
// The view side of an older panel's binds: controllers connected to a parameter's events that
// bring the change to the row showing it (a row is an IParamsPropertyItf).
//
//   class                                   requires                          effect on the row
//   TSetValueParamViewController            "Представление", "Текст"          value := text
//   TSetCaptionParamViewController          "Представление", "Текст"          caption := text
//   TSetPositionParamViewController         "Позиция", "Параметр"             index := "Позиция" as an
//                                                                             integer
//   TSetPickListParamController             "Параметр", "СписокЗначений"      pick list := the items of
//                                                                             the comma text
//   TSetEnableParamViewController           "Параметр", "Значение"            enabled := "Значение"
//   TSetConditionTypeParamViewController    "Представление", "ТипОграничения" check mark from the code
//
// Check mark from a restriction code: empty or "between" clears it; "=" sets it; "in" sets it
// and puts the row into the multiple-check state (4); any other code leaves the row as it is.
//
// Enabling: a row whose view is not a control view is left alone. Otherwise the inspector's
// focus handler (which the inspector view installs to focus the row's editor) is detached while
// the row changes, so enabling a row does not move the focus, and put back afterwards, also
// when the change fails.
//
// Instances are stateless. Threads: the GUI thread. Errors: the argument checks; a "Позиция"
// that is no integer fails in the conversion.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSetValueParamViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetCaptionParamViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetPositionParamViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetPickListParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetEnableParamViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSetConditionTypeParamViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
