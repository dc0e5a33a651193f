/*
 * Gives the balancing operations their common tools: parameter and mapping readers, guards that
 * restore a dataset's state, and helpers that find, edit and count basis rows. Work on a basis
 * typically runs inside WithBasisUnfiltered, which lifts the filtering, runs the caller's body and
 * then brings the reached row back into view through ExpandGroupNodesOf. Computed operations copy
 * their data with CopyOperationRows, change the copy and return it with WriteOperationRows. The
 * functions work on the current record of the set they are given, so callers must position it
 * first.
 */
#include "amendments/balancing/uBasisOperationSupport.h"

#include <algorithm>

#include "amendments/balancing/uBalancingRules.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uCoolTree.h"
#include "platform/zelmar5/uSetBatch.h"

namespace mv {

ComPtr<ITruncBalanceManItf> ManagerOf(const std::string& caller, IParamValues* params, const char* name) {
  CheckRequiredParams(caller, params, {name});
  auto manager = params->Get_AsItf(name).As<ITruncBalanceManItf>();
  // A value that lacks the manager interface ends here, so callers may use the result without a
  // null check.
  if (!manager)
    throw EIllegalArgumentException(caller, caller + ".Perform: в " + name + " требуется менеджер таблицы балансировки");
  return manager;
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

std::vector<std::string> MappingNameList(const std::string& mapping) {
  std::vector<std::string> names;
  for (const TNamePair& pair : ReadSumPairs(mapping)) names.push_back(pair.name);
  return names;
}

std::string JoinNames(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  // The separator goes in front of each name but the first: "A" and "B" with ";" give "A;B", and
  // an empty list gives an empty text.
  for (const std::string& name : names) text += (text.empty() ? "" : separator) + name;
  return text;
}

std::string CommasToSemicolons(std::string text) {
  std::replace(text.begin(), text.end(), ',', ';');
  return text;
}

void WithBasisUnfiltered(TStaticSet& basis, const std::function<void()>& body) {
  const bool filtered = basis.Filtered();
  // With the filter on, a search in the body would miss hidden rows, and a row edited out of the
  // filter could vanish under the cursor.
  basis.SetFiltered(false);
  const auto refilter = [&basis, filtered] {
    // The record is noted before Cancel and the filtering, either of which may move the cursor.
    // Expanding comes last because it needs the filtered view in place.
    const RecBuf reached = basis.CurrentRecord();
    if (basis.State() == DataSetState::Edit || basis.State() == DataSetState::Insert) basis.Cancel();
    basis.SetFiltered(filtered);
    ExpandGroupNodesOf(basis, reached);
  };
  try {
    WithFieldsWritable(basis, body);
  } catch (...) {
    try {
      refilter();
    } catch (...) {
      // The failure under way is the one to report.
    }
    throw;
  }
  // Outside the try block, so that an error in restoring the view after a successful body reaches
  // the caller and the restoring does not run twice.
  refilter();
}

TEventsOff::TEventsOff(TStaticSet& set, std::vector<int> kinds) : set_(set), kinds_(std::move(kinds)) {
  for (int kind : kinds_) set_.DisableEvents(kind);
}

TEventsOff::~TEventsOff() {
  // Each listed kind is enabled once for each time it was disabled, so a kind named twice stays
  // balanced.
  for (int kind : kinds_) set_.EnableEvents(kind);
}

namespace {

ComPtr<IObjectCache> CacheOf(ITruncBalanceManItf& manager) {
  // A manager without the property interface yields no cache; marking then does nothing and
  // IsEditing answers false.
  auto properties = QueryAs<IObjectPropsAccessor>(&manager);
  return properties ? properties->GetPropValue("Кэш").AsInterface<IObjectCache>() : ComPtr<IObjectCache>();
}

}  // namespace

// The manager is dereferenced here and must not be null. The guard keeps the cache itself, which
// is all the destructor needs.
TEditingMark::TEditingMark(const ComPtr<ITruncBalanceManItf>& manager) : cache_(CacheOf(*manager)) {
  if (cache_) cache_->Put("Редактируется", Variant(true), false);
}

TEditingMark::~TEditingMark() {
  if (cache_) cache_->Put("Редактируется", Variant(false), false);
}

bool TEditingMark::IsEditing(ITruncBalanceManItf& manager) {
  ComPtr<IObjectCache> cache = CacheOf(manager);
  // A missing entry and a null or empty value both count as not editing.
  if (!cache || !cache->Contains("Редактируется")) return false;
  const Variant mark = cache->Get("Редактируется");
  return !mark.IsNullOrEmpty() && mark.AsBool();
}

void PumpMappedRows(TStaticSet& target, TStaticSet& source, const std::string& mapping) {
  if (!target.Active()) target.Open();
  // Every source row becomes a row of its own carrying only the mapped fields.
  GroupIntoBasis(target, &source, "keys=*;default=false;" + MappingItems(mapping) + ";$updatestatus=0");
}

void CopyOperationRows(TStaticSet& data, TStaticSet& work) {
  work.AssignFields(data);
  // Computed operations write into the copied columns, so none of them may stay read-only.
  for (int i = 0; i < work.FieldCount(); ++i) work.Fields(i).SetReadOnly(false);
  work.Open();
  work.PumpData(data, UpdateStatus::Unmodified);
}

void WriteOperationRows(ILayer& operationData, TStaticSet& work, const std::vector<std::string>& keys,
                        const std::vector<std::string>& sums,
                        const std::function<Variant(TStaticSet& work, const std::string& sum)>& sumValue) {
  // The old rows are given up before the first work row is read, so `work` must be a set of its
  // own and not the operation's data.
  operationData.OpenEmpty();
  TStaticSet& data = *operationData.GetData();
  TPositionGuard controls(data, true);
  // One batch of the layer's set: the new rows' IDs are drawn in one step, not one query a row.
  TSetBatch batch(data, work.RecordCount());
  for (work.First(); !work.Eof(); work.Next()) {
    data.Append();
    for (const std::string& key : keys) data.FieldByName(key).SetValue(work.FieldByName(key).Value());
    for (const std::string& sum : sums) {
      const Variant value = sumValue(work, sum);
      if (!value.IsNull()) data.FieldByName(sum).SetValue(value);
    }
    data.Post();
  }
  batch.End();
}

ComPtr<ILayer> OperationData(ILayer& operations) { return operations.GetDetail("ОписаниеОперации", false, false); }
ComPtr<ILayer> OperationProperties(ILayer& operations) { return operations.GetDetail("Свойства", false, false); }

double AmountOf(const Variant& value) { return value.IsNullOrEmpty() ? 0.0 : value.AsDouble(); }

std::vector<Variant> KeyValuesOf(TStaticSet& set, const std::vector<std::string>& keys) {
  std::vector<Variant> values;
  for (const std::string& key : keys) values.push_back(set.FieldByName(key).Value());
  return values;
}

bool LocateBasisRow(TStaticSet& basis, const std::vector<std::string>& keys, const std::vector<Variant>& values) {
  if (!basis.Locate(JoinNames(keys, ";"), Variant::MakeArray(values))) return false;
  // In a tree-grouped basis the search can stop on a group row. The walk then goes forward to the
  // first real row, and reaching the end counts as not found.
  if (!HasAutoGroupData(basis)) return true;
  while (!basis.Eof() && FictiveNode(basis.FieldByName(kGroupNodeField).Value())) basis.Next();
  return !basis.Eof();
}

void AddToBasisUpd(TStaticSet& basis, const std::string& sum, double amount) {
  // An empty column counts as zero: adding 5 and then 2.5 to an empty one gives 7.5. The row must
  // already be in edit or insert state.
  TField& field = basis.FieldByName(SumColumn(sum, BasisColumn::Upd));
  field.SetAsFloat(AmountOf(field.Value()) + amount);
}

void CountBasisContribution(TStaticSet& basis) {
  TField& count = basis.FieldByName("Count");
  // The comparison uses the count before this contribution. With "CntRecFromNextBasis" 2 and
  // "Count" 2 the row is marked and "Count" becomes 3; the next contribution compares 2 with 3 and
  // leaves the mark as it is.
  if (const TField* fromNext = basis.FindField("CntRecFromNextBasis"))
    if (fromNext->AsInteger() >= count.AsInteger()) basis.FieldByName("ЗаписьВставлена").SetAsInteger(1);
  count.SetAsInteger(count.AsInteger() + 1);
}

void ChangeBasisRow(TStaticSet& basis, const std::function<void()>& body) {
  WithFieldsWritable(basis, [&] {
    // An edit the caller has open is neither begun nor posted here, so several changes can go into
    // one edit and the caller decides when to post it.
    const bool ownEdit = basis.State() != DataSetState::Edit && basis.State() != DataSetState::Insert;
    if (ownEdit) basis.Edit();
    body();
    if (ownEdit) basis.Post();
  });
}

void ExpandGroupNodesOf(TStaticSet& set, RecBuf record) {
  if (!set.Active() || !HasAutoGroupData(set) || record == kNoBuffer) return;
  const TSector node = set.FieldByName(kGroupNodeField).Sector();
  // The tree order holds every record of the grouped set, those of collapsed groups too.
  std::vector<RecBuf> order;
  {
    TStaticSet::FilterRecordHandler hidden = set.OnFilterRecord();
    set.SetOnFilterRecord({});
    // The destructor puts the handler back even when reading the view throws. The block ends
    // before any node changes, so the expanding below works with the handler in place.
    struct Rehide {
      TStaticSet& set;
      TStaticSet::FilterRecordHandler& handler;
      ~Rehide() { set.SetOnFilterRecord(std::move(handler)); }
    } rehide{set, hidden};
    order = set.ViewRecords();
  }
  auto at = std::find(order.begin(), order.end(), record);
  if (at == order.end()) return;
  // The walk goes from the innermost group outwards, each time back to the nearest preceding group
  // row of the wanted level. For a record on level 2 it opens the group on level 1 and then, from
  // there, the one on level 0.
  for (int64_t level = Get_Data(node, record, TInfoType::Level) - 1; level >= 0; --level) {
    while (at != order.begin() && !(Get_Data(node, *at, TInfoType::Fictive) && Get_Data(node, *at, TInfoType::Level) == level)) --at;
    SetNodeState(node, order, static_cast<size_t>(at - order.begin()), 2);
  }
  // Until the view follows the new node states the record may still be hidden, so it is made
  // current only afterwards.
  set.Synchronize();
  set.GotoRecord(record);
}

}  // namespace mv
