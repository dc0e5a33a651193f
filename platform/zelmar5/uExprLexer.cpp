/*
 * Cuts an expression into tokens on demand, one per call of Next, by moving a byte position
 * forward over a text it only refers to. Next looks at the first byte after the blanks and hands
 * numbers and quoted texts to their own readers. Errors carry a byte offset, which Fail turns into
 * a character position.
 */
#include "platform/zelmar5/uExprLexer.h"

#include <cstring>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uExprText.h"
#include "platform/zelmar5/uParsers.h"

namespace mv::expr {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c == '@' || c >= 0x80;
}
// The point belongs to names, so "T.Field" is one token.
bool IsNamePart(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.'; }
}  // namespace

void Lexer::Fail(size_t offset, const std::string& detail) const {
  throw EExpressionError(s_, CharPosition(s_, offset), detail);
}

Token Lexer::Next(bool decimalComma) {
  SkipBlanks();
  Token t;
  t.offset = pos_;
  if (pos_ >= s_.size()) return t;
  const unsigned char c = static_cast<unsigned char>(s_[pos_]);
  if (c >= '0' && c <= '9') return ReadNumber(decimalComma);
  if (c == '.' && pos_ + 1 < s_.size() && IsDigit(s_[pos_ + 1])) return ReadNumber(decimalComma);
  if (c == '\'' || c == '"') return ReadString(static_cast<char>(c));
  if (IsNameStart(c)) {
    t.type = Token::Ident;
    const size_t start = pos_;
    while (pos_ < s_.size() && IsNamePart(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    t.text = s_.substr(start, pos_ - start);
    return t;
  }
  t.type = Token::Op;
  static const char* two[] = {"<>", "<=", ">=", "!=", "=="};
  // Two-character operators go first, or "<=" would split into "<" and "=". A lone "!" is not in
  // the list below and is refused.
  for (const char* op : two) {
    if (s_.compare(pos_, 2, op) == 0) {
      t.text = op;
      pos_ += 2;
      return t;
    }
  }
  if (std::strchr("=<>+-*/:^&|?(),[]", c) == nullptr)
    Fail(pos_, std::string("недопустимый символ '") + s_.substr(pos_, NextCodePoint(s_, pos_) - pos_) + "'");
  t.text = std::string(1, static_cast<char>(c));
  ++pos_;
  return t;
}

std::string Lexer::ReadBracketName(size_t openOffset) {
  // Expects the position just behind "[". The first "]" ends the name, so a name cannot contain
  // one; inner blanks are kept, outer ones trimmed.
  const size_t close = s_.find(']', pos_);
  if (close == std::string::npos) Fail(openOffset, "не закрыта скобка ]");
  std::string name = Trim(std::string_view(s_).substr(pos_, close - pos_));
  pos_ = close + 1;
  if (name.empty()) Fail(openOffset, "пустое имя поля в скобках []");
  return name;
}

void Lexer::SkipBlanks() {
  while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
}

Token Lexer::ReadNumber(bool decimalComma) {
  Token t;
  t.type = Token::Number;
  t.offset = pos_;
  std::string digits;
  auto readDigits = [&] {
    while (pos_ < s_.size() && IsDigit(s_[pos_])) digits += s_[pos_++];
  };
  readDigits();
  bool fraction = false;
  if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
    digits += s_[pos_++];
    readDigits();
    fraction = true;
  } else if (pos_ < s_.size() && s_[pos_] == '.' && !(pos_ + 1 < s_.size() && IsNamePart(static_cast<unsigned char>(s_[pos_ + 1])))) {
    ++pos_;  // "5." reads as 5
  }
  // "12,5" becomes "12.5" here; without the flag it is 12, a comma and 5, as an argument list
  // needs. After a decimal point the comma is left alone: "1.5,2" gives 1.5 first.
  if (!fraction && decimalComma && pos_ + 1 < s_.size() && s_[pos_] == ',' && IsDigit(s_[pos_ + 1])) {
    digits += '.';
    ++pos_;
    readDigits();
  }
  if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
    size_t p = pos_ + 1;
    if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
    // The exponent is taken only when a digit follows. In "2e" or "2e+" the letter stays unread
    // and the check below refuses the number.
    if (p < s_.size() && IsDigit(s_[p])) {
      digits += s_.substr(pos_, p - pos_);
      pos_ = p;
      readDigits();
    }
  }
  if (pos_ < s_.size() && IsNameStart(static_cast<unsigned char>(s_[pos_])))
    Fail(t.offset, "неверное число \"" + s_.substr(t.offset, pos_ + 1 - t.offset) + "\"");
  if (!TryParseNumber(digits, t.num)) Fail(t.offset, "неверное число \"" + digits + "\"");
  t.text = digits;
  return t;
}

Token Lexer::ReadString(char quote) {
  Token t;
  t.type = Token::String;
  t.offset = pos_;
  ++pos_;
  for (;;) {
    if (pos_ >= s_.size()) Fail(t.offset, "не закрыта строка");
    const char c = s_[pos_++];
    if (c == quote) {
      // 'it''s' reads as it's. The other kind of quote and the backslash are ordinary characters.
      if (pos_ < s_.size() && s_[pos_] == quote) {
        t.text += quote;
        ++pos_;
        continue;
      }
      return t;
    }
    t.text += c;
  }
}

}  // namespace mv::expr
