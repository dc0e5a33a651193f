/*
 * Turns a tick on a comparison row into decisions on the requests' change rows and rebuilds the
 * record's result from them. TSelection works through the current positions of two datasets, the
 * level's rows and the change rows, so its steps locate or scope a row before writing it. Apply
 * decides one change or a whole group, RecomputeResultRow rebuilds the result change row with its
 * field rows and the shown result row, and PropagateToDetails repeats the tick one level down.
 * Writes to result change rows are set back to unmodified so that the requests' save passes over
 * them.
 */
#include "refdata/uComparisonSelection.h"

#include <set>
#include <vector>

#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uSetScopes.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

// The first three fields must lead: ScopeRecord sets a range on them alone, while FindChangeRow
// locates by all five.
constexpr const char* kChangeOrderByRequest = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;FacialAccCls;НомерЗаявки";
constexpr const char* kFieldRowOrder = "ИмяПоля";
constexpr int32_t kDetailType = 14;
constexpr int32_t kDetailByValueType = 19;
constexpr int32_t kPropertiesAggregation = 2;

Variant ValueOf(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

// A missing field and a null both read as 0, so a row whose "Выбор" is null counts as unticked
// already.
int64_t IntOf(TStaticSet& data, const char* name) { return ValueOf(data, name).AsInt64Or(0); }

// Accounts and numbers are whole numbers in the change rows, whatever field shows them.
Variant WholeOrNull(const Variant& value) {
  // Empty becomes Null, not 0, because result rows are looked up with Null as account and number.
  if (value.IsNullOrEmpty()) return Variant::Null();
  return Variant(value.AsInt64Or(0));
}

// The dataset must already be in edit state; the caller posts, so several fields can go into one
// post.
void Write(TStaticSet& data, const char* name, const Variant& value) {
  TField& field = data.FieldByName(name);
  TFieldWriteGuard writable(field);
  field.SetValue(value);
}

void EditWrite(TStaticSet& data, const char* name, const Variant& value) {
  data.Edit();
  Write(data, name, value);
  data.Post();
}

// The comparison's own rows live in memory only: a result change row written here stays
// unchanged for the save, which writes the requests' rows and nothing of the comparison.
void KeepResultRowUnsaved(TStaticSet& changes) {
  // Has to run after the post, which is what marks the row changed; rows of a request keep their
  // status and so reach the save.
  if (IsResultChangeRow(changes) && changes.GetUpdateStatus() != UpdateStatus::Unmodified)
    changes.SetUpdateStatus(UpdateStatus::Unmodified);
}

// Writes one field of the current change row; a result row's write is kept from the save.
void WriteChange(TStaticSet& changes, const char* name, const Variant& value) {
  EditWrite(changes, name, value);
  KeepResultRowUnsaved(changes);
}

// The work of one tick or one resolution. It keeps references to the scope and to both datasets,
// so the scope must outlive it.
class TSelection {
 public:
  explicit TSelection(const ComparisonScope& scope)
      : scope_(scope), data_(*scope.layer->GetData()), changes_(*scope.changes->GetData()), owner_(OwnerKeyOfRows(scope)) {
    if (changes_.IndexFieldNames() != kChangeOrderByRequest) changes_.SetIndexFieldNames(kChangeOrderByRequest);
  }
  void Apply(int32_t mark);
  // Leaves the change rows on the row found, which the caller then writes. For a result row the
  // account and number are Null, so the same lookup ends on the result change row.
  bool FindChangeRowOfCurrent() {
    return FindChangeRow(Text(kRecordNaturalKey), WholeOrNull(ValueOf(data_, kAdministratorAccount)),
                         WholeOrNull(ValueOf(data_, kRequestNumber)));
  }

 private:
  std::string Text(const char* name) {
    const Variant value = ValueOf(data_, name);
    return value.IsNullOrEmpty() ? std::string() : value.AsString();
  }
  bool FindChangeRow(const std::string& key, const Variant& account, const Variant& number) {
    return changes_.Locate(kChangeOrderByRequest, Variant::MakeArray({Variant(scope_.alias), owner_,
                                                                        Variant(key), account, number}));
  }
  bool FindResultChangeRow(const std::string& key) { return FindChangeRow(key, Variant::Null(), Variant::Null()); }
  // An insertion that heads its group has kind 1 too, but it carries a request number, so the two
  // Nulls keep it out.
  bool FindResultRow(const std::string& key) {
    return data_.Locate(std::string(kRecordNaturalKey) + ";" + kChangeKind + ";" + kAdministratorAccount + ";" + kRequestNumber,
                        Variant::MakeArray({Variant(key), Variant(kResultKind), Variant::Null(), Variant::Null()}));
  }
  // Limits the change rows to one record: the changes of all requests and the result change row.
  // Callers cancel the range through a local Release, even on an exception; left on, it would hide
  // other records from later lookups, including those for the detail levels, which share these
  // change rows.
  void ScopeRecord(const std::string& key) {
    changes_.SetScope({Variant(scope_.alias), owner_, Variant(key)});
  }
  std::set<std::string> ChangedFieldNames();
  void UntickCompetingChanges(const std::string& key);
  void MarkGroup(const std::string& key, int32_t mark);
  void RecomputeResultRow(const std::string& key);
  void PropagateToDetails(int32_t mark, const std::string& detailKey);

  const ComparisonScope& scope_;
  TStaticSet& data_;
  TStaticSet& changes_;
  Variant owner_;
};

// The field names the current change row changes.
std::set<std::string> TSelection::ChangedFieldNames() {
  std::set<std::string> names;
  TStaticSet& rows = *scope_.changes->GetDetail(kFieldChangesDetail, false, false)->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) names.insert(rows.FieldByName(kFieldName).AsString());
  return names;
}

// Two modifications of one field cannot both be accepted: the one ticked last stays.
void TSelection::UntickCompetingChanges(const std::string& key) {
  // The change rows must stand on the change just ticked. Only a modification competes; a ticked
  // deletion unticks nothing here.
  if (IntOf(changes_, kStatusID) != kModified) return;
  // Names and bookmark are taken before the loop below moves the change rows away.
  const std::set<std::string> ticked = ChangedFieldNames();
  const TBookmark tickedRow = changes_.GetBookmark();
  std::vector<std::pair<Variant, Variant>> unticked;
  ScopeRecord(key);
  struct Release {
    TStaticSet& changes;
    ~Release() { changes.CancelRange(); }
  } release{changes_};
  for (changes_.First(); !changes_.Eof(); changes_.Next()) {
    if (changes_.GetBookmark() == tickedRow || IsResultChangeRow(changes_)) continue;
    if (IntOf(changes_, kDecision) != kDecisionAccepted || IntOf(changes_, kStatusID) != kModified) continue;
    // One shared name is enough. If the ticked change alters X and Y, an accepted change of Y and
    // Z is rejected, while one of Z alone stays accepted.
    bool competes = false;
    for (const std::string& name : ChangedFieldNames()) competes = competes || ticked.count(name) > 0;
    if (!competes) continue;
    WriteChange(changes_, kDecision, Variant(kDecisionRejected));
    unticked.emplace_back(ValueOf(changes_, kAccount), ValueOf(changes_, kRequestNumber));
  }
  // The shown rows are brought in line with the rejected decisions. This moves the level's current
  // row, so Apply locates the result row anew afterwards.
  for (const auto& [account, number] : unticked) {
    const bool found = data_.Locate(std::string(kRecordNaturalKey) + ";" + kAdministratorAccount + ";" + kRequestNumber,
                                    Variant::MakeArray({Variant(key), account, number}));
    if (found) EditWrite(data_, kSelection, Variant(false));
  }
}

// Walks forward from the current row until the key changes. It covers the group because the ticked
// row leads it (kind 1 sorts before kind 2) and because Apply has switched off the filter that
// hides folded rows.
void TSelection::MarkGroup(const std::string& key, int32_t mark) {
  for (; !data_.Eof() && Text(kRecordNaturalKey) == key; data_.Next())
    if (IntOf(data_, kSelection) != mark) EditWrite(data_, kSelection, Variant(mark != 0));
  ScopeRecord(key);
  struct Release {
    TStaticSet& changes;
    ~Release() { changes.CancelRange(); }
  } release{changes_};
  // The decision is not part of the index, so writing it does not reorder the rows being walked.
  // Competing modifications are not weighed here: when all are accepted, the merge lets the later
  // row's value stand.
  for (changes_.First(); !changes_.Eof(); changes_.Next()) WriteChange(changes_, kDecision, Variant(mark));
}

// Writes the values of field-change rows into the record being edited; names the level does not
// have are passed over.
void ApplyFieldRowsToRecord(TStaticSet& data, TStaticSet& rows, bool oldValues) {
  for (rows.First(); !rows.Eof(); rows.Next()) {
    TField* field = data.FindField(rows.FieldByName(kFieldName).AsString());
    if (!field) continue;
    TField& value = rows.FieldByName(oldValues ? kOldValue : kValue);
    TFieldWriteGuard writable(*field);
    // A null clears the field, so it stays distinct from an empty text.
    if (value.IsNull()) field->Clear();
    else field->SetAsString(value.AsString());
  }
}

void ClearRows(TStaticSet& rows) {
  // Goes by record buffers rather than by the cursor, which each Delete moves.
  for (RecBuf row : rows.VisibleRecords())
    if (rows.GotoRecord(row)) rows.Delete();
}

// Mode 0 makes the target a copy of the source; mode 1 adds the source's rows, a field the target
// already has taking the source's new value.
void MergeFieldChangeRows(TStaticSet& source, TStaticSet& target, int mode) {
  if (target.IndexFieldNames() != kFieldRowOrder) target.SetIndexFieldNames(kFieldRowOrder);
  if (mode == 0) ClearRows(target);
  for (source.First(); !source.Eof(); source.Next()) {
    const std::string name = source.FieldByName(kFieldName).AsString();
    // A field already present keeps its old value and takes only the new one: 5 to 7 merged with a
    // later 5 to 9 gives 5 to 9. In mode 0 a repeated name is passed over.
    if (target.Locate(kFieldRowOrder, Variant(name))) {
      if (mode == 1) EditWrite(target, kValue, source.FieldByName(kValue).Value());
      continue;
    }
    target.Append();
    for (const char* field : {kFieldName, kValue, kOldValue, kStatusID}) {
      TField& from = source.FieldByName(field);
      if (!from.IsNull()) target.FieldByName(field).SetAsString(from.AsString());
    }
    target.Post();
  }
}

// Works in two passes: it first takes the result back to the stored values, then gathers the
// accepted changes and applies them. A record without a result change row, such as one only
// inserted, is left alone.
void TSelection::RecomputeResultRow(const std::string& key) {
  if (!FindResultChangeRow(key)) return;
  // The layer pointer is held to the end because `result` refers to its dataset while the change
  // rows move on to other rows.
  ComPtr<ILayer> resultRowsLayer = scope_.changes->GetDetail(kFieldChangesDetail, false, false);
  TStaticSet& result = *resultRowsLayer->GetData();
  if (FindResultRow(key)) {
    data_.Edit();
    // Must come before the field rows are cleared: they still hold the old values of the previous
    // result, and without them a field no longer changed would keep its former new value.
    ApplyFieldRowsToRecord(data_, result, true);
    Write(data_, kUpdateStatus, Variant(int32_t{kUnchanged}));
    Write(data_, kChangedDetailCount, Variant(int32_t{0}));
    data_.Post();
  }
  ClearRows(result);
  // The result's field rows are the comparison's too: rebuilt in memory, never saved.
  result.CommitUpdates();
  FindResultChangeRow(key);
  changes_.Edit();
  Write(changes_, kStatusID, Variant(int32_t{kUnchanged}));
  Write(changes_, kChangedDetailCount, Variant(int32_t{0}));
  changes_.Post();
  KeepResultRowUnsaved(changes_);
  // With the result itself rejected, the reset above is the final state: status 0, count 0 and no
  // field rows.
  if (IntOf(changes_, kDecision) == kDecisionRejected) return;
  int32_t status = kUnchanged;
  int64_t count = 0;
  {
    ScopeRecord(key);
    struct Release {
      TStaticSet& changes;
      ~Release() { changes.CancelRange(); }
    } release{changes_};
    // One accepted deletion settles the result, so the modifications are not merged and the count
    // stays 0.
    if (changes_.Locate(std::string(kStatusID) + ";" + kDecision,
                        Variant::MakeArray({Variant(int32_t{kDeleted}), Variant(kDecisionAccepted)}))) {
      status = kDeleted;
      MergeFieldChangeRows(*scope_.changes->GetDetail(kFieldChangesDetail, false, false)->GetData(), result, 0);
    } else {
      for (changes_.First(); !changes_.Eof(); changes_.Next()) {
        const int64_t rowStatus = IntOf(changes_, kStatusID), rowCount = IntOf(changes_, kChangedDetailCount);
        if (IntOf(changes_, kDecision) != kDecisionAccepted) continue;
        // A change whose own fields are unchanged still counts if its details changed. Accepted
        // rows of status 2 with count 1 and status 0 with count 3 give a result of status 2 with
        // count 4.
        if (rowStatus != kModified && !(rowStatus == kUnchanged && rowCount > 0)) continue;
        status = kModified;
        count += rowCount;
        MergeFieldChangeRows(*scope_.changes->GetDetail(kFieldChangesDetail, false, false)->GetData(), result, 1);
      }
    }
  }
  result.CommitUpdates();
  // The search above left the change rows on another row, so the result change row is located
  // again, now outside the range.
  if (FindResultChangeRow(key)) {
    changes_.Edit();
    Write(changes_, kStatusID, Variant(status));
    Write(changes_, kChangedDetailCount, Variant(count));
    changes_.Post();
    KeepResultRowUnsaved(changes_);
  }
  if (FindResultRow(key)) {
    data_.Edit();
    // A deleted result shows the old values, a modified one the merged new values.
    ApplyFieldRowsToRecord(data_, result, status == kDeleted);
    Write(data_, kUpdateStatus, Variant(status));
    Write(data_, kChangedDetailCount, Variant(count));
    data_.Post();
  }
}

// Recursive through SetComparisonSelection: each detail row decided there passes the tick on to
// its own details, until a level has no such detail fields.
void TSelection::PropagateToDetails(int32_t mark, const std::string& detailKey) {
  ILayer& layer = *scope_.layer;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t type = fields->Get_FieldType();
    if ((type != kDetailType && type != kDetailByValueType) || fields->Get_AggregationType() != kPropertiesAggregation)
      continue;
    ComPtr<ILayer> detail = layer.GetDetail(fields->Get_FieldName(), false, false);
    if (!detail) continue;
    TStaticSet& rows = *detail->GetData();
    // The detail level uses the same change rows, told apart by its own alias and by the key of
    // its owners.
    const ComparisonScope detailScope{detail, scope_.changes, detail->GetDescription()->Get_Alias(), detailKey};
    TSetUpdateBracket updating(rows);
    // A level opened only now shows every row ticked until its grid takes the decisions, so the
    // mark shown is no sign that the decisions follow: every head row is decided.
    for (rows.First(); !rows.Eof(); rows.Next())
      if (IntOf(rows, kChangeKind) == kResultKind) SetComparisonSelection(detailScope, mark);
  }
}

void TSelection::Apply(int32_t mark) {
  // Read before anything moves; the later lookups need it after the current row has changed.
  const std::string key = Text(kRecordNaturalKey);
  TField& selection = data_.FieldByName(kSelection);
  {
    // Given back however the tick ends.
    struct Restore {
      TStaticSet& data;
      TField& selection;
      TField::Handler handler = selection.OnChange;
      bool filtered = data.Filtered();
      TBookmark position = data.GetBookmark();
      ~Restore() {
        selection.OnChange = handler;
        data.SetFiltered(filtered);
        if (data.BookmarkValid(position)) data.GotoBookmark(position);
        data.EndUpdate();
      }
    };
    // A tick typed into the grid arrives while its row is edited: it is kept before anything moves.
    data_.CheckBrowseMode();
    data_.BeginUpdate();
    // Captures handler, filter and position as they are now, so it must be built before the lines
    // below change them. Its EndUpdate closes the BeginUpdate just above.
    Restore restore{data_, selection};
    // Otherwise the writes to "Выбор" below would call the handler again.
    selection.OnChange = nullptr;
    if (IntOf(data_, kSelection) != mark) EditWrite(data_, kSelection, Variant(mark != 0));
    // Folded rows are hidden by the filter but must be reachable for marking and lookup. Switching
    // it can move the cursor, hence the return to the saved position.
    data_.SetFiltered(false);
    if (data_.BookmarkValid(restore.position)) data_.GotoBookmark(restore.position);
    bool changed = false;
    if (IntOf(data_, kUpdateStatus) == kInserted) {
      // `changed` stays false: an insertion has no part in a result row, so nothing is recomputed.
      if (FindChangeRowOfCurrent()) WriteChange(changes_, kDecision, Variant(mark));
    } else if (ValueOf(data_, kRequestNumber).IsNullOrEmpty()) {
      MarkGroup(key, mark);
      changed = true;
    } else {
      if (FindChangeRowOfCurrent()) {
        WriteChange(changes_, kDecision, Variant(mark));
        if (mark == kDecisionAccepted) UntickCompetingChanges(key);
      }
      bool resultMark = false;
      if (mark == kDecisionAccepted) {
        if (FindResultChangeRow(key)) {
          WriteChange(changes_, kDecision, Variant(kDecisionAccepted));
          changed = true;
        }
        resultMark = true;
      } else {
        ScopeRecord(key);
        struct Release {
          TStaticSet& changes;
          ~Release() { changes.CancelRange(); }
        } release{changes_};
        // The range also holds the result change row, so its own decision is skipped below. With A
        // and B accepted, unticking A still finds B and the result row stays ticked; with A alone
        // it is unticked.
        changed = changes_.RecordCount() > 1;
        if (changed)
          for (changes_.First(); !changes_.Eof() && !resultMark; changes_.Next())
            resultMark = IntOf(changes_, kDecision) == kDecisionAccepted && !IsResultChangeRow(changes_);
      }
      if (FindResultRow(key)) EditWrite(data_, kSelection, Variant(resultMark));
    }
    if (changed) RecomputeResultRow(key);
  }
  // The owner key grows by one key per level: record K1 of the top level passes down "K1", and its
  // detail row K2 passes down "K1;K2".
  PropagateToDetails(mark, scope_.ownerKey.empty() ? key : scope_.ownerKey + ";" + key);
}

}  // namespace

void SetComparisonSelection(const ComparisonScope& scope, int32_t mark) { TSelection(scope).Apply(mark); }

void SetComparisonResolution(const ComparisonScope& scope, const std::string& text) {
  TSelection selection(scope);
  // Without a change row for the current row nothing is written. On a result row the text goes
  // into the result change row, which WriteChange keeps from the save.
  if (!selection.FindChangeRowOfCurrent()) return;
  WriteChange(*scope.changes->GetData(), kAdministratorNote, Variant(text));
}

}  // namespace mv::requests
