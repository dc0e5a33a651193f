/*
 * Fills two registries by name so that other code can reach the balancing table's parts without
 * knowing their classes. Each controller is built here, without arguments, and handed to the
 * controllers' registrar as a ready instance under its name constant. The bases cursor and the
 * table's manager go into the object factory instead, and only as factories. The one function
 * keeps nothing itself: whatever a controller needs for its work has to reach it when it is run,
 * not when it is registered.
 */
#include "amendments/balancing/uTruncBalanceRegistration.h"

#include "amendments/balancing/uBalanceOnLimits.h"
#include "amendments/balancing/uBalancingScreenBinds.h"
#include "amendments/balancing/uBasisComputedOperations.h"
#include "amendments/balancing/uBasisFlips.h"
#include "amendments/balancing/uBasisEditSaving.h"
#include "amendments/balancing/uBasisNoteOperations.h"
#include "amendments/balancing/uBasisOperations.h"
#include "amendments/balancing/uBasisPosting.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uDistributionSumOperController.h"
#include "amendments/balancing/uGeneralBalance.h"
#include "amendments/balancing/uGroupDataOperToBasis.h"
#include "amendments/balancing/uPrepareTruncBalanceTable.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterTruncBalanceTable() {
  // The registrar is fetched once and used for every controller below; the two factories at the
  // end do not go through it.
  auto controllers = ControllersFactory()->Registrator();
  controllers->RegisterInstance(kConnectBalanceForLimitName, MakeCom<TConnectBalanceForLimitToBasis>());
  controllers->RegisterInstance(kPrepareBalanceTableName, MakeCom<TPrepareTruncBalanceTable>());
  controllers->RegisterInstance(kCalcGeneralBalanceName, MakeCom<TCalcGeneralBalanceController>());
  controllers->RegisterInstance(kCalcBalanceOnLimitsName, MakeCom<TCalcBalanceOnLimitsController>());
  controllers->RegisterInstance(kCreateGeneralBalanceName, MakeCom<TCreateDataSetForGeneralBalanceController>());
  controllers->RegisterInstance(kGetNextBasisName, MakeCom<TGetNextBasisController>());
  controllers->RegisterInstance(kConnectOpersListToDataName, MakeCom<TConnectOpersListToDataOpers>());
  // Easily confused with TGroupDataOperToBasisController further down: the two class names differ
  // only in word order, but they are separate controllers under separate names, so exchanging them
  // would still compile.
  controllers->RegisterInstance(kGroupOperationsController, MakeCom<TGroupOperDataToBasisController>());
  controllers->RegisterInstance(kEnableShowOperListName, MakeCom<TEnableButtonShowOperList>());
  controllers->RegisterInstance(kSaveUpdateBasisToOperName, MakeCom<TSaveUpdateBasisToOperController>());
  controllers->RegisterInstance(kSaveNoteBasisToOperName, MakeCom<TSaveNoteBasisToOperController>());
  controllers->RegisterInstance(kSubtractOperDataFromBasisName, MakeCom<TSubtractSumOperDataFromBasis>());
  controllers->RegisterInstance(kBasisCommitUpdatesName, MakeCom<TBasisCommitUpdatesController>());
  controllers->RegisterInstance(kShowHideOperationsName, MakeCom<TShowHideOpersToBasisController>());
  controllers->RegisterInstance(kPlusMinusOperationName, MakeCom<TPlusMinusOperController>());
  // The plain and the by-year indexing are two classes under two names, so a change to one
  // registration leaves the other as it is.
  controllers->RegisterInstance(kIndexingOperationName, MakeCom<TIndexingOperController>());
  controllers->RegisterInstance(kIndexingForYearOperationName, MakeCom<TIndexingForYearOperController>());
  controllers->RegisterInstance(kDistributionOperationName, MakeCom<TDistributionSumOperController>());
  controllers->RegisterInstance(kEqualizeOperationName, MakeCom<TEqualizeForDetailOperController>());
  controllers->RegisterInstance(kConnectViewToOperDataName, MakeCom<TConnectViewToOperData>());
  controllers->RegisterInstance(kConnectBasisToOperDataName, MakeCom<TConnectBasisToOperData>());
  controllers->RegisterInstance(kGroupDataOperToBasisName, MakeCom<TGroupDataOperToBasisController>());
  // The three flips are separate controllers, one per destination: the previous basis, the general
  // balance and the balance for limits. A new destination needs its own name and its own line
  // here.
  controllers->RegisterInstance(kFlipToPrevBasisName, MakeCom<FlipChangeToPrevBasisController>());
  controllers->RegisterInstance(kFlipToGeneralBalanceName, MakeCom<FlipChangeBasisToGeneralBalance>());
  controllers->RegisterInstance(kFlipToBalanceForLimitsName, MakeCom<FlipChangeBasisToBalanceForLimits>());
  controllers->RegisterInstance(kInsertOpersName, MakeCom<TInsertOpersController>());
  controllers->RegisterInstance(kBasisSidePictureName, MakeCom<TGetIndexSidePictureForBasis>());
  controllers->RegisterInstance(kRecalcOperationName, MakeCom<TRecalcOperDataController>());
  controllers->RegisterInstance(kDisconnectByDeleteOperName, MakeCom<TDisconnectBindByDeleteOper>());
  controllers->RegisterInstance(kCancelRecordInsModDelName, MakeCom<TCancelRecordInsModDel>());
  controllers->RegisterInstance(kSetLinkActiveSumsName, MakeCom<TSetLinkActiveFldSumsController>());
  controllers->RegisterInstance(kRefreshNoteFieldName, MakeCom<TRefreshNoteFieldController>());
  controllers->RegisterInstance(kDoPostForBasisName, MakeCom<TDoPostForBasis>());
  // What is registered is an object that makes cursors, not a cursor, so no cursor exists after
  // this call. The same holds for the manager on the next line.
  ObjectFactory()->RegisterFactory(kBasisesCursorFactoryName, MakeCom<TBasisesCursorFactory>(), "");
  ObjectFactory()->RegisterFactory(kTruncBalanceManFactoryName, MakeCom<TTruncBalanceManFactory>(), "");
}

}  // namespace mv
