#pragma once
// The operations whose deltas the table computes from the basis. Each is the data controller of
// its kind and runs on the current operation of the list, whose data rows name the budget lines
// and carry no deltas yet (rows made from a selection of the basis, or reset for recalculation):
// it computes one delta row per data row and writes the rows back in place of the old ones.
// Parameters of all three: "МенеджерТаблицы" (ITruncBalanceManItf), "СписокОпераций" (the
// operations list, on the operation), "Таблица" (the basis), all required.
//
//   "…ОперацияИдексация" (TIndexingOperController): per sum S with a property row "Имя" = S the
//     delta is "Значение" percent of the line's amount before this operation: SEndBefore of the
//     basis plus the deltas of the operations ahead of it in the list (shown or not). A sum
//     without a property row keeps that whole amount.
//   "…ОперацияИндексацияПоГодам" (TIndexingForYearOperController): the lines start from the
//     basis's own amounts (plus the operations ahead); with a property "Индекс 1" the delta of
//     "Сумма1" is that percent of "Сумма", with "Индекс 2" that of "Сумма2"; the "Сумма" delta
//     stays empty and every other sum keeps the amount.
//   "…ОперацияВыравниваниеСуммПоДетализации" (TEqualizeForDetailOperController): the delta is the
//     line's amount not distributed to the lower basis (SNotDist), negated. Without a lower basis:
//     "Отсутствует детализация для выравнивания сумм." and nothing changes.
//
// The basis's field-change, calculate and notification events are off while it is read, and on
// again however the read ends. Threads: the host thread. Errors: CheckRequiredParams's, the
// groupings', the message above.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kIndexingOperationName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияИдексация";
inline constexpr const char* kIndexingForYearOperationName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияИндексацияПоГодам";
inline constexpr const char* kEqualizeOperationName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияВыравниваниеСуммПоДетализации";

class TIndexingOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TIndexingForYearOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TEqualizeForDetailOperController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
