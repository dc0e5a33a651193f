#pragma once
// The amendments table around new lines and reopening.
//
//   "РеестрПоправок.ТаблицаПоправок.ВставитьЗаписиВОперации" (TInsertRecordsToOperations):
//       "Слой" (the table), "Поправки", "ОписанияОпераций". Every inserted line is attached to
//       each operation in whose data columns it carries an amount (not null, not 0): the
//       operation's "ОписаниеОперации" gets one row for it, keyed and filled through the table's
//       addition binding ("Маппинг.Ключи", "Маппинг.Параметры", each pair read as table field =
//       description field). Running again updates that row instead of adding a second one, so a
//       refused save can be retried. A line without any amount stops being an insertion, and the
//       controller then raises "Необходимо ввести во вставляемой записи хотя бы одно изменение
//       суммы" (the rows attached before stay).
//   "РеестрПоправок.ТаблицаПоправок.ПроверитьУникальностьНатуральныхКлючей"
//       (TCheckUniqueNaturalKeyValues): "Слой", "Грид". A changed (modified or inserted) line whose
//       natural key another line that is not deleted shares raises "Нарушена уникальность
//       натурального ключа в слое "<name>":" with one line "F = v" per key field of the first
//       such line. The key is the layer's natural key plus its local fields linked to the natural
//       key of a handbook (type 13 with aggregation 3 or 4). Values are compared as values, never
//       pasted into a filter text, so quotes in them mean nothing special. A null key value
//       matches nothing.
//   "РеестрПоправок.ТаблицаПоправок.КонтрольИзмененияЗаписейВставленныхПоправками"
//       (TCheckFictiveRecordsEdititing): "Слой", "Поправки", "ОписанияОпераций". An inserted line
//       (not stored yet, whatever "ID" the set gave it or its "UpdateGroupIndex") whose key fields differ from those it had before
//       its first edit since its insertion (uTruncTableLineImages.h; the preparation keeps them)
//       moves the description rows that name those keys, in every operation, to the new ones.
//   "РеестрПоправок.ТаблицаПоправок.ПрименитьПоправкиДо" (TApplyModificationsBeforeInTruncTable):
//       "Поправки" (standing on the amendment), "Таблица", "ПараметрыОткрытияТаблицы" (IVariables).
//       Lists the project's other amendments chosen by "РеестрПоправок.ПоправкиКЗакону.Поправки"
//       (only approved ones unless "ТаблицаРезания.ПрименятьТолькоУтвержденныеПоправки" of
//       "РеестрПоправок.Настройки" is false) and, when there are any, writes "Документ.ИД",
//       "Поправки.Список" and "ВыполнитьРазыменовки" = false into the opening parameters and
//       connects the aspect "РеестрПоправок.ПоправкиКЗакону.АспектПримененияПоправок" to the table.
//
// Threads: the host thread. Errors: CheckRequiredParams's, the messages above, the layers' own.
// The table's shown kinds of lines, its current line and its controls come back however a
// controller ends.

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kNoAmountInInsertedLine = "Необходимо ввести во вставляемой записи хотя бы одно изменение суммы";

// The natural-key fields the uniqueness check compares, in order.
std::vector<std::string> NaturalKeyFieldsOf(ILayer& layer);

class TInsertRecordsToOperations : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TCheckUniqueNaturalKeyValues : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TCheckFictiveRecordsEdititing : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TApplyModificationsBeforeInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the four controllers above with the controllers factory.
void RegisterTruncTableInsertedLines();

}  // namespace mv
