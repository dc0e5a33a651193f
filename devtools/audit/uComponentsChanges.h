#pragma once
// The list of changed components of system data: "Платформа.Компоненты.ИзмененияВДанных_ПоказатьЗаписи".
// A component is the head record of a metadata object with its detail records. The controller
// fills the result layer "Слой" with one row per component whose data changed, either within a
// date range (the result layer's "$Layer.Дата" and "$Layer.Дата.Ограничение") or for one
// component ("$Layer.СлойКомпонента" and "$Layer.НК", when no date is given).
//
// Date mode reads the UpdateDate of the rows of a table (parameter "ИмяТаблицы", optionally
// "база.таблица"; without it the layer-data table and then every further table the layer
// descriptions use), adds the deleted rows that the change audit kept, and climbs from each
// changed detail record through its owner or header records up to the component head; a head
// counts its changed details in "ИзмененияДеталей" and tells in "СобственныеИзменения" whether it
// changed itself. The changed-record set of the run is published in the result layer's context
// as "$Changes_All" (merged with the set of an earlier run when there is one).
//
// "ИмяТаблицы" = "<Реестр>" (any letter case) lists, in date mode only, the entries of the host's
// settings registry changed in the range (uRegistryChanges.h): the branches of
// "$Layer.ВетвьРеестра" or the system's own, one row per entry with "Тип" = "Реестр", the branch
// in "СлойКомпонента" and the entry's path below it in "НК". An entry whose change time is unknown
// (written before the registry kept it) is not listed. Without a registry nothing is listed;
// "$Layer.Тип" without "РЕЕС" skips the registry, as one without "КОМП" skips the components.
//
// Parameters: "Слой" (required), "НеПроверятьСлои" (quoted aliases left out; by default the
// installed components, the state history and the audit layer), "ТипСлоев" (layer type code,
// default 99000000, 0: all types), "ПроставитьИДЗаголовка" (default true: component IDs and the
// latest dates per component), "ИмяТаблицы", "КэшСлоев" (an IVariables of open layers by alias,
// shared with the calls for further tables). Writes no "Результат". The result rows are marked
// unmodified, so the result layer never saves them.
//
// Errors (EBaseException): "<class>: не задано ограничение по дате" without a date and without a
// component; "Не найден слой с алиасом ..." / "Не найден компонент с натуральным ключом ..." in
// one-component mode; "Не найден слой с ID ..." and the record look-up messages while climbing;
// "Таблица БД <t> не найдена" when "ИмяТаблицы" names no table of the database. The rows written
// before an error stay. An error while reading a further table is shown as a warning and the next
// table is read.
//
// Threads: the caller's.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kComponentsChangesControllerName = "Платформа.Компоненты.ИзмененияВДанных_ПоказатьЗаписи";

class TOpenComponentsChanges : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
