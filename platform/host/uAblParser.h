#pragma once
// Reads the text of one module into its syntax tree (grammar: uAblInterpreter.h).
// Raises EAblSyntaxError with the module name, line and column of the offending token.

#include <string>
#include <string_view>

#include "platform/host/uAblAst.h"

namespace mv {

TAblModuleAst ParseAblModule(std::string_view text, const std::string& moduleName);

}  // namespace mv
