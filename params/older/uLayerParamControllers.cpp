/*
 * Keeps a layer parameter's name, tag and children in step with the chosen layer, and fills the
 * data-version rows to match. A choice enters through ButtonClick or SetParamValue, which replace
 * value and tag, drop the former children and raise a flag in the parameter's cache.
 * TInitVersionParamController reads that flag and the tag, so it has an effect only after one of
 * them has run; it leaves the flag raised.
 */
#include "params/older/uLayerParamControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uObjectPaths.h"
#include "engine/fields/uCommonUtils.h"
#include "params/newer/uParamRequestControllers.h"
#include "params/newer/uPickListControllers.h"
#include "params/newer/uVersionParamController.h"
#include "params/older/uParamKinds.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uVersionsDefItf.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

constexpr const char* kCurrentVersion = "Текущая версия";

Variant AsRoot(IParamBase& param) { return Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&param))); }

// The version list of a data-version parameter: quoted "caption=number" items.
std::string VersionValueList(IList& versions) {
  // For versions A (1) and B (2) with B current, the items are "A - 1=1", "Текущая версия=2", "B -
  // 2=2": the current version appears twice, both times with its own number.
  std::vector<std::string> items;
  for (int32_t i = 0; i < versions.Size(); ++i) {
    auto version = QueryAs<IVersionDef>(versions.Get(i));
    const std::string number = std::to_string(version->Get_Number());
    if (version->Get_IsCurrent()) items.push_back(PickListItem(kCurrentVersion, number));
    items.push_back(PickListItem(version->Get_Name() + " - " + number, number));
  }
  return JoinText(items, ",");
}

}  // namespace

bool LayerFieldsRebuildWanted(IParamBase& param) {
  const Variant flag = GetValueByPath(AsRoot(param), CachePath(kLayerFieldsRebuildKey));
  // The type is tested first, so an entry of another type counts as "not wanted" and is never
  // converted.
  return flag.Type() == VarType::Boolean && flag.AsBool();
}

void SetLayerFieldsRebuild(IParamBase& param, bool wanted) {
  SetValueByPath(AsRoot(param), CachePath(kLayerFieldsRebuildKey), Variant(wanted));
}

void TEditButtonClickLayerController::ButtonClick(IParamBase& param) {
  const std::optional<TChosenLayer> chosen = ChooseLayerRecord(ClassName());
  if (!chosen) {
    SetLayerFieldsRebuild(param, false);
    return;
  }
  // SetValue fires an event; with the tag at -1 its listeners cannot pair the new name with the
  // former layer's ID. The real ID follows once the name is stored.
  param.SetTag(-1);
  param.SetValue(Variant(chosen->name));
  param.SetTag(chosen->id);
  param.RemoveChildParams();
  SetLayerFieldsRebuild(param, true);
}

void TSetValueLayersController::SetParamValue(IParamBase& param, const std::string& text) {
  std::string value = text;
  if (text == kLayersHistoryClear) {
    value.clear();
    param.SetTag(-1);
  } else {
    // There is no break, so a later match overrides an earlier one: for the text "roads", the
    // items "Roads=5" and "ROADS=7" leave the tag at 7.
    for (const std::string& item : param.GetValueItems()) {
      if (!SameText(ExtractPairName(item), text)) continue;
      int64_t id = 0;
      param.SetTag(TryStrToInt(ExtractPairValue(item, false), id) ? static_cast<int32_t>(id) : -1);
    }
  }
  param.RemoveChildParams();
  param.SetValue(Variant(value));
  // Raised after clearing too: the version controller then finds the tag -1 and disables its rows.
  SetLayerFieldsRebuild(param, true);
}

void TInitLayerParamByLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ПараметрСлой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  ComPtr<IParamBase> param = ParamBaseArgument(params, "ПараметрСлой", ClassName());
  ComPtr<ILayerDescription> description = layer->GetDescription();
  // The tag goes first, so listeners of the value event already see the matching ID.
  param->SetTag(description->Get_ID());
  param->SetValue(Variant(description->Get_Name()));
}

void TInitVersionParamController::Execute(IParamValues* params) {
  if (!params->HasValue("ПараметрСлой")) return;
  ComPtr<IParamBase> layerParam = ParamBaseArgument(params, "ПараметрСлой", ClassName());
  if (!LayerFieldsRebuildWanted(*layerParam)) return;
  ComPtr<ILayersManager> manager = PanelLayersManager(ClassName(), "TInitVersionParamController.Perform");
  const bool chosen = layerParam->GetTag() != -1;
  // Stays false when no layer is chosen, so the loop below disables both version rows but keeps
  // their list and value.
  bool versioned = false;
  ComPtr<IList> versions;
  if (chosen) {
    ComPtr<ILayerDescription> description = manager->GetPrototype(Variant(layerParam->GetTag()))->GetDescription();
    versioned = description->Get_UseVersions() != 0;
    versions = MakeCom<TVersionsHelper>()->GetVersions(description->Get_Alias());
  }
  ComPtr<IList> all = layerParam->GetModel()->GetParams();
  for (int32_t i = 0; i < all->Size(); ++i) {
    auto param = QueryAs<IParamBase>(all->Get(i));
    const std::string name = param->GetName();
    if (chosen && name == kVersionParamName) {
      // A nil version list gives an empty pick list.
      param->SetValueList(versions ? VersionValueList(*versions) : std::string());
      param->SetEnabled(versioned);
      param->SetValue(Variant(kCurrentVersion));
    }
    if (name == kVersionParamName || name == kNoVersionFlagName) param->SetEnabled(versioned);
  }
}

}  // namespace mv
