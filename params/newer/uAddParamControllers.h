#pragma once
// The controllers that create parameters and put them into a panel.
//
// TAddParamToConstraintPanelController ("Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметр")
//   requires "ТипПараметра" (a kind: the "НаименованиеКомпонента" of a parameter definition),
//   "КоллекцияПараметров", "Имя", "Подпись"; optional "Перезаписать", "Значение", "Уровень",
//   "Позиция", "ПикЛист", "Родитель", "СубТипы" with "СубИмена" and "СубПодпись".
//   A newer panel (IConstraintParams):
//     1. a parameter of that name exists when the panel's property of the name is not Null;
//        "Перезаписать" = true removes it first;
//     2. otherwise, when the kind has a definition row: a parameter is made from it, named,
//        initialised, captioned, given "Значение", "Уровень", "Позиция" and "ПикЛист" when they
//        are there, added to the panel (or attached to "Родитель" when that is not Null) and
//        answered in "Результат"; sub-parameters of "СубТипы" are made the same way (kinds
//        without a row skipped, their index still counting), one level deeper, at the positions
//        0, 1, … and attached to it;
//     3. "Значение", when given, goes into the parameter held under "Имя" — also one that
//        existed, or, for a kind without a row, into the panel's property of that name.
//   An older panel (anything else): the kind becomes the older value-type code (integer 1,
//   flag 7, pick list 12, layer 15, enumeration 8, date 5; another kind by its row's
//   "ТипЗначения": 0 → 3, 2 → 2, 4 → 5, 5 → 7, else 3; 3 without a row), written back as
//   "ТипПараметра"; a row's "ЭтоСправочник" writes "ЭтоСправочник" = 1 and its "ЭтоСписок" the
//   row's value list as "ПикЛист" unless one is given; then the older panel's controller
//   "Платформа.ПанельПараметров.ДобавитьПараметр" runs with the same collection. When a row was
//   used and it has handler connections, they are connected to a TParamBaseAdapter over the
//   "Результат" that controller answers.
//
// TCreateParamOnDescriptionController ("Платформа.ПараметрыОграничений.СоздатьПараметрПоОписанию")
//   requires "ИмяКомпонента", "ПараметрыОграничений": the parameter CreateParamByComponentName
//   makes and adds goes into "Параметр" (nil when none is made).
// TInitConstraintParamsController ("Платформа.ПараметрыОграничений.ИнициализацияПараметров")
//   requires "ПараметрыОграничений": the panel initialises itself.
// TCustomizeParamsStateController ("Платформа.ПараметрыОграничений.ДобавитьПараметрСостояние")
//   requires "СхемаСостояний" (IStateWorkflow), "ПараметраОграничений" (the panel, under that
//   name) and "ИмяКомпонента": creates the parameter as above and adds to its value list one
//   item "name=code" per state of the scheme, the last state first.
//
// Instances are stateless. Threads: the host thread. Errors: CheckRequiredParams; arguments of
// the wrong kind raise the protocol's error (uParamControllerProtocol.h); unequal counts of
// "СубТипы", "СубИмена" and "СубПодпись" raise EBaseException "Неправильное число значений в
// параметрах СубПодпись,СубТипы" after the parameter itself was added and answered.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kAddParamControllerName = "Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметр";
inline constexpr const char* kOlderAddParamControllerName = "Платформа.ПанельПараметров.ДобавитьПараметр";

class TAddParamToConstraintPanelController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCreateParamOnDescriptionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInitConstraintParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCustomizeParamsStateController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
