#pragma once
// The distribution operation: "РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияРаспределениеСуммПоСтрокам"
// (TDistributionSumOperController), the data controller of the distribution kind. Parameters
// "МенеджерТаблицы" (ITruncBalanceManItf), "СписокОпераций" (the operations list, on the
// operation) and "Таблица" (the basis), all required.
//
// The current operation's properties ("Свойства": "Имя"/"Значение") give the amounts "Сумма",
// "Сумма1" and "Сумма2", the algorithm "Алгоритм" (number=name; the number modulo 256: 0 equal
// shares, added to the rows' present sums; 1 by weight, replacing them) and "ТипСуммы" (weights
// from the basis's SEnd columns for "Конечные суммы", in any letter case, else from its S
// columns). Each year's amount is spread over the operation's data rows with TFieldSumDistributor;
// the weight of a row is its line's basis amount over the total of the operation's lines. The
// rows are written back only once all three years are distributed.
//
// Threads: the host thread. Errors (nothing changed): CheckRequiredParams's; "в свойствах
// операции не найдена распределяемая сумма"; "в свойствах операции не найден алгоритм
// распределения сумм"; "в свойствах операции не задан тип суммы по которому будет вестись
// распределение"; "не известный алгоритм распределения, Наименование алгоритма:<name>";
// kNoWeightsMessage when a non-zero amount is to be spread by weight over rows whose basis
// amounts are all 0.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kDistributionOperationName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияРаспределениеСуммПоСтрокам";
inline constexpr const char* kNoWeightsMessage =
    "распределение по весам невозможно: базовые суммы всех строк операции равны нулю, сумма не распределена";

class TDistributionSumOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
