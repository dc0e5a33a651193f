/*
 * Keeps a schema's locks sorted by their order and stamps the schema with a fresh revision when it
 * is created and after each lock added or removed. Both constructors pass their locks through
 * AddLockInfo, so the sorting rule lives in one place. Change the list through AddLockInfo and
 * RemoveLockInfo, not through GetLockList, which bypasses sorting and revision.
 */
#include "workflow/locks/uLockSchema.h"

#include <atomic>
#include <set>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "workflow/locks/uLockMetaItf.h"

namespace mv {

namespace {
// The first number handed out is 1, so 0 never denotes a constructed schema.
std::atomic<int64_t> lastRevision{0};
}  // namespace

void TEntityBasedLockSchema::Revise() { revision_ = ++lastRevision; }

TEntityBasedLockSchema::TEntityBasedLockSchema(IList* locks) {
  Revise();
  if (!locks) return;
  for (int32_t i = 0; i < locks->Size(); ++i) AddLockInfo(QueryAs<ILockInfo>(locks->Get(i)));
}

TEntityBasedLockSchema::TEntityBasedLockSchema(ILockSchemaMetaRec& record) {
  Revise();
  InitLocks(record);
}

void TEntityBasedLockSchema::AddLockInfo(ComPtr<ILockInfo> lock) {
  const int32_t order = lock->GetOrder();
  // The strict comparison stops at the first equal order: adding 20 to 30, 20, 10 gives position
  // 1, ahead of the old 20.
  int32_t at = 0;
  while (at < locks_->Size() && GetLock(at)->GetOrder() > order) ++at;
  locks_->Insert(at, lock);
  Revise();
}

void TEntityBasedLockSchema::RemoveLockInfo(ILockInfo* lock) {
  const int32_t at = locks_->IndexOf(lock);
  if (at < 0)
    throw EBaseException(ClassName(), "Неп удалось удалить объект ILockInfo из схемы блокировок", "RemoveLockInfo");
  locks_->Delete(at);
  Revise();
}

void TEntityBasedLockSchema::InitLocks(ILockSchemaMetaRec& record) {
  auto factory = ObjectFactory()->GetFactory(kLocksFactoryName);
  auto rows = record.GetLocks();
  for (int32_t i = 0; i < rows->Size(); ++i) {
    const std::string name = QueryAs<ILockMetaRec>(rows->Get(i))->GetName();
    ComPtr<IUnknown> lock;
    // A missing factory ends in the same exception as a lock that cannot be built.
    if (!factory || !factory->CreateObjectGetItf(name, ILockInfo::IID, lock))
      throw EBaseException(ClassName(), "Не удалось создать блокировку под именем " + name, "InitLocks");
    AddLockInfo(lock.As<ILockInfo>());
  }
}

ComPtr<IList> TEntityBasedLockSchema::GetOwnedObjects() {
  auto children = MakeCom<TArrayList>();
  std::set<std::string> seen;
  // Walking in list order makes the lock with the highest order represent its name.
  for (int32_t i = 0; i < GetLockCount(); ++i) {
    auto lock = GetLock(i);
    if (seen.insert(lock->GetName()).second) children->Add(lock);
  }
  return children;
}

std::string TEntityBasedLockSchema::GetOwnedObjectNames() {
  std::string names;
  auto children = GetOwnedObjects();
  for (int32_t i = 0; i < children->Size(); ++i) names += QueryAs<ILockInfo>(children->Get(i))->GetName() + "\r\n";
  return names;
}

}  // namespace mv
