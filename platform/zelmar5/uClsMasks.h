#pragma once
// Classifier codes and their masks. A classifier mask such as "999.99.999.9" splits a code into
// levels: runs of placeholder characters (9, 0, A, a, #, L, l, C, c) separated by literal
// characters. A code is kept without the literals: as an integer (integer classifiers) or as a
// text of letters and digits (text classifiers); a typed code shows the literals and may leave
// positions unfilled ("_" or a blank).
//
// Texts are UTF-8 and handled by characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

// The text without the mask's literal characters ("01.002" under "99.999" gives "01002").
std::string UnFormatClsStr(std::string_view text, std::string_view mask);
// The integer code of a typed code. With the mask's literals in the text each level is read
// apart (a short level counts as if padded with zeros on the left, missing levels as zeros);
// a text without literals is read as the code's digits. Unfilled positions count as 0.
// Raises EIllegalArgumentException "Неверное значение классификатора: <text>" for any other
// character, a level longer than the mask's and codes beyond 18 digits.
int64_t UnFormatCLS(std::string_view text, std::string_view mask);
// The code shown through the mask, padded with zeros on the left to the mask's positions.
// allLevels false leaves out the trailing levels that are all zeros. A code with more digits
// than the mask has positions raises as UnFormatCLS does.
std::string FormatCLS(int64_t code, std::string_view mask, bool allLevels);
// A text code shown through the mask: its characters fill the positions from the left,
// unfilled positions show "0"; allLevels false leaves out trailing levels that are all "0".
std::string FormatClsStr(std::string_view text, std::string_view mask, bool allLevels);
// From the first significant character (a digit, a Latin letter or a character from "A" to
// "z", a Cyrillic letter), the number of characters that are significant or blanks.
int ClsCharCount(std::string_view text);
// From the first digit, the number of characters that are digits or unfilled positions
// (separators are not counted).
int ClsDigitCount(std::string_view text);
// 10 to the power n (1 for n = 0); n from 0 to 18, else EIllegalArgumentException.
int64_t PowerOfTen(int n);
// A typed integer code read as a decimal number: separators are skipped, every other position
// adds a digit (an unfilled one counts 0). Raises EIllegalArgumentException "Неверное значение
// классификатора" for an empty text or more than 18 positions.
int64_t ClsLowValue(std::string_view text);
// ClsLowValue with every trailing unfilled position (separators passed over) raised to 9: the
// last code that the typed part stands for.
int64_t ClsHighValue(std::string_view text);
// The filter condition of a typed classifier code for a field of type 6 (integer classifier) or
// 22 (text classifier): one condition per run of typed characters, fixing those positions and
// every position after them ("(F mod 1000) between 345 and 345"), joined by " AND "; "true" for
// other types. Texts go in as quoted literals.
std::string BuildClsFilter(std::string_view text, std::string_view mask, const std::string& fieldName, int fieldType);
// The text with its trailing unfilled positions ("_" or blanks; separators passed over)
// replaced by `fill`.
std::string UpLastNullsCls(std::string_view text, std::string_view fill);
// The upper bound of a typed text classifier part: trailing unfilled positions become "Я"
// under a mask character "A" (either case), "9" under other placeholders; the result without
// the mask's literals. With an empty mask: UpLastNullsCls (text, "9").
std::string ClsUpperText(std::string_view text, std::string_view mask);

// The last code of the subtree of `code` under `mask` (integer classifiers): the trailing levels
// that are all zeros become all nines ("999.99.999.9": 001.02.000.0 gives 001.02.999.9), so
// `code` and this bound enclose the code and every code below it. 0 gives the largest code.
// A code with more digits than the mask has positions raises as UnFormatCLS does.
int64_t UpLastNullsClsVal(std::string_view mask, int64_t code);
// The same for a text code kept without literals: missing positions count as "0"; the trailing
// all-"0" levels become "Я" under a mask character "A" (either case), "9" under the others.
// Characters beyond the mask's positions are kept as they are.
std::string UpLastNullsClsStr(std::string_view text, std::string_view mask);

// A date code (yyyymmdd) as a long Russian date: "15 января 2024 г."; empty for 0 or a code
// that is no date.
std::string ConvertToLongDateEx(int32_t dateCode);

}  // namespace mv
