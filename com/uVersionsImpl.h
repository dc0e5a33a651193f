#pragma once
// The script library "Versions" (ID 20001): the data versions and assemblies of the versioning
// subsystem for scripts, through the versions helper and the version locker
// (platform/orvanta/uVersionsHelperItf.h, uVersionLockerItf.h).
//
//   constants "опцКопироватьПодчиненныеСборки" = "1", "опцКопироватьВерсии" = "2"
//   global  1 "Версионность"(): a new versions helper (class 1060)
//           2 "БлокировщикВерсий"(): the registered "VersionLocker" (class 1070), an empty object
//             when there is none
//   1010 "ТипСборки", 1020 "Сборка", 1030 "Версия", 1040 "ВерсияВСборке", 1050 "ПодчиненнаяСборка":
//             the definitions' properties (entities of CoreBase's "Сущность")
//   1060 "Версии": the helper's operations; optional arguments are chosen by the argument count,
//             and a count outside a member's range is not handled
//   1070 "БлокировкиВерсий": the locker's three operations
// Reads of "Версия" on an object that is no version are not handled; other classes raise the
// cast error on a wrong object. "Некопируемая" is read only.

#include "com/uCoreBaseImpl.h"

namespace mv {

class TVersionsImpl : public TBaseImpl {
 public:
  static constexpr uint16_t kLibraryId = 20001;
  enum TClassId : uint16_t {
    clsAssemblyType = 1010,
    clsAssembly = 1020,
    clsVersion = 1030,
    clsVersionInAssembly = 1040,
    clsSubAssembly = 1050,
    clsVersions = 1060,
    clsVersionLocks = 1070,
  };

 protected:
  uint16_t LibraryId() const override { return kLibraryId; }
  void DeclareLibraryConstants(TScriptDeclarations& declare) override;
  void DeclareLibraryTypes(TScriptDeclarations& declare) override;
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;
  bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override;

 private:
  // The object a script assigns, as the interface of the member's class (the cast error otherwise).
  template <class I>
  static ComPtr<I> Assigned(IScriptCallContext& context) {
    return CastOrRaise<I>(context.GetValueVariant().AsUnknown());
  }
};

}  // namespace mv
