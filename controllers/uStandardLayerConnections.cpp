/*
 * Supplies the functions that attach this library's controllers to a layer.
 * FillStandardLayerConnections only stores their pointers under slot names; no controller is made
 * until a slot is called with a layer and its context. A slot function then either creates new
 * controllers and connects them under an event name, or passes the layer to a helper that does the
 * connecting.
 */
#include "controllers/uStandardLayerConnections.h"

#include "controllers/uAssignParamsControllers.h"
#include "controllers/uBudgetConditions.h"
#include "controllers/uBudgetInitController.h"
#include "controllers/uConstantConditionController.h"
#include "controllers/uDocumentStateConditions.h"
#include "controllers/uDummyDeleteConditionController.h"
#include "controllers/uLayerCascadeDeleteRecords.h"
#include "controllers/uLayerFieldsConditionController.h"
#include "controllers/uLayerFixedLineControllers.h"
#include "controllers/uLayerScriptHooks.h"
#include "controllers/uUserConditionController.h"

namespace mv {

namespace {

// Shared by all the restriction connections below, since a misspelt literal would still compile
// but connect under another event. Several controllers are connected under this one name on the
// same layer.
constexpr const char* kLayerRestrictions = "ПолучениеОграниченийДляСлоя";

// The unused context parameter has to stay, because every slot function is stored through the same
// pointer type.
void ConnectBudgetCondition(ILayer& layer, const TLayerConnectionContext&) {
  layer.ConnectController(kLayerRestrictions, MakeCom<TBudgetConditionController>());
}

void ConnectBudgetInit(ILayer& layer, const TLayerConnectionContext&) {
  // Connected under a different event from the conditions, so this controller takes no part in
  // collecting restrictions.
  layer.ConnectController("НоваяЗапись", MakeCom<TBudgetInitController>());
}

void ConnectLayerFieldsCondition(ILayer& layer, const TLayerConnectionContext&) {
  layer.ConnectController(kLayerRestrictions, MakeCom<TLayerFieldsConditionController>());
}

void ConnectDeletionAndUserConditions(ILayer& layer, const TLayerConnectionContext&) {
  layer.ConnectController(kLayerRestrictions, MakeCom<TDummyDeleteConditionController>());
  layer.ConnectController(kLayerRestrictions, MakeCom<TUserConditionController>());
}

void ConnectAssignParams(ILayer& layer, const TLayerConnectionContext&) { ConnectStandardAssignParamsControllers(&layer); }

void ConnectScriptHooks(ILayer& layer, const TLayerConnectionContext& context) {
  // The script hooks need the project as well as the layer, so this slot depends on the context
  // being filled in.
  ConnectLayerABLHandlers(ComPtr<IUnknown>(context.project), &layer);
}

void ConnectConstantCondition(ILayer& layer, const TLayerConnectionContext&) {
  layer.ConnectController(kLayerRestrictions, MakeCom<TConstantConditionController>());
}

void ConnectFixedLines(ILayer& layer, const TLayerConnectionContext&) { ConnectFixedLineControllers(layer); }

void ConnectCascadeGuards(ILayer& layer, const TLayerConnectionContext& context) {
  // The pointer may be null, and the helper takes the object itself, so the test must come first.
  // Without solve operations the layer simply gets no cascade guards.
  if (context.solveOperations) ConnectCascadeDeleteGuards(layer, *context.solveOperations);
}

}  // namespace

// Stands outside the unnamed namespace because the header declares it, so other code can also call
// it directly on a layer.
void ConnectDocumentConditions(ILayer& layer, const TLayerConnectionContext&) {
  layer.ConnectController(kLayerRestrictions, MakeCom<TStateConditionController>());
  layer.ConnectController(kLayerRestrictions, MakeCom<TStatesGetTaskCondition>());
  layer.ConnectController(kLayerRestrictions, MakeCom<TDateOpenConditionController>());
}

void FillStandardLayerConnections() {
  SetLayerConnection("ConnectDocumentConditions", &ConnectDocumentConditions);
  SetLayerConnection("ConnectBudgetCondition", &ConnectBudgetCondition);
  SetLayerConnection("ConnectBudgetInit", &ConnectBudgetInit);
  SetLayerConnection("ConnectLayerFieldsCondition", &ConnectLayerFieldsCondition);
  SetLayerConnection("ConnectDeletionAndUserConditions", &ConnectDeletionAndUserConditions);
  SetLayerConnection("ConnectAssignParams", &ConnectAssignParams);
  SetLayerConnection("ConnectScriptHooks", &ConnectScriptHooks);
  SetLayerConnection("ConnectConstantCondition", &ConnectConstantCondition);
  // In this entry and the next, the slot carries the helper's name while the pointer is to the
  // local wrapper, which adapts the helper to the layer-and-context signature.
  SetLayerConnection("ConnectFixedLineControllers", &ConnectFixedLines);
  SetLayerConnection("ConnectCascadeDeleteGuards", &ConnectCascadeGuards);
}

}  // namespace mv
