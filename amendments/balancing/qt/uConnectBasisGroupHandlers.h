#pragma once
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодключитьОбработчикиГруппировки"
// (TConnectGroupHandlersForTruncBalanceTable): parameters "Таблица" (the basis layer),
// "МенеджерГруппировки" (the grouping manager of the basis grid, IGroupingManager) and
// "МенеджерТаблицы" (ITruncBalanceManItf), all required. For every sum S of the manager's mapping a
// total typed into a group row of the column SUpd is spread over the group's rows in proportion to
// their SEndBefore (a TBalanceSumInTruncTable over "%sEndBefore" becomes the manager's controller
// of "%sUpd").
//
// Threads: the GUI thread. Errors: CheckRequiredParams's; EIllegalArgumentException
// "<name>: в МенеджерГруппировки требуется менеджер группировки" for another value there.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kConnectBasisGroupHandlersName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПодключитьОбработчикиГруппировки";

class TConnectGroupHandlersForTruncBalanceTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
