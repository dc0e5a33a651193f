#pragma once
// The balancing screen's controllers that need the screens, registered in "System.Controllers":
// the operation buttons (uOperationButtons.h), the operations list's customizer
// (uOperationsListView.h), the basis-type tabs, view binds and panes (uBalancingViewControllers.h),
// the rows filter of the next basis (uBasisRowsFilter.h) and the cut to the user's rights
// (uBalancingRights.h). Run by the screens' procedure of the slot "RegisterTruncBalanceTable".
//
// Threads: the start-up's.

namespace mv {

void RegisterBalancingScreenControllers();

}  // namespace mv
