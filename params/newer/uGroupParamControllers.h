#pragma once
// The grouping parameter "$GroupClause" of a newer panel: one child per offered field of the
// chosen layer, whose value says whether the field is a grouping key ("Ключ"), how it is
// aggregated ("Сумма", "Среднее", "Максимум", "Минимум", "Первое", "Последнее", "Счетчик",
// "Произведение", "ЧерезЗапятую") or that it takes no part (any other text). The parameter's
// value becomes the grouping rule a layer opened with the panel's result regroups its rows by
// (TStaticSet::GroupData): "keys=A,B;" when there are keys, then the aggregate items joined by
// ";", e.g. "keys=Region,Year;Amount=sum(Amount)".
//
// TAddGroupParamController ("Платформа.ПараметрыОграничений.Параметр.Группировка.ДобавитьПараметр";
// requires "ПараметрСлой" (a parameter whose value is a layer ID), "КоллекцияПараметров" (the
// panel) and "Представление" (the view, kept in the parameter's context as given)): removes the
// panel's "$GroupClause" and, when the layer parameter holds a value and the kind
// "Платформа.ПараметрыОграничений.Параметр.Группировка" is defined, adds a new one with a child of
// the kind "…Параметр.ГруппировкаПоле" per field whose role is neither -1 nor 5 and which is not
// hidden (unless the switch "ShowHiddenColumns" is on), by descending field name; each child's
// context "FieldType" holds its field's type code.
//
// TGetResultGroupParamController ("…Параметр.Группировка.ПолучитьРезультат"; requires
// "Параметр"; connected to the grouping parameter's "ПолучитьРезультат"): writes the rule into
// the parameter's value (empty text with check state 0), walking the children in the order they
// were attached. "Среднее" or "Произведение" on a field that is not numeric raises
// EBaseException "Ошибка при группировке. Для поля <caption> выбрана неподходящая функция"; a
// field name other than a plain name (letters, digits, "_") raises
// "Ошибка при группировке. Недопустимое имя поля: <name>", since the rule is read back as text.
// After an error the value stays empty.
//
// Threads: the host thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kGroupParamName = "$GroupClause";

class TAddGroupParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetResultGroupParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

}  // namespace mv
