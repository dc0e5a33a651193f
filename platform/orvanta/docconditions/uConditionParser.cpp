/*
 * Reads a condition text into a tree of conditions by recursive descent, looking one token ahead.
 * Advance replaces token_ with the next token, and the Accept methods consume it only when it
 * matches. ParseOr calls ParseAnd, which calls ParseFactor, so "and" binds tighter than "or" and
 * "not" tighter than both. Errors from building an object are turned into syntax errors, and each
 * failure goes through Fail, which adds the place in the text.
 */
#include "platform/orvanta/docconditions/uConditionParser.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"

namespace mv {

namespace {

// Keywords have no kind of their own: they arrive as Name, and AcceptKeyword tells them apart
// where the grammar allows one.
enum class TokenKind { End, Name, Number, String, Symbol };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // a name, a number's digits, a text's content or a symbol
  // Counted in bytes and taken after the blanks; for End it is the size of the text. Fail turns it
  // into a character position.
  size_t offset = 0;
};

struct ComparisonSymbol {
  std::string_view symbol;
  int32_t operation;
};
constexpr ComparisonSymbol kComparisons[] = {{"=", coEqual},          {"<>", coNotEqual},    {"!=", coNotEqual},
                                             {"<", coLess},           {"<=", coLessOrEqual}, {">", coGreater},
                                             {">=", coGreaterOrEqual}};

// Bytes from 0x80 up keep multi-byte UTF-8 letters in one token, and the dot keeps a path such as
// Счет.Код together. This is looser than the rule for names, which is applied later, when an
// operand is made of the token.
bool IsNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '.';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Holds only a view, so the text must outlive the parser. One object reads one text once.
class ConditionParser {
 public:
  // The first token is read here because every parse method expects token_ to be filled; a bad
  // first token therefore already throws from the constructor.
  explicit ConditionParser(std::string_view text) : text_(text) { Advance(); }

  ComPtr<TDocCondition> Parse() {
    if (token_.kind == TokenKind::End) Fail(token_.offset, "пустое условие");
    auto condition = ParseOr();
    // ParseOr stops at the first token it cannot use, so without this test "A = 1 B" would pass as
    // "A = 1".
    if (token_.kind != TokenKind::End) Fail(token_.offset, "лишний текст после условия");
    return condition;
  }

 private:
  // Joins `parse` results separated by `keyword` into one condition of `operation`.
  template <class ParseFn>
  ComPtr<TDocCondition> ParseJunction(const char* keyword, int32_t operation, ParseFn parse) {
    const size_t start = token_.offset;
    std::vector<ComPtr<TConditionPart>> parts{(this->*parse)()};
    while (AcceptKeyword(keyword)) parts.push_back((this->*parse)());
    // A single part is returned unwrapped. The cast holds because both methods passed as parse
    // return a TDocCondition. Longer chains stay flat: "a = 1 and b = 2 and c = 3" gives one
    // condition with three parts.
    if (parts.size() == 1) return ComPtr<TDocCondition>(static_cast<TDocCondition*>(parts[0].Get()));
    return Build(start, operation, std::move(parts));
  }

  ComPtr<TDocCondition> ParseOr() { return ParseJunction("or", coOr, &ConditionParser::ParseAnd); }
  ComPtr<TDocCondition> ParseAnd() { return ParseJunction("and", coAnd, &ConditionParser::ParseFactor); }

  ComPtr<TDocCondition> ParseFactor() {
    const size_t start = token_.offset;
    if (AcceptKeyword("not")) {
      Nest nest(*this, start);
      // Takes just the next factor, so "not a = 1 and b = 2" negates a = 1 alone.
      return Negate(start, ParseFactor());
    }
    if (AcceptSymbol("(")) {
      Nest nest(*this, start);
      auto condition = ParseOr();
      ExpectSymbol(")");
      return condition;
    }
    return ParsePredicate();
  }

  // One level of brackets or "not" while it is read; past kMaxConditionNesting the text is
  // refused before the stack runs out.
  class Nest {
   public:
    Nest(ConditionParser& parser, size_t start) : parser_(parser) {
      // Brackets and "not" share one counter. Exactly kMaxConditionNesting levels pass, and the
      // next one fails at the place where it opens.
      if (++parser_.nesting_ > kMaxConditionNesting)
        parser_.Fail(start, "условие вложено глубже " + std::to_string(kMaxConditionNesting) + " уровней");
    }
    // Leaving a level gives it back, so only depth counts: "(a = 1) and (b = 2)" never goes beyond
    // one level.
    ~Nest() { --parser_.nesting_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    ConditionParser& parser_;
  };

  ComPtr<TDocCondition> ParsePredicate() {
    const size_t start = token_.offset;
    auto left = ParseOperand();
    if (token_.kind == TokenKind::Symbol) {
      for (const auto& comparison : kComparisons) {
        // The symbol was already cut whole by ReadSymbol, so the order of the table does not
        // matter. A symbol that is no comparison, such as ")", drops through to the keywords and
        // fails there.
        if (token_.text != comparison.symbol) continue;
        Advance();
        return Build(start, comparison.operation, {left, ParseOperand()});
      }
    }
    if (AcceptKeyword("is")) {
      const bool negated = AcceptKeyword("not");
      ExpectKeyword("null", "ожидается NULL");
      return Build(start, negated ? coIsNotNull : coIsNull, {left});
    }
    // The negation wraps the finished test: "x not in (1, 2)" becomes not (x in (1, 2)). Only the
    // tests of ParseNegatable may follow, so "x not = 1" is refused.
    const bool negated = AcceptKeyword("not");
    auto condition = ParseNegatable(start, left);
    return negated ? Negate(start, condition) : condition;
  }

  // The predicates that "not" may precede.
  ComPtr<TDocCondition> ParseNegatable(size_t start, ComPtr<TConditionPart> left) {
    if (AcceptKeyword("in")) return Build(start, coIn, ParseList(std::move(left)));
    if (AcceptKeyword("like")) return Build(start, coLike, {left, ParseOperand()});
    if (AcceptKeyword("containing")) return Build(start, coContaining, {left, ParseOperand()});
    if (AcceptKeyword("starting")) {
      // The word is optional, so the result is ignored. A field named With can follow only after a
      // "with" that belongs to the syntax.
      AcceptKeyword("with");
      return Build(start, coStarting, {left, ParseOperand()});
    }
    if (AcceptKeyword("between")) {
      auto low = ParseOperand();
      // This "and" is consumed before ParseAnd can see it: in "D between 1 and 2 and Flag = 1"
      // only the second one joins two conditions.
      ExpectKeyword("and", "ожидается AND");
      return Build(start, coBetween, {left, low, ParseOperand()});
    }
    Fail(token_.offset, "ожидается операция сравнения");
  }

  std::vector<ComPtr<TConditionPart>> ParseList(ComPtr<TConditionPart> field) {
    std::vector<ComPtr<TConditionPart>> operands{std::move(field)};
    // The opening bracket fixes the closing one, so "[1, 2)" is refused.
    const char* close = AcceptSymbol("[") ? "]" : nullptr;
    if (!close) {
      ExpectSymbol("(");
      close = ")";
    }
    // An empty list leaves the field as the only operand. Once a comma is read a value must
    // follow, so "(1,)" fails.
    if (AcceptSymbol(close)) return operands;
    do {
      operands.push_back(ParseOperand());
    } while (AcceptSymbol(","));
    ExpectSymbol(close);
    return operands;
  }

  ComPtr<TConditionPart> ParseOperand() {
    // A copy, because Advance overwrites token_ while the text and offset are still needed.
    const Token token = token_;
    switch (token.kind) {
      case TokenKind::String: Advance(); return TValueOperand::MakeValue(Variant(token.text));
      case TokenKind::Number: {
        Variant number;
        // ReadNumber gathers digits and dots without judging them, so "1.2.3" and "007" arrive
        // here as one token and are refused.
        if (!TryParseNumberLiteral(token.text, number)) Fail(token.offset, "неверное число " + token.text);
        Advance();
        return TValueOperand::MakeValue(number);
      }
      case TokenKind::Name:
        // Only bare words count: 'null' in quotes is a String token and stays a text.
        if (SameText(token.text, "null") || SameText(token.text, "true") || SameText(token.text, "false")) {
          Advance();
          return TValueOperand::MakeValue(SameText(token.text, "null") ? Variant::Null()
                                                                       : Variant(SameText(token.text, "true")));
        }
        // A dotted path fails IsConditionIdentifier because of the dot, so it is let through
        // separately. A reserved word such as "and" passes neither test and is reported as a
        // missing operand.
        if (IsConditionIdentifier(token.text) || token.text.find('.') != std::string::npos) {
          Advance();
          std::string field = token.text;
          while (AcceptSymbol("||")) {
            if (token_.kind != TokenKind::Name) Fail(token_.offset, "ожидается поле после \"||\"");
            field += " || " + token_.text;
            Advance();
          }
          try {
            return MakeCom<TFieldOperand>(field);
          } catch (const EConditionError& e) {
            Fail(token.offset, e.Message());
          }
        }
        break;
      default: break;
    }
    Fail(token.offset, "ожидается поле или значение");
  }

  // Errors of MakeCondition know nothing of the text; here they get the place where the condition
  // begins, not the last token read.
  ComPtr<TDocCondition> Build(size_t start, int32_t operation, std::vector<ComPtr<TConditionPart>> operands) {
    try {
      return MakeCondition(operation, std::move(operands));
    } catch (const EConditionError& e) {
      Fail(start, e.Message());
    }
  }

  ComPtr<TDocCondition> Negate(size_t start, ComPtr<TDocCondition> condition) {
    return Build(start, coNot, {ComPtr<TConditionPart>(condition.Get())});
  }

  // Tokens -------------------------------------------------------------------------------------

  bool AcceptKeyword(const char* keyword) {
    if (token_.kind != TokenKind::Name || !SameText(token_.text, keyword)) return false;
    Advance();
    return true;
  }
  void ExpectKeyword(const char* keyword, const char* detail) {
    if (!AcceptKeyword(keyword)) Fail(token_.offset, detail);
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (token_.kind != TokenKind::Symbol || token_.text != symbol) return false;
    Advance();
    return true;
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!AcceptSymbol(symbol)) Fail(token_.offset, "ожидается \"" + std::string(symbol) + "\"");
  }

  void Advance() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
    token_ = Token{TokenKind::End, {}, pos_};
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    // Digits are name bytes too, so numbers must be tried before names. A minus starts a number
    // only with a digit right after it; otherwise ReadSymbol refuses it.
    if (c == '\'' || c == '"')
      ReadString(c);
    else if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1])))
      ReadNumber();
    else if (IsNameByte(c))
      ReadRun(TokenKind::Name, IsNameByte);
    else
      ReadSymbol();
  }

  void ReadString(char quote) {
    token_.kind = TokenKind::String;
    ++pos_;
    while (true) {
      // Points at the opening quote, since the end of the text would not show which one was left
      // open.
      if (pos_ >= text_.size()) Fail(token_.offset, "незакрытая кавычка");
      if (text_[pos_] == quote) {
        if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != quote) break;
        ++pos_;  // a doubled quote stands for one
      }
      token_.text += text_[pos_++];
    }
    ++pos_;
  }

  void ReadNumber() {
    token_.text += text_[pos_++];  // a digit or the minus
    ReadRun(TokenKind::Number, [](char ch) { return IsDigit(ch) || ch == '.'; });
  }

  template <class Pred>
  void ReadRun(TokenKind kind, Pred belongs) {
    token_.kind = kind;
    while (pos_ < text_.size() && belongs(text_[pos_])) token_.text += text_[pos_++];
  }

  void ReadSymbol() {
    // Two-character symbols stand first: with "<" ahead of "<=", the text "a <= 1" would be cut
    // into "<" and "=".
    static constexpr std::string_view kSymbols[] = {"<=", ">=", "<>", "!=", "||", "=", "<", ">", "(", ")", "[", "]", ","};
    for (std::string_view symbol : kSymbols) {
      if (text_.substr(pos_).starts_with(symbol)) {
        token_.kind = TokenKind::Symbol;
        token_.text = symbol;
        pos_ += symbol.size();
        return;
      }
    }
    Fail(pos_, "неожиданный символ");
  }

  [[noreturn]] void Fail(size_t offset, const std::string& detail) const {
    // Cyrillic letters take two bytes, so bytes and characters differ: in "Имя ?" the question
    // mark is at byte offset 7 but at position 5.
    const size_t position = 1 + CharacterCount(text_.substr(0, std::min(offset, text_.size())));
    throw EConditionSyntaxError(std::string(text_), static_cast<int>(position), detail);
  }

  std::string_view text_;
  size_t pos_ = 0;
  Token token_;
  int nesting_ = 0;
};

}  // namespace

ComPtr<TDocCondition> ParseConditionText(std::string_view text) { return ConditionParser(text).Parse(); }

}  // namespace mv
