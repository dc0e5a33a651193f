/*
 * Creates empty schemas, locks and entries in memory, without any metadata row.
 */
#include "workflow/locks/uLocksHelper.h"

#include "platform/belmaro/uCollections.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockEntries.h"
#include "workflow/locks/uLockSchema.h"

namespace mv {

ComPtr<ILockSchema> TLocksHelper::CreateLockSchema() { return MakeCom<TEntityBasedLockSchema>(); }

ComPtr<ILockInfo> TLocksHelper::CreateLock(const std::string& name, int32_t order) {
  // Each lock needs two lists of its own, because it keeps them by reference and a shared one
  // would show its entries in several locks. The new lock does not fire until a handler is
  // connected.
  return MakeCom<TSimpleLockInfo>(name, order, MakeCom<TArrayList>(), MakeCom<TArrayList>(),
                                  ComPtr<ILockController>(MakeCom<TLockCtrls>()));
}

ComPtr<IActionInfo> TLocksHelper::CreateActionInfo(int32_t layerAction, int32_t lockAction, const std::string& path) {
  return MakeCom<TSimpleActionInfo>(layerAction, lockAction, path);
}

ComPtr<IFieldInfo> TLocksHelper::CreateFieldInfo(const std::string& fieldName, int32_t lockAction) {
  return MakeCom<TSimpleFieldInfo>(fieldName, lockAction);
}

}  // namespace mv
