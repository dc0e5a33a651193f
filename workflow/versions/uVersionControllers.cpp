/*
 * Carries version and assembly values between a layer's context, its new records and the versions
 * helper, and refuses changes while all versions are shown. The controllers keep no state of their
 * own: what one run leaves for a later one lies in the context variables. Which parameters are
 * present there, and sometimes their values, decides what each controller does. Most of them end
 * quietly when there is no version to work with, while a missing layer raises through LayerOf.
 */
#include "workflow/versions/uVersionControllers.h"

#include "controllers/uLayerHelpers.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

namespace {

ComPtr<ILayer> LayerOf(IParamValues* params) {
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) CheckHResult(E_NOINTERFACE);
  return layer;
}

// Sets each "name=value" pair of an assembly's context text in `vars`, as text.
void ApplyContext(const std::string& text, IVariables* vars) {
  // Splits at the first "=", so the item "C=x=y" gives C the text "x=y"; an item without "=" is
  // skipped.
  for (const std::string& item : ReadCommaList(text)) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) continue;
    vars->Set(item.substr(0, eq), Variant(item.substr(eq + 1)));
  }
}

bool ShowsAllVersions(ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  // A layer without a context counts as not showing all versions, so its edits and inserts are not
  // refused.
  return context && context->Has(kSelectAllVersionsParam);
}

}  // namespace

void TInitVersionController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = LayerOf(params);
  ComPtr<IVariables> context = layer->GetContextParams();
  if (!context) return;
  int32_t version = -1;
  // Runs for every new record: the mode is read once.
  const bool newMode = UseNewVersioning();
  const char* dataVersion = DataVersionParamName(newMode);
  if (context->Has(dataVersion) && !context->Has(NoVersionRestrictionParamName(newMode)))
    version = VersionParam(context.Get(), dataVersion).value_or(-1);
  // -1 stands for no version. A data version of 5 skips this step; a parameter that is absent or
  // yields no number leaves -1, and the assembly is then asked for this layer's version. If that
  // also gives -1, the new record's field is not touched.
  if (version == -1 && newMode && !context->Has(kSelectAllVersionsParam))
    if (const std::optional<int32_t> assembly = VersionParam(context.Get(), kAssemblyParam))
      version = CreateVersionsHelper()->GetVersionFromAssembly(layer->GetDescription()->Get_Alias(), *assembly);
  if (version != -1) layer->GetData()->FieldByName(kLayerVersionField).SetAsInteger(version);
}

void TGetExtendedVersionContext::Execute(IParamValues* params) {
  auto context = params->Get_Value("ПараметрыКонтекста").AsInterface<IVariables>();
  if (!context) CheckHResult(E_NOINTERFACE);
  ComPtr<ILayer> layer = LayerOf(params);
  const std::string alias = layer->GetDescription()->Get_Alias();
  // Presence alone picks this branch, and each way out of it returns: a data version without a
  // number or a source assembly does not fall back to the assembly parameter below.
  if (context->Has(kDataVersionParam)) {
    const std::optional<int32_t> number = VersionParam(context.Get(), kDataVersionParam);
    if (!number) return;
    ComPtr<IVersionDef> version = CreateVersionsHelper()->GetVersion(alias, *number);
    ComPtr<IAssemblyDef> assembly = version ? version->Get_SourceAssembly() : nullptr;
    if (!assembly) return;
    ApplyContext(assembly->Get_Context(), context.Get());
    // Comes after ApplyContext, so an assembly code set by the context text itself is kept, as is
    // one the caller passed in.
    if (!context->Has(kAssemblyParam)) context->Set(kAssemblyParam, Variant(assembly->Get_Code()));
    return;
  }
  if (!context->Has(kAssemblyParam) || !SameText(layer->GetDescription()->GetTableName(), "CalcData")) return;
  const std::optional<int32_t> code = VersionParam(context.Get(), kAssemblyParam);
  if (!code) return;
  if (ComPtr<IAssemblyDef> assembly = CreateVersionsHelper()->FindAssembly(*code))
    ApplyContext(assembly->Get_Context(), context.Get());
}

void TGetATContextForVersion::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = LayerOf(params);
  ComPtr<IVariables> context = layer->GetContextParams();
  if (!context || context->Has(kVersionContextParam) || context->Has(kSelectAllVersionsParam)) return;
  // Stands outside the try, so an error raised while settling the version reaches the caller; only
  // the lookup below tolerates a missing current version.
  if (!ParamHasValue(context.Get(), kDataVersionParam)) FillLayerDataVersion(layer.Get(), context.Get());
  const std::optional<int32_t> number = VersionParam(context.Get(), kDataVersionParam);
  if (!number) return;
  try {
    ComPtr<IVersionDef> version = CreateVersionsHelper()->GetVersion(layer->GetDescription()->Get_Alias(), *number);
    const Variant value = version ? version->Get_Context() : Variant();
    if (value.IsNullOrEmpty()) return;
    // Once set, the parameter makes the presence test at the top end later runs early. A null or
    // empty context value sets nothing, so the lookup is repeated next time.
    context->Set(kVersionContextParam, value.AsString() == "0" ? Variant(std::string()) : value);
  } catch (const ECurrentVersionNotFound&) {
  }
}

void TCanModifyFldForSelectAllVerController::Execute(IParamValues* params) {
  CheckRequiredParams("TCanModifyFldForSelectAllVerController", params, {"Слой"});
  params->Set_Value("Результат", Variant(!ShowsAllVersions(*LayerOf(params))));
}

void TCanInsertForSelectAllVerController::Execute(IParamValues* params) {
  CheckRequiredParams("TCanInsertForSelectAllVerController", params, {"Слой"});
  // Writes only a refusal, leaving any earlier answer in place otherwise; the field-edit
  // controller above writes its result both ways.
  if (ShowsAllVersions(*LayerOf(params))) params->Set_Value("ВставкаРазрешена", Variant(false));
}

}  // namespace mv
