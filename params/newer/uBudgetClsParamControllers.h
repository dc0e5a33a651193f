#pragma once
// The input-form filter "$BudgetClsFilter" of a newer panel: a list of input-form headers is
// narrowed to those whose detail lines carry the chosen budget-classification codes. The filter
// has one child per field listed for the form in
// "Платформа.ПараметрыОграничений.ФормыВвода.ПоляФильтрации" ("АлиасСлоя", "ИмяПоля"), each the
// field parameter of its layer named "$BudgetClsField.<field>" (uLayerFieldParams.h). Applying
// the result to the headers is uBudgetClsHeaderFilter.h.
//
// TAddBudgetClsParamController ("Платформа.ПараметрыОграничений.ДобавитьПараметрФормыВвода";
// requires "КоллекцияПараметров" and "ПутьКДетализации", reads "Контекст"): replaces the panel's
// "$BudgetClsFilter" by a new filter (level 0, expandable) made from the definition row
// "Платформа.ПараметрыОграничений.Параметр.ФормаВводаКБК", its context "Контекст" (the form's
// context, empty when not given) and "ПутьКДетализации" (the dotted detail path from the header
// to the lines that carry the fields). Without that row it raises EBaseException
// "Не найдено описание параметра Платформа.ПараметрыОграничений.Параметр.ФормаВводаКБК".
//
// TInitBudgetClsParamController ("…ФормыВвода.ИнициализироватьПеречень"; requires "Параметр"):
// once, while the filter has no children, opens the field list with "$Layer.Контекст" = the
// filter's "Контекст" and adds each listed field's child (every switch of the layer-fields step
// on), each layer made once per run of rows of its alias; the filter's context "LayerID" and
// "Layer" name the last one. A failure for one field raises
// "TInitBudgetClsParamController: ошибка при добавлении параметра <field>\r\n<message>".
//
// TGetBudgetClsParamController ("…ФормыВвода.ПолучитьРезультат"; requires "Параметр"): with
// a check state other than 0 and any child giving entries, answers "Результат" = the children's
// entries with "$BudgetClsFilter" = 1, "$BudgetClsFilter.ПутьКДетализации" and
// "$BudgetClsFilter.КонтекстФормВвода"; otherwise writes nothing.
//
// Threads: the host thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kBudgetClsFilterName = "$BudgetClsFilter";
inline constexpr const char* kBudgetClsFieldPrefix = "$BudgetClsField";
inline constexpr const char* kBudgetClsPathEntry = "$BudgetClsFilter.ПутьКДетализации";
inline constexpr const char* kBudgetClsContextEntry = "$BudgetClsFilter.КонтекстФормВвода";

class TAddBudgetClsParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInitBudgetClsParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetBudgetClsParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

}  // namespace mv
