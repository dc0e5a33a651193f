#pragma once
// Tests compare the text a call fails with: the message of the exception it raises, or "no error"
// when it raises none.

#include <exception>
#include <string>

namespace mv::testing {

template <class F>
std::string ErrorOf(F call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace mv::testing
