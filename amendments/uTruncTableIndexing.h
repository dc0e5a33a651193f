#pragma once
// Indexing operations of the amendments table: an operation that changes the lines its
// "ОписаниеОперации" names by a percentage per sum field, on top of what the operations before it
// did.
//
//   "РеестрПоправок.ТаблицаПоправок.ВычислитьСуммыОперацииИндексации"
//       (TCalcIndexingOperationInTruncTableController): "МаппингКлючи" (pairs table key = description
//       key), "СписокОпераций" (not read), "Поправки", "ПолеСуммы" (the sum fields written),
//       "Таблица", "МаппингСуммы" (its names: the sum fields indexed), "ОписаниеОпераций",
//       "ТекЗаявкаИД", "ОперИД" (-1: nothing), "Сохранять". For every line the operation names
//       (its key values, pumped with no change marked), the base is the line's sum after the
//       operation before this one in column order (the plain sum for the first operation; a sum
//       whose running column is missing is left out); the operation's data column of each field of
//       "ПолеСуммы" := base / 100 × the field's percentage ("Свойства": "Имя", "Значение"). The
//       table's change events (kinds 4, 5, 2) and controls are off while the lines are summed and on
//       again however it ends. With "Сохранять" the table is committed. Raises "Не могу найти
//       заявку с ИД:<id>", "Не могу найти операцию с ИД:<id>"; an operation that is not an indexing
//       (sub-type 2) does nothing.
//   "РеестрПоправок.ТаблицаПоправок.ПолучитьИДЗаявкиИДОперацииПоИмениТекщегоПоля"
//       (TGetModifIDOperIDByFieldName): "ИмяПоля", "Таблица" → "ОперИД", "ЗаявкаИД" (each -1 when
//       the column has none).
//
// Threads: the host thread. Errors: CheckRequiredParams's, those above, EStaticSetExpected, the
// mapping's (ReadMappingPairs).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCalcIndexingOperationInTruncTableController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetModifIDOperIDByFieldName : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the two controllers above with the controllers factory.
void RegisterTruncTableIndexing();

}  // namespace mv
