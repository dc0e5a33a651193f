/*
 * Rebuilds the choice of a data version that hangs on a layer parameter. The old version parameter
 * is taken off first; the layer value then leads through the layers manager to a layer, and the
 * alias in its description selects the versions. The drop-down is filled, given its preselected
 * number and its result controller, and only then handed to the panel and to the layer parameter's
 * context, so neither receives an unfilled list.
 */
#include "params/newer/uVersionParamController.h"

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uResultBuilders.h"
#include "platform/orvanta/uVersionsDefItf.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// A new parameter of that kind, initialised and named; nil without the kind's definition.
ComPtr<TParamDescription> MakeParam(const char* kind, const char* name, const char* caption) {
  return CreateParamOfKind(std::string(kParam) + kind, name, caption);
}

std::string VersionCaption(IVersionDef& version) {
  return version.Get_IsCurrent() ? "Текущая версия: " + version.Get_Name()
                                 : version.Get_Name() + " - " + std::to_string(version.Get_Number());
}

}  // namespace

void TAddVersionParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрСлой", "КоллекцияПараметров"});
  auto layerParam = ParamArgument(params, "ПараметрСлой", ClassName());
  auto panel = PanelArgument(params, "КоллекцияПараметров", ClassName());
  // Runs before the early returns below, so an emptied or changed layer value cannot leave the
  // former layer's versions on the panel.
  panel->RemoveParam(kVersionParamName);
  const Variant value = layerParam->GetValue();
  if (value.IsNullOrEmpty() || value.AsString().empty()) return;
  // The value passes through text, so an integer and the same digits held as a string take one
  // conversion.
  const int32_t layerID = Variant(value.AsString()).AsInt32();
  auto layer = RequiredLayersManager(ClassName())->CreateLayerWithConditions(Variant(layerID));
  ComPtr<IList> versions = MakeCom<TVersionsHelper>()->GetVersions(layer->GetDescription()->Get_Alias());
  if (!versions || versions->Size() == 0) return;
  auto versionParam = MakeParam("ВыпадающийСписок", kVersionParamName, "Версия данных");
  if (!versionParam) return;
  versionParam->ConnectController("ПолучитьРезультат", MakeCom<TGetResultParamVersionController>());
  for (int32_t i = 0; i < versions->Size(); ++i) {
    auto version = QueryAs<IVersionDef>(versions->Get(i));
    if (version->Get_IsCurrent()) versionParam->SetValue(Variant(version->Get_Number()));
    versionParam->AddValueListItem(PickListItem(VersionCaption(*version), std::to_string(version->Get_Number())));
  }
  panel->AddParam(versionParam.Get());
  layerParam->GetContext()->Set("ПараметрВерсия", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(versionParam))));
  // The flag comes last and is optional: when its kind has no definition, the drop-down already
  // added simply stays without this child.
  if (auto flag = MakeParam("Флаг", kNoVersionFlagName, "Не ограничивать по версии"))
    versionParam->AttachChild(flag.Get());
}

}  // namespace mv
