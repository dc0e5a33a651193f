#pragma once
// Locks of a view of a document form: rules that make fields, insertion, deletion or the
// details of a record read-only while a cause holds (a cause field is filled, or has a given
// value). A cause field may sit on the view's own level or on an upper one: each leading
// "Caption." of its name goes one level up, a leading "Root." goes to the top; any other prefix
// is dropped.
//
// A locks control may cache its answers per record (by the view's "ID"): the cache keeps one
// row per record asked about, with a 0/1 column for every field the view had when the control
// was made (fields added later are never locked through the cache). RefreshRecord recomputes
// the current record's row, ClearCache forgets every row.
// Errors: a view without "ID" makes the control fail with the dataset's field-not-found error;
// a cause field missing from its dataset fails likewise; a cause level outside the level list
// raises "Ошибка в описании блокировки: поле "%s" ссылается на отсутствующий уровень %d".
// Threads: the host's GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

// Bits of TLocksControl::IsDetailLocked.
inline constexpr int32_t kDetailInsertLock = 2;
inline constexpr int32_t kDetailDeleteLock = 4;

// The datasets of the levels above a view: entry 0 the top (the caption).
using TLevelList = std::vector<TStaticSet*>;

class TLockInfo {
 public:
  TLockInfo(int32_t ownLevel, const std::string& causeFieldText, std::string causeValue, bool hasCauseValue,
            bool lockAllFields, bool lockDelete, bool lockInsert, bool lockDetails, bool lockDetailsInsert,
            bool lockDetailsDelete);

  void AddExceptField(std::string name) { exceptFields_.push_back(std::move(name)); }
  // Whether the cause holds for the current records; remembered as Active.
  bool Evaluate(TStaticSet& view, const TLevelList& levels);
  bool LocksField(const std::string& fieldName) const;

  const std::string& CauseField() const { return causeField_; }
  int32_t CauseLevel() const { return causeLevel_; }
  bool Active() const { return active_; }
  bool LockDelete() const { return lockDelete_; }
  bool LockInsert() const { return lockInsert_; }
  bool LockDetails() const { return lockDetails_; }
  bool LockDetailsInsert() const { return lockDetailsInsert_; }
  bool LockDetailsDelete() const { return lockDetailsDelete_; }

 private:
  std::string causeField_;
  bool hasCauseValue_;
  std::string causeValue_;
  int32_t causeLevel_;
  int32_t ownLevel_;
  bool lockAllFields_;
  std::vector<std::string> exceptFields_;
  bool lockDelete_, lockInsert_, lockDetails_, lockDetailsInsert_, lockDetailsDelete_;
  bool active_ = false;
};

class TLocksControl {
 public:
  // `view` is the view's dataset and outlives the control, as do the datasets `levels` lists.
  TLocksControl(TStaticSet& view, bool useCache, const TLevelList& levels);
  TLocksControl(const TLocksControl&) = delete;
  TLocksControl& operator=(const TLocksControl&) = delete;

  void AddRule(std::unique_ptr<TLockInfo> rule) { rules_.push_back(std::move(rule)); }
  bool IsFieldLocked(const std::string& fieldName);
  bool IsInsertLocked();
  bool IsDeleteLocked();
  // `flags`: kDetailInsertLock, kDetailDeleteLock.
  bool IsDetailLocked(int32_t flags);
  void RefreshRecord();
  void ClearCache();

 private:
  bool FieldLockedByRules(const std::string& fieldName);
  // Positions the cache on the current record's row, adding it when missing (or `recompute`).
  void CacheCurrentRecord(bool recompute);

  std::vector<std::unique_ptr<TLockInfo>> rules_;
  bool useCache_;
  TStaticSet cache_;
  TField* cacheId_ = nullptr;
  TField& viewId_;
  TStaticSet& view_;
  TLevelList levels_;
};

}  // namespace mv::documents
