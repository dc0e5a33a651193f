#include "amendments/balancing/uTruncBalanceRegistration.h"

#include "amendments/balancing/uBasisComputedOperations.h"
#include "amendments/balancing/uBasisEditSaving.h"
#include "amendments/balancing/uBasisNoteOperations.h"
#include "amendments/balancing/uBasisOperations.h"
#include "amendments/balancing/uBasisPosting.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uDistributionSumOperController.h"
#include "amendments/balancing/uGroupDataOperToBasis.h"
#include "amendments/balancing/uPrepareTruncBalanceTable.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterTruncBalanceTable() {
  auto controllers = ControllersFactory()->Registrator();
  controllers->RegisterInstance(kPrepareBalanceTableName, MakeCom<TPrepareTruncBalanceTable>());
  controllers->RegisterInstance(kGroupOperationsController, MakeCom<TGroupOperDataToBasisController>());
  controllers->RegisterInstance(kSaveUpdateBasisToOperName, MakeCom<TSaveUpdateBasisToOperController>());
  controllers->RegisterInstance(kSaveNoteBasisToOperName, MakeCom<TSaveNoteBasisToOperController>());
  controllers->RegisterInstance(kSubtractOperDataFromBasisName, MakeCom<TSubtractSumOperDataFromBasis>());
  controllers->RegisterInstance(kBasisCommitUpdatesName, MakeCom<TBasisCommitUpdatesController>());
  controllers->RegisterInstance(kShowHideOperationsName, MakeCom<TShowHideOpersToBasisController>());
  controllers->RegisterInstance(kPlusMinusOperationName, MakeCom<TPlusMinusOperController>());
  controllers->RegisterInstance(kIndexingOperationName, MakeCom<TIndexingOperController>());
  controllers->RegisterInstance(kIndexingForYearOperationName, MakeCom<TIndexingForYearOperController>());
  controllers->RegisterInstance(kDistributionOperationName, MakeCom<TDistributionSumOperController>());
  controllers->RegisterInstance(kEqualizeOperationName, MakeCom<TEqualizeForDetailOperController>());
  controllers->RegisterInstance(kGroupDataOperToBasisName, MakeCom<TGroupDataOperToBasisController>());
  controllers->RegisterInstance(kRecalcOperationName, MakeCom<TRecalcOperDataController>());
  controllers->RegisterInstance(kCancelRecordInsModDelName, MakeCom<TCancelRecordInsModDel>());
  controllers->RegisterInstance(kRefreshNoteFieldName, MakeCom<TRefreshNoteFieldController>());
  controllers->RegisterInstance(kDoPostForBasisName, MakeCom<TDoPostForBasis>());
  ObjectFactory()->RegisterFactory(kBasisesCursorFactoryName, MakeCom<TBasisesCursorFactory>(), "");
  ObjectFactory()->RegisterFactory(kTruncBalanceManFactoryName, MakeCom<TTruncBalanceManFactory>(), "");
}

}  // namespace mv
