#pragma once
// Controllers that scripts and metadata call by name on an older panel's model.
//
// TAdditionCustomParamController (requires "ТипПараметра", "КоллекцияПараметров", "Имя",
// "Подпись"; answers "Результат"): adds a parameter of that type to the model in
// "КоллекцияПараметров" (nothing, and no answer, for a value that is no model). "ЭтоСправочник"
// not 0 makes the type 0 (a classifier). A parameter of that name that exists is answered as it
// is, unless "Перезаписать" is True: then it is removed and made anew. The definition is a copy of
// the first system template (kParamTemplatesAssembly) of the type (type 9 takes that of 3), so the
// shared template never changes:
//   from a template: name, caption, enabled and visible, position -1 or "Позиция", level
//       "Уровень" or 0; the style text gains ",ebsCalendar" for type 5, ",ebsEllipsis" for a
//       handbook and ",ebsPickList" with "ПикЛист" as the value list (a leading comma dropped);
//   without one: name, caption, value type, enabled and visible; "Значение", "Уровень",
//       "Позиция" (else -1) when given; the style text "ebsCheck," for type 7, "ebsCalendar," for
//       type 5, "ebsPickList," with "ПикЛист" as the value list, "ebsEllipsis," for a handbook.
// Last, "Значение" (when given) becomes the answered parameter's value.
//
// TFindParamInParamsConstraintController (requires "Параметры", a model, and "Имя"): "Параметр"
// := the model's parameter of that name (nil for none).
//
// TReplaceModelInterfaceController (reads "Связь", an object bind; "Параметры", variables;
// "Интерфейс", a declared user interface; "Представление"): when the variables hold "$Layer" (a
// layer ID or alias), a new layer of that layer's alias becomes the interface's "Модель", and the
// bind is connected again over "Представление", "Модель" and "ИтоговыеЗаписи" (both the new
// layer). Without "$Layer" nothing changes.
//
// Threads: the host thread; the instances keep no state. Errors: the argument checks; without a
// layers manager EIllegalArgumentException "не могу получить менеждер слоев"; the model's errors
// pass through.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TAdditionCustomParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TFindParamInParamsConstraintController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TReplaceModelInterfaceController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
