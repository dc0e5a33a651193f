#pragma once
// Edit masks of text fields: "<mask>;<save literals>;<blank>", as in "!999;0;0".
//
// Mask characters: 0 a required digit, 9 an optional digit, # a digit or sign, L / l a letter,
// A / a a letter or digit, C / c any character (the upper-case ones required); "\" makes the
// next character a literal; ">" and "<" switch the following characters to upper or lower case
// ("<>" switches back); "!" puts the blanks of a short text at the start instead of the end.
// Every other character is a literal shown as it is. The second part says whether a field's
// value keeps the literals (1) or only the characters typed (0); the third is the character
// shown for an unfilled position.

#include <string>
#include <string_view>

namespace mv {

struct TEditMask {
  std::u32string mask;  // without the two trailing parts
  bool saveLiterals = true;
  char32_t blank = U'_';
};

TEditMask ParseEditMask(std::string_view editMask);

// The text as the mask shows it: the characters of `value` placed in the mask's positions
// (with literals saved, `value` is read as holding the literals already), unfilled positions as
// blanks. Characters beyond the mask's positions are dropped.
std::string FormatMaskText(std::string_view editMask, std::string_view value);

}  // namespace mv
