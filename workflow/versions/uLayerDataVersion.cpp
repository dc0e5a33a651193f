#include "workflow/versions/uLayerDataVersion.h"

#include "controllers/uLayerHelpers.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/orvanta/uVersionsHelperItf.h"

namespace mv {

bool UseNewVersioning() {
  // Asked for every new record of a versioned layer: the answer is kept for as long as no
  // system property changes, so a change of the setting still counts from the next call.
  struct Answer {
    uint64_t changeCount = UINT64_MAX;
    bool newMode = false;
  };
  static Answer answer;
  const TSystemProperties& properties = SystemProperties();
  if (answer.changeCount != properties.ChangeCount()) {
    answer.newMode = SameText(properties.Get("Системные.Версии.ИспользоватьНовуюВерсионность"), "да");
    answer.changeCount = properties.ChangeCount();
  }
  return answer.newMode;
}

const char* DataVersionParamName(bool newMode) { return newMode ? kDataVersionParam : kOldDataVersionParam; }

std::string DataVersionParamName() { return DataVersionParamName(UseNewVersioning()); }

const char* NoVersionRestrictionParamName(bool newMode) {
  return newMode ? kSelectAllVersionsParam : kOldNoRestrictionParam;
}

std::string NoVersionRestrictionParamName() { return NoVersionRestrictionParamName(UseNewVersioning()); }

void SetLayerVersionVariable(IVariables* vars, int32_t version) {
  if (version == -1) return;
  vars->Set(DataVersionParamName(), Variant(version));
}

std::optional<int32_t> VersionParam(IVariables* vars, const char* name) {
  int32_t value = 0;
  if (!GetIntParam(vars, name, value)) return std::nullopt;
  return value;
}

namespace {

// A flag parameter that is present and not 0.
bool FlagOn(IVariables* vars, const char* name) {
  if (!vars->Has(name)) return false;
  const std::optional<int32_t> value = VersionParam(vars, name);
  return value && *value != 0;
}

// The version that the assembly itself holds for the layer (its whole tree with `withSubs`);
// -1 when the assembly is unknown or holds none.
int32_t VersionOnlyFromAssembly(IVersionsHelper& helper, const std::string& alias, int32_t code, bool withSubs) {
  ComPtr<IAssemblyDef> assembly = helper.FindAssembly(code);
  if (!assembly) return -1;
  ComPtr<IList> rows = withSubs ? assembly->GetVersionsTree() : assembly->GetVersions();
  for (ComPtr<IIterator> it = rows->Iterator(); it->HasNext();) {
    auto row = QueryAs<IVersionInAssemblyDef>(it->Next());
    if (!row || !SameText(row->Get_AttributeValue("АлиасСлоя").AsString(), alias)) continue;
    const Variant number = row->Get_AttributeValue("НомерВерсии");
    if (!number.IsNullOrEmpty()) return number.AsInt32();
  }
  return -1;
}

void SettleVersion(ILayer& layer, IVariables* vars) {
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  const std::string alias = layer.GetDescription()->Get_Alias();
  const std::optional<int32_t> assembly = VersionParam(vars, kAssemblyParam);
  if (!assembly) {
    vars->Set(kDataVersionParam, Variant(helper->GetCurrentVersion(alias)));
    return;
  }
  if (!FlagOn(vars, kOnlyFromAssemblyParam)) {
    vars->Set(kDataVersionParam, Variant(helper->GetVersionFromAssembly(alias, *assembly)));
    return;
  }
  vars->Remove(kLayerNotInAssemblyParam);
  const int32_t version = VersionOnlyFromAssembly(*helper, alias, *assembly, FlagOn(vars, kWithSubAssembliesParam));
  if (version == -1) vars->Set(kLayerNotInAssemblyParam, Variant(int32_t{1}));
  vars->Set(kDataVersionParam, Variant(version));
}

}  // namespace

void FillLayerDataVersion(ILayer* layer, IVariables* vars) {
  if (ParamHasValue(vars, kSelectAllVersionsParam)) {
    vars->Remove(kDataVersionParam);
    return;
  }
  if (ParamHasValue(vars, kDataVersionParam)) return;
  try {
    SettleVersion(*layer, vars);
  } catch (const ECurrentVersionNotFound&) {
    // Calculated data may exist before any version is declared: it is then read unversioned.
    if (!SameText(layer->GetDescription()->GetTableName(), "CalcData")) throw;
  }
}

}  // namespace mv
