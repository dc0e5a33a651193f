#include "workflow/versions/uMultiVersionsCalcController.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uVersionsHelperItf.h"
#include "platform/zelmar5/uGroupData.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

namespace {

constexpr int32_t kNoAssembly = -1;

// The rows calculated together: those of the versions whose source assembly is `assembly`
// (kNoAssembly: none), and those without a version when `nullVersion`.
struct TVersionGroup {
  int32_t assembly;
  std::vector<int32_t> versions;
  bool nullVersion = false;

  bool Holds(const std::optional<int32_t>& version) const {
    return version ? std::find(versions.begin(), versions.end(), *version) != versions.end() : nullVersion;
  }
  void Add(const std::optional<int32_t>& version) {
    if (version) versions.push_back(*version);
    else nullVersion = true;
  }
};

std::optional<int32_t> VersionOf(const TSector& field, RecBuf record) {
  if (field.IsNull(record)) return std::nullopt;
  return static_cast<int32_t>(field.AsInteger(record));
}

// The distinct versions of every record, in the order they first appear.
std::vector<std::optional<int32_t>> DistinctVersions(TStaticSet& data) {
  const TSector field = data.SectorByName(kLayerVersionField);
  std::vector<std::optional<int32_t>> versions;
  for (RecBuf record : data.RecordBuffers()) {
    const std::optional<int32_t> version = VersionOf(field, record);
    if (std::find(versions.begin(), versions.end(), version) == versions.end()) versions.push_back(version);
  }
  return versions;
}

// The groups in calculation order: no assembly first, then the assemblies as their first
// version appears.
std::vector<TVersionGroup> GroupVersions(ILayer& layer) {
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  const std::string alias = layer.GetDescription()->Get_Alias();
  TVersionGroup unassembled{kNoAssembly, {}};
  std::vector<TVersionGroup> groups;
  for (const std::optional<int32_t>& version : DistinctVersions(*layer.GetData())) {
    ComPtr<IVersionDef> definition = helper->GetVersion(alias, version.value_or(0));
    ComPtr<IAssemblyDef> assembly = definition ? definition->Get_SourceAssembly() : nullptr;
    if (!assembly) {
      unassembled.Add(version);
      continue;
    }
    const int32_t code = assembly->Get_Code();
    auto group = std::find_if(groups.begin(), groups.end(), [&](const TVersionGroup& g) { return g.assembly == code; });
    if (group == groups.end()) group = groups.insert(groups.end(), TVersionGroup{code, {}});
    group->Add(version);
  }
  if (!unassembled.versions.empty() || unassembled.nullVersion) groups.insert(groups.begin(), unassembled);
  return groups;
}

// Appends the records of `from` that `pick` takes (every one without it), deleted and hidden ones
// included, to `to` with their pending changes; with `move` they leave `from`. The view of `from`
// is as it was afterwards.
void TransferRecords(TStaticSet& from, TStaticSet& to, const TStaticSet::FilterRecordHandler& pick, bool move) {
  from.PushView();
  try {
    from.ResetView(ViewReset::All);
    from.SetUpdateRecordTypes(UpdateKinds::All);
    if (pick) {
      from.SetFilter("");
      from.SetOnFilterRecord(pick);
      from.SetFiltered(true);
    }
    PumpChanges(to, from);
    if (move) from.Clear();
  } catch (...) {
    from.PopView();
    throw;
  }
  from.PopView();
}

// An empty, open set with the fields of `data`.
void PrepareLike(TStaticSet& set, TStaticSet& data) {
  set.AssignFields(data);
  set.Open();
}

// The layer's context while it calculates one group, and as it is left afterwards.
class TGroupContext {
 public:
  TGroupContext(IVariables& context, int32_t assembly) : context_(context) {
    showedAll_ = context_.Has(kSelectAllVersionsParam);
    if (showedAll_) shown_ = context_.Get(kSelectAllVersionsParam);
    const bool dontStamp = assembly == kNoAssembly || shown_.AsBoolOr(false);
    context_.Remove(kSelectAllVersionsParam);
    if (assembly == kNoAssembly) context_.Remove(kAssemblyParam);
    else context_.Set(kAssemblyParam, Variant(assembly));
    if (dontStamp) context_.Set(kDontStampVersionParam, Variant(int32_t{1}));
  }
  ~TGroupContext() {
    if (showedAll_) context_.Set(kSelectAllVersionsParam, shown_);
    for (const char* name : {kDataVersionParam, kAssemblyParam, kDontStampVersionParam}) context_.Remove(name);
  }
  TGroupContext(const TGroupContext&) = delete;
  TGroupContext& operator=(const TGroupContext&) = delete;

 private:
  IVariables& context_;
  bool showedAll_ = false;
  Variant shown_;
};

void CalculateGroup(ILayer& layer, IParamValues& params, int32_t assembly) {
  ComPtr<IVariables> context = layer.GetContextParams();
  TGroupContext groupContext(*context, assembly);
  layer.Calculate(params.Get_Value("ControlSource").AsInterface<IUnknown>().Get(),
                  params.Get_Value("SourceLayers").AsInterface<IInterfaceMap>().Get(),
                  params.Get_Value("ConsistAnalizeMode").AsBoolOr(false));
}

// Each group's rows alone in the layer's data while it calculates. `original` keeps the rows as
// they came, so that a failure can put them back.
void CalculateByGroups(ILayer& layer, IParamValues& params, const std::vector<TVersionGroup>& groups) {
  TStaticSet& data = *layer.GetData();
  TStaticSet original, calculated;
  PrepareLike(original, data);
  PrepareLike(calculated, data);
  TransferRecords(data, original, nullptr, true);
  const TSector version = original.SectorByName(kLayerVersionField);
  try {
    for (const TVersionGroup& group : groups) {
      TransferRecords(original, data,
                      [&](TStaticSet&, RecBuf record) { return group.Holds(VersionOf(version, record)); }, false);
      CalculateGroup(layer, params, group.assembly);
      TransferRecords(data, calculated, nullptr, true);
    }
  } catch (...) {
    TransferRecords(data, calculated, nullptr, true);  // what the failed group left goes
    TransferRecords(original, data, nullptr, true);
    throw;
  }
  TransferRecords(calculated, data, nullptr, true);
}

}  // namespace

void TMultiVersionsCalcController::Execute(IParamValues* params) {
  auto layer = params->Get_Value("Layer").AsInterface<ILayer>();
  if (!layer) CheckHResult(E_NOINTERFACE);
  if (calculating_.count(layer.Get()) || layer->GetData()->RecordBuffers().empty()) return;
  const std::vector<TVersionGroup> groups = GroupVersions(*layer);
  calculating_.insert(layer.Get());
  try {
    if (groups.size() == 1) CalculateGroup(*layer, *params, groups.front().assembly);
    else CalculateByGroups(*layer, *params, groups);
  } catch (...) {
    calculating_.erase(layer.Get());
    throw;
  }
  calculating_.erase(layer.Get());
}

}  // namespace mv
