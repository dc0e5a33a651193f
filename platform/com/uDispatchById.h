#pragma once
// Late-bound access by dispatch ID: what automation clients do when they resolve a member's name
// once and call it many times, and what objects declared in a type library answer.
//
// An object that answers IDispatchById also answers the name-based IDispatch (uDispatch.h); the
// two reach the same members. Both operations are boundary calls: they answer an HRESULT and a
// failure leaves its message as the thread's error information (uHResult.h). Any thread the
// object admits.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/com/uDispatch.h"

namespace mv {

// The dispatch ID IDispatch callers use for "the value of the object" and never for a member.
constexpr int32_t DISPID_UNKNOWN = -1;

struct IDispatchById : virtual IDispatch {
  MV_INTERFACE("{555E16C5-C667-41E8-BB07-513F70F839D3}", IDispatch);
  // The dispatch ID of the member called `name` (without regard to case). Unknown name:
  // DISP_E_UNKNOWNNAME, `dispid` set to DISPID_UNKNOWN.
  virtual HRESULT GetIDsOfNames(std::string_view name, int32_t& dispid) = 0;
  // Calls the member `dispid` as `kind` with `args` in call order (changed in place by members
  // that pass values back); its answer in `result` (Empty for members without one).
  // Unknown ID or a kind the member does not serve: DISP_E_MEMBERNOTFOUND; wrong argument count:
  // DISP_E_BADPARAMCOUNT; a failure of the member: its code (E_FAIL when it carries none).
  virtual HRESULT InvokeById(int32_t dispid, DispatchKind kind, std::vector<Variant>& args, Variant& result) = 0;
};

// The same two calls for C++ callers: a failed code raises EComError carrying the recorded message.
int32_t DispatchIdOf(IDispatchById& object, std::string_view name);
Variant InvokeDispatchId(IDispatchById& object, int32_t dispid, DispatchKind kind, std::vector<Variant>& args);
Variant InvokeDispatchId(IDispatchById& object, int32_t dispid, DispatchKind kind, std::vector<Variant>&& args = {});

}  // namespace mv
