/*
 * Gives the comparison grid its folding, cell colours and old-value hints. Colours and hints share
 * FieldRowsOfCurrent, which moves the change rows to the change of the level's current row and
 * opens its field rows, so painting a cell can move the change rows. Folding writes the grouping
 * marks straight into the records and leaves it to the level's filter to show or hide them.
 */
#include "refdata/uComparisonView.h"

#include <algorithm>
#include <vector>

#include "refdata/uComparisonOverlay.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordStyle.h"

namespace mv::requests {

namespace {

constexpr const char* kChangeOrderByRequest = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;FacialAccCls;НомерЗаявки";
constexpr int32_t kExpand = 2;
constexpr int32_t kCollapse = 1;

Variant ValueOf(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

Variant WholeOrNull(const Variant& value) { return value.IsNullOrEmpty() ? Variant::Null() : Variant(value.AsInt64Or(0)); }

std::string Text(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// Puts the change rows on the change row of the comparison level's current row, and answers its
// field-change rows when the change is one of `statuses`; null otherwise.
ComPtr<ILayer> FieldRowsOfCurrent(const ComparisonScope& scope, std::initializer_list<int64_t> statuses) {
  if (!scope.changes || !scope.layer) return nullptr;
  TStaticSet& data = *scope.layer->GetData();
  TStaticSet& changes = *scope.changes->GetData();
  if (!data.Active() || data.IsEmpty() || !changes.Active()) return nullptr;
  if (changes.IndexFieldNames() != kChangeOrderByRequest) changes.SetIndexFieldNames(kChangeOrderByRequest);
  const Variant key(Text(ValueOf(data, kRecordNaturalKey)));
  // A result row has no account and no number, so the Nulls lead to the result change row and its
  // merged field rows.
  if (!changes.Locate(kChangeOrderByRequest,
                      Variant::MakeArray({Variant(scope.alias), OwnerKeyOfRows(scope),
                                          key, WholeOrNull(ValueOf(data, kAdministratorAccount)),
                                          WholeOrNull(ValueOf(data, kRequestNumber))})))
    return nullptr;
  const int64_t status = ValueOf(changes, kStatusID).AsInt64Or(0);
  bool wanted = false;
  for (int64_t s : statuses) wanted = wanted || s == status;
  if (!wanted) return nullptr;
  try {
    return scope.changes->GetDetail(kFieldChangesDetail, false, false);
  } catch (const std::exception&) {
    // A change whose field rows cannot be read paints plainly.
    return nullptr;
  }
}

// False when the row has no change row, when its status is not among those asked for, or when the
// change does not touch the field; `oldValue` is then left as it was.
bool OldValueOf(const ComparisonScope& scope, const std::string& fieldName, std::initializer_list<int64_t> statuses,
                Variant& oldValue) {
  ComPtr<ILayer> rows = FieldRowsOfCurrent(scope, statuses);
  if (!rows) return false;
  TStaticSet& fieldRows = *rows->GetData();
  if (!fieldRows.Locate(kFieldName, Variant(fieldName))) return false;
  oldValue = fieldRows.FieldByName(kOldValue).Value();
  return true;
}

}  // namespace

int32_t GroupNodeState(TStaticSet& data) {
  // Counter 0 is an expanded head and gives 2, counter 1 a collapsed one and gives 1. A row that
  // is no node (-1), a null or a missing field gives 0.
  switch (ValueOf(data, kGroupCounter).AsInt64Or(-1)) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
  }
}

// The tree's marks are the view's own state, not edits of the rows: they are written into the
// records directly, and the view is rebuilt once.
void ExpandCollapseGroup(TStaticSet& data, int32_t kind) {
  if (kind != kExpand && kind != kCollapse) return;
  const RecBuf head = data.CurrentRecord();
  if (head == kNoBuffer) return;
  TSector key = data.SectorByName(kRecordNaturalKey);
  TSector shown = data.SectorByName(kGroupShown);
  const std::string headKey = key.IsNull(head) ? std::string() : key.AsString(head);
  const bool filtered = data.Filtered();
  data.BeginUpdate();
  struct Restore {
    TStaticSet& data;
    bool filtered;
    RecBuf head;
    ~Restore() {
      // The order matters: the dataset first catches up with marks written past its editing, then
      // the filter is restored over them, and only then is the head made current again.
      data.Synchronize();
      data.SetFiltered(filtered);
      data.GotoRecord(head);
      data.EndUpdate();
    }
  } restore{data, filtered, head};
  // With the filter on, the rows of a collapsed group would be missing from the list taken below.
  data.SetFiltered(false);
  data.SectorByName(kGroupCounter).SetVariant(head, Variant(int32_t{kind == kExpand ? 0 : 1}));
  const std::vector<RecBuf> rows = data.VisibleRecords();
  // The group is the run of rows after the head with the same key. For K1 (head), K1, K1, K2,
  // expanding sets the shown mark on the two K1 rows and stops at K2; the head's own mark is not
  // touched.
  auto at = std::find(rows.begin(), rows.end(), head);
  for (++at; at < rows.end() && (key.IsNull(*at) ? std::string() : key.AsString(*at)) == headKey; ++at)
    shown.SetVariant(*at, Variant(int32_t{kind == kExpand ? 1 : 0}));
}

uint32_t ComparisonCellColor(const ComparisonScope& scope, const std::string& fieldName, uint32_t incoming) {
  if (!scope.layer) return incoming;
  TStaticSet& data = *scope.layer->GetData();
  // The note column is coloured by the kind of row, whatever its value.
  if (fieldName == kGroupNote) return ValueOf(data, kChangeKind).AsInt64Or(0) == kResultKind ? kGroupHeadColor : kGroupRowColor;
  TField* field = data.FindField(fieldName);
  if (!field) return incoming;
  uint32_t color = incoming;
  if (data.GetUpdateStatus() == UpdateStatus::Modified && Text(field->OldValue()) != field->AsString())
    color = kChangedCellColor;
  // If the change row lists the field, its old value alone decides and the dataset's own status is
  // ignored: old 5 shown as 7 is coloured, old 5 shown as 5 keeps the incoming colour. Values are
  // compared as text, so a null equals an empty text.
  Variant oldValue;
  if (OldValueOf(scope, fieldName, {kModified, kSourceNotFound}, oldValue))
    return Text(oldValue) != field->AsString() ? kChangedCellColor : incoming;
  return color;
}

std::string ComparisonOldValueHint(const ComparisonScope& scope, const std::string& fieldName) {
  Variant oldValue;
  // Asks for modifications only, whereas the colour also covers changes whose source record was
  // not found; for these the hint stays empty.
  if (!OldValueOf(scope, fieldName, {kModified}, oldValue)) return {};
  return OldValueHint(Text(oldValue));
}

}  // namespace mv::requests
