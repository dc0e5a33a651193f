/*
 * Turns an edit mask into a list of positions and lays a field's text over them. ParseEditMask
 * cuts the two trailing parts off the text, Positions reads the rest into placeholders and
 * literals with the case rule in force at each, and FormatMaskText walks that list, drawing
 * characters from the value for placeholders only. All steps work on code points, so a multi-byte
 * character fills one position.
 */
#include "platform/zelmar5/uEditMask.h"

#include <vector>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

bool IsPlaceholder(char32_t c) {
  switch (c) {
    case U'0': case U'9': case U'#': case U'L': case U'l': case U'A': case U'a': case U'C': case U'c': return true;
    default: return false;
  }
}

enum class CaseMode { Keep, Upper, Lower };

// One position of a mask: a placeholder or a literal, with its case rule.
struct MaskPosition {
  char32_t ch;
  bool placeholder;
  CaseMode caseMode;
};

std::vector<MaskPosition> Positions(const std::u32string& mask, bool& rightAligned) {
  std::vector<MaskPosition> positions;
  CaseMode mode = CaseMode::Keep;
  rightAligned = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char32_t c = mask[i];
    if (c == U'!') {
      rightAligned = true;
    } else if (c == U'<' && i + 1 < mask.size() && mask[i + 1] == U'>') {
      // Has to be tested before the single signs: read separately, "<>" would end in upper case.
      mode = CaseMode::Keep;
      ++i;
    } else if (c == U'>') {
      mode = CaseMode::Upper;
    } else if (c == U'<') {
      mode = CaseMode::Lower;
    } else if (c == U'\\' && i + 1 < mask.size()) {
      positions.push_back({mask[++i], false, mode});
    } else {
      // A backslash at the very end of the mask has nothing to escape and lands here as a literal.
      positions.push_back({c, IsPlaceholder(c), mode});
    }
  }
  return positions;
}

std::u32string ApplyCase(char32_t c, CaseMode mode) {
  const std::string text = FromCodePoints(std::u32string(1, c));
  if (mode == CaseMode::Upper) return ToCodePoints(UpperCase(text));
  if (mode == CaseMode::Lower) return ToCodePoints(LowerCase(text));
  return std::u32string(1, c);
}

}  // namespace

TEditMask ParseEditMask(std::string_view editMask) {
  TEditMask result;
  std::u32string text = ToCodePoints(editMask);
  // The last two ";"-parts, when present and not escaped, are the literal switch and the blank.
  auto takePart = [&text]() -> std::u32string {
    // Cuts from the right, so the first call yields the last part. The one-character text \x01
    // means "no part", which keeps it apart from a part that is present but empty.
    const size_t at = text.rfind(U';');
    if (at == std::u32string::npos || (at > 0 && text[at - 1] == U'\\')) return U"\x01";
    std::u32string part = text.substr(at + 1);
    text.erase(at);
    return part;
  };
  const std::u32string last = takePart();
  if (last != U"\x01") {
    const std::u32string middle = takePart();
    // With a single part it is the literal switch: "99;0" gives mask "99" without saved literals
    // and the default blank.
    if (middle == U"\x01") {
      result.saveLiterals = last != U"0";
    } else {
      result.saveLiterals = middle != U"0";
      if (!last.empty()) result.blank = last.front();
    }
  }
  result.mask = text;
  return result;
}

std::string FormatMaskText(std::string_view editMask, std::string_view value) {
  const TEditMask parsed = ParseEditMask(editMask);
  bool rightAligned = false;
  const std::vector<MaskPosition> positions = Positions(parsed.mask, rightAligned);
  const std::u32string input = ToCodePoints(value);

  // The characters that go into placeholders (literals of a saved value are skipped over).
  std::u32string typed;
  if (parsed.saveLiterals) {
    for (size_t i = 0; i < input.size() && i < positions.size(); ++i)
      if (positions[i].placeholder) typed += input[i];
  } else {
    typed = input;
  }
  size_t placeholders = 0;
  for (const MaskPosition& p : positions) placeholders += p.placeholder ? 1 : 0;
  // Cut before the subtraction below, which is unsigned and would wrap. For "!999;0;0" and "12"
  // there are 3 placeholders and 2 characters, so one is skipped and the result is " 12".
  if (typed.size() > placeholders) typed.resize(placeholders);
  // Right alignment leaves the unfilled placeholders at the start.
  size_t skip = rightAligned ? placeholders - typed.size() : 0;

  std::u32string out;
  size_t next = 0;
  for (const MaskPosition& p : positions) {
    if (!p.placeholder) {
      // Literals come out as the mask has them; the case rule touches typed characters only.
      out += p.ch;
    } else if (skip > 0) {
      --skip;
      out += U' ';
    } else if (next < typed.size()) {
      out += ApplyCase(typed[next++], p.caseMode);
    } else {
      out += U' ';
    }
  }
  return FromCodePoints(out);
}

}  // namespace mv
