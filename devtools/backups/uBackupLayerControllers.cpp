/*
 * Hands out the backup form of a layer, either as a new layer object or by rewriting an open
 * layer's description and fields from it, and changes nothing when CreateBackupLayer gives none.
 */
#include "devtools/backups/uBackupLayerControllers.h"

#include "controllers/uControllerParams.h"
#include "devtools/backups/uBackupStorage.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr uint8_t kReadOnlyOption = 1;

void ReplaceRows(TStaticSet& target, TStaticSet& source) {
  target.Clear();
  // The rows enter as unmodified, so the replaced description holds no pending changes.
  target.PumpData(source, UpdateStatus::Unmodified);
}

}  // namespace

void TBackupLayerCreateController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии", "Алиас"});
  ComPtr<ILayersManager> manager = RequiredLayersManager(ClassName());
  const std::string alias = params->Get_AsString("Алиас");
  // HasLayer is asked first so that an unknown alias ends in the exception below.
  ComPtr<ILayer> source = manager->HasLayer(alias) ? manager->CreateLayer(Variant(alias)) : ComPtr<ILayer>();
  if (!source) throw EBaseException(ClassName(), "Не найдено описание слоя " + alias, "Execute");
  if (ComPtr<ILayer> backup = CreateBackupLayer(*manager, *source, params->Get_AsInteger("ИДКопии")))
    params->Set_AsItf("Слой", ComPtr<IUnknown>(backup));
}

void TBackupLayerReplaceController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИДКопии", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  ComPtr<ILayer> backup =
      CreateBackupLayer(*RequiredLayersManager(ClassName()), *layer, params->Get_AsInteger("ИДКопии"));
  // Leaving here, before the first change, keeps the open layer whole.
  if (!backup) return;
  ComPtr<ILayerDescription> description = layer->GetDescription();
  ComPtr<ILayerDescription> backupDescription = backup->GetDescription();
  ReplaceRows(description->Data(), backupDescription->Data());
  ReplaceRows(description->Fields()->Data(), backupDescription->Fields()->Data());
  RemoveCalculationHandlers(*layer);
  // The bit is added to the options already set, so 4 becomes 5 and the other bits survive.
  layer->SetLayerOptions(layer->GetLayerOptions() | kReadOnlyOption);
  layer->Customize(kReadOnlyOption);
}

}  // namespace mv
