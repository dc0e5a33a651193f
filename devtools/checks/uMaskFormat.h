#pragma once
// The format string that rebuilds a stored value of an applied type into its masked form, e.g.
// "3,'-',2,1": 1234 gives "2-34", 7 gives "0-07".
//
// The string is a comma text (commas and blanks separate elements; an element holding blanks is
// enclosed in double quotes). Each element is, in this order of tests:
//   - a padding element: longer than four characters and beginning with "LPAD" or "RPAD", then a
//     position and, after white space, the padding character (quoted or bare; "0" by default).
//     It sets the padding mode and length (the largest such position) and adds nothing to the
//     rebuilt text;
//   - a position: beginning with a digit 1 to 9, counted from the right end of the value (1 is
//     the last character); a position past the value's start gives "0";
//   - a literal character: the second character when the element begins with a single or a
//     double quote, else the first.
// Before the elements are applied, a value shorter than the padding length is padded on the left
// (LPAD) or right (RPAD) to it. Values are UTF-8 and handled by characters.
//
// Threads: any.

#include <string>
#include <string_view>
#include <vector>

namespace mv {

enum class TMaskPadding { None = 0, Left = 1, Right = 2 };

struct TMaskFormatElement {
  int position = 0;      // 1.. from the right; 0 for a literal
  char32_t literal = 0;  // when position is 0
};

struct TMaskFormat {
  std::vector<TMaskFormatElement> elements;
  TMaskPadding padding = TMaskPadding::None;
  int paddingLength = 0;
  char32_t paddingChar = U'0';

  // The value rebuilt by the elements.
  std::string Rebuild(std::string_view value) const;
  // The SET expression that rebuilds `column` in the database: column + " = " + the parts joined
  // by " || ". `lengthFunction` is the server's character-length function. The column must be a
  // checked identifier; literal characters go in as quoted SQL literals.
  std::string SqlExpression(const std::string& column, const std::string& lengthFunction) const;
};

// Parses the format string. Raises EBaseException with the message of the first fault:
//   "Не задан <n> символ в строке форматирования маски" (element n, counted from 1, is empty);
//   "Не определён номер разряда для дополнения значения. Элемент маски формата #<i>" (a padding
//   element without a position; i counted from 0);
//   "В маске формата не задано число символов для дополнения значения";
//   "В маске формата задан нулевой символ для дополнения значения".
TMaskFormat ParseMaskFormat(std::string_view text);

}  // namespace mv
