/*
 * Resolves colour text in two steps, a scan of a fixed name table and then a strict number parse,
 * so text that is neither raises an error instead of giving a default colour.
 */
#include "platform/controls/uColorNames.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

int32_t WindowsValueOfColorName(const std::string& text) {
  // Red sits in the low byte and blue in the third: clRed is 0x0000FF, clBlue 0xFF0000. Entries
  // with the top bit set, such as 0x80000005, come back negative after the cast to int32_t.
  static constexpr std::pair<std::string_view, uint32_t> kNames[] = {
      {"clBlack", 0x000000},        {"clMaroon", 0x000080},       {"clGreen", 0x008000},     {"clOlive", 0x008080},
      {"clNavy", 0x800000},         {"clPurple", 0x800080},       {"clTeal", 0x808000},      {"clGray", 0x808080},
      {"clSilver", 0xC0C0C0},       {"clRed", 0x0000FF},          {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},      {"clAqua", 0xFFFF00},      {"clWhite", 0xFFFFFF},
      {"clWindow", 0x80000005},     {"clWindowText", 0x80000008}, {"clHighlight", 0x8000000D},
      {"clBtnFace", 0x8000000F}};
  for (const auto& [name, value] : kNames)
    if (SameText(name, text)) return static_cast<int32_t>(value);
  const bool hex = !text.empty() && text[0] == '$';
  const std::string_view digits = hex ? std::string_view(text).substr(1) : std::string_view(text);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  // Parsing must use up the whole text: "12ab" stops early and fails, "$" alone leaves no digits,
  // and a number over 32 bits reports an error. "$FF" gives 255.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw EBaseException("WindowsValueOfColorName", "Неизвестный цвет: " + text);
  return static_cast<int32_t>(value);
}

}  // namespace mv
