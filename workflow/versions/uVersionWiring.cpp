/*
 * Picks the version controllers for a layer and connects each under the event name it is to serve.
 * Excluded aliases are turned away first, then the mode decides: the old one connects its three to
 * whatever layer remains, the new one connects its larger set only to layers that pass
 * VersionedInNewMode.
 */
#include "workflow/versions/uVersionWiring.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "workflow/versions/uLayerDataVersion.h"
#include "workflow/versions/uVersionAssignParams.h"
#include "workflow/versions/uVersionConditions.h"
#include "workflow/versions/uVersionControllers.h"

namespace mv {

namespace {

constexpr const char* kRestrictions = "ПолучениеОграниченийДляСлоя";
constexpr const char* kPassParams = "ПередачаПараметров";
constexpr const char* kNewRecord = "НоваяЗапись";

// Compares the alias, not the table name, and is asked before the mode, so it holds for both
// modes.
bool KeepsNoVersions(ILayerDescription& description) {
  const std::string alias = description.Get_Alias();
  return SameText(alias, "Платформа.Свойства") || SameText(alias, "Платформа.Слои.ОписаниеПостоянныхОграничений");
}

bool VersionedInNewMode(ILayer& layer, ILayerDescription& description) {
  // Use of versions is required in either case: a "CalcData" layer with the setting at 0 fails,
  // and with 1 it passes even outside the shared layer data.
  return description.Get_UseVersions() != 0 &&
         (layer.IsLayerDataClass() || SameText(description.GetTableName(), "CalcData"));
}

}  // namespace

void ConnectVersionControllersToLayer(ILayer* layer) {
  ComPtr<ILayerDescription> description = layer->GetDescription();
  if (KeepsNoVersions(*description)) return;
  if (!UseNewVersioning()) {
    layer->ConnectController(kRestrictions, MakeCom<TLayerOldVersionConditionListener>());
    layer->ConnectController(kPassParams, MakeCom<TLayerOldVersionAssignParamsListener>());
    layer->ConnectController(kNewRecord, MakeCom<TInitVersionController>());
    return;
  }
  if (!VersionedInNewMode(*layer, *description)) return;
  layer->ConnectController(kRestrictions, MakeCom<TLayerVersionConditionListener>());
  layer->ConnectController(kPassParams, MakeCom<TLayerVersionAssignParamsListener>());
  // The same class serves both modes, because it reads the mode and picks its parameter names each
  // time it runs.
  layer->ConnectController(kNewRecord, MakeCom<TInitVersionController>());
  layer->ConnectController("ПолучитьРасширенныйКонтекстСлоя", MakeCom<TGetExtendedVersionContext>());
  layer->ConnectController("МожноРедактироватьПоле", MakeCom<TCanModifyFldForSelectAllVerController>());
  layer->ConnectController("МожноВставить", MakeCom<TCanInsertForSelectAllVerController>());
  layer->ConnectController("ДобавлениеПараметровВКонтектСлоя", MakeCom<TGetATContextForVersion>());
}

}  // namespace mv
