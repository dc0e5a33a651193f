#include "platform/zelmar5/uRecordFinder.h"

#include <algorithm>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// Field names as Locate reads them: separated by ";" or ",".
std::vector<std::string> FieldNamesOf(std::string_view text) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ';' && text[i] != ',') continue;
    std::string name = Trim(text.substr(start, i - start));
    if (!name.empty()) names.push_back(std::move(name));
    start = i + 1;
  }
  return names;
}

}  // namespace

TRecordFinder::TRecordFinder(TStaticSet& set, std::string_view leadingField) : set_(set), leadingField_(leadingField) {
  const TField* field = set_.FindField(leadingField_);
  if (!field) return;
  const Column& column = set_.Relation().ColumnAt(field->Index());
  if (column.Kind() != StorageKind::Text) return;
  leading_ = &column;
  for (RecBuf record : set_.RecordBuffers())
    if (!column.IsNull(record)) records_[std::string(column.Text(record))].push_back(record);
}

void TRecordFinder::Note(RecBuf record) {
  if (!leading_ || !set_.Relation().IsRecord(record) || leading_->IsNull(record)) return;
  std::vector<RecBuf>& bucket = records_[std::string(leading_->Text(record))];
  if (std::find(bucket.begin(), bucket.end(), record) == bucket.end()) bucket.push_back(record);
}

// Whether the hash answers the search as Locate would: the leading field first, every field a
// text, every value present (Locate matches a null or empty value with null fields only).
bool TRecordFinder::Hashed(const std::vector<std::string>& names, const std::vector<Variant>& values) const {
  if (!leading_ || names.empty() || names.size() != values.size()) return false;
  if (&set_.Relation().ColumnAt(set_.FieldByName(names[0]).Index()) != leading_) return false;
  for (size_t i = 0; i < names.size(); ++i) {
    if (values[i].IsNullOrEmpty()) return false;
    if (set_.Relation().ColumnAt(set_.FieldByName(names[i]).Index()).Kind() != StorageKind::Text) return false;
  }
  return true;
}

bool TRecordFinder::Matches(RecBuf record, const std::vector<const Column*>& columns,
                            const std::vector<std::string>& texts) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i]->IsNull(record) || columns[i]->Text(record) != texts[i]) return false;
  return true;
}

bool TRecordFinder::Locate(std::string_view fieldNames, const Variant& values) {
  const std::vector<std::string> names = FieldNamesOf(fieldNames);
  std::vector<Variant> wanted;
  if (values.IsArray()) wanted = values.Array().Items();
  else wanted.push_back(values);
  // An edit in progress would be posted first: it may change what the hash knows.
  if (!set_.Active() || set_.State() != DataSetState::Browse || !Hashed(names, wanted))
    return set_.Locate(fieldNames, values);

  std::vector<const Column*> columns;
  std::vector<std::string> texts;
  for (size_t i = 0; i < names.size(); ++i) {
    columns.push_back(&set_.Relation().ColumnAt(set_.FieldByName(names[i]).Index()));
    texts.push_back(wanted[i].AsString());
  }
  const auto bucket = records_.find(texts[0]);
  if (bucket == records_.end()) return false;
  RecBuf found = kNoBuffer;
  for (RecBuf record : bucket->second) {
    if (record == found || !set_.Relation().IsRecord(record) || !Matches(record, columns, texts)) continue;
    if (!set_.BookmarkValid({record, set_.Relation().Generation(record)})) continue;  // not shown
    // Two shown records hold the values: the first in view order is Locate's to find.
    if (found != kNoBuffer) return set_.Locate(fieldNames, values);
    found = record;
  }
  return found != kNoBuffer && set_.GotoRecord(found);
}

}  // namespace mv
