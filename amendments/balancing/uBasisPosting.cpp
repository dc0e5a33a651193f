/*
 * Accepts basis edits held in memory, through two independent controllers: one posts a row whose
 * entry is still open, the other commits the pending changes and then notifies the layer's
 * listeners.
 */
#include "amendments/balancing/uBasisPosting.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

void TBasisCommitUpdatesController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kBasisCommitUpdatesName, params, "Слой");
  layer->GetData()->CommitUpdates();
  // Fired after the commit, so handlers already find the changes accepted.
  layer->Get_ConnectionPoints()->FireEvent("ПослеСохраненияИзменений", MakeCom<TParamValues>().Get());
}

void TDoPostForBasis::Execute(IParamValues* params) {
  CheckRequiredParams(kDoPostForBasisName, params, {"Базис"});
  TStaticSet& basis = *RequiredLayerParam(kDoPostForBasisName, params, "Базис")->GetData();
  const DataSetState state = basis.State();
  if (state == DataSetState::Edit || state == DataSetState::Insert || state == DataSetState::SetKey) basis.Post();
}

}  // namespace mv
