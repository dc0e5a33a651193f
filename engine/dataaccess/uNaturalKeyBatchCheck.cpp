#include "engine/dataaccess/uNaturalKeyBatchCheck.h"

#include <unordered_map>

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

}  // namespace

TNaturalKeyBatchCheck::TNaturalKeyBatchCheck(IModifyRecordQuery& checkQuery, const std::vector<NaturalKeyField>& fields,
                                             TStaticSet& data, ComPtr<IQueryManager> manager)
    : query_(checkQuery), fields_(fields), data_(data), manager_(std::move(manager)) {}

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

  const std::vector<TChangeLogEntry> log = data_.ChangeLog();
  std::vector<std::string> keys(log.size());
  std::unordered_map<std::string, int> pending;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].status != ChangeStatus::Deleted) ++pending[keys[i] = LooseKey(fields_, log[i].buffer)];
  std::vector<RecBuf> inserted;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].status == ChangeStatus::Inserted && pending[keys[i]] == 1) inserted.push_back(log[i].buffer);
  AskInStatements(inserted);
}

void TNaturalKeyBatchCheck::AskInStatements(const std::vector<RecBuf>& records) {
  if (records.empty()) return;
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
  auto conditions = MakeCom<TConditionConstructor>();
  std::vector<Variant> anyKey;
  anyKey.reserve(to - from);
  for (size_t i = from; i < to; ++i) {
    std::vector<Variant> parts;
    for (const NaturalKeyField& field : fields_) {
      const bool empty = field.param->AsString(records[i]).empty();
      parts.emplace_back(empty ? field.null : EqualsValueCondition(field.column, field.param->GetParamData(records[i])));
    }
    anyKey.emplace_back(conditions->CreateCondition(coAnd, parts));
  }
  // The scope's values are read from the first record: every record of the group has them.
  if (RunCheckQuery(query_, conditions->CreateCondition(coOr, anyKey), records[from], records[from])) {
    for (size_t i = from; i < to; ++i) pass_->unique.emplace(records[i], KeyText(records[i]));
    return;
  }
  if (to - from == 1) return;
  const size_t middle = from + (to - from) / 2;
  Ask(records, from, middle);
  Ask(records, middle, to);
}

std::string TNaturalKeyBatchCheck::KeyText(RecBuf record) const {
  std::string key;
  for (const NaturalKeyField& field : fields_)
    AppendPart(key, field.param->IsNull(record) ? std::string("N") : "V" + field.param->AsString(record));
  return key;
}

}  // namespace mv
