#pragma once
// TLocksHelper: builds empty schemas, locks (with an empty controller set of their own) and
// entries for code that adds locks to schemas (ILocksHelper, engine/layer/uLockItf.h). One
// shared instance is registered as "System.LocksHelper"; the script library "Locks" hands out new
// ones.
//
// Threads: the host thread.

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLocksHelper : public ComImplements<TBaseObject, ILocksHelper> {
 public:
  ComPtr<ILockSchema> CreateLockSchema() override;
  ComPtr<ILockInfo> CreateLock(const std::string& name, int32_t order) override;
  ComPtr<IActionInfo> CreateActionInfo(int32_t layerAction, int32_t lockAction, const std::string& path) override;
  ComPtr<IFieldInfo> CreateFieldInfo(const std::string& fieldName, int32_t lockAction) override;
};

}  // namespace mv
