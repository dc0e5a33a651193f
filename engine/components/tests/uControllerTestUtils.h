#pragma once
// What the controller tests share: parameter collections written in place and the message of
// an expected failure.

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/belmaro/uParamValues.h"

namespace mv::testing {

// The collection's own class is returned: the one definition serves callers that want either
// face (a second, differently typed definition of this inline function would break the one
// definition rule and hand some callers the wrong interface pointer).
inline ComPtr<TParamValues> Params(std::initializer_list<std::pair<const char*, Variant>> values) {
  auto params = MakeCom<TParamValues>();
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  return params;
}

// The message of what the action raised, or "no failure".
inline std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace mv::testing
