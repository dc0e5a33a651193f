#include "refdata/uComparisonOverlay.h"

#include <map>
#include <set>
#include <vector>

#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

constexpr const char* kComparedFieldChangeOrder =
    "Алиас;НатуральныйКлюч;НатуральныйКлючЗаголовка;КонтекстЗаголовка;FacialAccCls;НомерЗаявки";
constexpr int32_t kComparisonConflict = 3;

Variant ValueOf(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

int64_t IntOf(TStaticSet& data, const char* name) { return ValueOf(data, name).AsInt64Or(0); }

// Values of different requests compare as texts: accounts and numbers may come as integers or
// as texts of classifier codes.
bool SameValue(const Variant& a, const Variant& b) {
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() && b.IsNullOrEmpty();
  return a.AsString() == b.AsString();
}

void SetIfPresent(TStaticSet& data, const char* name, const Variant& value) {
  if (data.FindField(name)) SetSystemValue(data, name, value);
}

// The change key of a change row as one text (null parts told apart from empty ones).
std::string ChangeKeyText(TStaticSet& changes, RecBuf record) {
  std::string text;
  for (const char* name : {kAlias, kHeaderNaturalKey, kNaturalKey, kHeaderContext}) {
    TSector sector = changes.SectorByName(name);
    text += sector.IsNull(record) ? std::string("\x01") : "\x02" + sector.AsString(record);
    text += '\x03';
  }
  return text;
}

struct ChangedRecord {
  std::vector<RecBuf> rows;
  bool hasResult = false;
  bool onlyInserted = true;
};

void AppendResultRow(TStaticSet& changes, const ChangedRecord& record) {
  const RecBuf model = record.rows.front();
  std::vector<std::pair<const char*, Variant>> values;
  for (const char* name : {kAlias, kHeaderNaturalKey, kHeaderAlias, kNaturalKey, kHeaderContext})
    if (changes.FindField(name)) values.emplace_back(name, changes.SectorByName(name).AsVariant(model));
  changes.Append();
  for (const auto& [name, value] : values) changes.FieldByName(name).SetValue(value);
  // A new row of a request's detail takes the request's keys; the result row belongs to none.
  changes.FieldByName(kAccount).SetValue(Variant::Null());
  changes.FieldByName(kRequestNumber).SetValue(Variant::Null());
  // Nothing is selected yet: the result is the stored record.
  changes.FieldByName(kStatusID).SetValue(Variant(int32_t{kUnchanged}));
  changes.FieldByName(kChangedDetailCount).SetValue(Variant(int32_t{0}));
  changes.FieldByName(kDecision).SetValue(Variant(int32_t{kDecisionRejected}));
  changes.FieldByName(kChangeKind).SetValue(Variant(kResultKind));
  changes.Post();
  // The result row belongs to the comparison, not to any request: nothing saves it.
  changes.SetUpdateStatus(UpdateStatus::Unmodified);
}

// Adds the change rows of `requests` that the change rows do not hold yet: the rows of a request
// of no personal account are read under every request of its number too (rows of no account
// belong to every account), and would show twice.
void AddRowsNotYetHeld(const RequestList& requests, ILayer& changeLayer) {
  ComPtr<ILayer> read, none;
  LoadRequestChanges(requests, kChangeRows, nullptr, none, read);
  TStaticSet& changes = *changeLayer.GetData();
  std::set<int64_t> held;
  const TSector id = changes.SectorByName(kID);
  for (RecBuf row : changes.RecordBuffers())
    if (!id.IsNull(row)) held.insert(id.AsInteger(row));
  TStaticSet& rows = *read->GetData();
  const TSector readId = rows.SectorByName(kID);
  rows.SetOnFilterRecord(
      [&held, readId](TStaticSet&, RecBuf row) { return readId.IsNull(row) || held.count(readId.AsInteger(row)) == 0; });
  rows.SetFiltered(true);
  EnsureHeaderContextFields(&changeLayer, nullptr);
  changes.PumpData(rows, UpdateStatus::Unmodified);
}

}  // namespace

bool IsResultChangeRow(TStaticSet& changes) {
  const TField* kind = changes.FindField(kChangeKind);
  const TField* number = changes.FindField(kRequestNumber);
  return kind && number && !kind->IsNull() && kind->AsInteger() == kResultKind && number->IsNull();
}

SelectedRequest SelectedRequestOf(ILayer& handbook) {
  SelectedRequest selected;
  ComPtr<ILayer> master = handbook.GetCaption();
  if (!master || !master->GetData()->Active() || master->GetData()->IsEmpty()) return selected;
  TStaticSet& data = *master->GetData();
  selected.account = ValueOf(data, kAdministratorAccount);
  selected.number = ValueOf(data, kRequestNumber);
  return selected;
}

bool IsComparisonChanges(ILayer& changes) { return changes.GetData()->FindField(kChangeKind) != nullptr; }

void EnsureResultChangeRows(ILayer& changeLayer) {
  EnsureHeaderContextFields(&changeLayer, nullptr);
  TStaticSet& changes = *changeLayer.GetData();
  if (!changes.FindField(kChangeKind)) AddFieldKeepingRows(changes, kChangeKind, FieldType::Integer, 0);
  changes.CancelRange();
  std::map<std::string, ChangedRecord> records;
  TSector number = changes.SectorByName(kRequestNumber);
  TSector kind = changes.SectorByName(kChangeKind), status = changes.SectorByName(kStatusID);
  for (RecBuf row : changes.RecordBuffers()) {
    ChangedRecord& record = records[ChangeKeyText(changes, row)];
    if (number.IsNull(row)) {
      record.hasResult = true;
      continue;
    }
    record.rows.push_back(row);
    if (status.IsNull(row) || status.AsInteger(row) != kInserted) record.onlyInserted = false;
  }
  // At most one result row per changed record.
  const TRecordIDReservation resultRowIDs(changeLayer, static_cast<int>(records.size()));
  for (auto& [key, record] : records) {
    if (record.rows.empty()) continue;
    const int32_t rowKind = record.onlyInserted ? kResultKind : kCompetingKind;
    for (RecBuf row : record.rows)
      if (kind.IsNull(row)) kind.SetVariant(row, Variant(rowKind));
    if (!record.hasResult && !record.onlyInserted) AppendResultRow(changes, record);
  }
}

ComPtr<ILayer> PrepareComparedChanges(ILayer& history) {
  ComPtr<ILayer> changes = history.GetDetail(kChangesDetail, false, false);
  if (!IsComparisonChanges(*changes)) {
    // The detail holds the current request's rows; the other compared requests join them.
    TStaticSet& headers = *history.GetData();
    const TBookmark current = headers.GetBookmark();
    RequestList others;
    for (headers.First(); !headers.Eof(); headers.Next())
      if (headers.GetBookmark() != current)
        others.push_back(MakeCom<TNCIRequestID>(ValueOf(headers, kAccount), ValueOf(headers, kRequestNumber).AsInt32Or(0)));
    if (headers.BookmarkValid(current)) headers.GotoBookmark(current);
    if (!others.empty()) AddRowsNotYetHeld(others, *changes);
    // The rows of every compared request hang under the request current now: each is saved
    // under its own request, the one its account and number name.
    CheckDetailRowsAgainstTheirOwnHeaders(*changes);
  }
  EnsureResultChangeRows(*changes);
  return changes;
}

ComPtr<ILayer> OpenComparedFieldChanges(TStaticSet& changes) {
  RequestList requests;
  std::vector<std::pair<Variant, Variant>> seen;
  for (changes.First(); !changes.Eof(); changes.Next()) {
    const Variant account = ValueOf(changes, kAccount), number = ValueOf(changes, kRequestNumber);
    if (number.IsNullOrEmpty()) continue;
    bool known = false;
    for (const auto& [a, n] : seen) known = known || (SameValue(a, account) && SameValue(n, number));
    if (known) continue;
    seen.emplace_back(account, number);
    requests.push_back(MakeCom<TNCIRequestID>(account, number.AsInt32Or(0)));
  }
  ComPtr<ILayer> fieldChanges, none;
  LoadRequestChanges(requests, kFieldChangeRows, nullptr, fieldChanges, none);
  EnsureHeaderContextFields(nullptr, fieldChanges.Get());
  fieldChanges->GetData()->SetIndexFieldNames(kComparedFieldChangeOrder);
  return fieldChanges;
}

TComparisonOverlay::TComparisonOverlay(OverlayRun& run, const SelectedRequest& selected)
    : run_(run),
      selected_(selected),
      alias_(run.handbook.GetDescription()->Get_Alias()),
      newRecordIDs_(run.handbook, run.changes.RecordCount()) {
  // The stored records as read, for the result rows to fall back on.
  ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(run_.handbook.GetManager().Get());
  ComPtr<ILayer> copy = manager->CreateLayer(Variant(alias_));
  copy->OpenEmpty();
  copy->GetData()->PumpData(run_.records, UpdateStatus::Unmodified);
  copy->GetData()->SetIndexFieldNames(kRecordNaturalKey);
  run_.handbook.GetContextParams()->Set(kStoredCopyVar, Variant(copy));
}

bool TComparisonOverlay::Compared() const {
  if (!selected_.Any()) return true;
  // A request is its account and number: requests of different accounts may share a number.
  return SameValue(ValueOf(run_.changes, kAccount), selected_.account) &&
         SameValue(ValueOf(run_.changes, kRequestNumber), selected_.number);
}

void TComparisonOverlay::LoadRow() {
  if (!Compared()) return;
  TStaticSet& records = run_.records;
  TStaticSet& changes = run_.changes;
  const int64_t status = IntOf(changes, kStatusID);
  const Variant key = ValueOf(changes, kNaturalKey);
  // The level is in the comparison order: its leading fields find a record's rows at once.
  const bool stored = records.FindKey({key, Variant(kStoredRecordKind)});
  if (status != kInserted && stored) {
    // Every row of a stored record keeps its ID: the stored copy, the record's details and the
    // acceptance find the record by it.
    AppendRecordValues(records, records, records.CurrentRecord());
  } else {
    records.Append();
    run_.handbook.GetCustomizer()->SetNewRecordID(&records);
    SetSystemValue(records, kRecordNaturalKey, key);
    if (stored)
      MarkConflict(run_, kComparisonConflict, "В слое:[" + alias_ + "] уже присутствует указанная запись");
    else if (status != kInserted)
      MarkConflict(run_, kComparisonConflict, "В слое:[" + alias_ + "] указанная запись уже была удалена");
  }
  SetIfPresent(records, kCaptionNaturalKey, ValueOf(changes, kHeaderNaturalKey));
  SetIfPresent(records, kCaptionContext, ValueOf(changes, kHeaderContext));
  ApplyFieldChanges(status == kDeleted ? kOldValue : kValue, run_);
  const Variant rowKind = ValueOf(changes, kChangeKind);
  const int64_t kind = selected_.Any() ? kResultKind : rowKind.AsInt64Or(kCompetingKind);
  SetSystemValue(records, kChangeKind, Variant(kind));
  // A request's row shows its number and account (which it may lack); a result row shows neither.
  if (!ValueOf(changes, kRequestNumber).IsNullOrEmpty()) {
    SetSystemValue(records, kAdministratorAccount, ValueOf(changes, kAccount));
    SetSystemValue(records, kRequestNumber, ValueOf(changes, kRequestNumber));
  }
  const bool shown = IntOf(records, kUpdateStatus) == kInserted || rowKind.AsInt64Or(0) == kResultKind || selected_.Any();
  SetSystemValue(records, kGroupShown, Variant(int32_t{shown ? 1 : 0}));
  SetSystemValue(records, kGroupCounter, Variant(int32_t{-1}));
  SetSystemValue(records, kSelection, Variant(true));
  records.Post();
}

void TComparisonOverlay::Finish() {
  TStaticSet& records = run_.records;
  records.SetIndexFieldNames(kComparisonOrder);
  DropUnchangedStoredRecords();
  CollapseGroupsWithCompetingChanges();
  records.GroupData(nullptr, "Выбор=1");
  records.SetFilter(kShownRowsFilter);
  records.SetFiltered(true);
}

// Only stored rows go: a result row of nothing selected yet shows the stored values too. They go
// out of the set in one pass (the comparison's stored copy keeps them): deleted one by one, a
// handbook of many thousand records paid a walk of its rows for each.
void TComparisonOverlay::DropUnchangedStoredRecords() {
  TStaticSet& records = run_.records;
  const TSector status = records.SectorByName(kUpdateStatus), count = records.SectorByName(kChangedDetailCount);
  const TSector kind = records.SectorByName(kChangeKind);
  const auto kept = [status, count, kind](TStaticSet&, RecBuf record) {
    if (kind.IsNull(record) || kind.AsInteger(record) != kStoredRecordKind) return true;
    const bool noStatus = status.IsNull(record) || status.AsInteger(record) == kUnchanged;
    const bool noDetails = count.IsNull(record) || count.AsInteger(record) == 0;
    return !(noStatus && noDetails);
  };
  const TStaticSet::FilterRecordHandler previous = records.OnFilterRecord();
  records.SetFiltered(false);
  records.SetFilter("");
  records.SetOnFilterRecord(kept);
  records.SetFiltered(true);
  records.ClearHide();
  records.SetFiltered(false);
  records.SetOnFilterRecord(previous);
}

// A record with competing changes starts folded under its head row.
void TComparisonOverlay::CollapseGroupsWithCompetingChanges() {
  TStaticSet& records = run_.records;
  TSector key = records.SectorByName(kRecordNaturalKey), kind = records.SectorByName(kChangeKind);
  TSector counter = records.SectorByName(kGroupCounter);
  std::set<std::string> competing;
  for (RecBuf record : records.VisibleRecords())
    if (!kind.IsNull(record) && kind.AsInteger(record) == kCompetingKind) competing.insert(key.AsString(record));
  for (RecBuf record : records.VisibleRecords())
    if (!kind.IsNull(record) && kind.AsInteger(record) == kResultKind && competing.count(key.AsString(record)))
      counter.SetVariant(record, Variant(int32_t{1}));
}

}  // namespace mv::requests
