/*
 * Turns a comma text into a list of positions and literals plus one padding setting, then applies
 * it to a value in memory or writes an SQL assignment from it. ParseMaskFormat tries each element
 * as padding, then as a position, then as a literal, and raises at the first one that fits none of
 * them. Rebuild and SqlExpression walk the parsed elements in their order. Values are split into
 * code points first, so a Cyrillic letter counts as one character though it takes two bytes.
 */
#include "devtools/checks/uMaskFormat.h"

#include <algorithm>
#include <optional>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TCheckAppTypeFieldController";
// No column holds more characters; a larger position is a typing error, and padding to it would
// only eat memory.
constexpr int kLargestPosition = 32767;

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsQuote(char32_t c) { return c == U'\'' || c == U'"'; }
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// The number the text begins with (from `from`), advancing past it; nullopt unless it begins
// with a digit (1 to 9 unless `zeroToo`) and stays within kLargestPosition.
std::optional<int> ReadPosition(const std::u32string& text, size_t& from, bool zeroToo = false) {
  // Zero is refused by default so that ParseMaskFormat can take "0" as a literal character.
  // Padding passes `zeroToo`: its zero is read as a length and reported later as a missing one.
  if (from >= text.size() || !IsDigit(text[from]) || (text[from] == U'0' && !zeroToo)) return std::nullopt;
  int value = 0;
  for (; from < text.size() && IsDigit(text[from]); ++from) {
    value = value * 10 + static_cast<int>(text[from] - U'0');
    // Tested after each digit, so `value` never passes 327679 and a long run of digits cannot
    // overflow the int.
    if (value > kLargestPosition) return std::nullopt;
  }
  return value;
}

// A quoted character is the one after the quote (NUL when there is none), a bare one itself.
char32_t CharacterOf(const std::u32string& text, size_t at) {
  // `at` must lie inside the text. The closing quote is not looked for, so '- and '-' both give
  // the dash.
  if (!IsQuote(text[at])) return text[at];
  return at + 1 < text.size() ? text[at + 1] : U'\0';
}

bool IsPaddingElement(const std::u32string& element, TMaskPadding& mode) {
  // "LPAD" alone has exactly four characters, so it is no padding element and ends up as the
  // literal "L".
  if (element.size() <= 4) return false;
  const std::string head = FromCodePoints(element.substr(0, 4));
  if (head == "LPAD") mode = TMaskPadding::Left;
  else if (head == "RPAD") mode = TMaskPadding::Right;
  else return false;
  return true;
}

void ParsePadding(const std::u32string& element, size_t index, TMaskFormat& format) {
  size_t at = 4;
  while (at < element.size() && IsBlank(element[at])) ++at;
  const std::optional<int> position = ReadPosition(element, at, true);
  if (!position)
    throw EBaseException(kSender,
                         "Не определён номер разряда для дополнения значения. Элемент маски формата #" +
                             std::to_string(index));
  // With several padding elements the largest length wins, while the mode and the character come
  // from the last element that gives them: LPAD 5 * followed by RPAD 3 pads on the right to 5 with
  // "*".
  format.paddingLength = std::max(format.paddingLength, *position);
  while (at < element.size() && IsBlank(element[at])) ++at;
  if (at < element.size()) format.paddingChar = CharacterOf(element, at);
}

std::string SqlLiteral(char32_t c) {
  // A quote inside the literal is doubled, so no character of the format can end it.
  std::string text = FromCodePoints(std::u32string(1, c));
  return c == U'\'' ? "''''" : "'" + text + "'";
}

}  // namespace

TMaskFormat ParseMaskFormat(std::string_view text) {
  TMaskFormat format;
  const std::vector<std::string> items = ReadCommaList(text);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::u32string element = ToCodePoints(items[i]);
    TMaskPadding mode = TMaskPadding::None;
    if (IsPaddingElement(element, mode)) {
      format.padding = mode;
      ParsePadding(element, i, format);
      continue;
    }
    size_t at = 0;
    if (std::optional<int> position = ReadPosition(element, at)) {
      format.elements.push_back({*position, 0});
      continue;
    }
    // Reached by "0", which is a good literal, and also by a number ReadPosition refused, such as
    // 40000. The digit test below raises for the latter; otherwise it would pass as the literal
    // "4".
    const char32_t literal = element.empty() ? U'\0' : CharacterOf(element, 0);
    if (literal == U'\0' || (element.size() > 0 && IsDigit(element[0]) && element[0] != U'0'))
      throw EBaseException(kSender, "Не задан " + std::to_string(i + 1) + " символ в строке форматирования маски");
    format.elements.push_back({0, literal});
  }
  if (format.padding != TMaskPadding::None && format.paddingLength == 0)
    throw EBaseException(kSender, "В маске формата не задано число символов для дополнения значения");
  if (format.padding != TMaskPadding::None && format.paddingChar == U'\0')
    throw EBaseException(kSender, "В маске формата задан нулевой символ для дополнения значения");
  return format;
}

std::string TMaskFormat::Rebuild(std::string_view value) const {
  std::u32string source = ToCodePoints(value);
  const size_t padTo = static_cast<size_t>(paddingLength);
  if (padding != TMaskPadding::None && source.size() < padTo) {
    // The subtraction is unsigned and relies on the size test above. With LPAD 4 the value "7"
    // gets three fill characters and becomes "0007".
    const std::u32string fill(padTo - source.size(), paddingChar);
    source = padding == TMaskPadding::Left ? fill + source : source + fill;
  }
  std::u32string rebuilt;
  for (const TMaskFormatElement& element : elements) {
    // Position 0 marks a literal; the parser never stores it for a real position, so the
    // subtraction below stays within the source.
    if (element.position == 0) rebuilt += element.literal;
    else if (static_cast<size_t>(element.position) > source.size()) rebuilt += U'0';
    else rebuilt += source[source.size() - static_cast<size_t>(element.position)];
  }
  return FromCodePoints(rebuilt);
}

std::string TMaskFormat::SqlExpression(const std::string& column, const std::string& lengthFunction) const {
  std::string base = column;
  if (padding != TMaskPadding::None)
    base = std::string(padding == TMaskPadding::Left ? "LPAD(" : "RPAD(") + column + "," +
           std::to_string(paddingLength) + "," + SqlLiteral(paddingChar) + ")";
  std::string joined;
  for (const TMaskFormatElement& element : elements) {
    if (!joined.empty()) joined += " || ";
    // SUBSTR counts from 1, so position p starts at length - (p - 1): in a value of 4 characters
    // position 3 starts at 2.
    if (element.position == 0)
      joined += SqlLiteral(element.literal);
    else
      joined += "COALESCE(SUBSTR(" + base + "," + lengthFunction + "(" + base + ")-" +
                std::to_string(element.position - 1) + "," + "1),'0')";
  }
  return column + " = " + joined;
}

}  // namespace mv
