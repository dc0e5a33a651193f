/*
 * Wraps the HRESULT calls of IDispatchById for C++ callers, passing each code through CheckHResult
 * so that failures arrive as exceptions.
 */
#include "platform/com/uDispatchById.h"

namespace mv {

int32_t DispatchIdOf(IDispatchById& object, std::string_view name) {
  int32_t dispid = DISPID_UNKNOWN;
  CheckHResult(object.GetIDsOfNames(name, dispid));
  return dispid;
}

Variant InvokeDispatchId(IDispatchById& object, int32_t dispid, DispatchKind kind, std::vector<Variant>& args) {
  Variant result;
  CheckHResult(object.InvokeById(dispid, kind, args, result));
  return result;
}

// The named `args` is an lvalue, so this reaches the overload above instead of recursing.
Variant InvokeDispatchId(IDispatchById& object, int32_t dispid, DispatchKind kind, std::vector<Variant>&& args) {
  return InvokeDispatchId(object, dispid, kind, args);
}

}  // namespace mv
