#pragma once
// The operations of a request on a basis: their data rows are changes (deltas) per budget line,
// and the basis shows in its change columns SUpd the sum of the shown operations' deltas.
//
// An operation is a record of the request's operations list ("ИД", "Заявка_ИД", "НомерОперации",
// "ТипОперации", "ПодТипОперации", "Слой_Алиас", "Показать_Скрыть", "ИмяОперации") with the
// details "ОписаниеОперации" (its data rows: the key fields and the sum fields under the target
// names of the manager's key and sum mappings) and "Свойства" (rows of "Имя" and "Значение").
//
// Controllers, registered in "System.Controllers" by RegisterTruncBalanceTable:
//   kGroupOperationsController ("…ГруппироватьДанныеОперацииКБазису", TGroupOperDataToBasisController):
//     "Модель" (ITruncBalanceManItf) required; GroupOperationsIntoBasis(model, true).
//   "…ПоказатьСкрытьОперацииВБазисе" (TShowHideOpersToBasisController): "СписокОпераций", "Базис",
//     "МаппигКлючи", "МаппингСуммы", "МенеджерТаблицы" required; adds the current operation's data
//     to the basis when it is shown ("Показать_Скрыть" = 1), takes it out otherwise. The manager's
//     cache holds "Редактируется" = true meanwhile, so the saving controllers ignore the changes.
//   "…ОперацияПлюсМинус" (TPlusMinusOperController; TAddOperationController, unregistered, is the
//     same): "Поправка", "СписокОпераций", "ИмяОперации", "ОписанияОпераций", "Таблица",
//     "КодОперации" required; appends operation number n (0 for an empty list, else the last
//     record's number + 1), shown, type 2, of the basis's alias, posts it, makes it current and
//     fires "СмещениеКурсора" on the list. Without an operation description of type 2 for the
//     alias the append is cancelled with "TAppendOperationInTruncTable: внутренняя ошибка".
//   "…ПересчитатьДанныеОперации" (TRecalcOperDataController): "МенеджерТаблицы", "СписокОпераций",
//     "Таблица", "ПодТипыОпераций" required; resets the current operation's data to its keys and
//     runs its kind's data controller ("ОбработчикДанных" of the subtype whose "Код" is the
//     operation's "ПодТипОперации"), then commits the data. An unknown kind raises "Попытка
//     пересчитать операцию:<number> не известный тип операции <kind>".
//
// Threads: the host thread. Every dataset state changed here (updates, filters, controls, the
// cursor-move hook, the cache mark) comes back however a call ends. Errors: CheckRequiredParams's,
// the mappings' refusal of a name that is no plain identifier, the datasets'.

#include <string>

#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TStaticSet;

inline constexpr const char* kShowHideOperationsName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПоказатьСкрытьОперацииВБазисе";
inline constexpr const char* kPlusMinusOperationName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияПлюсМинус";
inline constexpr const char* kRecalcOperationName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПересчитатьДанныеОперации";

// The manager's cache entry that marks a change the table makes itself.
inline constexpr const char* kEditingMark = "Редактируется";

// Fills SUpd (and "Count") of the manager's current basis from the data of the shown operations
// of its list; with `withNextBasis` and a lower basis, also SDist from the lower basis's
// SEndAfter (only its rows of more contributions than came from its own lower basis), moving
// the manager there and back.
void GroupOperationsIntoBasis(ITruncBalanceManItf& manager, bool withNextBasis);

// Adds every row of `data` to the basis row of its keys (SUpd += S, "Count" += 1), appending a row
// ("Count" 1, "ЗаписьВставлена" 1) for new keys. Subtracting takes the amounts and one count off
// again and deletes a row whose count reaches 0 when it exists only for operation data (no "ID",
// or "ЗаписьВставлена" = 1); rows of unknown keys are skipped. The basis's filtering is off
// meanwhile.
void AddOperationDataToBasis(TStaticSet& data, TStaticSet& basis, const std::string& keysMapping,
                             const std::string& sumsMapping);
void SubtractOperationDataFromBasis(TStaticSet& data, TStaticSet& basis, const std::string& keysMapping,
                                    const std::string& sumsMapping);

// Leaves the operation data with its rows' keys only: the stored rows are deleted and committed,
// and the keys come back as rows without pending changes.
void ResetOperationData(const std::string& keysMapping, ILayer& operationData);

class TGroupOperDataToBasisController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowHideOpersToBasisController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TPlusMinusOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
using TAddOperationController = TPlusMinusOperController;

class TRecalcOperDataController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
