#pragma once
// The frame of the script libraries that extend the embedded script language with the engine
// ("CoreBase", "LayersDataFlow", "Encoding", ...). Every library derives from TBaseImpl and
// overrides LibraryId, DeclareLibraryTypes, InvokeMember and, where it has writable members,
// InvokeSetMember.
//
// TBaseImpl is the library's COM face to the engine (IScriptLibrary, uAblScriptLibraryItf.h):
//   - each operation runs inside a COM boundary: what the library raises reaches the engine as
//     a failure code with the message as error information, and the engine raises it in the
//     script at the calling line;
//   - a call of a class member (class ID not 0) is checked first: on a missing object
//     (GetSelf answers nothing) it raises "АБЛ: попытка вызвать метод у несуществующего
//     объекта [<Класс>.<Член>]" with the names the library declared (CheckSelf), so a library's
//     member handlers always have their object;
//   - Invoke and InvokeSet answer whether the library knows the member; an ID it does not know
//     is answered "not handled" and raises nothing.
//
// Libraries hold no state between calls: the engine may make a new one whenever it likes.
// Threads: the engine calls a library on the thread that made it (single-threaded model).

#include <cstdint>
#include <string>

#include "com/uScriptDeclarations.h"
#include "com/automation/uServerObjects.h"
#include "platform/host/uAblScriptLibraryItf.h"

namespace mv {

class TBaseImpl : public ComImplements<TServerObjectRoot, IScriptLibrary> {
 public:
  // IScriptLibrary: the engine's entries, each forwarding to the library's own operation.
  HRESULT GetLibraryId(uint16_t& id) final;
  HRESULT DeclareConstants(IScriptDeclarer* declarer) final;
  HRESULT DeclareTypes(IScriptDeclarer* declarer) final;
  HRESULT Invoke(IScriptCallContext* context, int32_t memberId, uint16_t classId, uint16_t argCount,
                 int16_t& handled) final;
  HRESULT InvokeSet(IScriptCallContext* context, int32_t memberId, uint16_t classId, uint16_t argCount,
                    int16_t& handled) final;

 protected:
  // The library's ID; other libraries name its classes as ID × 65536 + class ID.
  virtual uint16_t LibraryId() const = 0;
  // Named constants; none by default.
  virtual void DeclareLibraryConstants(TScriptDeclarations& declare);
  // Global functions first (Globals()), then each class with its members, in a fixed order.
  virtual void DeclareLibraryTypes(TScriptDeclarations& declare);
  // Performs a call: a global function for class ID 0, else a member of the class on the
  // object from GetSelf (present: CheckSelf ran). `argCount` arguments were passed. True when
  // the library knows the member.
  virtual bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount);
  // Performs an assignment to a writable member; the value is the context's GetValue... operations.
  virtual bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount);

  // Raises the missing-object message when the call has no object.
  void CheckSelf(IScriptCallContext& context, int32_t memberId, uint16_t classId);

  // The object of the call as the interface its class wraps; raises the cast error
  // (E_NOINTERFACE, "Интерфейс не поддерживается") when it does not answer it.
  template <class I>
  static ComPtr<I> SelfAs(IScriptCallContext& context) {
    return CastOrRaise<I>(context.GetSelf());
  }
  template <class I>
  static ComPtr<I> CastOrRaise(const ComPtr<IUnknown>& object) {
    ComPtr<I> cast = object ? object.As<I>() : ComPtr<I>();
    if (!cast) RaiseCastError();
    return cast;
  }
  // An optional string argument: empty when fewer than index + 1 arguments were passed.
  static std::string OptionalArgStr(IScriptCallContext& context, uint16_t argCount, int index);

 private:
  using TMemberCall = bool (TBaseImpl::*)(IScriptCallContext&, int32_t, uint16_t, uint16_t);
  // Checks the object of a class member, then performs the call in the COM boundary.
  HRESULT Dispatch(TMemberCall call, IScriptCallContext* context, int32_t memberId, uint16_t classId,
                   uint16_t argCount, int16_t& handled);
  [[noreturn]] static void RaiseCastError();
};

}  // namespace mv
