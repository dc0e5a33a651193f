/*
 * Decides row and cell backgrounds and hint texts of a handbook grid from a record's request
 * status, its pending dataset state and its recorded field changes. The constructor works out the
 * header key path and header state once, and leaves the state in the level's context for levels
 * below. CellColor and OldValueHintOf both go through LocateFieldChange, which moves the cursors
 * of the change rows and field-change rows to reach an old value. Layers are fetched through their
 * stubs on each call, so a finalized one counts as absent.
 */
#include "refdata/uRequestRecordStyle.h"

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

int64_t IntOf(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value().AsInt64Or(0) : 0;
}

std::string TextOf(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// UTF-8 characters, so that lines are measured in letters.
size_t Letters(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "да", four bytes long,
  // gives 2.
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::optional<uint32_t> RowColor(TStaticSet& data) {
  if (!data.FindField(kUpdateStatus)) return std::nullopt;
  const int64_t status = IntOf(data, kUpdateStatus);
  // The pending state of the dataset decides first. A pending modification still shows as deleted
  // or inserted when the request status says so, and an unmodified record is coloured by its
  // request status alone.
  switch (data.GetUpdateStatus()) {
    case UpdateStatus::Inserted: return kInsertedColor;
    case UpdateStatus::Deleted: return kDeletedColor;
    case UpdateStatus::Modified:
      return status == kDeleted ? kDeletedColor : status == kInserted ? kInsertedColor : kModifiedColor;
    case UpdateStatus::Unmodified: break;
  }
  switch (status) {
    case kUnchanged:
      if (IntOf(data, kChangedDetailCount) > 0) return kModifiedColor;
      return std::nullopt;
    case kDeleted: return kDeletedColor;
    case kModified: return kModifiedColor;
    case kInserted: return kInsertedColor;
    case kSourceNotFound: return kSourceNotFoundColor;
    default: return std::nullopt;
  }
}

std::string OldValueHint(const std::string& oldValue) { return ValueHint("Старое значение: ", oldValue); }

std::string ValueHint(const std::string& caption, const std::string& oldValue) {
  std::string text = caption + "\r\n";
  std::string line;
  size_t start = 0;
  while (start <= oldValue.size()) {
    size_t end = oldValue.find(' ', start);
    if (end == std::string::npos) end = oldValue.size();
    const std::string word = oldValue.substr(start, end - start);
    // The 1 is the joining space: a line of 95 letters still takes a word of 4 (exactly 100),
    // while a word of 5 starts a new line. A word longer than the limit is not split.
    if (!line.empty() && Letters(line) + 1 + Letters(word) > kHintLineLength) {
      text += line + "\r\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return text + line;
}

std::string CombineHint(const std::string& hint, bool isDefault, const std::string& oldValueHint) {
  if (isDefault || hint.empty()) return oldValueHint;
  return hint + "\r\n\r\n" + oldValueHint;
}

TRequestRecordStyle::TRequestRecordStyle(ILayer& handbook, FieldChangesOfChange fieldChanges)
    : fieldChanges_(std::move(fieldChanges)),
      handbook_(handbook.GetLayerStub()),
      alias_(handbook.GetDescription()->Get_Alias()) {
  ComPtr<ILayer> master = handbook.GetCaption();
  if (!master) throw EBaseException("TUpdateStyleForRecordStatusController", "Слой справочника не имеет заголовка", "Perform");
  const std::string masterAlias = master->GetDescription()->Get_Alias();
  // Below another handbook level the header state is inherited from the owner's context, which
  // must already hold it. Directly below the request the customizer is asked instead: 1 when the
  // request number can be modified, else 0, and the header key path stays empty.
  if (masterAlias != kChangesLayer && masterAlias != kHeaderLayer) {
    TStaticSet& masterData = *master->GetData();
    TPositionGuard position(masterData);
    masterData.BeginUpdate();
    // BeginUpdate is matched on the error path too, or the owner's dataset would stay in its
    // update state.
    try {
      master->LocateForDetail(&handbook);
      masterData.EndUpdate();
    } catch (...) {
      masterData.EndUpdate();
      throw;
    }
    if (TField* path = handbook.GetData()->FindField(kCaptionNaturalKey)) headerKeyPath_ = TextOf(path->Value());
    headerState_ = master->GetContextParams()->Get(kHeaderStateVar).AsInt32Or(0);
  } else {
    ComPtr<ILayerCustomizer> customizer = master->GetCustomizer();
    headerState_ = customizer && customizer->CanModifyField(kRequestNumber, master->GetData(), true) ? 1 : 0;
  }
  handbook.GetContextParams()->Set(kHeaderStateVar, Variant(headerState_));
  ComPtr<ILayer> changes = handbook.GetContextParams()->Get(kChangeHistoryVar).AsInterface<ILayer>();
  if (changes) changes_ = changes->GetLayerStub();
}

ComPtr<ILayer> TRequestRecordStyle::Handbook() {
  return handbook_ && !handbook_->Finalized() ? handbook_->GetStubLayer() : nullptr;
}

ComPtr<ILayer> TRequestRecordStyle::Changes() {
  return changes_ && !changes_->Finalized() ? changes_->GetStubLayer() : nullptr;
}

bool TRequestRecordStyle::LocateFieldChange(TStaticSet& data, const std::string& fieldName,
                                            std::initializer_list<int64_t> statuses, Variant& oldValue) {
  ComPtr<ILayer> changes = Changes();
  if (!changes) return false;
  TStaticSet& rows = *changes->GetData();
  const Variant key = data.FindField(kRecordNaturalKey) ? data.FieldByName(kRecordNaturalKey).Value() : Variant::Null();
  const Variant context = data.FindField(kCaptionContext) ? data.FieldByName(kCaptionContext).Value() : Variant::Null();
  // An empty header path may be stored as empty text or as null, so it is looked up both ways.
  if (!rows.Locate(kChangeKeyOrder, Variant::MakeArray({Variant(alias_), Variant(headerKeyPath_), key, context})) &&
      !(headerKeyPath_.empty() &&
        rows.Locate(kChangeKeyOrder, Variant::MakeArray({Variant(alias_), Variant::Null(), key, context}))))
    return false;
  const int64_t status = IntOf(rows, kStatusID);
  if (std::find(statuses.begin(), statuses.end(), status) == statuses.end()) return false;
  // The field rows are asked for only after Locate has made the change row current. On each return
  // of false, oldValue is left untouched.
  ComPtr<ILayer> fieldChanges = fieldChanges_ ? fieldChanges_() : nullptr;
  if (!fieldChanges) return false;
  TStaticSet& fields = *fieldChanges->GetData();
  std::vector<Variant> fieldKey;
  for (const char* name : {kAlias, kHeaderNaturalKey, kNaturalKey, kHeaderContext}) fieldKey.push_back(rows.FieldByName(name).Value());
  fieldKey.push_back(Variant(fieldName));
  if (!fields.Locate("Алиас;НатуральныйКлючЗаголовка;НатуральныйКлюч;КонтекстЗаголовка;ИмяПоля", Variant::MakeArray(fieldKey)))
    return false;
  oldValue = fields.FieldByName(kOldValue).Value();
  return true;
}

uint32_t TRequestRecordStyle::CellColor(TStaticSet& data, const std::string& fieldName, uint32_t incoming,
                                        bool currentRecord, bool editable) {
  const int64_t status = IntOf(data, kUpdateStatus);
  uint32_t color = incoming;
  if (Changes() && (status == kUnchanged || status == kModified || status == kSourceNotFound)) {
    TField* field = data.FindField(fieldName);
    // Compares with the dataset's own old value. A recorded change found below has the last word
    // and can set the colour back, as when 10 became 12 and then 10 again.
    if (field && data.GetUpdateStatus() == UpdateStatus::Modified && fieldName != kAuthorNoteCopy &&
        TextOf(field->OldValue()) != TextOf(field->Value()))
      color = kChangedCellColor;
    Variant oldValue;
    if (field && LocateFieldChange(data, fieldName, {kModified, kSourceNotFound}, oldValue))
      color = TextOf(oldValue) != TextOf(field->Value()) ? kChangedCellColor : incoming;
  }
  if (color != incoming) return color;
  // With header state 0, records that carry a status or changed details keep their colour; the
  // others go on to the check for dimming.
  if (headerState_ == 0 && (status != 0 || IntOf(data, kChangedDetailCount) != 0)) return color;
  ComPtr<ILayer> handbook = Handbook();
  if (!handbook) return color;
  ComPtr<ILayerCustomizer> customizer = handbook->GetCustomizer();
  if (editable && customizer && customizer->CanModifyField(fieldName, &data, currentRecord)) return color;
  // A missing customizer counts as no permission. White (0x00FFFFFF) on a record with a status
  // darkens to 0x00C3C3C3, as 255 - 60 = 195.
  return status != 0 ? ShiftColor(color, false, kDimmedShift) : kButtonFaceColor;
}

std::string TRequestRecordStyle::OldValueHintOf(TStaticSet& data, const std::string& fieldName) {
  Variant oldValue;
  // Narrower than CellColor: a change row with status kSourceNotFound can colour the cell but
  // gives no hint. A recorded change from an empty value gives the caption line alone.
  if (!LocateFieldChange(data, fieldName, {kModified}, oldValue)) return {};
  return OldValueHint(TextOf(oldValue));
}

}  // namespace mv::requests
