/*
 * Decides whether fields, insertion, deletion or details of the current record are locked, by
 * testing each rule's cause against the dataset of its level. A rule is evaluated first and keeps
 * the outcome, which its field test then reads, so the two must run in that order. Field questions
 * go either straight to the rules or through a row of 0/1 answers per record; insert, delete and
 * detail questions evaluate the rules on every call.
 */
#include "metaeditors/documents/uViewLocks.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TLockInfo";

}  // namespace

TLockInfo::TLockInfo(int32_t ownLevel, const std::string& causeFieldText, std::string causeValue, bool hasCauseValue,
                     bool lockAllFields, bool lockDelete, bool lockInsert, bool lockDetails, bool lockDetailsInsert,
                     bool lockDetailsDelete)
    : hasCauseValue_(hasCauseValue),
      causeValue_(std::move(causeValue)),
      causeLevel_(ownLevel),
      ownLevel_(ownLevel),
      lockAllFields_(lockAllFields),
      lockDelete_(lockDelete),
      lockDetails_(lockDetails),
      lockDetailsInsert_(lockDetailsInsert),
      lockDetailsDelete_(lockDetailsDelete) {
  // Each "Caption." lowers the level by one and the loop goes on; any other prefix ends it. With
  // own level 2, "Caption.Caption.Sum" gives level 0 and field "Sum". Too many prefixes give a
  // negative level, which is refused only in Evaluate.
  std::string text = causeFieldText;
  for (size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.')) {
    const std::string prefix = text.substr(0, dot);
    text = text.substr(dot + 1);
    if (SameText(prefix, "Caption")) {
      --causeLevel_;
      continue;
    }
    if (SameText(prefix, "Root")) causeLevel_ = 0;
    break;
  }
  causeField_ = text;
  // Inserting records of the own level can only be stopped by a cause above it.
  lockInsert_ = lockInsert && causeLevel_ < ownLevel_;
}

bool TLockInfo::Evaluate(TStaticSet& view, const TLevelList& levels) {
  TStaticSet* source = &view;
  // A cause on the own level is read from `view`, so the level list needs no entry for it.
  if (causeLevel_ != ownLevel_) {
    if (causeLevel_ < 0 || causeLevel_ >= static_cast<int32_t>(levels.size()) || !levels[causeLevel_])
      throw EBaseException(kSender,
                           "Ошибка в описании блокировки: поле \"" + causeField_ + "\" ссылается на отсутствующий уровень " +
                               std::to_string(causeLevel_),
                           "Evaluate");
    source = levels[causeLevel_];
  }
  TField& cause = source->FieldByName(causeField_);
  // With a cause value the field's text must match it exactly; without one, any non-null content
  // activates the rule.
  active_ = hasCauseValue_ ? cause.Text() == causeValue_ : !cause.IsNull();
  return active_;
}

bool TLockInfo::LocksField(const std::string& fieldName) const {
  const bool listed = std::find(exceptFields_.begin(), exceptFields_.end(), fieldName) != exceptFields_.end();
  // The exception list works both ways: with lockAllFields_ set, the listed fields stay free and
  // the others lock; without it, only the listed ones lock.
  return active_ && lockAllFields_ != listed;
}

TLocksControl::TLocksControl(TStaticSet& view, bool useCache, const TLevelList& levels)
    : useCache_(useCache), viewId_(view.FieldByName("ID")), view_(view), levels_(levels) {
  if (!useCache_) return;
  for (int i = 0; i < view.FieldCount(); ++i) cache_.AddField(view.Fields(i).FieldName(), FieldType::Integer);
  cache_.SetOptions(cache_.Options() & ~SetOptions::CachedUpdates);
  cache_.Open();
  cache_.SetIndexFieldNames("ID");
  cacheId_ = &cache_.FieldByName("ID");
}

bool TLocksControl::FieldLockedByRules(const std::string& fieldName) {
  bool locked = false;
  for (const auto& rule : rules_) {
    // Evaluated even once a lock is found, so that every rule's remembered state belongs to the
    // current record.
    rule->Evaluate(view_, levels_);
    locked = locked || rule->LocksField(fieldName);
  }
  return locked;
}

void TLocksControl::CacheCurrentRecord(bool recompute) {
  const Variant id = viewId_.Value();
  const bool found = cache_.FindKey({id});
  // An existing row is kept even if a cause has changed since; only a recompute or a cleared cache
  // brings new answers.
  if (found && !recompute) return;
  // Done before Edit or Append, so a cause that raises leaves no half-written row.
  for (const auto& rule : rules_) rule->Evaluate(view_, levels_);
  found ? cache_.Edit() : cache_.Append();
  cacheId_->SetValue(id);
  for (int i = 0; i < cache_.FieldCount(); ++i) {
    TField& field = cache_.Fields(i);
    // This column holds the record's key, not a 0/1 answer.
    if (&field == cacheId_) continue;
    const bool locked =
        std::any_of(rules_.begin(), rules_.end(), [&](const auto& rule) { return rule->LocksField(field.FieldName()); });
    field.SetAsInteger(locked ? 1 : 0);
  }
  cache_.Post();
}

bool TLocksControl::IsFieldLocked(const std::string& fieldName) {
  if (!useCache_) return FieldLockedByRules(fieldName);
  CacheCurrentRecord(false);
  TField* cached = cache_.FindField(fieldName);
  return cached && !cached->IsNull() && cached->AsInteger() == 1;
}

bool TLocksControl::IsInsertLocked() {
  return std::any_of(rules_.begin(), rules_.end(),
                     [&](const auto& rule) { return rule->LockInsert() && rule->Evaluate(view_, levels_); });
}

bool TLocksControl::IsDeleteLocked() {
  return std::any_of(rules_.begin(), rules_.end(),
                     [&](const auto& rule) { return rule->LockDelete() && rule->Evaluate(view_, levels_); });
}

bool TLocksControl::IsDetailLocked(int32_t flags) {
  for (const auto& rule : rules_) {
    const bool active = rule->Evaluate(view_, levels_);
    // LockDetails counts whatever the flags; with flags 2, a rule that only stops detail deletion
    // is passed over.
    if (active && (rule->LockDetails() || ((flags & kDetailInsertLock) && rule->LockDetailsInsert()) ||
                   ((flags & kDetailDeleteLock) && rule->LockDetailsDelete())))
      return true;
  }
  return false;
}

void TLocksControl::RefreshRecord() {
  // Without a cache there is nothing to renew, since each question evaluates the rules afresh.
  if (useCache_) CacheCurrentRecord(true);
}

void TLocksControl::ClearCache() {
  if (!useCache_) return;
  cache_.Close();
  cache_.Open();
}

}  // namespace mv::documents
