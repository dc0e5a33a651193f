#pragma once
// What the controllers of the newer parameter panel share when they read their call: the
// parameter and the panel given as interfaces, and the inspector line ("Объект") or string list
// ("Список") given as an integer. Such integers are handles of the process-wide object table
// (platform/com/uObjectHandles.h), never addresses: a stale or forged one gives a clear error.
//
// Every reader raises EIllegalArgumentException with the controller's class name as sender,
// method "Execute": "Параметр \"<name>\" не является <what>" for a value of the wrong kind.

#include <string>

#include "params/newer/uConstraintParamsItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uObjectHandles.h"

namespace mv {

// The text of a value: empty for Null and Empty.
std::string ValueText(const Variant& value);

// `name` of the call as a parameter of the panel.
ComPtr<IParamDescription> ParamArgument(IParamValues* params, const std::string& name, const std::string& className);
// `name` of the call as a panel.
ComPtr<IConstraintParams> PanelArgument(IParamValues* params, const std::string& name, const std::string& className);

// Raises the error above for `name`, which does not hold `what`.
[[noreturn]] void ThrowWrongArgument(const std::string& name, const std::string& what, const std::string& className);

// `name` of the call as interface I; a value without it raises the error above, saying it is not
// `what`.
template <class I>
ComPtr<I> InterfaceArgument(IParamValues* params, const std::string& name, const std::string& what,
                            const std::string& className) {
  auto value = QueryAs<I>(params->Get_Value(name).IfUnknown());
  if (!value) ThrowWrongArgument(name, what, className);
  return value;
}

// The live object of class T whose handle `name` of the call holds.
template <class T>
T& HandleArgument(IParamValues* params, const std::string& name, const std::string& className) {
  const Variant value = params->Get_Value(name);
  int64_t handle = 0;
  T* object = value.TryAsInt64(handle) ? ResolveHandleAs<T>(handle) : nullptr;
  if (!object) ThrowWrongArgument(name, "ссылкой на действующий объект", className);
  return *object;
}

}  // namespace mv
