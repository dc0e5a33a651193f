/*
 * Makes typed group totals work in the basis grid by registering one column controller for each
 * sum of the manager's mapping. Execute resolves the layer, the table manager and the grouping
 * manager before it registers anything, so a wrong parameter leaves the grouping manager as it
 * was.
 */
#include "amendments/balancing/qt/uConnectBasisGroupHandlers.h"

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/qt/uTruncTableGrouping.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "ui/layer/grouping/uGroupingManagerItf.h"

namespace mv {

void TConnectGroupHandlersForTruncBalanceTable::Execute(IParamValues* params) {
  const char* name = kConnectBasisGroupHandlersName;
  CheckRequiredParams(name, params, {"Таблица", "МенеджерГруппировки", "МенеджерТаблицы"});
  ComPtr<ILayer> basis = RequiredLayerParam(name, params, "Таблица");
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(name, params, "МенеджерТаблицы");
  const Variant groupingValue = params->Get_Value("МенеджерГруппировки");
  // A value of another kind becomes null here and so ends in the same message as an interface that
  // is no grouping manager.
  auto grouping = groupingValue.Type() == VarType::Unknown ? groupingValue.AsInterface<IGroupingManager>() : nullptr;
  if (!grouping) throw EIllegalArgumentException(name, std::string(name) + ": в МенеджерГруппировки требуется менеджер группировки");
  for (const std::string& sum : MappingNameList(manager->GetMappingParams()))
    grouping->SetColumnController(SumColumn(sum, BasisColumn::Upd),
                                  MakeCom<TBalanceSumInTruncTable>(grouping->GetGrid(), basis, SumColumn(sum, BasisColumn::EndBefore)));
}

}  // namespace mv
