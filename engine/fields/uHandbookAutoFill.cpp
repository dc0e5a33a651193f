/*
 * Copies data from a chosen handbook record into the owner layer's current record.
 * HandbookAutoFill writes the linked fields first, then the extra items of the auto-fill list,
 * then the record's state, and fires the choice event last, so its listeners find the owner
 * already filled. Writes compare before they change anything, so an owner record whose values
 * already match is not put into edit mode. ClearOtherHandbookFields empties the linked fields
 * again.
 */
#include "engine/fields/uHandbookAutoFill.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookFill.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {

constexpr const char* kChoiceEvent = "ВыборЗаписиИзСправочника";
constexpr int32_t kTypeClsCodeText = 22;

std::vector<ComPtr<IHandbookField>> FieldsOf(ILayerHandbookLookup& handler) {
  return HandbookFieldList(*HandbookObjectOf(handler).GetHandbookFields());
}

void EnsureEditing(TStaticSet& data) {
  const DataSetState state = data.State();
  if (state != DataSetState::Edit && state != DataSetState::Insert) data.Edit();
}

// Writes `text` into the owner field when its text differs; an empty text empties it.
void WriteText(TField& field, const std::string& text) {
  if (field.Text() == text) return;
  EnsureEditing(*field.DataSet());
  if (text.empty())
    field.Clear();
  else
    field.SetText(text);
}

RecBuf RecordOf(IEntity& entity) {
  auto adapter = QueryAs<IRecordAdapter>(&entity);
  return adapter ? adapter->GetRecordBuffer() : kNoBuffer;
}

std::string StripMarker(std::string text, char marker, bool& had) {
  had = !text.empty() && text[0] == marker;
  return had ? text.substr(1) : text;
}

// Whether an owner field still holds the default value of its description (a classifier code
// as text holds it without the mask's literals).
bool HoldsDefault(ILayer& owner, TField& field) {
  auto description = owner.GetDescription();
  auto fields = description ? description->Fields() : nullptr;
  // A field the description does not know counts as not holding its default, so an item marked "!"
  // leaves its filled value alone.
  if (!fields || !fields->Locate("FieldName", Variant(field.FieldName()), LocateOptions{.caseInsensitive = true}))
    return false;
  const std::string defaultValue = fields->Get_DefaultValue();
  if (fields->Get_FieldType() == kTypeClsCodeText) return field.AsString() == UnFormatClsStr(defaultValue, fields->Get_Mask());
  return field.Text() == defaultValue;
}

void FillAutoFillItem(const TAutoFillItem& item, ILayer& owner, TStaticSet& handbook, RecBuf record) {
  TField& target = owner.GetData()->FieldByName(item.ownerField);
  const TSector source = handbook.SectorByName(item.sourceField);
  // An empty target is filled even under "!"; a filled one only while it holds its default.
  // Without "~", a null source empties the target.
  if (item.onlyWhenDefault && !target.IsNull() && !HoldsDefault(owner, target)) return;
  if (item.skipNull && source.IsNull(record)) return;
  WriteText(target, source.IsNull(record) ? std::string() : source.AsString(record));
}

void FillAutoFillList(ILayerHandbookLookup& handler, ILayer& owner, TStaticSet& handbook, RecBuf record) {
  std::string current;
  // The try encloses the whole loop: the first failing item ends the list, earlier items stay
  // written, and the warning names the field being filled. The caller then still goes on to the
  // state and the event.
  try {
    for (const auto& item : ParseAutoFillList(handler.GetAutoFillList())) {
      current = item.ownerField;
      FillAutoFillItem(item, owner, handbook, record);
    }
  } catch (const std::exception& e) {
    ShowWarning("Ошибка при автопроставлении значения поля " + current + ": " + "\r\n" + e.what(), "TLayerHandbookObject");
  }
}

bool IsNullColumn(TStaticSet& data, const char* column, RecBuf record) {
  const TSector sector = data.FindSector(column);
  return !sector || sector.IsNull(record);
}

// 2 rejected, 1 pending (a document not yet accepted), 0 otherwise.
int32_t RecordState(TStaticSet& handbook, RecBuf record) {
  // Rejection is tested first and outweighs the other dates. A missing column counts as null, so a
  // handbook without these columns gives 0, while a set DocStateRef with an empty AcceptDate gives
  // 1.
  if (!IsNullColumn(handbook, "RejectDate", record)) return 2;
  if (!IsNullColumn(handbook, "DocStateRef", record) && IsNullColumn(handbook, "AcceptDate", record)) return 1;
  return 0;
}

void FireChoice(ILayerHandbookLookup& handler, ILayer& owner, ILayer& handbook, RecBuf record) {
  TStaticSet& data = *handbook.GetData();
  // Taken before the move below, which makes the chosen record current for listeners that read the
  // handbook layer.
  TPositionGuard position(data);
  if (data.CurrentRecord() != record) data.GotoRecord(record);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СлойСправочника", Variant(ComPtr<IUnknown>(&handbook)));
  params->Set_AsString("ИмяГлавногоПоля", MainFieldOf(handler));
  owner.Get_ConnectionPoints()->FireEvent(kChoiceEvent, params.Get());
}

}  // namespace

std::vector<TAutoFillItem> ParseAutoFillList(const std::string& list) {
  std::vector<TAutoFillItem> items;
  for (const auto& text : SplitText(list, ',')) {
    const std::string entry = Trim(text);
    if (entry.empty()) continue;
    const size_t equals = entry.find('=');
    TAutoFillItem item;
    // For "A=!~B" the source "!~B" loses "!" and then "~", setting both flags and leaving owner A,
    // source B. The markers are recognised in that order only.
    std::string source = Trim(equals == std::string::npos ? entry : entry.substr(equals + 1));
    source = StripMarker(source, '!', item.onlyWhenDefault);
    source = StripMarker(source, '~', item.skipNull);
    bool ignored = false;
    // Without "=" one name serves both sides: "!C" gives owner C and source C with onlyWhenDefault
    // set. Markers left of "=" are removed but set no flag.
    std::string ownerName = equals == std::string::npos ? source : Trim(entry.substr(0, equals));
    ownerName = StripMarker(StripMarker(ownerName, '!', ignored), '~', ignored);
    item.ownerField = ownerName;
    item.sourceField = source;
    items.push_back(item);
  }
  return items;
}

void HandbookAutoFill(ILayerHandbookLookup& handler, IEntity& entity) {
  ComPtr<ILayer> owner = handler.GetOwnerLayer();
  ComPtr<ILayer> handbook = HandbookObjectOf(handler).GetHandbookLayer();
  if (!owner || !handbook) return;
  TStaticSet& handbookData = *handbook->GetData();
  const RecBuf record = RecordOf(entity);
  for (const auto& field : FieldsOf(handler)) {
    TField* ownerField = field->LayerField();
    TField* handbookField = field->HandbookField();
    // An optional field is filled only while empty; the others follow the chosen record, even to
    // null.
    if (!ownerField || !handbookField || (field->IsOptional() && !ownerField->IsNull())) continue;
    const TSector source = handbookField->Sector();
    WriteText(*ownerField, source.IsNull(record) ? std::string() : source.AsString(record));
  }
  FillAutoFillList(handler, *owner, handbookData, record);
  const std::string stateField = MainFieldOf(handler) + "$State";
  if (TField* state = owner->GetData()->FindField(stateField); state && HandbookHasRecordStates(*handbook)) {
    const int32_t value = RecordState(handbookData, record);
    // A null state is written even when the value is 0, so that "no special state" is recorded
    // explicitly.
    if (state->IsNull() || state->AsInteger() != value) {
      EnsureEditing(*owner->GetData());
      state->SetAsInteger(value);
    }
  }
  FireChoice(handler, *owner, *handbook, record);
}

void ClearOtherHandbookFields(ILayerHandbookLookup& handler, IHandbookField* except) {
  for (const auto& field : FieldsOf(handler)) {
    // Optional fields keep their values here too. The exception is matched by field name, not by
    // object, and a null `except` spares no other field.
    if (field->IsOptional() || (except && SameText(field->LayerFieldName(), except->LayerFieldName()))) continue;
    TField* ownerField = field->LayerField();
    if (!ownerField || ownerField->IsNull()) continue;
    EnsureEditing(*ownerField->DataSet());
    ownerField->Clear();
  }
}

}  // namespace mv
