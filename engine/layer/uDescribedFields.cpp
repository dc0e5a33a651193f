#include "engine/layer/uDescribedFields.h"

#include "platform/belmaro/uText.h"

namespace mv {

void TDescribedFields::Forget() {
  watched_ = nullptr;
  changes_ = nullptr;
  answers_.clear();
}

void TDescribedFields::Watch(const ComPtr<ILayerFieldsDescription>& fields) {
  Forget();
  watched_ = fields;
  changes_ = QueryAs<IFieldsDescriptionChanges>(fields.Get());
}

bool TDescribedFields::KeptAnswersHold(TStaticSet& rows) {
  const uint64_t change = changes_ ? changes_->RowChanges() : 0;
  const bool heard = change != 0 && !rows.ControlsDisabled() && !rows.InUpdate() &&
                     rows.EventsEnabled(SetEvents::Notifications);
  const uint64_t version = rows.Relation().Version();
  if (!heard || change != answeredAtChange_ || version != answeredAtVersion_) {
    answers_.clear();
    answeredAtChange_ = change;
    answeredAtVersion_ = version;
  }
  return heard;
}

const TDescribedFields::Field* TDescribedFields::Find(const ComPtr<ILayerFieldsDescription>& fields,
                                                      const std::string& fieldName) {
  if (!fields) return nullptr;
  if (fields.Get() != watched_.Get()) Watch(fields);
  TStaticSet& rows = fields->Data();
  if (!KeptAnswersHold(rows)) {
    unkept_ = ReadRow(rows, fieldName);
    return unkept_ ? &*unkept_ : nullptr;
  }
  auto known = answers_.find(fieldName);
  if (known == answers_.end()) known = answers_.emplace(fieldName, ReadRow(rows, fieldName)).first;
  return known->second ? &*known->second : nullptr;
}

// Reads the rows in place: the dataset's notifications run while others may walk the
// description, so its cursor must not move.
std::optional<TDescribedFields::Field> TDescribedFields::ReadRow(TStaticSet& rows, const std::string& fieldName) {
  const TSector names = rows.FindSector("FieldName");
  const TSector types = rows.FindSector("FieldType");
  const TSector roles = rows.FindSector("FieldRole");
  const TSector validates = rows.FindSector("ValidateValues");
  if (!names || !types || !roles || !validates) return std::nullopt;
  // Read in place rather than copying the view and every name.
  const Column& nameColumn = names.GetColumn();
  const bool textNames = nameColumn.Kind() == StorageKind::Text;
  for (RecBuf row : rows.ViewRecords()) {
    if (!(textNames ? SameText(nameColumn.Text(row), fieldName) : SameText(names.AsString(row), fieldName))) continue;
    return Field{names.AsString(row), types.IsNull(row) ? 0 : static_cast<int32_t>(types.AsInteger(row)),
                 roles.IsNull(row) ? 0 : static_cast<int32_t>(roles.AsInteger(row)),
                 !validates.IsNull(row) && validates.AsInteger(row) != 0};
  }
  return std::nullopt;
}

}  // namespace mv
