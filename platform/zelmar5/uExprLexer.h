#pragma once
// Splits an expression text into tokens: numbers (a decimal point, or a decimal comma where the
// parser allows one), texts in single or double quotes (a quote inside doubled), names (letters
// of any alphabet, digits, "_", "$", "@" and "."), and operator symbols. Errors raise
// EExpressionError with the text and the character position.

#include <cstddef>
#include <string>

namespace mv::expr {

struct Token {
  enum Type { End, Number, String, Ident, Op } type = End;
  std::string text;  // identifier name, string value, operator text, number text
  double num = 0;
  size_t offset = 0;  // byte offset of the token's first character
};

class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  [[noreturn]] void Fail(size_t offset, const std::string& detail) const;
  // The next token; with `decimalComma` "12,5" is one number.
  Token Next(bool decimalComma);
  // The name inside brackets, after "[" was read.
  std::string ReadBracketName(size_t openOffset);

  size_t Position() const { return pos_; }
  void Rewind(size_t pos) { pos_ = pos; }

 private:
  void SkipBlanks();
  Token ReadNumber(bool decimalComma);
  Token ReadString(char quote);

  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace mv::expr
