/*
 * Turns an edit in a handbook level into rows of a change layer, keeps the request statuses of
 * records and owners in step, and filters views by those statuses. RecordEdit compares the fields
 * of the current record, PositionChangeRow finds or adds its change row, and RecordFieldChange
 * writes the field row, copying the key from the change row that is then current.
 * PropagateDetailChangeStatus finally climbs the owners. These functions share state through the
 * datasets' current records, so the cursors must stay put between the steps.
 */
#include "refdata/uRequestRecordStatus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

// The key of a field-change row within its request: the change key and the field name.
constexpr const char* kFieldChangeKeyOrder = "Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;КонтекстЗаголовка;ИмяПоля";
// RecordFieldChange pairs these names by position with the first four fields of
// kFieldChangeKeyOrder, so both lists must keep the same order.
const char* const kChangeKeyFields[] = {kAlias, kHeaderNaturalKey, kNaturalKey, kHeaderContext};

Variant FieldValue(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

// Two values differ when exactly one is null, or both hold different texts.
bool Differ(const Variant& a, const Variant& b) {
  // Null and empty text count as the same, so null against "" is no difference. Other values are
  // compared by their text.
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.IsNullOrEmpty() != b.IsNullOrEmpty();
  return a.AsString() != b.AsString();
}

int32_t StatusOf(TStaticSet& data) {
  TField* status = data.FindField(kUpdateStatus);
  return status ? static_cast<int32_t>(status->Value().AsInt64Or(0)) : 0;
}

// The field's value before the edit in progress; for a record already posted, its stored value.
Variant ValueBeforeThisEdit(TStaticSet& records, TField& field) {
  if (records.State() == DataSetState::Insert) return Variant::Null();
  // While editing, the record buffer still holds the values from before the edit and the field
  // holds the new one. With stored 10, posted 12 and now 15, this gives 12, whereas OldValue gives
  // 10.
  const RecBuf before = records.CurrentRecord();
  if (records.State() == DataSetState::Edit && before != kNoBuffer)
    return records.SectorByName(field.FieldName()).AsVariant(before);
  return field.OldValue();
}

ComPtr<ILayer> TopLayer(ILayer& layer) {
  ComPtr<ILayer> top(&layer);
  for (ComPtr<ILayer> up = top->GetCaption(); up; up = up->GetCaption()) top = up;
  return top;
}

// The change row of the handbook's current record, inserted when there is none yet.
void PositionChangeRow(ILayer& handbook, TStaticSet& changes) {
  TStaticSet& records = *handbook.GetData();
  if (!LocateChangeOfRecord(changes, handbook)) {
    changes.Append();
    // The full header path, as the overlay and the commit match it.
    changes.FieldByName(kHeaderNaturalKey).SetValue(FieldValue(records, kCaptionNaturalKey));
    changes.FieldByName(kNaturalKey).SetValue(FieldValue(records, kRecordNaturalKey));
    changes.FieldByName(kAlias).SetValue(Variant(handbook.GetDescription()->Get_Alias()));
    if (TField* context = changes.FindField(kHeaderContext)) context->SetValue(FieldValue(records, kCaptionContext));
    TField& status = changes.FieldByName(kStatusID);
    // A status the new row already carries is kept and only 0 becomes modified. An inserted record
    // overrides both, whether it is still being entered or already posted.
    if (status.Value().AsInt64Or(0) == 0) status.SetAsInteger(kModified);
    if (records.State() == DataSetState::Insert || records.GetUpdateStatus() == UpdateStatus::Inserted)
      status.SetAsInteger(kInserted);
    // The record gets the same status as its new change row, so that AnyRecordWithStatus finds it
    // when the owners are marked.
    if (records.FindField(kUpdateStatus)) SetSystemValue(records, kUpdateStatus, status.Value());
    // Posted before any field row is written, since RecordFieldChange reads its key from this row.
    changes.Post();
  }
}

void RecordFieldChange(TStaticSet& changes, TStaticSet& fieldChanges, const std::string& name, const Variant& oldValue,
                       const Variant& newValue) {
  std::vector<Variant> key;
  for (const char* field : kChangeKeyFields) key.push_back(FieldValue(changes, field));
  key.push_back(Variant(name));
  const bool firstEdit = !fieldChanges.Locate(kFieldChangeKeyOrder, Variant::MakeArray(key));
  if (!firstEdit) {
    fieldChanges.Edit();
  } else {
    fieldChanges.Append();
    for (size_t i = 0; i < std::size(kChangeKeyFields); ++i)
      if (TField* field = fieldChanges.FindField(kChangeKeyFields[i])) field->SetValue(key[i]);
    for (const char* request : {kAccount, kRequestNumber})
      if (TField* field = fieldChanges.FindField(request); field && changes.FindField(request))
        field->SetValue(changes.FieldByName(request).Value());
  }
  fieldChanges.FieldByName(kFieldName).SetAsString(name);
  // Values are kept as text and a cleared field as null. Going from 10 to 12 and back to 10 leaves
  // the row in place with equal old and new values.
  fieldChanges.FieldByName(kValue).SetValue(newValue.IsNullOrEmpty() ? Variant::Null() : Variant(newValue.AsString()));
  TField& old = fieldChanges.FieldByName(kOldValue);
  // The value before the first edit is what the request changes; later edits keep it, even a
  // first value that was empty.
  if (firstEdit && !oldValue.IsNullOrEmpty()) old.SetAsString(oldValue.AsString());
  TField& status = fieldChanges.FieldByName(kStatusID);
  if (Differ(old.Value(), fieldChanges.FieldByName(kValue).Value()) && status.Value().AsInt64Or(0) == 0)
    status.SetAsInteger(kModified);
  fieldChanges.Post();
}

// Whether any record of the data carries a request status. The records are read in place, so a
// record being edited stays in edit and the cursor does not move.
bool AnyRecordWithStatus(TStaticSet& data) {
  // The current record is read through its field first, so a status set in an edit still open
  // counts too.
  if (StatusOf(data) != 0) return true;
  TSector status = data.SectorByName(kUpdateStatus);
  for (RecBuf record : data.RecordBuffers())
    if (status.AsVariant(record).AsInt64Or(0) != 0) return true;
  return false;
}

void SetStatus(TStaticSet& data, int32_t status) {
  data.Edit();
  SetSystemValue(data, kUpdateStatus, Variant(status));
  data.Post();
}

}  // namespace

// A field that did not change is skipped, so an edit that alters nothing adds no change row; the
// owners' statuses are still brought up to date at the end.
void RecordEdit(ILayer& handbook, ILayer& changeLayer, const FieldChangesOfChange& fieldChangesOfChange) {
  TStaticSet& records = *handbook.GetData();
  const bool editing = records.State() == DataSetState::Edit || records.State() == DataSetState::Insert;
  if (!editing && records.GetUpdateStatus() != UpdateStatus::Inserted) return;
  ComPtr<ILayerFieldsDescription> fields = handbook.GetDescription()->Fields()->CloneFields();
  ComPtr<ILayer> top = TopLayer(handbook);
  // Edits below a deleted top record are not recorded; the test is skipped when the handbook is
  // itself the top.
  if (top.Get() != &handbook && top->GetData()->GetUpdateStatus() == UpdateStatus::Deleted) return;
  TStaticSet& changes = *changeLayer.GetData();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Natural-key fields identify the change row, so they are not recorded as changes of it;
    // hidden fields are left out too.
    if (fields->IsHidden() || fields->Get_NaturalKey() != 0) continue;
    TField* field = records.FindField(fields->Get_FieldName());
    if (!field) continue;
    // This edit is compared with the record as it was before it; the old value the request keeps is
    // the stored one.
    const Variant previous = ValueBeforeThisEdit(records, *field);
    const Variant newValue = field->Value();
    if (!Differ(previous, newValue)) continue;
    const Variant oldValue = records.State() == DataSetState::Insert ? Variant::Null() : field->OldValue();
    PositionChangeRow(handbook, changes);
    // Asked for only now, when the change row is current, because the result stands for the field
    // rows of that row.
    ComPtr<ILayer> fieldChanges = fieldChangesOfChange();
    RecordFieldChange(changes, *fieldChanges->GetData(), field->FieldName(), oldValue, newValue);
  }
  PropagateDetailChangeStatus(handbook);
}

// Climbs only as long as an owner switches between 0 and 4. If one detail has status 2, an owner
// at 0 becomes 4; once no detail has a status, it returns to 0. An owner with another status, say
// 2, keeps it and ends the walk, since it already counts as changed for its own owner.
void PropagateDetailChangeStatus(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  if (!data.FindField(kUpdateStatus)) return;
  const bool changed = AnyRecordWithStatus(data);
  ComPtr<ILayer> owner = layer.GetCaption();
  if (!owner || !owner->GetData()->FindField(kUpdateStatus)) return;
  TStaticSet& ownerData = *owner->GetData();
  const int32_t ownerStatus = StatusOf(ownerData);
  if (ownerStatus == kUnchanged && changed) {
    SetStatus(ownerData, kDetailChanged);
    PropagateDetailChangeStatus(*owner);
  } else if (ownerStatus == kDetailChanged && !changed) {
    SetStatus(ownerData, kUnchanged);
    PropagateDetailChangeStatus(*owner);
  }
}

// With only "ПоказыватьУдаленные" set, the codes are 1, 4 and 6, giving
// "(1=UpdateStatus)or(4=UpdateStatus)or(6=UpdateStatus)". The codes added last keep the list from
// being empty, so the closing bracket has its match.
std::string StatusFilterText(IParamValues& options) {
  std::vector<int> codes;
  auto asked = [&](const char* name) { return options.HasValue(name) && options.Get_Value(name).AsBoolOr(false); };
  if (asked("ПоказыватьУдаленные")) codes.push_back(kDeleted);
  if (asked("ПоказыватьИзмененные")) codes.push_back(kModified);
  if (asked("ПоказыватьДобавленные")) codes.push_back(kInserted);
  if (asked("ПоказыватьНеИзмененные")) codes.insert(codes.end(), {kUnchanged, kShownWithUnchanged});
  codes.insert(codes.end(), {kDetailChanged, kSourceNotFound});
  std::string text;
  for (int code : codes) text += (text.empty() ? "(" : ")or(") + std::to_string(code) + "=" + kUpdateStatus;
  return text + ")";
}

// Bright channels move further than dark ones: darkening by 60 takes 255 to 195, 200 to 153 (200 -
// 47.06 = 152.94) and leaves 0 alone. Bits above the three channels are dropped.
uint32_t ShiftColor(uint32_t color, bool lighten, double percentage) {
  uint32_t shifted = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double channel = (color >> shift) & 0xFF;
    const double step = channel / 255.0 * percentage;
    const double value = std::clamp(lighten ? channel + step : channel - step, 0.0, 255.0);
    // Halves go to the even neighbour, as the grid's palette rounds them.
    shifted |= static_cast<uint32_t>(std::nearbyint(value)) << shift;
  }
  return shifted;
}

}  // namespace mv::requests

namespace mv {

using namespace requests;

void TUpdateRecordStatusController::Execute(IParamValues* params) {
  ComPtr<ILayer> handbook = params ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  // Without a level, or further down without a change layer, the edit goes unrecorded and no error
  // is raised here.
  if (!handbook) return;
  ComPtr<ILayer> top = handbook;
  for (ComPtr<ILayer> up = top->GetCaption(); up; up = up->GetCaption()) top = up;
  ComPtr<ILayer> changes = top->GetDetail(kChangesDetail, false, false);
  if (!changes) return;
  RecordEdit(*handbook, *changes, [&] { return changes->GetDetail(kFieldChangesDetail, false, false); });
}

void TUpdateFilterRecords::Execute(IParamValues* params) {
  CheckRequiredParams("Установка фильтра", params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer || layer->GetDescription()->Get_Alias() == kHeaderLayer) return;
  TStaticSet& data = *layer->GetData();
  ComPtr<IVariables> context = layer->GetContextParams();
  ComPtr<IParamValues> options =
      context && context->Has(kFilterOptionsVar) ? context->Get(kFilterOptionsVar).AsInterface<IParamValues>() : nullptr;
  // Without options the filter is only switched off; its text stays in the dataset.
  if (!options) {
    if (data.Filtered()) data.SetFiltered(false);
    return;
  }
  const std::string text = StatusFilterText(*options);
  // Text and switch are set only when they differ from the wanted state, so a repeated call leaves
  // the view alone.
  if (data.Filter() != text) data.SetFilter(text);
  if (!data.Filtered()) data.SetFiltered(true);
}

}  // namespace mv
