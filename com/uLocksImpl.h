#pragma once
// The script library "Locks" (ID 20003): lock schemas, locks and their entries of the lock
// subsystem (engine/layer/uLockItf.h) for scripts, which create empty schemas and locks, fill
// them and read them back. Nothing is writable by assignment.
//
//   global  1 "СистемаБлокировок"(): a new lock builder (class 1064)
//   1060 "СхемаБлокировок": the number of locks, a lock by index, adding and removing a lock
//   1061 "ДанныеБлокировки": its field and action entries by index and their counts, attributes,
//             the field entry of a name, the action entries of a path (a list), adding and
//             removing entries (member 5 is not declared)
//   1062 "ИнформацияОДействии": layer action code, lock type, path
//   1063 "ИнформацияОПоле": field name, lock type
//   1064 "Блокировки": new schemas, locks, action and field entries
// An object of the wrong kind raises the cast error; errors of the lock objects pass through.

#include "com/uCoreBaseImpl.h"
#include "engine/layer/uLockItf.h"

namespace mv {

class TLocksImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20003;
  enum TClassId : uint16_t {
    clsLockSchema = 1060,
    clsLock = 1061,
    clsActionInfo = 1062,
    clsFieldInfo = 1063,
    clsLocks = 1064,
  };

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;

 private:
  // The members that take lock objects as arguments (the cast error for any other object).
  static bool InvokeSchema(ILockSchema& schema, IScriptCallContext& context, int32_t memberId);
  static bool InvokeLock(ILockInfo& lock, IScriptCallContext& context, int32_t memberId);
  template <class I>
  static ComPtr<I> ArgAs(IScriptCallContext& context, int index) {
    return CastOrRaise<I>(context.ArgObject(index));
  }
};

}  // namespace mv
