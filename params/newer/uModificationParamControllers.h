#pragma once
// The amendment parameter "$Modifications.DocumentID" ("Поправки к закону") of the newer panel:
// a law project chosen from a pick list, under which the project's amendments appear as check
// children with the option children of the amendment register.
//
//   TAddParamsController ("…Параметр.Поправки.ДобавитьПараметр"; requires "ПараметрСлой",
//       "КоллекцияПараметров", "Представление"; optional "ПроверятьДанные"): removes the panel's
//       amendment parameter, then, when the amendment register is known, the layer parameter
//       holds a layer ID and the kind "…Параметр.ПоправкиКЗакону" is defined (and, when asked to
//       check, the layer holds amended rows), adds a new one: its context holds the panel, the
//       layer parameter and the view, its "УстановитьЗначение" synchronises the data version,
//       and the layer parameter's context holds it as "ПараметрДокумент";
//   TInitParamsController ("…Параметр.Поправки.ИнициализироватьПараметр"; requires "Параметр"):
//       expandable, read-only, pick list of the law projects "<number> - <name>(<year>)=<ID>";
//   TSetParamsController ("…Параметр.Поправки.УстановитьЗначение"; requires "Объект",
//       "Параметр"): clears the children (through "…Параметр.ОчиститьПодчиненныеПараметры"),
//       then adds one flag child "$Modifications.List.<ID>" per amendment of the chosen project
//       ("<number> - <name>", ticked when accepted and not rejected), the request-context child
//       "$Modifications.RequestContext" (the requests layer's ID, non-key fields, no references)
//       and the children "…List.Accepted", "…List.Collapse" (ticked), "…List.SourceData"
//       (ticked), one level below; then expands the parameter's line. A child whose kind is not
//       defined is left out;
//   TOnChangeValueController ("…Параметр.НаИзменениеЗначения"; requires "Параметр",
//       "УстановитьЗначение", "НаИзменениеЗначения", two controller names): runs the first with
//       the same collection and, when the parameter's value changed, the second;
//   TCollapsedChildOnClearParentParamsController ("…Параметр.ОчиститьПодчиненныеПараметры";
//       requires "Параметр"): clears the children and, for an empty value, collapses the line.
// Lines are reached through the panel view the parameter's context holds (uParamInspectorRows.h);
// without one nothing is expanded or collapsed.
//
// RegisterModificationParamControllers: the eight controllers of amendment parameters in
// "System.Controllers", one instance each, in their fixed order (these five, the result and
// version controllers of uModificationParamResult.h and the amendment fields of a layer,
// uModificationFields.h).
//
// Threads: the host thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kModificationsParamKind = "Платформа.ПараметрыОграничений.Параметр.ПоправкиКЗакону";
inline constexpr const char* kClearChildrenControllerName = "Платформа.ПараметрыОграничений.Параметр.ОчиститьПодчиненныеПараметры";

class TAddParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInitParamsController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSetParamsController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Объект", "Параметр"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TOnChangeValueController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "УстановитьЗначение", "НаИзменениеЗначения"});
  }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TCollapsedChildOnClearParentParamsController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

void RegisterModificationParamControllers();

}  // namespace mv
