/*
 * Registers the CoreBase script library and forwards its declarations, calls and assignments to
 * the functions of the corebase namespace, so changes to its classes belong there.
 */
#include "com/uMainImpl.h"

#include "com/uCoreBaseClasses.h"
#include "com/uScriptLibraryFactories.h"

namespace mv {

namespace {
const TScriptLibraryRegistration registration{"CoreBase", TMainImpl::kClassId, CreateScriptLibrary<TMainImpl>};
}  // namespace

uint16_t TMainImpl::LibraryId() const { return corebase::kLibraryId; }

void TMainImpl::DeclareLibraryTypes(TScriptDeclarations& declare) { corebase::DeclareTypes(declare); }

bool TMainImpl::InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) {
  return corebase::Invoke(context, memberId, classId, argCount);
}

// The argument count is dropped because corebase::InvokeSet takes only the context, member and
// class.
bool TMainImpl::InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) {
  return corebase::InvokeSet(context, memberId, classId);
}

}  // namespace mv
