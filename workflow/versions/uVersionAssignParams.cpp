/*
 * Carries versioning parameters from the source side of an assign-params event to its target side,
 * so that the receiving layer works with matching versions. In the new mode
 * TLayerVersionAssignParamsListener first settles the source's data version, then lets the event's
 * kind decide what goes over: an assembly, one control version, a list of control versions, or
 * plain copies. The event's object is the layer the versions belong to, while the control layer is
 * known only by the alias in the target parameters. The other two listeners mainly copy values,
 * under the old names or those of the mode in force.
 */
#include "workflow/versions/uVersionAssignParams.h"

#include <algorithm>
#include <vector>

#include "controllers/uLayerHelpers.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

namespace {

constexpr const char* kControlAliasParam = "$System.ControlLayerAlias";
constexpr const char* kLayerVersionParam = "$Layer.LayerVersion";
constexpr const char* kLayerVersionOperationParam = "$Layer.LayerVersion.Ограничение";

ComPtr<ILayer> EventLayer(IAssignParamsEvent* event) {
  auto layer = QueryAs<ILayer>(event->GetObject());
  if (!layer) CheckHResult(E_NOINTERFACE);
  return layer;
}

std::string Alias(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

// A missing value counts as off, like 0; any other integer is on, and text that is no integer
// raises through VersionParam.
bool FlagOn(IVariables* vars, const char* name) {
  const std::optional<int32_t> value = VersionParam(vars, name);
  return value && *value != 0;
}

// The version of the source's rows: given, a task's, or that of the layer's current record.
std::optional<int32_t> SourceVersionNumber(ILayer& layer, IVariables* source) {
  // FillLayerDataVersion has run on `source` by now, so the later choices matter when it left no
  // data version, as when all versions are asked for.
  if (auto version = VersionParam(source, kDataVersionParam)) return version;
  if (auto version = VersionParam(source, kTaskVersionParam)) return version;
  TStaticSet* data = layer.GetData();
  if (!data || data->RecordCount() == 0 || !data->FindField(kLayerVersionField)) return std::nullopt;
  const Variant value = data->FieldByName(kLayerVersionField).Value();
  if (value.IsNullOrEmpty()) return std::nullopt;
  return value.AsInt32();
}

void SetAssemblyOf(IVersionDef* version, IVariables* target) {
  if (!version) return;
  if (ComPtr<IAssemblyDef> assembly = version->Get_SourceAssembly())
    target->Set(kAssemblyParam, Variant(assembly->Get_Code()));
}

// Kinds 1, 3, 5: the assembly the source version came from.
void PassSourceAssembly(IAssignParamsEvent* event, ILayer& layer, bool withFlags) {
  IVariables* source = event->GetSourceParams().Get();
  ComPtr<IVersionDef> version;
  if (const std::optional<int32_t> number = SourceVersionNumber(layer, source))
    version = CreateVersionsHelper()->GetVersion(Alias(layer), *number);
  if (withFlags && FlagOn(source, kOnlyFromAssemblyParam)) {
    CopyAssignParam(event, kOnlyFromAssemblyParam);
    CopyAssignParam(event, kWithSubAssembliesParam);
  }
  // The copy is a fallback for when no version was found: a version without a source assembly
  // passes nothing, and the source's own parameter is not used in its place. If version 7 comes
  // from assembly 12, the target gets 12 whatever that parameter says.
  if (version) SetAssemblyOf(version.Get(), event->GetTargetParams().Get());
  else CopyAssignParam(event, kAssemblyParam);
}

std::string ControlAlias(IAssignParamsEvent* event) {
  ComPtr<IVariables> target = event->GetTargetParams();
  return target->Has(kControlAliasParam) ? target->Get(kControlAliasParam).AsString() : std::string();
}

// Adds the numbers of the control versions made from version `number` of the layer, each once.
void CollectControlVersions(IAssignParamsEvent* event, IVersionsHelper& helper, const std::string& alias,
                            int32_t number, std::vector<std::string>& numbers) {
  ComPtr<IList> found = helper.FindVersionsBySubordinateVersion(ControlAlias(event), alias, number);
  for (int32_t i = 0; i < found->Size(); ++i)
    if (auto version = QueryAs<IVersionDef>(found->Get(i))) {
      const std::string text = std::to_string(version->Get_Number());
      if (std::find(numbers.begin(), numbers.end(), text) == numbers.end()) numbers.push_back(text);
    }
  // Set even when nothing was found. The restriction travels in "$Layer.LayerVersion", and with
  // this flag FillLayerDataVersion settles no single data version beside it.
  event->GetTargetParams()->Set(kSelectAllVersionsParam, Variant(int32_t{1}));
}

// Kind 7: every version of the control layer made from the source's versions.
void PassControlVersions(IAssignParamsEvent* event, ILayer& layer) {
  IVariables* source = event->GetSourceParams().Get();
  IVariables* target = event->GetTargetParams().Get();
  if (FlagOn(source, kOnlyFromAssemblyParam))
    for (const char* name : {kAssemblyParam, kOnlyFromAssemblyParam, kWithSubAssembliesParam})
      CopyAssignParam(event, name);
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  const std::string alias = Alias(layer);
  std::vector<std::string> numbers;
  // A settled data version takes precedence; the list in "$Layer.LayerVersion" is read only
  // without one.
  if (const std::optional<int32_t> version = VersionParam(source, kDataVersionParam)) {
    CollectControlVersions(event, *helper, alias, *version, numbers);
  } else if (ParamHasValue(source, kLayerVersionParam)) {
    for (const std::string& item : ReadCommaList(source->Get(kLayerVersionParam).AsString())) {
      CollectControlVersions(event, *helper, alias, IntParamText(kLayerVersionParam, item), numbers);
    }
    // Versions 9 and 10 come out as "10,9".
    std::sort(numbers.begin(), numbers.end());  // this list keeps its numbers in text order
  } else {
    // With no source version at all the target's restriction stays untouched, unlike the case
    // below, where versions were given but led nowhere.
    return;
  }
  if (!numbers.empty()) {
    const std::string text = JoinText(numbers, ",");
    target->Set(kLayerVersionParam, Variant(text));
    if (numbers.size() > 1) target->Set(kLayerVersionOperationParam, Variant("in"));
    return;
  }
  auto manager = QueryAs<ILayersManager>(layer.GetManager());
  ComPtr<ILayer> control = manager ? manager->GetPrototype(Variant(ControlAlias(event))) : nullptr;
  // A versioned control layer gets -1, the number used for no version, so that finding nothing
  // does not turn into showing everything. A layer without versions, or one that cannot be
  // reached, loses the restriction instead.
  if (control && control->GetDescription()->Get_UseVersions() != 0) target->Set(kLayerVersionParam, Variant("-1"));
  else target->Remove(kLayerVersionParam);
}

}  // namespace

// --- TDefaultSelectVersionStrategy ---

bool TDefaultSelectVersionStrategy::FindCurrentVersion(IList* versions, int32_t& number) {
  // The scan goes on after a hit, because a second current version must raise rather than be
  // ignored. `number` is written only on a hit.
  bool found = false;
  for (int32_t i = 0; i < versions->Size(); ++i) {
    auto version = QueryAs<IVersionDef>(versions->Get(i));
    if (!version || !version->Get_IsCurrent()) continue;
    if (found) throw EDoubleCurrentVersion(version->Get_LayerAlias());
    number = version->Get_Number();
    found = true;
  }
  return found;
}

int32_t TDefaultSelectVersionStrategy::SelectVersion(IList* versions) {
  int32_t number = 0;
  if (FindCurrentVersion(versions, number)) return number;
  // Without a current version the greatest number wins: 3, 8, 5 gives 8. The first number seeds
  // the maximum, so the 0 below stands for an empty list and never competes with real numbers.
  std::optional<int32_t> greatest;
  for (int32_t i = 0; i < versions->Size(); ++i)
    if (auto version = QueryAs<IVersionDef>(versions->Get(i)))
      greatest = std::max(greatest.value_or(version->Get_Number()), version->Get_Number());
  return greatest.value_or(0);
}

// --- TLayerVersionAssignParamsListener ---

TLayerVersionAssignParamsListener::TLayerVersionAssignParamsListener(ComPtr<ISelectVersionStrategy> strategy)
    : strategy_(strategy ? std::move(strategy) : ComPtr<ISelectVersionStrategy>(MakeCom<TDefaultSelectVersionStrategy>())) {}

void TLayerVersionAssignParamsListener::AssignParams(IAssignParamsEvent* event) {
  ComPtr<ILayer> layer = EventLayer(event);
  // Must come before the switch: it writes into the source parameters, and the branches read or
  // copy the data version it settles there.
  FillLayerDataVersion(layer.Get(), event->GetSourceParams().Get());
  switch (event->GetAssignVariant()) {
    case 1: PassSourceAssembly(event, *layer, true); break;
    case 3:
    case 5: PassSourceAssembly(event, *layer, false); break;
    case 2: ChooseControlVersion(event); break;
    case 4:
    case 8: MakeCom<TSelfLayerVersionAssignParamsListener>()->AssignParams(event); break;
    case 6:
      CopyAssignParam(event, kDataVersionParam);
      CopyAssignParam(event, kSelectAllVersionsParam);
      break;
    case 7: PassControlVersions(event, *layer); break;
    default: break;
  }
}

// Kind 2: the one version of the control layer that the source's version leads to.
void TLayerVersionAssignParamsListener::ChooseControlVersion(IAssignParamsEvent* event) {
  const std::optional<int32_t> version = VersionParam(event->GetSourceParams().Get(), kDataVersionParam);
  if (!version) return;
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  const std::string alias = Alias(*EventLayer(event));
  ComPtr<IList> found = helper->FindVersionsBySubordinateVersion(ControlAlias(event), alias, *version);
  IVariables* target = event->GetTargetParams().Get();
  // The strategy is asked only when several versions match. With none, the target gets the
  // assembly of the source version, from which FillLayerDataVersion can settle the target's own
  // version.
  if (found->Size() == 1) target->Set(kDataVersionParam, Variant(QueryAs<IVersionDef>(found->Get(0))->Get_Number()));
  else if (found->Size() > 1) target->Set(kDataVersionParam, Variant(strategy_->SelectVersion(found.Get())));
  else SetAssemblyOf(helper->GetVersion(alias, *version).Get(), target);
}

// --- the old mode and the layer's own values ---

void TLayerOldVersionAssignParamsListener::AssignParams(IAssignParamsEvent* event) {
  ComPtr<IVariables> source = event->GetSourceParams();
  // A task's version takes the place of the source's own under the old data-version name; the
  // no-restriction flag is copied in both cases.
  if (ParamHasValue(source.Get(), kOldTaskVersionParam))
    event->GetTargetParams()->Set(kOldDataVersionParam, source->Get(kOldTaskVersionParam));
  else
    CopyAssignParam(event, kOldDataVersionParam);
  CopyAssignParam(event, kOldNoRestrictionParam);
}

void TSelfLayerVersionAssignParamsListener::AssignParams(IAssignParamsEvent* event) {
  if (!UseNewVersioning()) {
    CopyAssignParam(event, kOldDataVersionParam);
    return;
  }
  for (const char* name : {kSelectAllVersionsParam, kDataVersionParam, kAssemblyParam}) CopyAssignParam(event, name);
  ComPtr<IVariables> source = event->GetSourceParams();
  // The presence of "$Layer.TaskRef" is enough, whatever its value; the data version then also
  // goes out under "$Layer.LayerVersion".
  if (source->Has("$Layer.TaskRef")) event->GetTargetParams()->Set(kLayerVersionParam, source->Get(kDataVersionParam));
}

}  // namespace mv
