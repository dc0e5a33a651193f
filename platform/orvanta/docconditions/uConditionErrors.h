#pragma once
// Failures of building, parsing and writing record conditions.

#include <string>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

// A condition or operand that cannot be built or written as asked.
class EConditionError : public EBaseException {
 public:
  explicit EConditionError(const std::string& message, std::string methodName = {});
};

// A condition text that does not parse; the message names the text and the place.
class EConditionSyntaxError : public EConditionError, public TextErrorPlace {
 public:
  // position: the character (not byte) position in the text, from 1.
  EConditionSyntaxError(const std::string& text, int position, const std::string& detail);
};

}  // namespace mv
