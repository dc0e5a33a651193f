/*
 * Converts classifier codes between text laid out by an edit mask and plain numbers or characters,
 * and turns a partly typed code into a filter condition. A mask is first cut into levels, its runs
 * of placeholders; formatting fills those levels from a padded string, and reading splits the text
 * at the mask's literals. The filter takes each typed run apart from the others and asks for the
 * lowest and highest value it can stand for. The functions share no changing state and work on
 * code points, so a Cyrillic letter counts as one position.
 */
#include "platform/zelmar5/uClsMasks.h"

#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uEditMask.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// Any 18-digit number, and ten to the 18th itself, fits in int64_t; 19 digits may not.
constexpr int kMaxDigits = 18;
constexpr std::u32string_view kSeparators = U",-./:\\|";

bool IsPlaceholder(char32_t c) { return std::u32string_view(U"90Aa#LlCc").find(c) != std::u32string_view::npos; }
bool IsUnfilled(char32_t c) { return c == U'_' || c == U' '; }
bool IsSeparator(char32_t c) { return kSeparators.find(c) != std::u32string_view::npos; }
bool IsSignificant(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= 65 && c <= 122) || (c >= U'\u0410' && c <= U'\u044F');
}

[[noreturn]] void BadValue(std::string_view text) {
  throw EIllegalArgumentException("ClsMasks", "Неверное значение классификатора: " + std::string(text), "UnFormatCLS");
}

// The mask's characters without its ";" parts and its case and alignment switches.
std::u32string MaskChars(std::string_view mask) {
  std::u32string out;
  const std::u32string chars = ParseEditMask(mask).mask;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U'!' || chars[i] == U'<' || chars[i] == U'>') continue;
    // The character after a backslash is kept even when it is one of the three switches dropped
    // above; a backslash that ends the mask stays as itself.
    if (chars[i] == U'\\' && i + 1 < chars.size()) ++i;
    out += chars[i];
  }
  return out;
}

// The levels of a mask: the lengths of its runs of placeholders, and the literal before each.
struct MaskLevel {
  std::u32string literal;
  size_t length = 0;
};

// "99.00.000" gives lengths 2, 2 and 3 with the literals "", "." and ".". Adjoining literals stay
// together before one level, those after the last placeholder are dropped, and a mask without
// placeholders gives no levels.
std::vector<MaskLevel> Levels(std::string_view mask) {
  std::vector<MaskLevel> levels;
  std::u32string literal;
  for (char32_t c : MaskChars(mask)) {
    if (!IsPlaceholder(c)) {
      literal += c;
      continue;
    }
    if (levels.empty() || !literal.empty()) levels.push_back({literal, 0});
    literal.clear();
    ++levels.back().length;
  }
  return levels;
}

bool IsLiteralOf(char32_t c, std::string_view mask) {
  for (char32_t m : MaskChars(mask))
    if (!IsPlaceholder(m) && m == c) return true;
  return false;
}

// Lays `chars` (one per position) into the mask's levels; trailing all-`zero` levels are left
// out unless every level is asked for.
std::string LayOut(const std::u32string& chars, const std::vector<MaskLevel>& levels, bool allLevels, char32_t zero) {
  std::vector<std::u32string> parts;
  size_t at = 0;
  for (const MaskLevel& level : levels) {
    parts.push_back(chars.substr(at, level.length));
    at += level.length;
  }
  size_t keep = parts.size();
  // The first level stays even when it is all zeros, so a zero code still shows as text.
  if (!allLevels)
    while (keep > 1 && parts[keep - 1].find_first_not_of(zero) == std::u32string::npos) --keep;
  std::u32string out;
  for (size_t i = 0; i < keep; ++i) out += (i ? levels[i].literal : std::u32string()) + parts[i];
  return FromCodePoints(out);
}

size_t PositionCount(const std::vector<MaskLevel>& levels) {
  size_t count = 0;
  for (const MaskLevel& level : levels) count += level.length;
  return count;
}

// Replaces the characters of the trailing levels of `chars` whose characters are all "0" by the
// level's upper character; stops at the first level with another character.
void RaiseTrailingZeroLevels(std::u32string& chars, std::string_view mask) {
  const std::vector<MaskLevel> levels = Levels(mask);
  const std::u32string maskChars = MaskChars(mask);
  std::vector<char32_t> uppers;  // per position: the character that ends the position's range
  for (char32_t m : maskChars)
    if (IsPlaceholder(m)) uppers.push_back(m == U'A' || m == U'a' ? U'\u042F' : U'9');
  size_t end = PositionCount(levels);
  for (size_t level = levels.size(); level-- > 0;) {
    const size_t start = end - levels[level].length;
    if (chars.substr(start, levels[level].length).find_first_not_of(U'0') != std::u32string::npos) break;
    for (size_t i = start; i < end; ++i) chars[i] = uppers[i];
    end = start;
  }
}

}  // namespace

// Characters are matched by value, not by place: whatever equals some literal of the mask is
// removed wherever it stands. "01.02" under "99.00" gives "0102".
std::string UnFormatClsStr(std::string_view text, std::string_view mask) {
  std::u32string out;
  for (char32_t c : ToCodePoints(text))
    if (!IsLiteralOf(c, mask)) out += c;
  return FromCodePoints(out);
}

// Under "99.00", "1.2" is read as "01" and "02", giving 102, and "01." gives 100 because the
// missing level counts as zeros. Without any literal the text is one plain number, so "01" gives
// 1. An empty text gives 0.
int64_t UnFormatCLS(std::string_view text, std::string_view mask) {
  const std::u32string chars = ToCodePoints(Trim(text));
  const std::vector<MaskLevel> levels = Levels(mask);
  std::u32string digits;
  bool hasLiterals = false;
  for (char32_t c : chars) hasLiterals = hasLiterals || IsLiteralOf(c, mask);
  if (!hasLiterals || levels.empty()) {
    digits = chars;
  } else {
    // Each level read apart, split at the literals the text holds.
    std::vector<std::u32string> parts(1);
    for (char32_t c : chars) {
      if (IsLiteralOf(c, mask)) parts.emplace_back();
      else parts.back() += c;
    }
    if (parts.size() > levels.size()) BadValue(text);
    for (size_t i = 0; i < levels.size(); ++i) {
      const std::u32string part = i < parts.size() ? parts[i] : std::u32string();
      if (part.size() > levels[i].length) BadValue(text);
      // Short levels are filled on the left, which keeps the following levels at their own decimal
      // places.
      digits += std::u32string(levels[i].length - part.size(), U'0') + part;
    }
  }
  int64_t code = 0;
  int significant = 0;
  for (char32_t c : digits) {
    const int digit = IsUnfilled(c) ? 0 : (c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0') : -1);
    if (digit < 0) BadValue(text);
    // Leading zeros do not count towards the limit. The check comes before the multiplication, so
    // `code` cannot overflow.
    if (code > 0 || digit > 0) ++significant;
    if (significant > kMaxDigits) BadValue(text);
    code = code * 10 + digit;
  }
  return code;
}

// Zeros are added on the left: 102 under "99.00" gives "01.02". Without allLevels 100 gives "01",
// which UnFormatCLS reads back as 1; with it the text is "01.00", which reads back as 100.
std::string FormatCLS(int64_t code, std::string_view mask, bool allLevels) {
  const std::vector<MaskLevel> levels = Levels(mask);
  const std::string digits = std::to_string(code < 0 ? -code : code);
  const size_t positions = PositionCount(levels);
  // A code with more digits than the mask has positions is refused rather than cut, as losing
  // digits would name another code.
  if (code < 0 || digits.size() > positions) BadValue(std::to_string(code));
  return LayOut(ToCodePoints(std::string(positions - digits.size(), '0') + digits), levels, allLevels, U'0');
}

// Unlike FormatCLS, this fills with zeros on the right and silently cuts what exceeds the mask,
// because the text is read from its highest level: "0102" under "99.00.000" becomes "01.02".
std::string FormatClsStr(std::string_view text, std::string_view mask, bool allLevels) {
  const std::vector<MaskLevel> levels = Levels(mask);
  std::u32string chars = ToCodePoints(UnFormatClsStr(text, mask));
  const size_t positions = PositionCount(levels);
  if (chars.size() > positions) chars.resize(positions);
  chars.append(positions - chars.size(), U'0');
  return LayOut(chars, levels, allLevels, U'0');
}

int ClsCharCount(std::string_view text) {
  const std::u32string chars = ToCodePoints(text);
  size_t i = 0;
  while (i < chars.size() && !IsSignificant(chars[i])) ++i;
  int count = 0;
  for (; i < chars.size(); ++i)
    if (IsSignificant(chars[i]) || chars[i] == U' ') ++count;
  return count;
}

// Counts from the first digit to the end, unfilled positions included and separators not: "  .02.
// " gives 5. PartCondition uses this as the power of ten that cuts off the higher levels.
int ClsDigitCount(std::string_view text) {
  const std::u32string chars = ToCodePoints(text);
  size_t i = 0;
  while (i < chars.size() && !(chars[i] >= U'0' && chars[i] <= U'9')) ++i;
  int count = 0;
  for (; i < chars.size(); ++i)
    if ((chars[i] >= U'0' && chars[i] <= U'9') || IsUnfilled(chars[i])) ++count;
  return count;
}

int64_t PowerOfTen(int n) {
  if (n < 0 || n > kMaxDigits)
    throw EIllegalArgumentException("ClsMasks", "Неверная степень десяти: " + std::to_string(n), "PowerOfTen");
  int64_t power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

// Anything that is neither digit nor separator counts as 0, so "01.02.   " gives 102000. Leading
// positions count towards the limit of 18 even when unfilled.
int64_t ClsLowValue(std::string_view text) {
  const std::u32string chars = ToCodePoints(text);
  if (chars.empty()) throw EIllegalArgumentException("ClsMasks", "Неверное значение классификатора", "ClsLowValue");
  int64_t value = 0;
  int positions = 0;
  for (char32_t c : chars) {
    if (IsSeparator(c)) continue;
    if (++positions > kMaxDigits) throw EIllegalArgumentException("ClsMasks", "Неверное значение классификатора", "ClsLowValue");
    value = value * 10 + (c >= U'0' && c <= U'9' ? static_cast<int64_t>(c - U'0') : 0);
  }
  return value;
}

// Adds a 9 for each unfilled position at the end: "01.02.   " gives 102000 + 999 = 102999. Gaps
// before the last filled position stay 0, as in the low value. ClsLowValue has already limited the
// positions, so `power` cannot overflow.
int64_t ClsHighValue(std::string_view text) {
  int64_t value = ClsLowValue(text);
  const std::u32string chars = ToCodePoints(text);
  int64_t power = 1;
  for (size_t i = chars.size(); i-- > 0;) {
    if (IsSeparator(chars[i])) continue;
    if (!IsUnfilled(chars[i])) break;
    value += 9 * power;
    power *= 10;
  }
  return value;
}

namespace {

// The typed runs of a classifier text: [begin, end) positions, each from a significant
// character to the next unfilled position.
std::vector<std::pair<size_t, size_t>> TypedParts(const std::u32string& chars) {
  std::vector<std::pair<size_t, size_t>> parts;
  for (size_t i = 0; i < chars.size();) {
    if (!IsSignificant(chars[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < chars.size() && !IsUnfilled(chars[end])) ++end;
    parts.emplace_back(i, end);
    i = end;
  }
  return parts;
}

std::string LastChars(const std::string& text, int n) {
  const std::u32string chars = ToCodePoints(text);
  // The sizes are compared before subtracting, because the unsigned difference would wrap for a
  // text shorter than `n`.
  return FromCodePoints(chars.substr(chars.size() > static_cast<size_t>(n) ? chars.size() - n : 0));
}

// For type 6, "  .02.   " gives "(field mod 100000) between 2000 and 2999". Type 22 puts the
// character count itself after mod and compares with quoted texts of at most that many last
// characters. Other types give "true", which restricts nothing.
std::string PartCondition(const std::string& part, std::string_view mask, const std::string& field, int fieldType) {
  if (fieldType == 6) {
    return "(" + field + " mod " + std::to_string(PowerOfTen(ClsDigitCount(part))) + ") between " +
           std::to_string(ClsLowValue(part)) + " and " + std::to_string(ClsHighValue(part));
  }
  if (fieldType == 22) {
    const int n = ClsCharCount(part);
    return "(" + field + " mod " + std::to_string(n) + ") between " + QuoteExprString(LastChars(UnFormatClsStr(part, mask), n)) +
           " and " + QuoteExprString(LastChars(ClsUpperText(part, mask), n));
  }
  return "true";
}

}  // namespace

// With type 6, "01.  .003" gives "((F mod 10000000) between 100000 and 199999) AND ((F mod 1000)
// between 3 and 3)" for a field F. A text with nothing typed gives an empty condition.
std::string BuildClsFilter(std::string_view text, std::string_view mask, const std::string& fieldName, int fieldType) {
  const std::u32string chars = ToCodePoints(text);
  std::string result;
  int count = 0;
  for (const auto& [begin, end] : TypedParts(chars)) {
    std::u32string part = chars;
    // The other runs are blanked, not cut out, so this run keeps its distance from the end and
    // with it its decimal place.
    for (size_t i = 0; i < part.size(); ++i)
      if ((i < begin || i >= end) && IsSignificant(part[i])) part[i] = U' ';
    const std::string condition = PartCondition(FromCodePoints(part), mask, fieldName, fieldType);
    // The first condition gets its parentheses only when a second one arrives; later ones are
    // appended with their own.
    if (++count == 1) result = condition;
    else result = (count == 2 ? "(" + result + ")" : result) + " AND (" + condition + ")";
  }
  return result;
}

// Only the first character of `fill` is used. "01.  .   " with "9" becomes "01.99.999"; an empty
// `fill` leaves the text as it is.
std::string UpLastNullsCls(std::string_view text, std::string_view fill) {
  std::u32string chars = ToCodePoints(text);
  const std::u32string with = ToCodePoints(fill);
  if (with.empty()) return std::string(text);
  for (size_t i = chars.size(); i-- > 0;) {
    if (IsSeparator(chars[i])) continue;
    if (!IsUnfilled(chars[i])) break;
    chars[i] = with.front();
  }
  return FromCodePoints(chars);
}

std::string ClsUpperText(std::string_view text, std::string_view mask) {
  if (mask.empty()) return UpLastNullsCls(text, "9");
  std::u32string chars = ToCodePoints(text);
  const std::u32string maskChars = MaskChars(mask);
  size_t m = maskChars.size();
  // Text and mask are lined up at their right ends, and the walk ends at the first filled
  // position. "01.  " under "99.AA" becomes "01.ЯЯ" and is returned as "01ЯЯ".
  for (size_t i = chars.size(); i-- > 0 && m-- > 0;) {
    if (!(IsUnfilled(chars[i]) || IsSeparator(chars[i]))) break;
    const char32_t under = maskChars[m];
    if (under == U'A' || under == U'a') chars[i] = U'\u042F';  // "Я"
    else if (!IsSeparator(under)) chars[i] = U'9';
  }
  return UnFormatClsStr(FromCodePoints(chars), mask);
}

// Gives the highest code below a given one in the hierarchy: 100000 under "99.00.000" is padded to
// "0100000", raised to "0199999" and returned as 199999.
int64_t UpLastNullsClsVal(std::string_view mask, int64_t code) {
  const std::vector<MaskLevel> levels = Levels(mask);
  const size_t positions = PositionCount(levels);
  const std::string digits = std::to_string(code < 0 ? -code : code);
  if (code < 0 || digits.size() > positions) BadValue(std::to_string(code));
  std::u32string chars = ToCodePoints(std::string(positions - digits.size(), '0') + digits);
  RaiseTrailingZeroLevels(chars, mask);
  return UnFormatCLS(FromCodePoints(chars), "");
}

// Expects text without literals, since only placeholders are counted. "01" under "99.00.000" gives
// "0199999"; characters beyond the mask's positions are put back unchanged.
std::string UpLastNullsClsStr(std::string_view text, std::string_view mask) {
  std::u32string chars = ToCodePoints(text);
  const size_t positions = PositionCount(Levels(mask));
  if (chars.size() < positions) chars.append(positions - chars.size(), U'0');
  std::u32string head = chars.substr(0, positions);
  RaiseTrailingZeroLevels(head, mask);
  return FromCodePoints(head + chars.substr(positions));
}

// Reads the number as year, month and day digits: 20240305 gives "5 марта 2024 г.".
std::string ConvertToLongDateEx(int32_t dateCode) {
  static const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                       "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  const int year = dateCode / 10000, month = dateCode / 100 % 100, day = dateCode % 100;
  // Must come before the month name is looked up, as it keeps the index within the table; a code
  // out of range gives an empty text, not an exception.
  if (dateCode <= 0 || month < 1 || month > 12 || day < 1 || day > 31) return {};
  return std::to_string(day) + " " + months[month - 1] + " " + std::to_string(year) + " г.";
}

}  // namespace mv
