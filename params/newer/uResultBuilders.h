#pragma once
// The restriction a panel hands to a layer, and the controllers that build it from parameters
// of each kind. Connected to a parameter's "ПолучитьРезультат", a builder requires "Параметр",
// builds a new variables collection V from the parameter and writes it as "Результат" (the
// date-range builder may write nothing). Entries (Имя is the parameter's name):
//   string         Имя = the value's text; Имя.Ограничение = "in" when the text holds a comma,
//                  else the operation child's value (only with an operation child);
//   enumeration    Имя = the comma text of the children with check state > 0, and "in";
//   flag           Имя = 1 when the check state is > 0, else 0 (always written);
//   date range     Имя = the value, its operation child's entry; with "between" Имя becomes
//                  "<first>,<second>" from the child Имя.dateTo, whose absence raises
//                  "Не задана вторая дата в ограничении по параметру <Имя>" writing nothing;
//                  an empty value writes no "Результат" at all;
//   date kind      the children "Даты", "НачальнаяДата", "КонечнаяДата" whose values are set;
//   states         Имя = the values of the children with check state != 0 joined by ",";
//   layer          Имя = the value as an integer (unless "НеВозрСобствЗначение" is true), then
//                  every child's result; a value that is no integer (a text typed over the line)
//                  raises "Не выбран слой в ограничении по параметру <Имя>: "<text>"";
//   reference      Имя = a nested collection of the children's results, when they give any;
//   children only  every child's result, preceded by Имя = the value (the check state for value
//                  type 5) when "ВключаяСвоеЗначение" is true;
//   data version   Имя = the value when set, and the child "$Version.ВыбратьБезОграничений"'s
//                  result when it equals 1 (not registered: the version parameter's controller
//                  connects it).
// An empty value (empty text, Null) gives an empty V for string, layer and reference. Children
// are visited in the order their map yields them. A failure of a child passes through and no
// partial result is written.
//
// TGetResultCPController ("Платформа.ПараметрыОграничений.ПолучитьРезультат") requires
// "ПараметрыОграничений" (a panel) and answers the panel's joined result in "Результат".
//
// Threads: the host thread; the registered instances keep no state between calls.

#include "params/newer/uConstraintParamsItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kGetPanelResultName = "Платформа.ПараметрыОграничений.ПолучитьРезультат";

// The frame every builder shares.
class TResultBuilder : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  // Fills `result` from the parameter; false to write no "Результат".
  virtual bool Build(IParamDescription& param, IVariables& result, IParamValues& call) = 0;
};

class TGetResultParamStringController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamEnumController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamCheckController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamDateRangeController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamDateTypeUnivController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamStateController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamLayerController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamRefController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultFromChildsController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultParamVersionController : public ComImplements<TResultBuilder> {
 protected:
  bool Build(IParamDescription& param, IVariables& result, IParamValues& call) override;
};

class TGetResultCPController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
