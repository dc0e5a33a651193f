#pragma once
// What every fuzz target shares: the input as text, and the rule that a refusal is an answer.
//
// A target hands the text to the unit under test and lets it raise the exceptions of the
// project (a text the unit refuses is fine); a crash, a hang, a leak, a sanitizer report or any
// other exception is what the fuzzer reports.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/com/uHResult.h"

namespace mv::fuzz {

inline std::string InputText(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Runs `body`; the project's own exceptions are answers, anything else escapes to the fuzzer.
template <class Body>
void Refusable(Body&& body) {
  try {
    body();
  } catch (const EComError&) {
  }
}

}  // namespace mv::fuzz
