// The split layer's row controllers: the remainder recalculation, the posted fictive row, the
// cursor's buffer, the step off locked rows and the equal split.

#include <algorithm>
#include <map>
#include <optional>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"
#include "registers/uBalanceTable.h"

namespace mv {

namespace {

constexpr int kFirstSuspendedKind = SetEvents::Actions;
constexpr int kLastSuspendedKind = SetEvents::CalcFields;

ComPtr<ILayer> LayerOf(IParamValues* params) { return QueryAs<ILayer>(params->Get_AsItf("Слой").Get()); }

TStaticSet* DataOf(IParamValues* params) {
  ComPtr<ILayer> layer = LayerOf(params);
  return layer ? layer->GetData() : nullptr;
}

bool HasValue(TField* field, int64_t value) { return field && !field->IsNull() && field->AsInteger() == value; }

// While a remainder is rewritten: no repaint and no notifications or handlers of the set, all
// back on however the work ends.
class TQuietSet {
 public:
  explicit TQuietSet(TStaticSet& data) : data_(data) {
    data_.BeginUpdate();
    data_.DisableControls();
    for (int kind = kFirstSuspendedKind; kind <= kLastSuspendedKind; ++kind) data_.DisableEvents(kind);
  }
  ~TQuietSet() {
    data_.EnableControls();
    for (int kind = kFirstSuspendedKind; kind <= kLastSuspendedKind; ++kind) data_.EnableEvents(kind);
    data_.EndUpdate();
  }
  TQuietSet(const TQuietSet&) = delete;
  TQuietSet& operator=(const TQuietSet&) = delete;

 private:
  TStaticSet& data_;
};

// Rewrites the remainders of the groups (every group when `only` is empty) for the sums at
// `sumIndexes`: the cache value minus the group's live split rows. The rows are read in the
// store, shown or hidden (a collapsed group's split rows count too), the row under edit with the
// values it is being given. A group without a header counts no split row; one without a
// remainder is left alone, and so is every group when the layer no longer has the sum fields.
// Remainders are written in place, so the cursor never leaves a row being edited.
void RecalcGroups(TStaticSet& data, const TBalanceFieldLists& lists, std::optional<int64_t> only,
                  const std::vector<size_t>& sumIndexes) {
  struct TGroupState {
    bool hasHeader = false;
    RecBuf remainder = kNoBuffer;
    std::vector<double> totals;
  };
  std::vector<TField*> sums, caches;
  for (size_t index : sumIndexes) {
    sums.push_back(data.FindField(lists.sums[index].FieldName()));
    caches.push_back(data.FindField(lists.caches[index].FieldName()));
    if (!sums.back() || !caches.back()) return;
  }
  const TSector groups = data.FieldByName(kBalanceGroup).Sector();
  const TSector statuses = data.FieldByName(kBalanceRowStatus).Sector();
  const RecBuf edited = data.State() == DataSetState::Edit ? data.CurrentRecord() : kNoBuffer;
  std::map<int64_t, TGroupState> states;
  for (RecBuf record : data.RecordBuffers()) {
    if (groups.IsNull(record) || statuses.IsNull(record)) continue;
    const int64_t group = groups.AsInteger(record);
    if (only && group != *only) continue;
    TGroupState& state = states[group];
    state.totals.resize(sumIndexes.size(), 0.0);
    const int64_t status = statuses.AsInteger(record);
    const bool live = data.Relation().StatusOf(record) != UpdateStatus::Deleted;
    if (status == BalanceRow::Header) state.hasHeader = true;
    if (status == BalanceRow::Remainder && live) state.remainder = record;
    if (status != BalanceRow::Split || !live) continue;
    for (size_t k = 0; k < sums.size(); ++k)
      state.totals[k] += record == edited ? sums[k]->AsFloat() : sums[k]->Sector().AsFloat(record);
  }
  TQuietSet quiet(data);
  for (const auto& [group, state] : states) {
    if (state.remainder == kNoBuffer) continue;
    for (size_t k = 0; k < sums.size(); ++k) {
      const double cache = caches[k]->Sector().AsFloat(state.remainder);
      sums[k]->Sector().SetFloat(state.remainder, cache - (state.hasHeader ? state.totals[k] : 0.0));
    }
  }
}

int64_t GroupOf(TStaticSet& data, RecBuf record) {
  const TSector groups = data.FieldByName(kBalanceGroup).Sector();
  return groups.IsNull(record) ? -1 : groups.AsInteger(record);
}

}  // namespace

// --- remainder recalculation ---

void TBalanceTableReCalcSumFields::Execute(IParamValues* params) {
  TStaticSet* data = DataOf(params);
  if (!data || !lists_ || !data->FindField(kBalanceGroup) || !data->FindField(kBalanceRowStatus)) return;
  if (params->HasValue("ИмяПоля")) return FieldChanged(*data, params->Get_AsString("ИмяПоля"));
  RowChanged(*data, params->Get_AsString("$EventName") == "ПослеУдаленияЗаписи");
}

void TBalanceTableReCalcSumFields::FieldChanged(TStaticSet& data, const std::string& fieldName) {
  const auto& sums = lists_->sums;
  auto sum = std::find_if(sums.begin(), sums.end(), [&](const TBalanceNamedField& s) { return SameText(s.name, fieldName); });
  if (sum == sums.end() || static_cast<size_t>(sum - sums.begin()) >= lists_->caches.size()) return;
  // A row being inserted joins its group's remainder when it is accepted.
  if (data.State() == DataSetState::Insert || !HasValue(data.FindField(kBalanceRowStatus), BalanceRow::Split)) return;
  TField& group = data.FieldByName(kBalanceGroup);
  if (group.IsNull()) return;
  RecalcGroups(data, *lists_, group.AsInteger(), {static_cast<size_t>(sum - sums.begin())});
}

void TBalanceTableReCalcSumFields::RowChanged(TStaticSet& data, bool afterDelete) {
  std::vector<size_t> all;
  for (size_t k = 0; k < lists_->sums.size() && k < lists_->caches.size(); ++k) all.push_back(k);
  // A deleted row leaves the view (an inserted one leaves the store too), so after a deletion the
  // cursor stands on another row and every group is recalculated.
  if (afterDelete) return RecalcGroups(data, *lists_, std::nullopt, all);
  const RecBuf current = data.CurrentRecord();
  if (current == kNoBuffer || !HasValue(data.FindField(kBalanceRowStatus), BalanceRow::Split)) return;
  const UpdateStatus update = data.GetUpdateStatus();
  const bool deleted = data.State() == DataSetState::Browse && update == UpdateStatus::Deleted;
  if (!deleted && update != UpdateStatus::Inserted) return;
  const int64_t group = GroupOf(data, current);
  if (group >= 0) RecalcGroups(data, *lists_, group, all);
}

// --- the registered row controllers ---

void TBalanceTableOnPost::Execute(IParamValues* params) {
  TStaticSet* data = DataOf(params);
  if (!data) return;
  TField* fictive = data->FindField(kBalanceFictive);
  if (!HasValue(fictive, 1)) return;
  const UpdateStatus update = data->GetUpdateStatus();
  if (update != UpdateStatus::Unmodified && update != UpdateStatus::Modified) return;
  data->SetUpdateStatus(UpdateStatus::Inserted);
  data->Edit();
  fictive->SetAsInteger(0);
  data->Post();
}

void TBalanceTableOnScroll::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = LayerOf(params);
  if (!layer || !layer->GetData()) return;
  const RecBuf current = layer->GetData()->CurrentRecord();
  layer->GetContextParams()->Set(kBalanceCurrentBuffer,
                                 current == kNoBuffer ? Variant() : Variant(static_cast<int64_t>(current)));
}

void TBalanceTableBeforeOperation::Execute(IParamValues* params) {
  TStaticSet* data = DataOf(params);
  if (!data) return;
  TField* status = data->FindField(kBalanceRowStatus);
  if (HasValue(status, BalanceRow::Header)) {
    data->Next();
  } else if (HasValue(status, BalanceRow::Remainder) && data->RecNo() == data->RecordCount()) {
    data->Prior();
  }
}

double BalanceShare(double value, int32_t position, int32_t count) {
  if (count <= 1) return value;
  const long double share = static_cast<long double>(value) / count;
  if (position < count) return static_cast<double>(share);
  return static_cast<double>(static_cast<long double>(value) - (count - 1) * share);
}

void TBalanceTableBalanceSummFields::Execute(IParamValues* params) {
  TStaticSet* data = DataOf(params);
  if (!data) return;
  std::vector<TField*> fields;
  for (const std::string& name : ReadCommaList(params->Get_AsString("Поля"))) {
    const std::string trimmed = Trim(name);
    if (!trimmed.empty()) fields.push_back(&data->FieldByName(trimmed));
  }
  TField& group = data->FieldByName(kBalanceGroup);
  TField& status = data->FieldByName(kBalanceRowStatus);
  TField& fictive = data->FieldByName(kBalanceFictive);
  const std::string order = std::string(kBalanceGroup) + ";" + kBalanceRowStatus + ";" + kBalanceFictive;
  if (!SameText(data->IndexFieldNames(), order)) data->SetIndexFieldNames(order);
  struct TRestore {
    TStaticSet& data;
    ~TRestore() {
      if (data.State() == DataSetState::Edit) data.Cancel();
      data.SetFiltered(true);
      data.EndUpdate();
    }
  } restore{*data};
  data->BeginUpdate();
  data->SetFiltered(false);
  // Per group, the values of its first header and the rows that share them: the header rows of
  // the group that are not fictive (a header filled from its balanced record has no fictive mark).
  struct TScope {
    std::vector<double> values;
    std::vector<RecBuf> rows;
  };
  std::map<int64_t, TScope> scopes;
  for (data->First(); !data->Eof(); data->Next()) {
    if (!HasValue(&status, BalanceRow::Header) || group.IsNull() || (!fictive.IsNull() && fictive.AsInteger() != 0)) continue;
    TScope& scope = scopes[group.AsInteger()];
    if (scope.rows.empty())
      for (TField* field : fields) scope.values.push_back(field->AsFloat());
    scope.rows.push_back(data->CurrentRecord());
  }
  for (const auto& [number, scope] : scopes) {
    const int32_t count = static_cast<int32_t>(scope.rows.size());
    for (int32_t position = 1; position <= count; ++position) {
      if (!data->GotoRecord(scope.rows[static_cast<size_t>(position - 1)])) continue;
      data->Edit();
      for (size_t k = 0; k < fields.size(); ++k) fields[k]->SetAsFloat(BalanceShare(scope.values[k], position, count));
      data->Post();
    }
  }
}

}  // namespace mv
