#include "engine/dataaccess/uNaturalKeyBatchCheck.h"

#include <bit>
#include <unordered_map>

#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"

namespace mv {

struct TNaturalKeyBatchCheck::Pass {
  bool ended = false;
  std::unordered_map<RecBuf, std::string> unique;  // a record known unique → its key text then
};

namespace {

// Each part's length before it, so that no two different keys join into one text.
void AppendPart(std::string& key, const std::string& part) {
  key += std::to_string(part.size());
  key += ':';
  key += part;
}

// A key text two keys share whenever the database could take them for equal: trailing spaces
// and the case of letters do not count, an empty value and a missing one are alike.
std::string LooseKey(const std::vector<NaturalKeyField>& fields, RecBuf record) {
  std::string key;
  for (const NaturalKeyField& field : fields) {
    std::string part = field.param->AsString(record);
    part.erase(part.find_last_not_of(' ') + 1);
    AppendPart(key, UpperCase(part));
  }
  return key;
}

// The values the check query's condition reads from a record.
struct Scope {
  std::vector<Variant> values;
  bool operator==(const Scope& other) const {
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].Identical(other.values[i])) return false;
    return true;
  }
};

struct ScopeHash {
  size_t operator()(const Scope& scope) const {
    size_t hash = 0;
    for (const Variant& value : scope.values) hash = hash * 31 + value.Hash();
    return hash;
  }
};

// A key field's value of the record at one place of a batch statement.
class TPlaceQueryParam : public ComImplements<TAbstractQueryParam> {
 public:
  TPlaceQueryParam(ComPtr<IQueryParam> field, const std::vector<RecBuf>& places, size_t place)
      : ComImplements(field->GetName(), false), field_(std::move(field)), places_(places), place_(place) {}
  Variant GetParamData(RecBuf) override { return field_->GetParamData(places_[place_]); }
  FieldType GetDataType() override { return field_->GetDataType(); }
  std::string AsString(RecBuf) override { return field_->AsString(places_[place_]); }
  bool IsNull(RecBuf) override { return field_->IsNull(places_[place_]); }

 private:
  ComPtr<IQueryParam> field_;
  const std::vector<RecBuf>& places_;
  size_t place_;
};

bool HasEmptyPart(const std::vector<NaturalKeyField>& fields, RecBuf record) {
  for (const NaturalKeyField& field : fields)
    if (field.param->AsString(record).empty()) return true;
  return false;
}

}  // namespace

TNaturalKeyBatchCheck::TNaturalKeyBatchCheck(IModifyRecordQuery& checkQuery, const std::vector<NaturalKeyField>& fields,
                                             TStaticSet& data, ComPtr<IModifyRecordQuery> statement,
                                             ComPtr<IQueryManager> manager)
    : query_(checkQuery),
      fields_(fields),
      data_(data),
      places_(kRecordsPerStatement, kNoBuffer),
      statement_(std::move(statement)),
      manager_(std::move(manager)) {}

bool TNaturalKeyBatchCheck::KnownUnique(RecBuf record) {
  if (!pass_ || pass_->ended) StartPass();
  if (!pass_) return false;
  const auto found = pass_->unique.find(record);
  if (found == pass_->unique.end()) return false;
  const bool unchanged = found->second == KeyText(record);
  pass_->unique.erase(found);
  return unchanged;
}

void TNaturalKeyBatchCheck::StartPass() {
  pass_.reset();
  auto pass = std::make_shared<Pass>();
  manager_->WhenCommitted([weak = std::weak_ptr<Pass>(pass)](bool) {
    if (std::shared_ptr<Pass> ended = weak.lock()) {
      ended->ended = true;
      ended->unique.clear();
    }
  });
  // Outside a bracket every statement is a transaction of its own: nothing holds from one
  // record to the next.
  if (pass->ended) return;
  pass_ = pass;
  AskInStatements(Candidates());
}

// The new records whose key no other pending record of the layer may carry and has no empty
// part (those compare as null or empty, a shape of their own): the rest is asked record by record.
std::vector<RecBuf> TNaturalKeyBatchCheck::Candidates() const {
  const std::vector<TChangeLogEntry> log = data_.ChangeLog();
  std::vector<std::string> keys(log.size());
  std::unordered_map<std::string, int> pending;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].status != ChangeStatus::Deleted) ++pending[keys[i] = LooseKey(fields_, log[i].buffer)];
  std::vector<RecBuf> candidates;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].status == ChangeStatus::Inserted && pending[keys[i]] == 1 && !HasEmptyPart(fields_, log[i].buffer))
      candidates.push_back(log[i].buffer);
  return candidates;
}

void TNaturalKeyBatchCheck::AskInStatements(const std::vector<RecBuf>& records) {
  // One record is asked as cheaply by its own check.
  if (records.size() < 2) return;
  ComPtr<IList> scopeParams = CollectConditionParams(query_.GetCondition().Get());
  std::unordered_map<Scope, size_t, ScopeHash> groupOf;
  std::vector<std::vector<RecBuf>> groups;
  for (RecBuf record : records) {
    Scope scope;
    for (int32_t i = 0; i < scopeParams->Size(); ++i)
      scope.values.push_back(scopeParams->Get(i).As<IQueryParam>()->GetParamData(record));
    const auto [place, added] = groupOf.try_emplace(std::move(scope), groups.size());
    if (added) groups.emplace_back();
    groups[place->second].push_back(record);
  }
  for (const std::vector<RecBuf>& group : groups)
    for (size_t from = 0; from < group.size(); from += kRecordsPerStatement)
      Ask(group, from, std::min(group.size(), from + kRecordsPerStatement));
}

void TNaturalKeyBatchCheck::Ask(const std::vector<RecBuf>& records, size_t from, size_t to) {
  if (NoRowCarries(records, from, to)) {
    for (size_t i = from; i < to; ++i) pass_->unique.emplace(records[i], KeyText(records[i]));
    return;
  }
  if (to - from == 1) return;
  const size_t middle = from + (to - from) / 2;
  Ask(records, from, middle);
  Ask(records, middle, to);
}

bool TNaturalKeyBatchCheck::NoRowCarries(const std::vector<RecBuf>& records, size_t from, size_t to) {
  const size_t places = std::bit_ceil(to - from);
  for (size_t place = 0; place < places; ++place) places_[place] = records[std::min(from + place, to - 1)];
  Shape& shape = ShapeOf(places);
  statement_->SetCondition(shape.condition);
  statement_->SetParams(shape.prepared);
  // The scope's values are read from the first record: every record of the list has them.
  const bool none = statement_->GetProcessor()->ProcessQuery(statement_.Get(), records[from], records[from]);
  shape.prepared = statement_->GetParams();
  return none;
}

TNaturalKeyBatchCheck::Shape& TNaturalKeyBatchCheck::ShapeOf(size_t places) {
  const size_t index = static_cast<size_t>(std::countr_zero(places));
  if (shapes_.size() <= index) shapes_.resize(index + 1);
  Shape& shape = shapes_[index];
  if (shape.condition) return shape;
  auto conditions = MakeCom<TConditionConstructor>();
  std::vector<Variant> anyKey;
  for (size_t place = 0; place < places; ++place) {
    std::vector<Variant> parts;
    for (const NaturalKeyField& field : fields_)
      parts.emplace_back(EqualsParamCondition(field.column, MakeCom<TPlaceQueryParam>(field.param, places_, place)));
    anyKey.emplace_back(conditions->CreateCondition(coAnd, parts));
  }
  shape.condition = AndConditions(query_.GetCondition(), conditions->CreateCondition(coOr, anyKey));
  return shape;
}

std::string TNaturalKeyBatchCheck::KeyText(RecBuf record) const {
  std::string key;
  for (const NaturalKeyField& field : fields_)
    AppendPart(key, field.param->IsNull(record) ? std::string("N") : "V" + field.param->AsString(record));
  return key;
}

}  // namespace mv
