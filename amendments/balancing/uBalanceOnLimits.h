#pragma once
// The balance on limits of the balancing table: one row per planning year ("Год", "Лимит",
// "Сумма", "Остаток" = "Лимит" − "Сумма") saying how much the expenses may take against what
// they take. On the top basis the limit is what revenues and sources bring; on a lower basis it
// is what the upper basis allows the current expense row's keys.
//
// Threads: the host thread. Errors: CheckRequiredParams's; the parameter readers' for a value of
// the wrong kind; a "Пересчитать" or planning year that is no whole number.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TStaticSet;

inline constexpr const char* kCalcBalanceOnLimitsName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ВычислитьОстаткиПоЛимитам";
inline constexpr const char* kConnectBalanceForLimitName = "РеестрПоправок.ТаблицаБалансировкиПоправок.СвязатьОстаткиПоЛимитамСБазисом";

// Groups `source` into the balance on limits with "default=false;keys=<key>;<rule>".
void GroupLimitsByYear(TStaticSet& balance, TStaticSet& source, const std::string& key, const std::string& rule);
// "Остаток" := "Лимит" − "Сумма" for every row (an empty value counts as 0).
void ComputeLimitRemainders(TStaticSet& balance);

// "…ВычислитьОстаткиПоЛимитам": "Доходы", "Источники", "Расходы" (the bases of the three
// balancing tables), "результат" (the balance on limits), "МенеджерТаблицы" and "Пересчитать"
// (a whole number as text), all required. Nothing when the balance's view (its context variable
// "Представление") is hidden.
// - On a lower basis (the manager's cursor has a previous one) the balance is rebuilt for the
//   current expense row: "Сумма" per year is the total SEndAfter of the expense rows of its keys,
//   "Лимит" the SEndAfter of the upper basis's row of those keys (0 when the upper basis has
//   none). The cursor is moved up for the work and back afterwards, the expense basis keeps its
//   current record, and a failure of the work leaves the balance as far as it got.
// - On the top basis, only when "Пересчитать" is not 0: "Лимит" per year is the total SEndAfter
//   of revenues and sources, "Сумма" that of expenses.
class TCalcBalanceOnLimitsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "…СвязатьОстаткиПоЛимитамСБазисом": "Доходы", "Источники", "Расходы", "Связь" (an objects
// bind), "МенеджерТаблицы", "Базис", "ОстаткиПоЛимитам", all required. Sets the bind's objects of
// those names, in that order, and connects it.
class TConnectBalanceForLimitToBasis : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
