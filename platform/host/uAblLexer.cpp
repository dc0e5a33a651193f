/*
 * Turns a script's text into a flat list of tokens, each with the line and column where it starts.
 * TokenizeAbl makes a lexer for one text and runs it once: the loop skips blanks and comments,
 * notes the position, then lets the first character choose between a word, a number, a quoted
 * string and a symbol. Offset, line and column move together, so a reader that passes a character
 * has to use Advance or keep them in step itself. The first error throws, and no tokens are
 * returned.
 */
#include "platform/host/uAblLexer.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <unordered_map>

#include "platform/belmaro/uText.h"
#include "platform/host/uAblErrors.h"

namespace mv {

namespace {

struct Spelling {
  TAblTok kind;
  std::string_view text;
};

// Read both ways: words to kinds through the folded map, and kinds to words by AblTokenName, so a
// keyword kind needs its row here to have a name in messages.
constexpr Spelling kKeywords[] = {
    {TAblTok::Include, "включить"},
    {TAblTok::Vars, "переменные"},
    {TAblTok::Begin, "начало"},
    {TAblTok::EndWord, "конец"},
    {TAblTok::If, "если"},
    {TAblTok::Then, "тогда"},
    {TAblTok::Else, "иначе"},
    {TAblTok::Try, "попытка"},
    {TAblTok::Except, "неудача"},
    {TAblTok::Finally, "обязательно"},
    {TAblTok::While, "пока"},
    {TAblTok::Loop, "цикл"},
    {TAblTok::And, "и"},
    {TAblTok::Or, "или"},
    {TAblTok::Not, "не"},
    {TAblTok::Nil, "nil"},
};

// The first row that matches wins, so two-character symbols stand before their one-character
// beginnings. With "<" ahead of "<=", the text "<=" would come out as Lt and Eq.
constexpr Spelling kSymbols[] = {
    {TAblTok::Assign, ":="}, {TAblTok::Le, "<="},   {TAblTok::Ge, ">="},       {TAblTok::Ne, "<>"},
    {TAblTok::Plus, "+"},    {TAblTok::Minus, "-"}, {TAblTok::Star, "*"},      {TAblTok::Slash, "/"},
    {TAblTok::Eq, "="},      {TAblTok::Lt, "<"},    {TAblTok::Gt, ">"},        {TAblTok::LParen, "("},
    {TAblTok::RParen, ")"},  {TAblTok::Comma, ","}, {TAblTok::Semicolon, ";"}, {TAblTok::Colon, ":"},
    {TAblTok::Dot, "."},
};

// Built on the first call and only read afterwards; the keys go through the same FoldCase as the
// words looked up in ReadWord.
const std::unordered_map<std::string, TAblTok>& KeywordsByFoldedText() {
  static const auto map = [] {
    std::unordered_map<std::string, TAblTok> m;
    for (const auto& k : kKeywords) m.emplace(FoldCase(k.text), k.kind);
    return m;
  }();
  return map;
}

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class TAblLexer {
 public:
  TAblLexer(std::string_view text, const std::string& module) : text_(text), module_(module) {}

  std::vector<TAblToken> Run() {
    std::vector<TAblToken> tokens;
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a byte-order mark some editors write
    for (;;) {
      SkipBlanksAndComments();
      TAblToken token;
      // Taken after the blanks are skipped, so messages point at the token's first character and
      // not at the gap before it.
      token.line = line_;
      token.column = column_;
      if (pos_ >= text_.size()) {
        tokens.push_back(std::move(token));
        return tokens;
      }
      ReadToken(token);
      tokens.push_back(std::move(token));
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& detail, int line, int column) const {
    throw EAblSyntaxError(module_, line, column, detail);
  }

  // The code point at `at` and its length in bytes; malformed bytes count as one character.
  UChar32 PeekCodePoint(size_t at, size_t& length) const {
    // U8_NEXT moves i past at least one byte and gives a negative code point for malformed bytes,
    // so callers get on even in broken text; `at` must lie inside the text.
    int32_t i = static_cast<int32_t>(at);
    UChar32 cp;
    U8_NEXT(text_.data(), i, static_cast<int32_t>(text_.size()), cp);
    length = static_cast<size_t>(i) - at;
    return cp;
  }

  // Moves over one character that is not a line end.
  void Advance() {
    size_t length = 1;
    if (static_cast<unsigned char>(text_[pos_]) >= 0x80) PeekCodePoint(pos_, length);
    pos_ += length;
    ++column_;
  }

  bool AtLineEnd() const { return text_[pos_] == '\r' || text_[pos_] == '\n'; }

  void SkipLineEnd() {
    // For CR LF this step passes the CR and the next one the LF, so two bytes count as one line
    // end.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
    column_ = 1;
  }

  void SkipBlanksAndComments() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (AtLineEnd()) {
        SkipLineEnd();
      } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        Advance();
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (pos_ < text_.size() && !AtLineEnd()) Advance();
      } else {
        return;
      }
    }
  }

  bool IsIdentifierStart(size_t at) const {
    const unsigned char c = static_cast<unsigned char>(text_[at]);
    if (c < 0x80) return IsAsciiLetter(c);
    size_t length;
    const UChar32 cp = PeekCodePoint(at, length);
    // A malformed sequence is negative and no letter, so ReadToken goes on to report it as an
    // invalid character.
    return cp >= 0 && u_isalpha(cp);
  }

  bool IsIdentifierPart(size_t at) const {
    const unsigned char c = static_cast<unsigned char>(text_[at]);
    if (c < 0x80) return IsAsciiLetter(c) || IsDigit(static_cast<char>(c));
    size_t length;
    const UChar32 cp = PeekCodePoint(at, length);
    return cp >= 0 && u_isalnum(cp);
  }

  void ReadToken(TAblToken& token) {
    const char c = text_[pos_];
    if (IsIdentifierStart(pos_)) return ReadWord(token);
    if (IsDigit(c)) return ReadNumber(token);
    if (c == '"') return ReadString(token);
    for (const auto& s : kSymbols) {
      // Near the end substr returns fewer bytes than asked, so a two-character symbol fails to
      // match there without a read past the text.
      if (text_.substr(pos_, s.text.size()) == s.text) {
        token.kind = s.kind;
        token.text = s.text;
        pos_ += s.text.size();
        column_ += static_cast<int>(s.text.size());
        return;
      }
    }
    size_t length;
    PeekCodePoint(pos_, length);
    Fail("недопустимый символ \"" + AblShownText(text_.substr(pos_, length)) + "\"", line_, column_);
  }

  void ReadWord(TAblToken& token) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsIdentifierPart(pos_)) Advance();
    token.text = text_.substr(start, pos_ - start);
    auto keyword = KeywordsByFoldedText().find(FoldCase(token.text));
    token.kind = keyword == KeywordsByFoldedText().end() ? TAblTok::Identifier : keyword->second;
  }

  void ReadNumber(TAblToken& token) {
    const size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) Advance();
    bool fraction = false;
    // The point belongs to the number only with a digit after it: "1.5" is one token, while "1."
    // gives Number and then Dot.
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
      fraction = true;
      Advance();
      while (pos_ < text_.size() && IsDigit(text_[pos_])) Advance();
    }
    token.kind = TAblTok::Number;
    token.text = text_.substr(start, pos_ - start);
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    if (!fraction) {
      int64_t whole = 0;
      if (std::from_chars(first, last, whole).ec != std::errc()) OutOfRange(token);
      // 2147483647 still fits int32_t and 2147483648 becomes int64_t. A minus sign is a token of
      // its own, so `whole` is not negative here.
      token.value = whole <= std::numeric_limits<int32_t>::max() ? Variant(static_cast<int32_t>(whole)) : Variant(whole);
      return;
    }
    double number = 0;
    if (std::from_chars(first, last, number).ec != std::errc()) OutOfRange(token);
    token.value = number;
  }

  [[noreturn]] void OutOfRange(const TAblToken& token) const {
    Fail("число " + AblShownText(token.text) + " вне допустимого диапазона", token.line, token.column);
  }

  void ReadString(TAblToken& token) {
    // An unclosed string is reported at its opening quote, and reading moves the current position
    // on, so the start is saved.
    const int line = line_, column = column_;
    Advance();  // the opening quote
    token.kind = TAblTok::String;
    for (;;) {
      if (pos_ >= text_.size() || AtLineEnd()) Fail("строка не закрыта кавычкой", line, column);
      // A quote ends the string unless another follows at once: "a""b" gives a"b, and """" gives a
      // single quote.
      if (text_[pos_] == '"') {
        Advance();
        if (pos_ < text_.size() && text_[pos_] == '"') {
          token.text += '"';
          Advance();
          continue;
        }
        return;
      }
      const size_t at = pos_;
      Advance();
      token.text.append(text_.substr(at, pos_ - at));
    }
  }

  // A view and a reference, not copies: both must outlive the lexer, which holds for the temporary
  // in TokenizeAbl. Tokens own their text.
  std::string_view text_;
  const std::string& module_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace

// The limit is tested before each character, so the last one is added whole and the result can run
// a little past 200 bytes; the ellipsis comes only when some text was left out.
std::string AblShownText(std::string_view text) {
  constexpr size_t kMaxShownBytes = 200;
  std::string shown;
  size_t at = 0;
  while (at < text.size() && shown.size() < kMaxShownBytes) {
    int32_t next = static_cast<int32_t>(at);
    UChar32 cp;
    U8_NEXT(text.data(), next, static_cast<int32_t>(text.size()), cp);
    if (cp < 0x20 || cp == 0x7F) {  // malformed (negative) or a control character
      for (size_t i = at; i < static_cast<size_t>(next); ++i)
        shown += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[i]));
    } else {
      shown.append(text.substr(at, static_cast<size_t>(next) - at));
    }
    at = static_cast<size_t>(next);
  }
  if (at < text.size()) shown += "…";
  return shown;
}

std::string_view AblTokenName(TAblTok kind) {
  switch (kind) {
    case TAblTok::End: return "конец текста";
    case TAblTok::Identifier: return "идентификатор";
    case TAblTok::Number: return "число";
    case TAblTok::String: return "строка";
    default: break;
  }
  for (const auto& k : kKeywords)
    if (k.kind == kind) return k.text;
  for (const auto& s : kSymbols)
    if (s.kind == kind) return s.text;
  return "?";
}

std::vector<TAblToken> TokenizeAbl(std::string_view text, const std::string& moduleName) {
  return TAblLexer(text, moduleName).Run();
}

}  // namespace mv
