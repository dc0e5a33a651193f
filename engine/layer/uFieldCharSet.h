#pragma once
// The characters a field accepts, from the character-list form of its regular expression
// ("RegExpress" of the field description): the text between "Символы[[" and the next "]]",
// each character taken as it is and "x..y" adding every character from x to y.

#include <string>
#include <string_view>

namespace mv {

// The allowed characters, in the order met, each once; empty when the expression names none
// (no list, or an empty one). Raises EBaseException when the ranges name more characters than
// a field can sensibly check (a range over the whole of Unicode).
std::u32string GetAllowedCharSet(std::string_view expression);

}  // namespace mv
