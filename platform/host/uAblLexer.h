#pragma once
// Splits a script text into tokens. Keywords are Russian words (and "nil") recognised without
// regard to case; identifiers are letters (any alphabet), digits and "_"; strings are in double
// quotes with "" standing for one quote; "//" starts a comment to the end of the line. CR alone,
// LF and CR LF each end a line. Columns count characters, not bytes, from 1.

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

enum class TAblTok {
  End,
  Identifier,
  Number,
  String,
  // keywords (Include to Nil, in one run)
  Include,  // включить
  Vars,     // переменные
  Begin,    // начало
  EndWord,  // конец
  If,       // если
  Then,     // тогда
  Else,     // иначе
  Try,      // попытка
  Except,   // неудача
  Finally,  // обязательно
  While,    // пока
  Loop,     // цикл
  And,      // и
  Or,       // или
  Not,      // не
  Nil,      // nil
  // symbols
  Assign,     // :=
  Plus,       // +
  Minus,      // -
  Star,       // *
  Slash,      // /
  Eq,         // =
  Ne,         // <>
  Lt,         // <
  Le,         // <=
  Gt,         // >
  Ge,         // >=
  LParen,     // (
  RParen,     // )
  Comma,      // ,
  Semicolon,  // ;
  Colon,      // :
  Dot,        // .
};

// How a token is shown in messages ("конец", ";", "идентификатор").
std::string_view AblTokenName(TAblTok kind);

struct TAblToken {
  TAblTok kind = TAblTok::End;
  std::string text;  // identifiers and keywords as written, strings without quotes
  Variant value;     // numbers
  int line = 1;
  int column = 1;
};

// Text of a script as a message shows it: bytes that are not UTF-8 and control characters as
// their codes (\xNN), and a long text cut short.
std::string AblShownText(std::string_view text);

// Raises EAblSyntaxError naming `moduleName`. The last token is End. A number outside the range
// of its type (a whole number past 64 bits, a fraction past the largest double) is an error.
std::vector<TAblToken> TokenizeAbl(std::string_view text, const std::string& moduleName);

}  // namespace mv
