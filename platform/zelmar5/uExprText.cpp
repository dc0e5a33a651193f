/*
 * Finds characters in UTF-8 texts by counting the bytes that begin one, without decoding them or
 * checking that the bytes are valid.
 */
#include "platform/zelmar5/uExprText.h"

#include <algorithm>

namespace mv::expr {

namespace {
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
}  // namespace

int CharPosition(std::string_view text, size_t offset) {
  int pos = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (StartsCharacter(text[i])) ++pos;
  return pos;
}

TextPositions::TextPositions(std::string_view text) : text_(text) {
  int pos = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i % kStep == 0) marks_.push_back(pos);
    if (StartsCharacter(text[i])) ++pos;
  }
}

int TextPositions::Of(size_t offset) const {
  offset = std::min(offset, text_.size());
  if (marks_.empty()) return 1;
  // A text of exactly 128 bytes has marks for bytes 0 and 64 only, so its end, offset 128, is held
  // to block 1 and counted from byte 64.
  const size_t block = std::min(offset / kStep, marks_.size() - 1);
  int pos = marks_[block];
  for (size_t i = block * kStep; i < offset; ++i)
    if (StartsCharacter(text_[i])) ++pos;
  return pos;
}

size_t NextCodePoint(std::string_view s, size_t i) {
  // This step is unconditional, so `i` must be below s.size() for the result to stay within the
  // text.
  ++i;
  while (i < s.size() && !StartsCharacter(s[i])) ++i;
  return i;
}

size_t CodePointCount(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), StartsCharacter));
}

size_t OffsetOfCodePoint(std::string_view s, size_t cp) {
  size_t i = 0;
  while (cp > 0 && i < s.size()) {
    i = NextCodePoint(s, i);
    --cp;
  }
  return i;
}

}  // namespace mv::expr
