/*
 * Answers whether a record may be inserted or deleted, and keeps the stored lock states and the
 * bound controls in step with changes to the record. The permission check walks the schema's locks
 * with a visitor and passes along the hidden lock-states field; the field-change handler empties
 * that field and the field-lock cache, so a later check does not rely on old results.
 */
#include "workflow/locks/uRecordLockControllers.h"

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uCanModifyFieldController.h"
#include "workflow/locks/uLayerLockPreparation.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"

namespace mv {

namespace {

// Writes null into the field's slot of the current record, without edit state or change events
// (the change that brought us here is one).
void EmptyHiddenField(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  const RecBuf record = data.ActiveBuffer();
  // A dataset without the field, or one with no current record, is left as it is.
  if (field && record != kNoBuffer) field->Sector().Clear(record);
}
}  // namespace

void TCanInsertOrDeleteController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Модель", "Путь", "ГлавныйСлой"});
  const std::string path = LockPathText(params->Get_Value("Путь"));
  auto mainLayer = ObjectValueAs<ILayer>(params->Get_Value("ГлавныйСлой"));
  auto layer = LockedLayerParam(params);
  // Returning here leaves the result parameter with whatever value the caller gave it.
  if (!LayerDataActive(mainLayer.Get()) || !LayerDataActive(layer.Get())) return;
  auto schema = LockSchemaParam(params);
  auto visitor = MakeCom<TCanInsertOrDeleteLockVisitor>(path, operation_);
  VisitUsedLocks(*schema, layer.Get(), mainLayer.Get(), true, *visitor, layer->GetData()->FindField(kLockStatesField));
  params->Set_Value(resultName_, visitor->GetAnswer());
}

void TFieldChangeController::Execute(IParamValues* params) {
  // Tested first because fetching the layer parameter raises when it holds no layer.
  if (!params->HasValue("Слой")) return;
  auto layer = LockedLayerParam(params);
  TStaticSet* data = layer->GetData();
  if (!data) return;
  EmptyHiddenField(*data, kLockStatesField);
  EmptyHiddenField(*data, kFieldLockCacheField);
}

void TAfterPostController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = LockedLayerParam(params);
  TStaticSet* data = layer->GetData();
  if (!data) return;
  data->DisableControls();
  data->EnableControls();
}

}  // namespace mv
