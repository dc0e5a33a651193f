#pragma once
// TEntityBasedLockSchema: the ordered locks that govern a layer and the details of its document
// (ILockSchema, engine/layer/uLockItf.h). The list is kept in descending order of the locks'
// order; a lock added later goes before the locks that already have its order, and adding a
// lock twice lists it twice. As an owner of objects it lists each lock name once (the first lock
// of the name) and the distinct names one per line, each line ended by a line break.
//
// Threads: the host thread.

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

struct ILockSchemaMetaRec;

inline constexpr const char* kLocksFactoryName = "System.Locks";

// A number that changes whenever the schema's list changes (a lock added or removed), unique
// among all schemas of the process: per-record lock states kept under one revision are stale
// under any other.
struct ILockSchemaRevision : virtual IUnknown {
  MV_INTERFACE("{22D8C0FA-E783-46DD-B516-2D287A577671}", IUnknown);
  virtual int64_t GetRevision() = 0;
};

class TEntityBasedLockSchema : public ComImplements<TEventedObject, ILockSchema, IOwnedObjects, ILockSchemaRevision> {
 public:
  // Adds the locks one by one, in list order.
  explicit TEntityBasedLockSchema(IList* locks = nullptr);
  // Builds every lock of the record's rows by name through "System.Locks", in row order. A lock
  // that cannot be built raises "Не удалось создать блокировку под именем <name>" (method
  // "InitLocks"); the locks added before stay.
  explicit TEntityBasedLockSchema(ILockSchemaMetaRec& record);

  int32_t GetLockCount() override { return locks_->Size(); }
  ComPtr<ILockInfo> GetLock(int32_t index) override { return QueryAs<ILockInfo>(locks_->Get(index)); }
  ComPtr<IList> GetLockList() override { return locks_; }
  void AddLockInfo(ComPtr<ILockInfo> lock) override;
  void RemoveLockInfo(ILockInfo* lock) override;

  ComPtr<IList> GetOwnedObjects() override;
  std::string GetOwnedObjectNames() override;
  int64_t GetRevision() override { return revision_; }

 private:
  void InitLocks(ILockSchemaMetaRec& record);

  // Takes a new process-wide revision number.
  void Revise();

  ComPtr<TArrayList> locks_ = MakeCom<TArrayList>();
  int64_t revision_ = 0;
};

}  // namespace mv
