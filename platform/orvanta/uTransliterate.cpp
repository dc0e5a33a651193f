/*
 * Turns UTF-8 text into an identifier one code point at a time: NextCodePoint decodes and
 * advances, then TransliterateText folds Cyrillic capitals and appends the replacement. Different
 * names can give the same result, since every unsupported character becomes "_".
 */
#include "platform/orvanta/uTransliterate.h"

#include <cstdint>

namespace mv {

namespace {

// Lower-case Cyrillic а..я (U+0430..U+044F) in order, then ё.
constexpr const char* kLetters[32] = {"a", "b", "v",  "g",  "d",  "ye", "zh",  "z",  "i", "j", "k",
                                      "l", "m", "n",  "o",  "p",  "r",  "s",   "t",  "y", "f", "h",
                                      "c", "ch", "sh", "sch", "",  "y",  "tm",  "e",  "yu", "ya"};

// The next code point of UTF-8 text (a malformed byte stands for itself).
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  // The lead byte tells how many bytes follow: for "П" (D0 9F) one does, and 0x10 << 6 | 0x1F
  // gives U+041F.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t code = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
  for (; extra > 0 && at < text.size(); --extra)
    code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return code;
}

}  // namespace

std::string TransliterateText(std::string_view text) {
  std::string result;
  for (size_t at = 0; at < text.size();) {
    char32_t code = NextCodePoint(text, at);
    // "П" moves from U+041F to U+043F, index 15 in kLetters, which is "p".
    if (code >= U'А' && code <= U'Я') code += U'а' - U'А';
    // Both forms of this letter lie outside the а..я range, so they need their own test.
    if (code == U'Ё' || code == U'ё') result += "yo";
    else if (code >= U'а' && code <= U'я') result += kLetters[code - U'а'];
    else if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
      result += static_cast<char>(code);
    else
      result += '_';
  }
  if (!result.empty() && result.front() >= '0' && result.front() <= '9') result.insert(0, "_");
  return result;
}

}  // namespace mv
