/*
 * Carries the script engine's calls into a library and turns what the library raises into failure
 * codes. The declaring entries wrap the engine's declarer and pass it to the library's overrides.
 * Invoke and InvokeSet differ only in the member function they give Dispatch, which checks the
 * object of a class member before the library sees the call. The defaults declare nothing and know
 * no member.
 */
#include "com/uCoreBaseImpl.h"

#include <fmt/format.h>

#include "com/uScriptTypeSearch.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
// The engine's answers to Invoke and InvokeSet.
constexpr int16_t kHandled = -1;
constexpr int16_t kNotHandled = 0;

// What the engine hands a library must be there.
template <class I>
I& Required(I* given) {
  // Raised inside the callers' ComBoundary, so a null pointer comes back to the engine as a
  // failure code instead of being dereferenced.
  if (!given) throw EComError(E_POINTER, HResultText(E_POINTER));
  return *given;
}
}  // namespace

HRESULT TBaseImpl::GetLibraryId(uint16_t& id) {
  return ComBoundary([&] { id = LibraryId(); });
}

HRESULT TBaseImpl::DeclareConstants(IScriptDeclarer* declarer) {
  return ComBoundary([&] {
    TScriptDeclarations declare(Required(declarer));
    DeclareLibraryConstants(declare);
  });
}

HRESULT TBaseImpl::DeclareTypes(IScriptDeclarer* declarer) {
  return ComBoundary([&] {
    TScriptDeclarations declare(Required(declarer));
    DeclareLibraryTypes(declare);
  });
}

HRESULT TBaseImpl::Invoke(IScriptCallContext* context, int32_t memberId, uint16_t classId, uint16_t argCount,
                          int16_t& handled) {
  return Dispatch(&TBaseImpl::InvokeMember, context, memberId, classId, argCount, handled);
}

HRESULT TBaseImpl::InvokeSet(IScriptCallContext* context, int32_t memberId, uint16_t classId, uint16_t argCount,
                             int16_t& handled) {
  return Dispatch(&TBaseImpl::InvokeSetMember, context, memberId, classId, argCount, handled);
}

HRESULT TBaseImpl::Dispatch(TMemberCall call, IScriptCallContext* context, int32_t memberId, uint16_t classId,
                            uint16_t argCount, int16_t& handled) {
  // Set before the boundary, so a call that raises also leaves the answer at "not handled".
  handled = kNotHandled;
  return ComBoundary([&] {
    // Class ID 0 is a global function and has no object to check. For other classes the check
    // comes first, so a missing object raises even when the member ID is unknown to the library.
    if (classId != 0) CheckSelf(Required(context), memberId, classId);
    handled = (this->*call)(Required(context), memberId, classId, argCount) ? kHandled : kNotHandled;
  });
}

void TBaseImpl::DeclareLibraryConstants(TScriptDeclarations&) {}
void TBaseImpl::DeclareLibraryTypes(TScriptDeclarations&) {}
bool TBaseImpl::InvokeMember(IScriptCallContext&, int32_t, uint16_t, uint16_t) { return false; }
bool TBaseImpl::InvokeSetMember(IScriptCallContext&, int32_t, uint16_t, uint16_t) { return false; }

void TBaseImpl::CheckSelf(IScriptCallContext& context, int32_t memberId, uint16_t classId) {
  if (context.GetSelf()) return;
  auto search = MakeCom<TSearchTypeInfoForImpl>(ComPtr<IScriptLibrary>(this));
  bool found = false;
  std::string className, memberName;
  // The names only dress the message: a library that cannot tell them still reports the call.
  if (Succeeded(search->Find(classId, memberId, found))) {
    search->GetClassName(className);
    search->GetMemberName(memberName);
  }
  // When the search fails both names stay empty and the message ends in "[.]".
  throw EBaseException("TBaseImpl", fmt::format("АБЛ: попытка вызвать метод у несуществующего объекта [{}.{}]",
                                                className, memberName));
}

// The index counts from 0: with 2 arguments passed, index 1 is read and index 2 gives an empty
// string.
std::string TBaseImpl::OptionalArgStr(IScriptCallContext& context, uint16_t argCount, int index) {
  return index < argCount ? context.ArgStr(index) : std::string();
}

void TBaseImpl::RaiseCastError() { throw EComError(E_NOINTERFACE, HResultText(E_NOINTERFACE)); }

}  // namespace mv
