/*
 * Puts the balancing screen's controllers into the controllers factory, one object under each name
 * constant. RegisterTruncBalanceTableWithGrid calls it after the engine's own registration.
 */
#include "amendments/balancing/qt/uBalancingScreenRegistration.h"

#include "amendments/balancing/qt/uBalancingRights.h"
#include "amendments/balancing/qt/uBalancingViewControllers.h"
#include "amendments/balancing/qt/uBasisRowsFilter.h"
#include "amendments/balancing/qt/uOperationButtons.h"
#include "amendments/balancing/qt/uOperationsListView.h"
#include "platform/orvanta/uController.h"

namespace mv {

// Instances are registered, not classes, so one object serves each run under its name. A
// controller added here should therefore keep nothing between runs in its fields and take its
// input from the parameters of Execute.
void RegisterBalancingScreenControllers() {
  auto controllers = ControllersFactory()->Registrator();
  controllers->RegisterInstance(kPrepareBalancingViewName, MakeCom<TPrepareTruncBalanceViewController>());
  controllers->RegisterInstance(kConnectViewToManagerName, MakeCom<TConnectViewToTruncBalMan>());
  controllers->RegisterInstance(kShowOpersListName, MakeCom<TShowOpersListController>());
  controllers->RegisterInstance(kShowBalancesName, MakeCom<TShowHiddenBalanceTableController>());
  controllers->RegisterInstance(kAddOpersButtonsName, MakeCom<TAddOpersButtonsController>());
  controllers->RegisterInstance(kDeleteOpersButtonsName, MakeCom<TDeleteOpersButtonsController>());
  controllers->RegisterInstance(kGetRowsFilterName, MakeCom<TGetFilterRecordController>());
  controllers->RegisterInstance(kCustomizeOpersViewName, MakeCom<TCustomizeOpersViewController>());
  controllers->RegisterInstance(kCustomizeByRightsName, MakeCom<TCustomizeObjectsItfByRightInfo>());
}

}  // namespace mv
