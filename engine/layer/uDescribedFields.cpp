/*
 * Answers questions about a layer's field descriptions from a cache that is checked against a
 * stamp of the description rows. A question first makes sure the right description is watched,
 * then lets KeptAnswersHold compare stamps and drop outdated answers, and only then uses a kept
 * answer or scans the rows. Without a stamp nothing is kept and the rows are scanned again. The
 * scans read record buffers directly and leave the dataset's cursor where it was.
 */
#include "engine/layer/uDescribedFields.h"

#include "platform/belmaro/uText.h"

namespace mv {

namespace {
constexpr int32_t kTypeGeneratedID = 15;
}  // namespace

// answeredAt_ may keep its old stamp: the answers are gone, so a chance match with the next
// description's stamp finds nothing outdated to return.
void TDescribedFields::Forget() {
  watched_ = nullptr;
  changes_ = nullptr;
  answers_.clear();
  defaults_ = nullptr;
  generated_ = nullptr;
}

void TDescribedFields::Watch(const ComPtr<ILayerFieldsDescription>& fields) {
  // Answers belong to one description, so they go before another is watched, even if both would
  // give the same stamp.
  Forget();
  watched_ = fields;
  changes_ = QueryAs<IFieldsDescriptionChanges>(fields.Get());
}

bool TDescribedFields::KeptAnswersHold(TStaticSet& rows) {
  const std::optional<TFieldsRowsStamp> now = StampOfRows(changes_.Get(), rows);
  // A missing stamp also clears everything, so answers from before notifications were held back
  // cannot return once stamps are available again.
  if (!now || *now != answeredAt_) {
    answers_.clear();
    defaults_ = nullptr;
    generated_ = nullptr;
    answeredAt_ = now.value_or(TFieldsRowsStamp{});
  }
  return now.has_value();
}

const TDescribedFields::Field* TDescribedFields::Find(const ComPtr<ILayerFieldsDescription>& fields,
                                                      const std::string& fieldName) {
  if (!fields) return nullptr;
  // Identity is compared by address. watched_ holds a reference, so the address cannot be reused
  // by a new description while it is watched.
  if (fields.Get() != watched_.Get()) Watch(fields);
  TStaticSet& rows = fields->Data();
  if (!KeptAnswersHold(rows)) {
    // Stored in a member because the caller gets a pointer into it; the next unkept answer
    // overwrites it.
    unkept_ = ReadRow(rows, fieldName);
    return unkept_ ? &*unkept_ : nullptr;
  }
  auto known = answers_.find(fieldName);
  // A miss is kept too, as an empty optional, so an undescribed name is not scanned for again. The
  // key is the name as asked: "Sum" and "SUM" take two entries with equal answers.
  if (known == answers_.end()) known = answers_.emplace(fieldName, ReadRow(rows, fieldName)).first;
  return known->second ? &*known->second : nullptr;
}

// Hands out shared ownership of an immutable list. Dropping the kept list only releases this
// object's reference, so a caller still walking it is not disturbed.
template <class List, class Read>
List TDescribedFields::KeptList(const ComPtr<ILayerFieldsDescription>& fields, List& kept, Read read) {
  using Items = typename List::element_type;
  if (!fields) return std::make_shared<Items>();
  if (fields.Get() != watched_.Get()) Watch(fields);
  TStaticSet& rows = fields->Data();
  if (!KeptAnswersHold(rows)) return std::make_shared<Items>(read(rows));
  // Filled on first demand after a drop, so asking for defaults does not scan for generated
  // fields, and the reverse.
  if (!kept) kept = std::make_shared<Items>(read(rows));
  return kept;
}

TDescribedFields::Defaults TDescribedFields::DefaultValues(const ComPtr<ILayerFieldsDescription>& fields) {
  return KeptList(fields, defaults_, &ReadDefaults);
}

TDescribedFields::GeneratedList TDescribedFields::GeneratedFields(const ComPtr<ILayerFieldsDescription>& fields) {
  return KeptList(fields, generated_, &ReadGenerated);
}

std::vector<TDescribedFields::Default> TDescribedFields::ReadDefaults(TStaticSet& rows) {
  std::vector<Default> defaults;
  const TSector values = rows.FindSector("DefaultValue");
  const TSector names = rows.FindSector("FieldName");
  const TSector types = rows.FindSector("FieldType");
  // One absent column makes the whole list empty rather than giving entries with parts missing.
  if (!values || !names || !types) return defaults;
  for (RecBuf row : rows.ViewRecords()) {
    if (values.IsNull(row)) continue;
    std::string text = values.AsString(row);
    if (text.empty()) continue;
    defaults.push_back({names.AsString(row), static_cast<int32_t>(types.AsInteger(row)), std::move(text)});
  }
  return defaults;
}

std::vector<TDescribedFields::Generated> TDescribedFields::ReadGenerated(TStaticSet& rows) {
  std::vector<Generated> generated;
  const TSector names = rows.FindSector("FieldName");
  const TSector types = rows.FindSector("FieldType");
  const TSector generators = rows.FindSector("ClsName");
  if (!names || !types || !generators) return generated;
  for (RecBuf row : rows.ViewRecords()) {
    if (types.IsNull(row) || types.AsInteger(row) != kTypeGeneratedID) continue;
    // A row without a generator is still listed, with an empty name, so the caller has to handle
    // that case.
    generated.push_back({names.AsString(row), generators.IsNull(row) ? std::string() : generators.AsString(row)});
  }
  return generated;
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
    // Text columns are compared in their storage; other kinds are converted first. The first match
    // ends the scan: asked for "sum", a row named "Sum" answers, and the returned name is "Sum".
    if (!(textNames ? SameText(nameColumn.Text(row), fieldName) : SameText(names.AsString(row), fieldName))) continue;
    return Field{names.AsString(row), types.IsNull(row) ? 0 : static_cast<int32_t>(types.AsInteger(row)),
                 roles.IsNull(row) ? 0 : static_cast<int32_t>(roles.AsInteger(row)),
                 !validates.IsNull(row) && validates.AsInteger(row) != 0};
  }
  return std::nullopt;
}

}  // namespace mv
