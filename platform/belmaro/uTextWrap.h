#pragma once
// Breaking a text into lines for hints and messages.

#include <cstddef>
#include <string>

namespace mv {

// The text broken at blanks into lines of at most `width` characters (a longer word stands on
// a line of its own), lines joined by "\r\n".
std::string WrapText(const std::string& text, size_t width);

}  // namespace mv
