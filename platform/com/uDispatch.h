#pragma once
// Late-bound access by member name: how scripts and automation clients call methods and
// read or write properties of objects they know nothing about at compile time.
//
// Member names compare without regard to case. Arguments come in call order; a callee may
// change an argument in place to pass a value back through a by-reference parameter.
// A missing member raises EComError(DISP_E_MEMBERNOTFOUND); a wrong argument count
// EComError(DISP_E_BADPARAMCOUNT); a wrong argument type EComError(DISP_E_TYPEMISMATCH).

#include <string_view>
#include <vector>

#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

// The kinds are bits. A caller that cannot tell a method from a readable property (a script
// writing `a.b` or `a.b(1)`) passes MethodOrPropertyGet, and the callee serves whichever the
// member is.
enum class DispatchKind : int { Method = 1, PropertyGet = 2, MethodOrPropertyGet = 3, PropertyPut = 4 };

struct IDispatch : virtual IUnknown {
  MV_INTERFACE("{00020400-0000-0000-C000-000000000046}", IUnknown);
  virtual bool HasMember(std::string_view name) = 0;
  // For PropertyPut the value to store is the last argument (after any index arguments).
  virtual Variant Invoke(std::string_view name, DispatchKind kind, std::vector<Variant>& args) = 0;
};

}  // namespace mv
