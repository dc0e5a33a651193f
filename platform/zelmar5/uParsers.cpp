/*
 * Compiles the text of a filter or calculation into a tree of nodes and runs that tree on rows.
 * TExpression::Compile hands the text to a Parser, which pulls tokens from a Lexer and builds a
 * syntax tree; a Compiler then turns that into ExprNode objects, resolving names through the
 * caller's binder, folding constants and picking specialised nodes for a column against a
 * constant. Evaluate and Test work on one row, Select on a batch of row numbers. Text results are
 * views into buffers the nodes own and reuse, and several nodes keep work arrays, so one compiled
 * expression serves one thread at a time.
 */
#include "platform/zelmar5/uParsers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <optional>

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"

namespace mv {

namespace {

// Character position (from 1) of a byte offset.
int CharPosition(std::string_view text, size_t offset) {
  // Counts the bytes before `offset` that start a UTF-8 character; continuation bytes (10xxxxxx)
  // add nothing. In "Ж+1" the plus stands at byte 2, and only the first byte of "Ж" counts, so its
  // position is 2.
  int pos = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++pos;
  return pos;
}

size_t NextCodePoint(std::string_view s, size_t i) {
  // Steps over the byte at `i` unconditionally, so `i` must be inside the text; the loop then
  // skips continuation bytes and stops at the end even when the last character is cut short.
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Lengths and text cuts in expressions are measured with this, so a Cyrillic letter of two bytes
// counts as one.
size_t CodePointCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Byte offset of the code point number `cp` (from 0); s.size() when past the end.
size_t OffsetOfCodePoint(std::string_view s, size_t cp) {
  // Walks from the start, so its cost grows with `cp`; the result falls on a character boundary,
  // which keeps substr calls made with it from splitting a letter.
  size_t i = 0;
  while (cp > 0 && i < s.size()) {
    i = NextCodePoint(s, i);
    --cp;
  }
  return i;
}

// Whole numbers are written without a decimal part, so 3.0 joined to a text gives "3". The bound
// of 9e15 stays below 2^53, where a double still holds each whole number exactly and the cast to
// int64_t cannot overflow; infinities and NaN go to FormatDouble.
std::string NumberText(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15) return std::to_string(static_cast<int64_t>(v));
  return FormatDouble(v, ProcessNumberFormat().decimalSeparator);
}

}  // namespace

// A position of 0 means the error belongs to no particular place, and the message then leaves the
// position out. The text, position and detail are also kept apart in TextErrorPlace, so a caller
// need not take the message to pieces.
EExpressionError::EExpressionError(const std::string& text, int position, const std::string& detail)
    : EBaseException("Parsers",
                     "Ошибка в выражении \"" + text + "\"" +
                         (position > 0 ? " (позиция " + std::to_string(position) + ")" : std::string()) + ": " + detail,
                     "CreateExpressionList", E_INVALIDARG),
      TextErrorPlace(text, position, detail) {}

// The one rule for using a scalar as a condition: null and NaN are false, and a text is true only
// when it reads "true" in any case or holds a nonzero number, blanks around it ignored. So '0' and
// 'abc' are both false.
bool ExprTruth(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Null: return false;
    case ExprKind::Number: return v.num != 0 && !std::isnan(v.num);
    case ExprKind::String: {
      const std::string_view t = TrimView(v.str);
      if (SameText(t, "true")) return true;
      double d;
      return TryParseNumber(t, d) && d != 0;
    }
  }
  return false;
}

// Copies the text out of the view in `v`, so the result stays good after the node that produced it
// is evaluated again or destroyed.
Variant ExprToVariant(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Null: return Variant::Null();
    case ExprKind::Number: return Variant(v.num);
    case ExprKind::String: return Variant(std::string(v.str));
  }
  return Variant::Null();
}

// text_ is set only while an expression is being compiled; a binder that fails outside that time
// reports an empty expression text.
void IExprBinder::Fail(int position, const std::string& detail) const {
  throw EExpressionError(text_ ? *text_ : std::string(), position, detail);
}

// The default for binders that do not group: sum, count and the like are refused at the place they
// were written. A binder for grouped data overrides this.
ExprNodePtr IExprBinder::BindAggregate(const std::string& name, std::vector<ExprNodePtr>, int position) {
  Fail(position, "агрегатная функция " + name + " допустима только при группировке данных");
}

// Packs the date into decimal digits, so packed dates compare in calendar order: 15 March 2024
// gives 20240000 + 300 + 15 = 20240315. The time of day is dropped.
int32_t DateEx(double date) {
  const DateParts p = DecodeDateTime(date);
  return p.year * 10000 + p.month * 100 + p.day;
}

// The reverse direction for texts, with 0 as the answer for a blank or unreadable one instead of
// an error.
int32_t StringToDateEx(std::string_view text) {
  const std::string_view t = TrimView(text);
  if (t.empty()) return 0;
  // Eight digits are taken as year, month, day, and no other reading is tried if IsValidDate
  // refuses them. The digit check also keeps stoi from throwing, and eight digits fit an int. For
  // "20240315" the parts are 2024, 202403 % 100 = 3 and 15.
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int v = std::stoi(std::string(t));
    return IsValidDate(v / 10000, v / 100 % 100, v % 100) ? v : 0;
  }
  if (auto d = TryTextToDateTime(t)) return DateEx(*d);
  return 0;
}

// Doubles each single quote, which is the form Lexer::ReadString turns back into one: it's becomes
// 'it''s'.
std::string QuoteExprString(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// Writes a value so that the lexer can read it back inside a larger expression. Booleans become 1
// or 0, as comparisons yield, and dates become quoted texts, which the comparison code turns back
// into dates.
std::string ExprLiteral(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null: return "null";
    case VarType::Boolean: return value.AsBool() ? "1" : "0";
    case VarType::Int32:
    case VarType::Int64: return std::to_string(value.AsInt64());
    case VarType::Double:
    // A point and not the process's separator: the lexer accepts a point everywhere, while a comma
    // inside an IN list or function arguments would split the number into two items.
    case VarType::Currency: return FormatDouble(value.AsDouble(), '.');
    case VarType::Date: return QuoteExprString(DateTimeToText(value.AsDate()));
    default: return QuoteExprString(value.AsString());
  }
}

// =============================================================================================
// Lexer and parser

namespace {

// CmpText and ArText index their arrays with these values, so a new operator has to be added at
// the same place in both the enum and its array.
enum class CmpOp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
enum class ArOp : uint8_t { Add, Sub, Mul, Div, IntDiv, Mod, BitAnd, BitOr };

const char* CmpText(CmpOp op) {
  static const char* texts[] = {"=", "<>", "<", "<=", ">", ">="};
  return texts[static_cast<int>(op)];
}
const char* ArText(ArOp op) {
  static const char* texts[] = {"+", "-", "*", "/", "div", "mod", "&", "|"};
  return texts[static_cast<int>(op)];
}

// The operator to use once the two sides have been exchanged: 5 < F becomes F > 5. Equality and
// inequality read the same both ways and stay as they are. This mirrors the operator and does not
// negate it.
CmpOp Flip(CmpOp op) {
  switch (op) {
    case CmpOp::Lt: return CmpOp::Gt;
    case CmpOp::Le: return CmpOp::Ge;
    case CmpOp::Gt: return CmpOp::Lt;
    case CmpOp::Ge: return CmpOp::Le;
    default: return op;
  }
}

// `offset` counts bytes from the start of the expression; it is turned into a character position
// only when an error is raised. A default token is the end of the text.
struct Token {
  enum Type { End, Number, String, Ident, Op } type = End;
  std::string text;  // identifier name, string value, operator text, number text
  double num = 0;
  size_t offset = 0;
};

// Splits the text into tokens on demand, one per call. It keeps a reference to the text, which
// must outlive it, and raises errors itself, because it knows both the text and the byte offset.
class Lexer {
 public:
  explicit Lexer(const std::string& text) : s_(text) {}

  [[noreturn]] void Fail(size_t offset, const std::string& detail) const {
    throw EExpressionError(s_, CharPosition(s_, offset), detail);
  }

  // `decimalComma` tells whether "1,5" is one number here; only the parser knows, since it depends
  // on the brackets around. After the last character each further call gives an End token again.
  Token Next(bool decimalComma) {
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
    // Two-character operators are tried before single ones, or "<=" would come out as "<" and "=".
    // Near the end of the text compare sees only what is left, so a lone last "<" matches none of
    // them.
    static const char* two[] = {"<>", "<=", ">=", "!=", "=="};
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

  // The name inside brackets, after "[" was read.
  std::string ReadBracketName(size_t openOffset) {
    // Takes the raw text up to the next "]", so a name may hold blanks, operators or reserved
    // words; only a "]" cannot be part of it. Both errors point at the opening bracket instead of
    // the place where reading stopped.
    const size_t close = s_.find(']', pos_);
    if (close == std::string::npos) Fail(openOffset, "не закрыта скобка ]");
    std::string name = Trim(std::string_view(s_).substr(pos_, close - pos_));
    pos_ = close + 1;
    if (name.empty()) Fail(openOffset, "пустое имя поля в скобках []");
    return name;
  }

  size_t Position() const { return pos_; }
  // Goes back to an offset taken from a token. The parser has to drop its waiting tokens along
  // with this, or the same text would be read twice.
  void Rewind(size_t pos) { pos_ = pos; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameStart(unsigned char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so Cyrillic names need no
    // brackets.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c == '@' || c >= 0x80;
  }
  // The point is a name part but not a name start: "T.Price" is one identifier, while ".5" is a
  // number.
  static bool IsNamePart(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.'; }

  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }

  // Gathers the digits into a normalised string with a point as separator and converts it once at
  // the end, so the decimal comma needs no conversion rules of its own.
  Token ReadNumber(bool decimalComma) {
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
    // A comma counts only where no list is being read, no point has been seen and a digit follows
    // at once. So "x > 1,5" compares with 1.5, while "x in (1,5)" has two items.
    if (!fraction && decimalComma && pos_ + 1 < s_.size() && s_[pos_] == ',' && IsDigit(s_[pos_ + 1])) {
      digits += '.';
      ++pos_;
      readDigits();
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      // Looks ahead before taking anything: the "e" is an exponent only if a digit follows, with
      // or without a sign. In "2e" nothing is consumed, and the check below then reports the
      // letter as a bad number.
      size_t p = pos_ + 1;
      if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
      if (p < s_.size() && IsDigit(s_[p])) {
        digits += s_.substr(pos_, p - pos_);
        pos_ = p;
        readDigits();
      }
    }
    // A letter right after the digits, as in "12abc", is an error here rather than a number
    // followed by a name, which would give a less clear message later.
    if (pos_ < s_.size() && IsNameStart(static_cast<unsigned char>(s_[pos_])))
      Fail(t.offset, "неверное число \"" + s_.substr(t.offset, pos_ + 1 - t.offset) + "\"");
    if (!TryParseNumber(digits, t.num)) Fail(t.offset, "неверное число \"" + digits + "\"");
    t.text = digits;
    return t;
  }

  Token ReadString(char quote) {
    Token t;
    t.type = Token::String;
    t.offset = pos_;
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size()) Fail(t.offset, "не закрыта строка");
      const char c = s_[pos_++];
      if (c == quote) {
        // A doubled quote inside the string stands for one quote character and reading goes on; a
        // single one ends it. Only the quote that opened the string counts, so "it's" in double
        // quotes needs no doubling.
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

  const std::string& s_;
  size_t pos_ = 0;
};

// One node type serves the whole syntax tree, and `kind` decides which fields mean something. The
// order of `kids` is a contract between Parser and Compiler: condition, yes, no for Ternary;
// value, low, high for Between; the tested value and then the items for In; the text looked for
// and then the text searched for Contains.
struct Ast {
  enum Kind {
    Num, Str, Null, Ident, Neg, Arith, Compare, IsNull, In, Contains, Like, Between, Starting, Containing, And, Or,
    Not, Ternary, Call
  } kind;
  // For an operator this is the place of its own sign or word, not of its left operand, so
  // "деление на ноль" points at the "/" itself.
  size_t offset = 0;
  std::string text;  // identifier, string value, function name
  double num = 0;
  CmpOp cmp = CmpOp::Eq;
  ArOp ar = ArOp::Add;
  bool negate = false;
  std::vector<std::unique_ptr<Ast>> kids;

  Ast(Kind k, size_t off) : kind(k), offset(off) {}
};
using AstPtr = std::unique_ptr<Ast>;

AstPtr MakeAst(Ast::Kind k, size_t off) { return std::make_unique<Ast>(k, off); }

// Recursive descent with one method per level of binding, loosest first: ternary, or, and, not,
// comparison, "|", "&", sums, products, signs, primary. Each method parses its operands with a
// tighter level and leaves the first token it cannot use waiting for its caller.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text), lexer_(text) { ctx_.push_back({false, false}); }

  AstPtr ParseAll() {
    if (TrimView(text_).empty()) throw EExpressionError(text_, 0, "пустое выражение");
    AstPtr e = ParseExpr();
    const Token& t = Peek();
    // ParseExpr stops quietly at a token it cannot use, so leftovers have to be refused here; this
    // is where "a b" or a stray ")" is reported.
    if (t.type != Token::End) lexer_.Fail(t.offset, "лишний текст \"" + Describe(t) + "\"");
    return e;
  }

 private:
  // How the text at the current bracket depth is to be read. The top of the ctx_ stack applies,
  // and the constructor puts one entry there, so back() is valid throughout the parse.
  struct Ctx {
    bool list;     // commas separate items: no decimal comma
    bool noColon;  // ":" ends a ternary branch
  };

  // A token is read with the context in force at the first look at it and is not read again when
  // the context changes. So a Push has to come after the opening bracket is taken and before the
  // next Peek, otherwise "(1,5)" in a list would already be one number.
  const Token& Peek(size_t ahead = 0) {
    while (peeked_.size() <= ahead) peeked_.push_back(lexer_.Next(!ctx_.back().list));
    return peeked_[ahead];
  }
  // Ends the life of the token that Peek returned a reference to: callers copy or test what they
  // need from it before calling this.
  Token Take() {
    Peek();
    Token t = std::move(peeked_.front());
    peeked_.pop_front();
    return t;
  }
  bool IsOp(const Token& t, const char* op) const { return t.type == Token::Op && t.text == op; }
  bool IsKeyword(const Token& t, const char* word) const { return t.type == Token::Ident && SameText(t.text, word); }
  // These words cannot stand as bare names; a field called one of them has to be written in
  // brackets, as [in], since bracketed names skip this check. Names are compared without regard to
  // case.
  static bool IsReserved(std::string_view name) {
    static const char* words[] = {"and",  "or",  "not", "is",       "in",        "like",
                                  "between", "div", "mod", "starting", "containing"};
    for (const char* w : words)
      if (SameText(name, w)) return true;
    return false;
  }
  std::string Describe(const Token& t) const {
    switch (t.type) {
      case Token::End: return "конец выражения";
      case Token::String: return "'" + t.text + "'";
      default: return t.text;
    }
  }
  // Takes just the one token and does not look at the next, so a Pop right after it still comes in
  // time for the text behind the bracket.
  void Expect(const char* op) {
    const Token& t = Peek();
    if (!IsOp(t, op)) lexer_.Fail(t.offset, std::string("ожидается \"") + op + "\", найдено: " + Describe(t));
    Take();
  }
  // Outside text must not exhaust the stack: nested expressions (brackets, signs, "not",
  // ternaries) and the height that operator chains add to the tree are bounded.
  static constexpr int kMaxNesting = 256;
  static constexpr int kMaxChainHeight = 4096;
  // Counts one level of recursion for as long as the object lives, so the level is given back on
  // each way out of the method. If the constructor raises, the destructor does not run, which does
  // no harm because the whole parse ends with that error.
  class Nested {
   public:
    Nested(Parser& parser, size_t offset) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting)
        parser_.lexer_.Fail(offset, "слишком глубокая вложенность выражения (больше " + std::to_string(kMaxNesting) + ")");
    }
    ~Nested() { --parser_.nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Parser& parser_;
  };
  // One more operator of a chain; `links` counts them so that the chain can give them back.
  void ChainLink(size_t offset, int& links) {
    // A long "a + b + c ..." does not recurse while it is parsed, but it grows a tree leaning
    // left, one level per operator, and compiling, evaluating and destroying it do recurse. Chains
    // that contain one another add up in chainHeight_; a finished chain subtracts its links again.
    ++links;
    if (++chainHeight_ > kMaxChainHeight)
      lexer_.Fail(offset, "слишком длинная цепочка операций в выражении (больше " + std::to_string(kMaxChainHeight) + ")");
  }

  // "(" or "[" was just taken: what follows is read with the given context.
  void Push(bool list) { ctx_.push_back({list, false}); }
  // Must run before the token behind the closing bracket is looked at, so that this token is read
  // by the outer rules.
  void Pop() { ctx_.pop_back(); }

  AstPtr ParseExpr() {
    // ParseTernary counts a level as well, so a pair of brackets costs two. The outermost
    // expression uses 2, and 127 nested brackets bring it to 2 + 254 = 256, the most allowed.
    Nested nested(*this, Peek().offset);
    return ParseTernary();
  }

  AstPtr ParseTernary() {
    Nested nested(*this, Peek().offset);
    AstPtr c = ParseOr();
    if (!IsOp(Peek(), "?")) return c;
    const size_t off = Take().offset;
    // In the middle branch ":" has to close the ternary and not mean whole division, so noColon is
    // set for it. Brackets push a fresh context, so in "a ? (7 : 2) : b" the first colon divides
    // and the second separates.
    ctx_.push_back({ctx_.back().list, true});
    AstPtr a = ParseTernary();
    ctx_.pop_back();
    Expect(":");
    // The last branch parses a ternary again, which makes the operator group to the right: a ? b :
    // c ? d : e is a ? b : (c ? d : e).
    AstPtr b = ParseTernary();
    AstPtr n = MakeAst(Ast::Ternary, off);
    n->kids.push_back(std::move(c));
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }

  AstPtr ParseOr() { return ParseChain(Ast::Or, "or", &Parser::ParseAnd); }
  AstPtr ParseAnd() { return ParseChain(Ast::And, "and", &Parser::ParseNot); }

  // operand {word operand}, left to right.
  AstPtr ParseChain(Ast::Kind kind, const char* word, AstPtr (Parser::*operand)()) {
    // The loop wraps what has been read so far as the left child of each new operator, so "a or b
    // or c" becomes (a or b) or c without recursion per operator.
    AstPtr l = (this->*operand)();
    int links = 0;
    while (IsKeyword(Peek(), word)) {
      ChainLink(Peek().offset, links);
      AstPtr n = MakeAst(kind, Take().offset);
      n->kids.push_back(std::move(l));
      n->kids.push_back((this->*operand)());
      l = std::move(n);
    }
    // The links go back once the chain is complete, so chains standing side by side do not add up
    // towards the limit.
    chainHeight_ -= links;
    return l;
  }

  // Looser than comparison, so "not a = b" negates the whole comparison. A "not" behind an
  // operand, as in "a not in (...)", does not come here; ParseComparison deals with it.
  AstPtr ParseNot() {
    if (IsKeyword(Peek(), "not")) {
      Nested nested(*this, Peek().offset);
      const size_t off = Take().offset;
      AstPtr n = MakeAst(Ast::Not, off);
      n->kids.push_back(ParseNot());
      return n;
    }
    return ParseComparison();
  }

  // Reads at most one comparison, so "a = b = c" is not a chain: the second "=" is left over and
  // ParseAll reports it. Brackets are needed to compare the result of a comparison.
  AstPtr ParseComparison() {
    AstPtr l = ParseBitOr();
    const Token& t = Peek();
    if (t.type == Token::Op) {
      static const std::pair<const char*, CmpOp> ops[] = {{"=", CmpOp::Eq},  {"==", CmpOp::Eq}, {"<>", CmpOp::Ne},
                                                          {"!=", CmpOp::Ne}, {"<", CmpOp::Lt},  {"<=", CmpOp::Le},
                                                          {">", CmpOp::Gt},  {">=", CmpOp::Ge}};
      for (const auto& [text, op] : ops) {
        if (t.text == text) {
          const size_t off = Take().offset;
          AstPtr n = MakeAst(Ast::Compare, off);
          n->cmp = op;
          n->kids.push_back(std::move(l));
          n->kids.push_back(ParseBitOr());
          return n;
        }
      }
      return l;
    }
    if (IsKeyword(t, "is")) {
      const size_t off = Take().offset;
      AstPtr n = MakeAst(Ast::IsNull, off);
      if (IsKeyword(Peek(), "not")) {
        Take();
        n->negate = true;
      }
      if (!IsKeyword(Peek(), "null")) lexer_.Fail(Peek().offset, "после IS ожидается NULL или NOT NULL");
      Take();
      n->kids.push_back(std::move(l));
      return n;
    }
    bool negate = false;
    // Looks one token further before taking the "not", so it is consumed only when it belongs to
    // one of these operators. The reference `t` stays valid during this look because peeked_ is a
    // deque and adding at its end moves no elements.
    if (IsKeyword(t, "not") && (IsKeyword(Peek(1), "in") || IsKeyword(Peek(1), "like") || IsKeyword(Peek(1), "between") ||
                                IsKeyword(Peek(1), "starting") || IsKeyword(Peek(1), "containing"))) {
      Take();
      negate = true;
    }
    const Token& k = Peek();
    if (IsKeyword(k, "in")) {
      const size_t off = Take().offset;
      const Token& open = Peek();
      if (IsOp(open, "(") || IsOp(open, "[")) {
        // The closing sign is worked out before Take, which ends the token `open` refers to.
        // Either bracket may open the list, and the same kind has to close it.
        const std::string close = open.text == "(" ? ")" : "]";
        Take();
        Push(true);
        AstPtr n = MakeAst(Ast::In, off);
        n->negate = negate;
        n->kids.push_back(std::move(l));
        // An empty list is accepted; nothing is in it, so "x in ()" is false and "x not in ()" is
        // true for any x that is not null.
        if (!IsOp(Peek(), close.c_str())) {
          for (;;) {
            n->kids.push_back(ParseExpr());
            if (IsOp(Peek(), ",")) {
              Take();
              continue;
            }
            break;
          }
        }
        Expect(close.c_str());
        Pop();
        return n;
      }
      AstPtr n = MakeAst(Ast::Contains, off);  // "T" in F: F contains T
      n->negate = negate;
      n->kids.push_back(std::move(l));
      n->kids.push_back(ParseBitOr());
      return n;
    }
    if (IsKeyword(k, "like") || IsKeyword(k, "starting") || IsKeyword(k, "containing")) {
      const Ast::Kind kind = IsKeyword(k, "like") ? Ast::Like : IsKeyword(k, "starting") ? Ast::Starting : Ast::Containing;
      const size_t off = Take().offset;
      // "with" is optional after "starting" and is not a reserved word elsewhere.
      if (kind == Ast::Starting && IsKeyword(Peek(), "with")) Take();
      AstPtr n = MakeAst(kind, off);
      n->negate = negate;
      n->kids.push_back(std::move(l));
      n->kids.push_back(ParseBitOr());
      return n;
    }
    if (IsKeyword(k, "between")) {
      const size_t off = Take().offset;
      AstPtr n = MakeAst(Ast::Between, off);
      n->negate = negate;
      n->kids.push_back(std::move(l));
      // The bounds are parsed below the level of "and", so the "and" between them is left for this
      // method. In "x between 1 and 5 and y" the second "and" is the logical one.
      n->kids.push_back(ParseBitOr());
      if (!IsKeyword(Peek(), "and")) lexer_.Fail(Peek().offset, "в BETWEEN ожидается AND");
      Take();
      n->kids.push_back(ParseBitOr());
      return n;
    }
    if (negate) lexer_.Fail(k.offset, "ожидается IN, LIKE, BETWEEN, STARTING или CONTAINING");
    return l;
  }

  AstPtr Binary(ArOp op, size_t off, AstPtr l, AstPtr r) {
    AstPtr n = MakeAst(Ast::Arith, off);
    n->ar = op;
    n->kids.push_back(std::move(l));
    n->kids.push_back(std::move(r));
    return n;
  }

  AstPtr ParseBitOr() {
    AstPtr l = ParseBitAnd();
    int links = 0;
    while (IsOp(Peek(), "|")) {
      ChainLink(Peek().offset, links);
      const size_t off = Take().offset;
      l = Binary(ArOp::BitOr, off, std::move(l), ParseBitAnd());
    }
    chainHeight_ -= links;
    return l;
  }

  AstPtr ParseBitAnd() {
    AstPtr l = ParseAdd();
    int links = 0;
    while (IsOp(Peek(), "&")) {
      ChainLink(Peek().offset, links);
      const size_t off = Take().offset;
      l = Binary(ArOp::BitAnd, off, std::move(l), ParseAdd());
    }
    chainHeight_ -= links;
    return l;
  }

  // The operator is read out of `t` before Take invalidates it; ParseBitOr, ParseBitAnd and
  // ParseMul build their trees leaning left in the same way, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
  AstPtr ParseAdd() {
    AstPtr l = ParseMul();
    int links = 0;
    for (;;) {
      const Token& t = Peek();
      if (IsOp(t, "+") || IsOp(t, "-")) {
        ChainLink(t.offset, links);
        const ArOp op = t.text == "+" ? ArOp::Add : ArOp::Sub;
        const size_t off = Take().offset;
        l = Binary(op, off, std::move(l), ParseMul());
      } else {
        chainHeight_ -= links;
        return l;
      }
    }
  }

  // ":" is another spelling of div and "^" of mod, not a power. Inside the middle branch of a
  // ternary the colon is left alone, which ends the product there.
  AstPtr ParseMul() {
    AstPtr l = ParseUnary();
    int links = 0;
    for (;;) {
      const Token& t = Peek();
      ArOp op;
      if (IsOp(t, "*")) op = ArOp::Mul;
      else if (IsOp(t, "/")) op = ArOp::Div;
      else if (IsKeyword(t, "div") || (IsOp(t, ":") && !ctx_.back().noColon)) op = ArOp::IntDiv;
      else if (IsKeyword(t, "mod") || IsOp(t, "^")) op = ArOp::Mod;
      else {
        chainHeight_ -= links;
        return l;
      }
      ChainLink(t.offset, links);
      const size_t off = Take().offset;
      l = Binary(op, off, std::move(l), ParseUnary());
    }
  }

  AstPtr ParseUnary() {
    const Token& t = Peek();
    if (!IsOp(t, "-") && !IsOp(t, "+")) return ParsePrimary();
    // Each sign recurses, so a long row of signs counts towards the nesting limit. The operand is
    // again a unary, not a product: -2 * 3 is (-2) * 3.
    Nested nested(*this, t.offset);
    const bool negative = IsOp(t, "-");
    const size_t off = Take().offset;
    if (!negative) return ParseUnary();
    AstPtr n = MakeAst(Ast::Neg, off);
    n->kids.push_back(ParseUnary());
    return n;
  }

  AstPtr ParsePrimary() {
    Token t = Take();
    switch (t.type) {
      case Token::End: lexer_.Fail(t.offset, "неожиданный конец выражения");
      case Token::Number: {
        AstPtr n = MakeAst(Ast::Num, t.offset);
        n->num = t.num;
        n->text = t.text;
        return n;
      }
      case Token::String: {
        AstPtr n = MakeAst(Ast::Str, t.offset);
        n->text = std::move(t.text);
        return n;
      }
      case Token::Op:
        if (t.text == "(") {
          // Plain brackets allow the decimal comma again even inside a list: Round(1,5) has two
          // arguments, Round((1,5)) only one, 1.5.
          Push(false);
          AstPtr e = ParseExpr();
          Expect(")");
          Pop();
          return e;
        }
        if (t.text == "[") {
          // The lexer may have read one token past "[" already: start over right after it.
          peeked_.clear();
          lexer_.Rewind(t.offset + 1);
          AstPtr n = MakeAst(Ast::Ident, t.offset);
          n->text = lexer_.ReadBracketName(t.offset);
          return n;
        }
        lexer_.Fail(t.offset, "неожиданный символ \"" + t.text + "\"");
      case Token::Ident: break;
    }
    if (SameText(t.text, "null")) return MakeAst(Ast::Null, t.offset);
    if (SameText(t.text, "true") || SameText(t.text, "false")) {
      AstPtr n = MakeAst(Ast::Num, t.offset);
      // true and false are plain numbers from here on; the text is kept so that the items list
      // shows the word as written.
      n->num = SameText(t.text, "true") ? 1 : 0;
      n->text = t.text;
      return n;
    }
    if (IsReserved(t.text)) lexer_.Fail(t.offset, "неожиданное слово \"" + t.text + "\"");
    // A name is a function only when "(" follows. Whether such a function exists is not asked
    // here; the compiler decides, since aggregates depend on the binder.
    if (IsOp(Peek(), "(")) {
      Take();
      Push(true);
      AstPtr n = MakeAst(Ast::Call, t.offset);
      n->text = t.text;
      // Both the star and the bracket behind it are checked before anything is taken, so a star in
      // any other place still fails as a misplaced operator.
      if (SameText(t.text, "count") && IsOp(Peek(), "*") && IsOp(Peek(1), ")")) {
        // count(*) counts rows: the count of a value that is never null.
        AstPtr one = MakeAst(Ast::Num, Take().offset);
        one->num = 1;
        one->text = "1";
        n->kids.push_back(std::move(one));
      } else if (!IsOp(Peek(), ")")) {
        for (;;) {
          n->kids.push_back(ParseExpr());
          if (IsOp(Peek(), ",")) {
            Take();
            continue;
          }
          break;
        }
      }
      Expect(")");
      Pop();
      return n;
    }
    AstPtr n = MakeAst(Ast::Ident, t.offset);
    n->text = std::move(t.text);
    return n;
  }

  const std::string& text_;
  Lexer lexer_;
  // Tokens read but not yet taken. A deque because the methods hold references to its front while
  // Peek(1) appends, which a vector would invalidate.
  std::deque<Token> peeked_;
  std::vector<Ctx> ctx_;
  int nesting_ = 0;
  int chainHeight_ = 0;
};

// =============================================================================================
// Nodes

// Raises an evaluation error naming the expression and the place.
struct Where {
  // Points at the text owned by the TExpression that owns the nodes, so a node can name the
  // expression without keeping a copy; a node must not be evaluated after that text is gone.
  const std::string* text = nullptr;
  int position = 0;
  [[noreturn]] void Fail(const std::string& detail) const {
    throw EExpressionError(text ? *text : std::string(), position, detail);
  }
};

// Orders two texts, byte by byte or without regard to case. The result is always true, so that
// CompareScalars can return it directly as "the two could be compared".
bool CompareText3(std::string_view a, std::string_view b, bool ci, int& cmp) {
  if (ci) {
    cmp = CompareText(a, b);
  } else {
    const int c = a.compare(b);
    cmp = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return true;
}

// False when either side is null (the comparison does not hold, whatever the operator).
bool CompareScalars(const ExprScalar& a, const ExprScalar& b, bool ci, int& cmp) {
  // Because of this a null fails "<>" as well as "=", and callers report false without looking at
  // `cmp`.
  if (a.kind == ExprKind::Null || b.kind == ExprKind::Null) return false;
  if (a.kind == ExprKind::Number && b.kind == ExprKind::Number) {
    cmp = a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
    return true;
  }
  if (a.kind == ExprKind::String && b.kind == ExprKind::String) return CompareText3(a.str, b.str, ci, cmp);
  // A number against a text: as numbers when the text holds a number or a date.
  const bool aNum = a.kind == ExprKind::Number;
  const double n = aNum ? a.num : b.num;
  const std::string_view s = aNum ? b.str : a.str;
  double d;
  // A number is tried before a date, so a text that could be either counts as a number. If it is
  // neither, the number is written out and the two are ordered as texts.
  bool numeric = TryParseNumber(s, d);
  if (!numeric) {
    if (auto date = TryTextToDateTime(s)) {
      d = *date;
      numeric = true;
    }
  }
  if (numeric) {
    cmp = n < d ? -1 : (n > d ? 1 : 0);
  } else {
    CompareText3(NumberText(n), s, ci, cmp);
  }
  // The comparison above put the number on the left. With '10' against 9 it finds 9 < 10, so cmp
  // is -1, and the sign change gives 1: '10' is the greater.
  if (!aNum) cmp = -cmp;
  return true;
}

inline bool ApplyCmp(CmpOp op, int c) {
  switch (op) {
    case CmpOp::Eq: return c == 0;
    case CmpOp::Ne: return c != 0;
    case CmpOp::Lt: return c < 0;
    case CmpOp::Le: return c <= 0;
    case CmpOp::Gt: return c > 0;
    case CmpOp::Ge: return c >= 0;
  }
  return false;
}

inline ExprScalar Bool(bool v) { return ExprScalar::Number(v ? 1 : 0); }

// Null becomes an empty text here, so callers for which null means something else have to test for
// it first.
std::string ScalarText(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Null: return {};
    case ExprKind::Number: return NumberText(v.num);
    case ExprKind::String: return std::string(v.str);
  }
  return {};
}

// Also what folding leaves behind. It reads nothing from the context, which is why a constant may
// be evaluated with an empty one during compiling.
class ConstNode : public ExprNode {
 public:
  ConstNode() : ExprNode(StaticType::Any) {}
  explicit ConstNode(double v) : ExprNode(StaticType::Number), kind_(ExprKind::Number), num_(v) {}
  explicit ConstNode(std::string v) : ExprNode(StaticType::String), kind_(ExprKind::String), str_(std::move(v)) {}
  ExprScalar Eval(EvalContext&) override {
    switch (kind_) {
      case ExprKind::Number: return ExprScalar::Number(num_);
      case ExprKind::String: return ExprScalar::String(str_);
      default: return ExprScalar::Null();
    }
  }
  bool IsConstant() const override { return true; }
  ExprScalar Value() const { return kind_ == ExprKind::Number ? ExprScalar::Number(num_) : kind_ == ExprKind::String ? ExprScalar::String(str_) : ExprScalar::Null(); }

 private:
  ExprKind kind_ = ExprKind::Null;
  double num_ = 0;
  std::string str_;
};

// Copies a text into the new node. Fold depends on that: the scalar it passes is a view into a
// node that is destroyed right afterwards.
ExprNodePtr MakeConst(const ExprScalar& v) {
  switch (v.kind) {
    case ExprKind::Number: return std::make_unique<ConstNode>(v.num);
    case ExprKind::String: return std::make_unique<ConstNode>(std::string(v.str));
    default: return std::make_unique<ConstNode>();
  }
}

const ConstNode* AsConst(const ExprNode& n) { return n.IsConstant() ? dynamic_cast<const ConstNode*>(&n) : nullptr; }

StaticType TypeOfColumn(const Column& c) {
  switch (c.Kind()) {
    case StorageKind::Text: return StaticType::String;
    case StorageKind::Var: return StaticType::Any;
    default: return StaticType::Number;
  }
}

class ColumnNode : public ExprNode {
 public:
  ColumnNode(const Column& column, bool other) : ExprNode(TypeOfColumn(column)), col_(column), other_(other) {}
  ExprScalar Eval(EvalContext& ctx) override {
    // `other` picks the second row of the context, for expressions that look at two rows at once.
    const RecBuf b = other_ ? ctx.other : ctx.buffer;
    if (col_.IsNull(b)) return ExprScalar::Null();
    switch (col_.Kind()) {
      case StorageKind::Int32: return ExprScalar::Number(col_.Int32Data()[b]);
      case StorageKind::Int64:
        // Currency is stored as whole ten-thousandths: 125000 stands for 12.5. The specialised
        // nodes that read the raw integers therefore leave currency columns to this one.
        return ExprScalar::Number(col_.Type() == FieldType::Currency ? col_.Int64Data()[b] / 10000.0
                                                                      : static_cast<double>(col_.Int64Data()[b]));
      case StorageKind::Float64: return ExprScalar::Number(col_.FloatData()[b]);
      case StorageKind::Bool: return ExprScalar::Number(col_.BoolData()[b] ? 1 : 0);
      case StorageKind::Text: return ExprScalar::String(col_.TextData()[b]);
      case StorageKind::Var: {
        const Variant& v = col_.VarData()[b];
        if (v.IsNullOrEmpty()) return ExprScalar::Null();
        // The text is copied into scratch_ and the result is a view of it, good until this node is
        // evaluated again. A variant is tried as text first, so a stored '5' stays a text and does
        // not turn into a number.
        if (v.IsString()) return ExprScalar::String(scratch_ = v.AsString());
        double d;
        if (v.TryAsDouble(d)) return ExprScalar::Number(d);
        return ExprScalar::String(scratch_ = v.AsString());
      }
    }
    return ExprScalar::Null();
  }
  // A column of the other row is hidden from the compiler, because the specialised nodes it would
  // choose read ctx.buffer.
  const Column* AsColumn() const override { return other_ ? nullptr : &col_; }

 private:
  const Column& col_;
  bool other_;
  std::string scratch_;
};

// A numeric column against a numeric constant: the hot path of filters.
template <class T, CmpOp Op>
class ColNumCmp : public ExprNode {
 public:
  ColNumCmp(const Column& col, double c) : ExprNode(StaticType::Number), col_(col), c_(c) {}
  static const T* Data(const Column& col) {
    if constexpr (std::is_same_v<T, int32_t>) return col.Int32Data();
    else if constexpr (std::is_same_v<T, int64_t>) return col.Int64Data();
    else if constexpr (std::is_same_v<T, double>) return col.FloatData();
    else return col.BoolData();
  }
  // The operator is a template argument, so the choice is made at compile time and the loop in
  // Select carries no switch per row.
  static bool Apply(double v, double c) {
    if constexpr (Op == CmpOp::Eq) return v == c;
    else if constexpr (Op == CmpOp::Ne) return v != c;
    else if constexpr (Op == CmpOp::Lt) return v < c;
    else if constexpr (Op == CmpOp::Le) return v <= c;
    else if constexpr (Op == CmpOp::Gt) return v > c;
    else return v >= c;
  }
  // A null row fails whichever the operator is, the same answer CompareNode gives through
  // CompareScalars.
  bool Test(EvalContext& ctx) override {
    const RecBuf b = ctx.buffer;
    return !col_.IsNull(b) && Apply(static_cast<double>(Data(col_)[b]), c_);
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext&, const RecBuf* in, size_t n, RecBuf* out) override {
    const T* data = Data(col_);
    const uint8_t* nulls = col_.Nulls();
    const double c = c_;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      const RecBuf r = in[i];
      // Each row is written, and `k` moves on only if it passes, so the next row overwrites a
      // refused one and the loop has no branch to mispredict. With rows {4, 7, 9} of which 7
      // fails, 7 is written at out[1] and 9 replaces it. `out` needs room for n rows, and the
      // value of a null row is read too, only its result is masked.
      out[k] = r;
      k += static_cast<size_t>((nulls[r] == 0) & Apply(static_cast<double>(data[r]), c));
    }
    return k;
  }

 private:
  const Column& col_;
  double c_;
};

// Turns the operator known only at run time into one of the six instantiated classes, once per
// compiled comparison.
template <class T>
ExprNodePtr MakeColNumCmp(const Column& col, CmpOp op, double c) {
  switch (op) {
    case CmpOp::Eq: return std::make_unique<ColNumCmp<T, CmpOp::Eq>>(col, c);
    case CmpOp::Ne: return std::make_unique<ColNumCmp<T, CmpOp::Ne>>(col, c);
    case CmpOp::Lt: return std::make_unique<ColNumCmp<T, CmpOp::Lt>>(col, c);
    case CmpOp::Le: return std::make_unique<ColNumCmp<T, CmpOp::Le>>(col, c);
    case CmpOp::Gt: return std::make_unique<ColNumCmp<T, CmpOp::Gt>>(col, c);
    case CmpOp::Ge: return std::make_unique<ColNumCmp<T, CmpOp::Ge>>(col, c);
  }
  return nullptr;
}

// A text column against a text constant.
class ColStrCmp : public ExprNode {
 public:
  ColStrCmp(const Column& col, CmpOp op, std::string c, bool ci)
      : ExprNode(StaticType::Number), col_(col), op_(op), c_(std::move(c)), ci_(ci) {}
  bool Test(EvalContext& ctx) override { return Match(ctx.buffer); }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext&, const RecBuf* in, size_t n, RecBuf* out) override {
    size_t k = 0;
    // Exact equality needs no ordering, so it gets its own loop: lengths are compared first, and
    // memcmp runs only when they agree. The null test is separate from `same == eq`, so null rows
    // are dropped for "<>" too.
    if (!ci_ && (op_ == CmpOp::Eq || op_ == CmpOp::Ne)) {
      const std::string* data = col_.TextData();
      const uint8_t* nulls = col_.Nulls();
      const bool eq = op_ == CmpOp::Eq;
      const size_t len = c_.size();
      const char* cp = c_.data();
      for (size_t i = 0; i < n; ++i) {
        const RecBuf r = in[i];
        const std::string& s = data[r];
        const bool same = s.size() == len && std::memcmp(s.data(), cp, len) == 0;
        out[k] = r;
        k += static_cast<size_t>((nulls[r] == 0) & (same == eq));
      }
      return k;
    }
    for (size_t i = 0; i < n; ++i)
      if (Match(in[i])) out[k++] = in[i];
    return k;
  }

 private:
  bool Match(RecBuf b) const {
    if (col_.IsNull(b)) return false;
    int c;
    CompareText3(col_.TextData()[b], c_, ci_, c);
    return ApplyCmp(op_, c);
  }
  const Column& col_;
  CmpOp op_;
  std::string c_;
  bool ci_;
};

// The general comparison, for operands of any kind whose types may differ from row to row. The
// right side is not evaluated when the left one is null, as the answer is false already.
class CompareNode : public ExprNode {
 public:
  CompareNode(CmpOp op, ExprNodePtr l, ExprNodePtr r, bool ci)
      : ExprNode(StaticType::Number), op_(op), l_(std::move(l)), r_(std::move(r)), ci_(ci) {}
  bool Test(EvalContext& ctx) override {
    const ExprScalar a = l_->Eval(ctx);
    if (a.IsNull()) return false;
    const ExprScalar b = r_->Eval(ctx);
    int c;
    return CompareScalars(a, b, ci_, c) && ApplyCmp(op_, c);
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  CmpOp op_;
  ExprNodePtr l_, r_;
  bool ci_;
};

class IsNullNode : public ExprNode {
 public:
  // Where the answer comes from: Flag when the child itself reports whether the value is null,
  // Column when the null flags of a column can be read directly, Value when the child has to be
  // evaluated.
  enum class Mode { Value, Flag, Column };
  IsNullNode(ExprNodePtr child, bool negate) : ExprNode(StaticType::Number), child_(std::move(child)), negate_(negate) {
    if (child_->GivesNullFlag()) mode_ = Mode::Flag;
    else if ((col_ = child_->AsColumn()) != nullptr) mode_ = Mode::Column;
  }
  bool Test(EvalContext& ctx) override {
    bool isNull;
    switch (mode_) {
      case Mode::Column: isNull = col_->IsNull(ctx.buffer); break;
      case Mode::Flag: {
        const ExprScalar v = child_->Eval(ctx);
        // A child of this mode returns 1 for "is null" and 0 for "is not", so its number is an
        // answer and not the value of the field. A real null is counted as null as well.
        isNull = v.IsNull() || (v.kind == ExprKind::Number && v.num == 1);
        break;
      }
      default: isNull = child_->Eval(ctx).IsNull();
    }
    return isNull != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    // Only a column has flags to scan; the other modes need the child evaluated and go through the
    // base loop, which calls Test for each row.
    if (mode_ != Mode::Column) return ExprNode::Select(ctx, in, n, out);
    const uint8_t* nulls = col_->Nulls();
    const uint8_t want = negate_ ? 0 : 1;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      const RecBuf r = in[i];
      out[k] = r;
      k += static_cast<size_t>((nulls[r] != 0) == (want != 0));
    }
    return k;
  }

 private:
  ExprNodePtr child_;
  bool negate_;
  Mode mode_ = Mode::Value;
  const Column* col_ = nullptr;
};

class AndNode : public ExprNode {
 public:
  AndNode(ExprNodePtr l, ExprNodePtr r) : ExprNode(StaticType::Number), l_(std::move(l)), r_(std::move(r)) {}
  bool Test(EvalContext& ctx) override { return l_->Test(ctx) && r_->Test(ctx); }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    // tmp_ grows to the largest batch seen and is kept, so repeated calls do not allocate. The
    // right side sees only the rows the left one passed, which matches the short circuit in Test.
    if (tmp_.size() < n) tmp_.resize(n);
    const size_t k = l_->Select(ctx, in, n, tmp_.data());
    return r_->Select(ctx, tmp_.data(), k, out);
  }

 private:
  ExprNodePtr l_, r_;
  std::vector<RecBuf> tmp_;
};

class OrNode : public ExprNode {
 public:
  OrNode(ExprNodePtr l, ExprNodePtr r) : ExprNode(StaticType::Number), l_(std::move(l)), r_(std::move(r)) {}
  bool Test(EvalContext& ctx) override { return l_->Test(ctx) || r_->Test(ctx); }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  // Relies on each Select returning its rows in the order of `in`, since both walks below find a
  // row by stepping through the two lists together. A node with its own Select has to keep that
  // order.
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    if (a_.size() < n) {
      a_.resize(n);
      rest_.resize(n);
      b_.resize(n);
    }
    const size_t ka = l_->Select(ctx, in, n, a_.data());
    // The rows the left side refused go to the right side.
    size_t kr = 0;
    for (size_t i = 0, j = 0; i < n; ++i) {
      if (j < ka && a_[j] == in[i]) ++j;
      else rest_[kr++] = in[i];
    }
    const size_t kb = r_->Select(ctx, rest_.data(), kr, b_.data());
    // Both results are subsequences of `in`: merge them back into its order.
    size_t k = 0, ia = 0, ib = 0;
    // With rows {1, 2, 3, 4}, left keeping {2, 4} and right keeping {3} of the rest {1, 3}, the
    // result is {2, 3, 4}. The loop ends as soon as both lists are used up.
    for (size_t i = 0; i < n && (ia < ka || ib < kb); ++i) {
      if (ia < ka && a_[ia] == in[i]) out[k++] = a_[ia++];
      else if (ib < kb && b_[ib] == in[i]) out[k++] = b_[ib++];
    }
    return k;
  }

 private:
  ExprNodePtr l_, r_;
  std::vector<RecBuf> a_, rest_, b_;
};

class NotNode : public ExprNode {
 public:
  explicit NotNode(ExprNodePtr c) : ExprNode(StaticType::Number), c_(std::move(c)) {}
  // Truth has two values here, not three: a comparison with null is simply false, so for a null F
  // "not (F = 5)" holds while "F <> 5" does not.
  bool Test(EvalContext& ctx) override { return !c_->Test(ctx); }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }
  size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
    if (tmp_.size() < n) tmp_.resize(n);
    const size_t kc = c_->Select(ctx, in, n, tmp_.data());
    size_t k = 0;
    // Keeps the rows missing from the child's result, again by walking both lists in the order of
    // `in`.
    for (size_t i = 0, j = 0; i < n; ++i) {
      if (j < kc && tmp_[j] == in[i]) ++j;
      else out[k++] = in[i];
    }
    return k;
  }

 private:
  ExprNodePtr c_;
  std::vector<RecBuf> tmp_;
};

class InListNode : public ExprNode {
 public:
  InListNode(ExprNodePtr x, std::vector<ExprNodePtr> items, bool negate, bool ci)
      : ExprNode(StaticType::Number), x_(std::move(x)), items_(std::move(items)), negate_(negate), ci_(ci) {
    col_ = x_->AsColumn();
    if (!TryFast()) {
      // TryFast may have gathered some constants before meeting an item it cannot use; they are
      // dropped, and the items are compared one by one instead.
      fast_ = Fast::None;
      numbers_.clear();
      texts_.clear();
    }
  }
  bool Test(EvalContext& ctx) override { return Contains(ctx) != negate_; }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  enum class Fast { None, Number, Text };
  // A numeric column against numeric constants, or a text column against text constants.
  bool TryFast() {
    if (!col_) return false;
    // Currency is left out, and so are texts when case is ignored, because the fast search
    // compares plain doubles or exact bytes.
    const bool numeric = col_->Kind() == StorageKind::Int32 || col_->Kind() == StorageKind::Float64 ||
                         (col_->Kind() == StorageKind::Int64 && col_->Type() != FieldType::Currency);
    const bool text = col_->Kind() == StorageKind::Text && !ci_;
    if (!numeric && !text) return false;
    for (auto& item : items_) {
      const ConstNode* c = AsConst(*item);
      if (!c) return false;
      const ExprScalar v = c->Value();
      double d;
      // A null item equals nothing, so it can be left out of the list without changing the answer.
      if (v.kind == ExprKind::Null) continue;
      // The conversions follow CompareScalars: a text item against a numeric column counts as a
      // number. An item that might be a date, or a number against a text column, returns false
      // from here and leaves the matter to CompareScalars.
      if (numeric && v.kind == ExprKind::Number) numbers_.push_back(v.num);
      else if (numeric && TryParseNumber(v.str, d)) numbers_.push_back(d);
      else if (text && v.kind == ExprKind::String) texts_.emplace_back(v.str);
      else return false;
    }
    fast_ = numeric ? Fast::Number : Fast::Text;
    return true;
  }
  bool Contains(EvalContext& ctx) {
    if (fast_ == Fast::Number) {
      if (col_->IsNull(ctx.buffer)) return negate_;  // null is in no list and not "not in" any
      const double v = col_->GetFloat(ctx.buffer);
      return std::find(numbers_.begin(), numbers_.end(), v) != numbers_.end();
    }
    if (fast_ == Fast::Text) {
      if (col_->IsNull(ctx.buffer)) return negate_;
      const std::string& v = col_->TextData()[ctx.buffer];
      return std::find(texts_.begin(), texts_.end(), v) != texts_.end();
    }
    const ExprScalar x = x_->Eval(ctx);
    // Returning negate_ makes Test false for both "in" and "not in", since Test compares this
    // result with negate_.
    if (x.IsNull()) return negate_;
    for (auto& item : items_) {
      int c;
      if (CompareScalars(x, item->Eval(ctx), ci_, c) && c == 0) return true;
    }
    return false;
  }
  ExprNodePtr x_;
  std::vector<ExprNodePtr> items_;
  bool negate_, ci_;
  const Column* col_ = nullptr;
  Fast fast_ = Fast::None;
  std::vector<double> numbers_;
  std::vector<std::string> texts_;
};

// One text inside another: anywhere ("T" in F, containing) or at its start (starting with).
class SubstringNode : public ExprNode {
 public:
  enum class At { Anywhere, Start };
  SubstringNode(ExprNodePtr needle, ExprNodePtr hay, At at, bool negate, bool ci)
      : ExprNode(StaticType::Number), needle_(std::move(needle)), hay_(std::move(hay)), at_(at), negate_(negate), ci_(ci) {}
  // A null on either side gives false, also when negated. Numbers are searched by their written
  // form, so '5' is found in the number 150.
  bool Test(EvalContext& ctx) override {
    const ExprScalar n = needle_->Eval(ctx);
    const std::string needle = ScalarText(n);
    const ExprScalar h = hay_->Eval(ctx);
    if (n.IsNull() || h.IsNull()) return false;
    const std::string hay = ScalarText(h);
    bool found;
    if (at_ == At::Start) found = ci_ ? StartsText(needle, hay) : hay.starts_with(needle);
    else found = ci_ ? FindText(hay, needle) != std::string::npos : hay.find(needle) != std::string::npos;
    return found != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  ExprNodePtr needle_, hay_;
  At at_;
  bool negate_, ci_;
};

// A like pattern: -1 any run, -2 one character, else a byte.
std::vector<int> CompileLike(std::string_view pattern) {
  // Works on bytes, so a Cyrillic letter becomes two entries, matched one after the other.
  // Neighbouring runs merge into one, as "%%" means no more than "%" and would only add
  // backtracking. There is no escape: these four signs are wildcards wherever they stand.
  std::vector<int> p;
  for (unsigned char c : pattern) {
    if (c == '%' || c == '*') {
      if (p.empty() || p.back() != -1) p.push_back(-1);
    } else if (c == '_' || c == '?') {
      p.push_back(-2);
    } else {
      p.push_back(c);
    }
  }
  return p;
}

// Matches the whole text in a loop, without recursion. When it gets stuck it goes back to the
// latest run only: an earlier one need not take more, because the part between the two has already
// been matched as early as possible.
bool MatchLike(const std::vector<int>& p, std::string_view s) {
  size_t pi = 0, si = 0, starP = std::string::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == -2) {
      // One wildcard takes one character, however many bytes it has.
      si = NextCodePoint(s, si);
      ++pi;
    } else if (pi < p.size() && p[pi] >= 0 && p[pi] == static_cast<unsigned char>(s[si])) {
      ++pi;
      ++si;
    } else if (pi < p.size() && p[pi] == -1) {
      // Remembers the run and where it began, and first lets it match nothing.
      starP = pi++;
      starS = si;
    } else if (starP != std::string::npos) {
      // Lets the run swallow one more character and tries the rest again. For "%bc" on "abbc" the
      // run takes "a", matches "b", fails at the second "b", takes "ab" and then matches "bc".
      pi = starP + 1;
      starS = NextCodePoint(s, starS);
      si = starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == -1) ++pi;
  return pi == p.size();
}

class LikeNode : public ExprNode {
 public:
  LikeNode(ExprNodePtr x, ExprNodePtr pattern, bool negate, bool ci)
      : ExprNode(StaticType::Number), x_(std::move(x)), pattern_(std::move(pattern)), negate_(negate), ci_(ci) {
    if (const ConstNode* c = AsConst(*pattern_)) {
      const ExprScalar v = c->Value();
      // A constant pattern is compiled once for all rows. A null one stays uncompiled, so Test
      // evaluates it, finds null and answers false.
      if (!v.IsNull()) {
        compiled_ = CompileLike(ci_ ? FoldCase(ScalarText(v)) : ScalarText(v));
        constant_ = true;
      }
    }
  }
  bool Test(EvalContext& ctx) override {
    const ExprScalar x = x_->Eval(ctx);
    if (x.IsNull()) return false;
    if (!constant_) {
      const ExprScalar p = pattern_->Eval(ctx);
      if (p.IsNull()) return false;
      compiledNow_ = CompileLike(ci_ ? FoldCase(ScalarText(p)) : ScalarText(p));
    }
    const std::vector<int>& pattern = constant_ ? compiled_ : compiledNow_;
    bool match;
    // Avoids copying the value when it already is a text and case matters; otherwise it is written
    // out, and folded in the same way as the pattern so that the two can be compared byte by byte.
    if (x.kind == ExprKind::String && !ci_) match = MatchLike(pattern, x.str);
    else match = MatchLike(pattern, ci_ ? FoldCase(ScalarText(x)) : ScalarText(x));
    return match != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  ExprNodePtr x_, pattern_;
  bool negate_, ci_;
  bool constant_ = false;
  std::vector<int> compiled_, compiledNow_;
};

class BetweenNode : public ExprNode {
 public:
  BetweenNode(ExprNodePtr x, ExprNodePtr lo, ExprNodePtr hi, bool negate, bool ci)
      : ExprNode(StaticType::Number), x_(std::move(x)), lo_(std::move(lo)), hi_(std::move(hi)), negate_(negate), ci_(ci) {}
  bool Test(EvalContext& ctx) override {
    const ExprScalar x = x_->Eval(ctx);
    if (x.IsNull()) return false;
    // The value may be a view into a node's scratch that evaluating the bounds reuses: keep a copy.
    std::string keep;
    ExprScalar xv = x;
    if (x.kind == ExprKind::String) {
      keep.assign(x.str);
      xv.str = keep;
    }
    int c1, c2;
    // A null bound makes the answer false for "between" and "not between" alike, even if the other
    // bound alone would decide it.
    if (!CompareScalars(xv, lo_->Eval(ctx), ci_, c1)) return false;
    if (!CompareScalars(xv, hi_->Eval(ctx), ci_, c2)) return false;
    // Both ends belong to the range: 1 and 5 are both between 1 and 5.
    return (c1 >= 0 && c2 <= 0) != negate_;
  }
  ExprScalar Eval(EvalContext& ctx) override { return Bool(Test(ctx)); }

 private:
  ExprNodePtr x_, lo_, hi_;
  bool negate_, ci_;
};

// Unlike a comparison, arithmetic does not read a text as a date: it has to hold a number, or the
// error names the operator or function at fault.
double ToNumber(const ExprScalar& v, const Where& where) {
  if (v.kind == ExprKind::Number) return v.num;
  double d;
  if (TryParseNumber(v.str, d)) return d;
  where.Fail("значение '" + std::string(v.str) + "' не является числом");
}

// Drops the fraction towards zero, so -2.7 becomes -2. The limit lies a little under 2^63, which
// keeps the cast defined and also rules out the lowest int64_t value, whose division by -1 would
// overflow.
int64_t ToInteger(double d, const Where& where) {
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) where.Fail("число вне диапазона целых");
  return static_cast<int64_t>(std::trunc(d));
}

class NegNode : public ExprNode {
 public:
  NegNode(ExprNodePtr c, Where where) : ExprNode(StaticType::Number), c_(std::move(c)), where_(where) {}
  ExprScalar Eval(EvalContext& ctx) override {
    const ExprScalar v = c_->Eval(ctx);
    if (v.IsNull()) return v;
    return ExprScalar::Number(-ToNumber(v, where_));
  }

 private:
  ExprNodePtr c_;
  Where where_;
};

class ArithNode : public ExprNode {
 public:
  ArithNode(ArOp op, ExprNodePtr l, ExprNodePtr r, Where where)
      : ExprNode(ResultType(op, *l, *r)), op_(op), l_(std::move(l)), r_(std::move(r)), where_(where) {}

  // Has to agree with Eval: "+" joins as soon as one side is a text, and div and mod follow the
  // left side, since on a text they cut characters. Called while the base class is built, before
  // the operands are moved into the members.
  static StaticType ResultType(ArOp op, const ExprNode& l, const ExprNode& r) {
    if (op == ArOp::Add) {
      if (l.Type() == StaticType::String || r.Type() == StaticType::String) return StaticType::String;
      if (l.Type() == StaticType::Any || r.Type() == StaticType::Any) return StaticType::Any;
      return StaticType::Number;
    }
    if (op == ArOp::IntDiv || op == ArOp::Mod) return l.Type();
    return StaticType::Number;
  }

  ExprScalar Eval(EvalContext& ctx) override {
    const ExprScalar a = l_->Eval(ctx);
    const ExprScalar b = r_->Eval(ctx);
    // One text is enough to make "+" a join: 1 + '2' is '12', while 1 - '2' converts the text and
    // gives -1. A null next to a text counts as empty here, whereas a null in any other arithmetic
    // makes the result null.
    if (op_ == ArOp::Add && (a.kind == ExprKind::String || b.kind == ExprKind::String)) {
      if (a.IsNull() && b.IsNull()) return ExprScalar::Null();
      std::string joined = ScalarText(a);
      joined += ScalarText(b);
      scratch_ = std::move(joined);
      return ExprScalar::String(scratch_);
    }
    if (a.IsNull() || b.IsNull()) return ExprScalar::Null();
    if ((op_ == ArOp::IntDiv || op_ == ArOp::Mod) && a.kind == ExprKind::String) {
      // Texts: div drops the last n characters, mod keeps them.
      const int64_t n = std::max<int64_t>(0, ToInteger(ToNumber(b, where_), where_));
      const size_t count = CodePointCount(a.str);
      const size_t keep = op_ == ArOp::IntDiv ? (static_cast<size_t>(n) >= count ? 0 : count - static_cast<size_t>(n))
                                              : std::min<size_t>(count, static_cast<size_t>(n));
      if (op_ == ArOp::IntDiv) scratch_.assign(a.str.substr(0, OffsetOfCodePoint(a.str, keep)));
      else scratch_.assign(a.str.substr(OffsetOfCodePoint(a.str, count - keep)));
      return ExprScalar::String(scratch_);
    }
    const double x = ToNumber(a, where_), y = ToNumber(b, where_);
    switch (op_) {
      case ArOp::Add: return ExprScalar::Number(x + y);
      case ArOp::Sub: return ExprScalar::Number(x - y);
      case ArOp::Mul: return ExprScalar::Number(x * y);
      case ArOp::Div:
        if (y == 0) where_.Fail("деление на ноль");
        return ExprScalar::Number(x / y);
      case ArOp::IntDiv: {
        // Both sides lose their fractions before dividing, so 7.9 div 2 is 7 / 2 = 3, and a
        // divisor of 0.5 becomes 0 and raises the division error.
        const int64_t d = ToInteger(y, where_);
        if (d == 0) where_.Fail("деление на ноль");
        return ExprScalar::Number(static_cast<double>(ToInteger(x, where_) / d));
      }
      case ArOp::Mod: {
        // The sign of the result follows the left side, as in C++: -7 mod 3 is -1.
        const int64_t d = ToInteger(y, where_);
        if (d == 0) where_.Fail("деление на ноль");
        return ExprScalar::Number(static_cast<double>(ToInteger(x, where_) % d));
      }
      case ArOp::BitAnd: return ExprScalar::Number(static_cast<double>(ToInteger(x, where_) & ToInteger(y, where_)));
      case ArOp::BitOr: return ExprScalar::Number(static_cast<double>(ToInteger(x, where_) | ToInteger(y, where_)));
    }
    return ExprScalar::Null();
  }

 private:
  ArOp op_;
  ExprNodePtr l_, r_;
  Where where_;
  std::string scratch_;
};

// The type shared by the nodes at `from`, `from + step` and so on; Any as soon as two differ or
// when there are none.
StaticType Common(const std::vector<ExprNodePtr>& nodes, size_t from, size_t step) {
  std::optional<StaticType> t;
  for (size_t i = from; i < nodes.size(); i += step) {
    if (!t) t = nodes[i]->Type();
    else if (*t != nodes[i]->Type()) return StaticType::Any;
  }
  return t.value_or(StaticType::Any);
}

// Switch(c1, v1, c2, v2, ... [, default]); Iif and the ternary are Switch(c, a, true, b).
class SwitchNode : public ExprNode {
 public:
  explicit SwitchNode(std::vector<ExprNodePtr> args) : ExprNode(Common(args, 1, 2)), args_(std::move(args)) {}
  ExprScalar Eval(EvalContext& ctx) override {
    // Conditions are tried in order and only the chosen value is evaluated, so "Iif(N = 0, 0, 100
    // / N)" does not divide by zero. An odd number of arguments leaves the last one as the
    // default; without it the result is null.
    size_t i = 0;
    for (; i + 1 < args_.size(); i += 2)
      if (args_[i]->Test(ctx)) return args_[i + 1]->Eval(ctx);
    if (i < args_.size()) return args_[i]->Eval(ctx);  // the default
    return ExprScalar::Null();
  }

 private:
  std::vector<ExprNodePtr> args_;
};

enum class Fn { Upper, Lower, Trim, Length, Substr, Abs, Round, Trunc, DateEx, IsNull };

// Several names may share one function. The argument counts are checked by CompileCall alone, and
// FuncNode reads args_ relying on that.
struct FnInfo {
  const char* name;
  Fn fn;
  size_t minArgs, maxArgs;
  StaticType type;
};
const FnInfo kFunctions[] = {
    {"upper", Fn::Upper, 1, 1, StaticType::String},   {"lower", Fn::Lower, 1, 1, StaticType::String},
    {"trim", Fn::Trim, 1, 1, StaticType::String},     {"length", Fn::Length, 1, 1, StaticType::Number},
    {"len", Fn::Length, 1, 1, StaticType::Number},    {"substr", Fn::Substr, 2, 3, StaticType::String},
    {"copy", Fn::Substr, 2, 3, StaticType::String},   {"abs", Fn::Abs, 1, 1, StaticType::Number},
    {"round", Fn::Round, 1, 2, StaticType::Number},   {"trunc", Fn::Trunc, 1, 1, StaticType::Number},
    {"dateex", Fn::DateEx, 1, 1, StaticType::Number}, {"isnull", Fn::IsNull, 2, 2, StaticType::Any},
    {"coalesce", Fn::IsNull, 2, 2, StaticType::Any},
};

class FuncNode : public ExprNode {
 public:
  FuncNode(const FnInfo& info, std::vector<ExprNodePtr> args, Where where)
      : ExprNode(info.type), fn_(info.fn), args_(std::move(args)), where_(where) {}
  ExprScalar Eval(EvalContext& ctx) override {
    const ExprScalar a = args_[0]->Eval(ctx);
    // Comes before the general rule below, since this is the one function a null first argument
    // does not turn into null. The replacement is evaluated only when it is needed.
    if (fn_ == Fn::IsNull) return a.IsNull() ? args_[1]->Eval(ctx) : a;
    if (a.IsNull()) return a;
    switch (fn_) {
      case Fn::Upper: return Text(UpperCase(ScalarText(a)));
      case Fn::Lower: return Text(LowerCase(ScalarText(a)));
      case Fn::Trim: return Text(Trim(ScalarText(a)));
      case Fn::Length: return ExprScalar::Number(static_cast<double>(CodePointCount(ScalarText(a))));
      case Fn::Substr: {
        std::string s = ScalarText(a);
        // Positions count characters from 1, and a start below 1 is moved to 1. Substr('Привет',
        // 2, 3) begins at byte 2, ends six bytes later and gives 'рив'; a start past the end gives
        // an empty text.
        const int64_t from = std::max<int64_t>(1, ToInteger(ToNumber(args_[1]->Eval(ctx), where_), where_));
        const size_t begin = OffsetOfCodePoint(s, static_cast<size_t>(from - 1));
        size_t end = s.size();
        if (args_.size() > 2) {
          const int64_t count = std::max<int64_t>(0, ToInteger(ToNumber(args_[2]->Eval(ctx), where_), where_));
          end = begin + OffsetOfCodePoint(std::string_view(s).substr(begin), static_cast<size_t>(count));
        }
        return Text(s.substr(begin, end - begin));
      }
      case Fn::Abs: return ExprScalar::Number(std::fabs(ToNumber(a, where_)));
      case Fn::Round: {
        const double v = ToNumber(a, where_);
        double digits = 0;
        if (args_.size() > 1) digits = ToNumber(args_[1]->Eval(ctx), where_);
        // A negative number of digits rounds to the left of the point: Round(1234, -2) scales by
        // 0.01, rounds 12.34 to 12 and gives 1200.
        const double scale = std::pow(10.0, std::trunc(digits));
        return ExprScalar::Number(std::round(v * scale) / scale);  // half away from zero
      }
      case Fn::Trunc: return ExprScalar::Number(std::trunc(ToNumber(a, where_)));
      case Fn::DateEx:
        if (a.kind == ExprKind::String) return ExprScalar::Number(StringToDateEx(a.str));
        return ExprScalar::Number(DateEx(a.num));
      case Fn::IsNull: break;
    }
    return ExprScalar::Null();
  }

 private:
  // Parks the text in the node so that the returned view has something to point at; it holds until
  // this function is evaluated again.
  ExprScalar Text(std::string s) {
    scratch_ = std::move(s);
    return ExprScalar::String(scratch_);
  }
  Fn fn_;
  std::vector<ExprNodePtr> args_;
  Where where_;
  std::string scratch_;
};

// These names go to the binder and do not reach the function table, so min and max cannot be used
// as functions of plain values.
bool IsAggregateName(std::string_view name) {
  static const char* names[] = {"sum", "min", "max", "avg", "count", "list"};
  for (const char* n : names)
    if (SameText(name, n)) return true;
  return false;
}

// =============================================================================================
// Compiler: syntax tree -> nodes, with the items list in postfix order.

class Compiler {
 public:
  Compiler(const std::string& text, IExprBinder& binder, std::vector<ExprItem>& items)
      : text_(text), binder_(binder), items_(items), ci_(binder.CaseInsensitive()) {}

  // The operands are compiled before the item of their operator is added, which gives the postfix
  // order: "a + 2 * b" is listed as a, 2, b, *, +. The list follows the text as written, so
  // constants folded away and sides dropped from "and" or "or" are still in it.
  ExprNodePtr Compile(const Ast& a) {
    switch (a.kind) {
      case Ast::Num:
        Item(ExprItemKind::Number, a.text, a);
        return std::make_unique<ConstNode>(a.num);
      case Ast::Str:
        Item(ExprItemKind::String, a.text, a);
        return std::make_unique<ConstNode>(a.text);
      case Ast::Null:
        Item(ExprItemKind::Null, "null", a);
        return std::make_unique<ConstNode>();
      case Ast::Ident:
        Item(ExprItemKind::FieldRef, a.text, a);
        return binder_.BindIdentifier(a.text, false, Pos(a));
      case Ast::Neg: {
        ExprNodePtr c = Compile(*a.kids[0]);
        Item(ExprItemKind::Operator, "-", a);
        // Asks the syntax tree whether the operand is a literal, because `c` is moved away within
        // the same call.
        return Fold(std::make_unique<NegNode>(std::move(c), At(a)), AllConst({a.kids[0].get()}));
      }
      case Ast::Arith: {
        ExprNodePtr l = Compile(*a.kids[0]);
        ExprNodePtr r = Compile(*a.kids[1]);
        Item(ExprItemKind::Operator, ArText(a.ar), a);
        // Worked out before the next line moves both operands away.
        const bool c = l->IsConstant() && r->IsConstant();
        return Fold(std::make_unique<ArithNode>(a.ar, std::move(l), std::move(r), At(a)), c);
      }
      case Ast::Compare: return CompileCompare(a);
      case Ast::IsNull: {
        const Ast& x = *a.kids[0];
        ExprNodePtr c;
        // A bare name under "is null" is bound with the null test flag, so a binder may supply the
        // answer instead of the value. Anything more complex is compiled as usual and tested by
        // its result.
        if (x.kind == Ast::Ident) {
          Item(ExprItemKind::FieldRef, x.text, x);
          c = binder_.BindIdentifier(x.text, true, Pos(x));
        } else {
          c = Compile(x);
        }
        Item(ExprItemKind::Operator, a.negate ? "is not null" : "is null", a);
        const bool k = c->IsConstant();
        return Fold(std::make_unique<IsNullNode>(std::move(c), a.negate), k);
      }
      case Ast::In: {
        ExprNodePtr x = Compile(*a.kids[0]);
        std::vector<ExprNodePtr> items;
        bool c = x->IsConstant();
        for (size_t i = 1; i < a.kids.size(); ++i) {
          items.push_back(Compile(*a.kids[i]));
          c = c && items.back()->IsConstant();
        }
        Item(ExprItemKind::Operator, a.negate ? "not in" : "in", a);
        return Fold(std::make_unique<InListNode>(std::move(x), std::move(items), a.negate, ci_), c);
      }
      case Ast::Contains: return CompileSubstring(a, "in", true, SubstringNode::At::Anywhere, ci_);
      // As the database reads them: STARTING WITH by the usual text rule, CONTAINING always
      // without regard to case.
      case Ast::Starting: return CompileSubstring(a, "starting with", false, SubstringNode::At::Start, ci_);
      case Ast::Containing: return CompileSubstring(a, "containing", false, SubstringNode::At::Anywhere, true);
      case Ast::Like: {
        ExprNodePtr x = Compile(*a.kids[0]);
        ExprNodePtr p = Compile(*a.kids[1]);
        Item(ExprItemKind::Operator, a.negate ? "not like" : "like", a);
        const bool c = x->IsConstant() && p->IsConstant();
        return Fold(std::make_unique<LikeNode>(std::move(x), std::move(p), a.negate, ci_), c);
      }
      case Ast::Between: {
        ExprNodePtr x = Compile(*a.kids[0]);
        ExprNodePtr lo = Compile(*a.kids[1]);
        ExprNodePtr hi = Compile(*a.kids[2]);
        Item(ExprItemKind::Operator, a.negate ? "not between" : "between", a);
        const bool c = x->IsConstant() && lo->IsConstant() && hi->IsConstant();
        return Fold(std::make_unique<BetweenNode>(std::move(x), std::move(lo), std::move(hi), a.negate, ci_), c);
      }
      case Ast::And:
      case Ast::Or: {
        ExprNodePtr l = Compile(*a.kids[0]);
        ExprNodePtr r = Compile(*a.kids[1]);
        Item(ExprItemKind::Operator, a.kind == Ast::And ? "and" : "or", a);
        const bool c = l->IsConstant() && r->IsConstant();
        // A constant side decides or drops out.
        if (!c && (l->IsConstant() || r->IsConstant())) {
          ExprNodePtr& k = l->IsConstant() ? l : r;
          ExprNodePtr& other = l->IsConstant() ? r : l;
          EvalContext none;
          const bool v = k->Test(none);
          // AsBoolean and not the bare node, because the result has to be 1 or 0: with F = 5, "F
          // and 1" is 1, not 5. The dropped side was compiled all the same, so an unknown field in
          // it is still an error.
          if (a.kind == Ast::And) return v ? AsBoolean(std::move(other)) : std::make_unique<ConstNode>(0.0);
          return v ? std::make_unique<ConstNode>(1.0) : AsBoolean(std::move(other));
        }
        if (a.kind == Ast::And) return Fold(std::make_unique<AndNode>(std::move(l), std::move(r)), c);
        return Fold(std::make_unique<OrNode>(std::move(l), std::move(r)), c);
      }
      case Ast::Not: {
        ExprNodePtr c = Compile(*a.kids[0]);
        Item(ExprItemKind::Operator, "not", a);
        const bool k = c->IsConstant();
        return Fold(std::make_unique<NotNode>(std::move(c)), k);
      }
      case Ast::Ternary: {
        std::vector<ExprNodePtr> args;
        for (const auto& k : a.kids) args.push_back(Compile(*k));
        Item(ExprItemKind::Operator, "?:", a);
        return MakeSwitch(std::move(args));
      }
      case Ast::Call: return CompileCall(a);
    }
    Fail(a, "неизвестная конструкция");
  }

 private:
  int Pos(const Ast& a) const { return CharPosition(text_, a.offset); }
  Where At(const Ast& a) const { return Where{&text_, Pos(a)}; }
  [[noreturn]] void Fail(const Ast& a, const std::string& detail) const {
    throw EExpressionError(text_, Pos(a), detail);
  }
  void Item(ExprItemKind kind, const std::string& name, const Ast& a) { items_.push_back({kind, name, Pos(a)}); }

  static bool AllConst(std::initializer_list<const Ast*> kids) {
    for (const Ast* k : kids)
      if (k->kind != Ast::Num && k->kind != Ast::Str && k->kind != Ast::Null) return false;
    return true;
  }

  // Evaluates a node whose operands are all constants and keeps only the value. Errors then come
  // while compiling: "1 / 0" raises here, even in a branch that would not be chosen. The empty
  // context is enough, as constants read no row.
  static ExprNodePtr Fold(ExprNodePtr node, bool constant) {
    if (!constant) return node;
    EvalContext none;
    return MakeConst(node->Eval(none));
  }

  // A node used where a truth value is expected, as 1 or 0.
  static ExprNodePtr AsBoolean(ExprNodePtr node) {
    class Truth : public ExprNode {
     public:
      explicit Truth(ExprNodePtr c) : ExprNode(StaticType::Number), c_(std::move(c)) {}
      bool Test(EvalContext& ctx) override { return c_->Test(ctx); }
      ExprScalar Eval(EvalContext& ctx) override { return Bool(c_->Test(ctx)); }
      // Passes the batch straight on, so wrapping a column comparison does not cost it its fast
      // loop.
      size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) override {
        return c_->Select(ctx, in, n, out);
      }

     private:
      ExprNodePtr c_;
    };
    return std::make_unique<Truth>(std::move(node));
  }

  static ExprNodePtr MakeSwitch(std::vector<ExprNodePtr> args) {
    bool constant = true;
    for (auto& a : args) constant = constant && a->IsConstant();
    return Fold(std::make_unique<SwitchNode>(std::move(args)), constant);
  }

  // The two sides in the order written; `needleFirst` when the left one is the text looked for.
  ExprNodePtr CompileSubstring(const Ast& a, const char* op, bool needleFirst, SubstringNode::At at, bool ci) {
    ExprNodePtr left = Compile(*a.kids[0]);
    ExprNodePtr right = Compile(*a.kids[1]);
    // Only the roles depend on needleFirst: 'T' in F looks for the left text, "F containing 'T'"
    // for the right one. The sides are compiled in written order either way, which keeps the items
    // list in postfix order.
    ExprNodePtr& needle = needleFirst ? left : right;
    ExprNodePtr& hay = needleFirst ? right : left;
    Item(ExprItemKind::Operator, a.negate ? std::string("not ") + op : std::string(op), a);
    const bool c = needle->IsConstant() && hay->IsConstant();
    return Fold(std::make_unique<SubstringNode>(std::move(needle), std::move(hay), at, a.negate, ci), c);
  }

  ExprNodePtr CompileCompare(const Ast& a) {
    ExprNodePtr l = Compile(*a.kids[0]);
    ExprNodePtr r = Compile(*a.kids[1]);
    Item(ExprItemKind::Operator, CmpText(a.cmp), a);
    if (l->IsConstant() && r->IsConstant())
      return Fold(std::make_unique<CompareNode>(a.cmp, std::move(l), std::move(r), ci_), true);
    CmpOp op = a.cmp;
    // Column against constant, the constant on the right.
    if (l->IsConstant() && r->AsColumn()) {
      std::swap(l, r);
      op = Flip(op);
    }
    const Column* col = l->AsColumn();
    const ConstNode* k = AsConst(*r);
    if (col && k) {
      const ExprScalar v = k->Value();
      // The answer is the same for each row, so the column need not be read at all.
      if (v.IsNull()) return std::make_unique<ConstNode>(0.0);  // nothing equals null
      if (col->Kind() == StorageKind::Text && v.kind == ExprKind::String)
        return std::make_unique<ColStrCmp>(*col, op, std::string(v.str), ci_);
      double c;
      bool numeric = v.kind == ExprKind::Number;
      // The constant is converted once here instead of at each row, number first and then date, in
      // the order CompareScalars uses. Text and variant columns are left out, since there the
      // conversion depends on what each row holds.
      if (numeric) c = v.num;
      else if (col->Kind() != StorageKind::Text && col->Kind() != StorageKind::Var) {
        if (TryParseNumber(v.str, c)) numeric = true;
        else if (auto d = TryTextToDateTime(v.str)) c = *d, numeric = true;
      }
      if (numeric) {
        switch (col->Kind()) {
          case StorageKind::Int32: return MakeColNumCmp<int32_t>(*col, op, c);
          case StorageKind::Float64: return MakeColNumCmp<double>(*col, op, c);
          case StorageKind::Bool: return MakeColNumCmp<uint8_t>(*col, op, c);
          case StorageKind::Int64:
            // Stored currency is scaled by 10000 and cannot be compared raw with the constant, so
            // it drops out to the general node below.
            if (col->Type() != FieldType::Currency) return MakeColNumCmp<int64_t>(*col, op, c);
            break;
          default: break;
        }
      }
    }
    // Uses `op` and not a.cmp, because the sides may have been exchanged above.
    return std::make_unique<CompareNode>(op, std::move(l), std::move(r), ci_);
  }

  ExprNodePtr CompileCall(const Ast& a) {
    std::vector<ExprNodePtr> args;
    bool constant = true;
    for (const auto& k : a.kids) {
      args.push_back(Compile(*k));
      constant = constant && args.back()->IsConstant();
    }
    Item(ExprItemKind::Function, a.text, a);
    // Aggregates are not folded even over constants, since their result depends on the rows of the
    // group. The name is handed on in lower case, so a binder can compare it directly.
    if (IsAggregateName(a.text)) {
      if (args.empty()) Fail(a, "функции " + a.text + " нужен аргумент");
      return binder_.BindAggregate(LowerCase(a.text), std::move(args), Pos(a));
    }
    if (SameText(a.text, "switch") || SameText(a.text, "iif")) {
      if (SameText(a.text, "iif") && args.size() != 3) Fail(a, "функции Iif нужны три аргумента");
      if (args.size() < 2) Fail(a, "функции Switch нужны условие и значение");
      return MakeSwitch(std::move(args));
    }
    for (const FnInfo& f : kFunctions) {
      if (SameText(a.text, f.name)) {
        if (args.size() < f.minArgs || args.size() > f.maxArgs)
          Fail(a, "неверное число аргументов функции " + a.text);
        return Fold(std::make_unique<FuncNode>(f, std::move(args), At(a)), constant);
      }
    }
    Fail(a, "неизвестная функция " + a.text);
  }

  const std::string& text_;
  IExprBinder& binder_;
  std::vector<ExprItem>& items_;
  bool ci_;
};

}  // namespace

// =============================================================================================
// Public side

size_t ExprNode::Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out) {
  // The loop for nodes without a faster one of their own. It moves ctx.buffer from row to row and
  // leaves it at the last one. Row order is kept, which OrNode and NotNode depend on.
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    ctx.buffer = in[i];
    if (Test(ctx)) out[k++] = in[i];
  }
  return k;
}

ExprNodePtr MakeColumnNode(const Column& column, bool other) { return std::make_unique<ColumnNode>(column, other); }

// A string stays a text even if it holds digits; of the other types, a value that converts to a
// number becomes one and the rest are taken by their text.
ExprNodePtr MakeConstantNode(const Variant& value) {
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null: return std::make_unique<ConstNode>();
    case VarType::String: return std::make_unique<ConstNode>(value.AsString());
    default: {
      double d;
      if (value.TryAsDouble(d)) return std::make_unique<ConstNode>(d);
      return std::make_unique<ConstNode>(value.AsString());
    }
  }
}

// The null test flag is ignored: the node exposes its column, and IsNullNode reads the null flags
// from there. The node refers to the relation's column, so the relation has to outlive the
// expression.
ExprNodePtr TRelationBinder::BindIdentifier(const std::string& name, bool, int position) {
  const int i = relation_.FindColumn(name);
  if (i < 0) Fail(position, "поле \"" + name + "\" не найдено");
  return MakeColumnNode(relation_.ColumnAt(i));
}

std::unique_ptr<TExpression> TExpression::Compile(std::string_view text, IExprBinder& binder) {
  std::unique_ptr<TExpression> e(new TExpression());
  // The text gets its final place before anything else runs, because the parser, the binder and
  // the error places in the nodes all refer to this one string.
  e->text_ = std::make_shared<const std::string>(text);
  binder.SetText(e->text_.get());
  Parser parser(*e->text_);
  AstPtr ast = parser.ParseAll();
  Compiler compiler(*e->text_, binder, e->items_);
  e->root_ = compiler.Compile(*ast);
  binder.SetText(nullptr);
  return e;
}

std::vector<std::string> TExpression::FieldNames() const {
  std::vector<std::string> names;
  for (const ExprItem& item : items_) {
    if (item.kind != ExprItemKind::FieldRef || item.name.empty()) continue;
    // Names differing only in case are one field, and the spelling met first is the one returned.
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, item.name); }))
      names.push_back(item.name);
  }
  return names;
}

Variant TExpression::Evaluate(RecBuf buffer) {
  EvalContext ctx;
  ctx.buffer = buffer;
  return ExprToVariant(root_->Eval(ctx));
}

bool TExpression::Test(RecBuf buffer) {
  EvalContext ctx;
  ctx.buffer = buffer;
  return root_->Test(ctx);
}

// `out` needs room for n rows, since some nodes write a row before they know whether it passes.
// The result is the number kept, in the order of `in`.
size_t TExpression::Select(const RecBuf* in, size_t n, RecBuf* out) {
  EvalContext ctx;
  return root_->Select(ctx, in, n, out);
}

// ---------------------------------------------------------------------------------------------
// CreateExpressionList / CalcExpressionList

namespace {

class CallbackIdentNode : public ExprNode {
 public:
  explicit CallbackIdentNode(ExprIdentifier& id) : ExprNode(StaticType::Any), id_(id) {}
  ExprScalar Eval(EvalContext& ctx) override {
    // The callback comes with each calculation through ctx.user; when the expression is evaluated
    // without one, the identifier is null.
    const auto* cb = static_cast<const ValueCallback*>(ctx.user);
    if (!cb || !*cb) return ExprScalar::Null();
    // Reset before each call, so nothing is left from the previous one. A callback that sets
    // nothing yields 0 for a number identifier, and "not null" for a null test.
    value_.kind = id_.kind;
    value_.number = 0;
    value_.text.clear();
    (*cb)(id_, value_);
    switch (value_.kind) {
      case ExprValueKind::Number:
      case ExprValueKind::IsNullTest: return ExprScalar::Number(value_.number);
      case ExprValueKind::String: return ExprScalar::String(value_.text);
      case ExprValueKind::None: return ExprScalar::Null();
    }
    return ExprScalar::Null();
  }
  bool GivesNullFlag() const override { return id_.kind == ExprValueKind::IsNullTest; }

 private:
  ExprIdentifier& id_;
  ExprValue value_;
};

class CallbackBinder : public IExprBinder {
 public:
  CallbackBinder(std::vector<std::unique_ptr<ExprIdentifier>>& ids, const IdentifierCallback& cb) : ids_(ids), cb_(cb) {}
  ExprNodePtr BindIdentifier(const std::string& name, bool isNullTest, int) override {
    // The suffix keeps a null test apart from the plain use of the same name: "F is null or F > 5"
    // makes two identifiers, while a second "f > 7" shares the existing one.
    const std::string key = FoldCase(name) + (isNullTest ? "\x01" : "");
    auto it = byName_.find(key);
    ExprIdentifier* id;
    if (it != byName_.end()) {
      id = it->second;
    } else {
      // Each identifier is allocated on its own, so the pointers in byName_ and in the nodes stay
      // good when the vector grows.
      ids_.push_back(std::make_unique<ExprIdentifier>());
      id = ids_.back().get();
      id->name = name;
      id->kind = isNullTest ? ExprValueKind::IsNullTest : ExprValueKind::Number;
      byName_.emplace(key, id);
      if (cb_) cb_(*id);
      // The callback may change the kind of an ordinary identifier, but not of a null test:
      // IsNullNode relies on it to read the value as a flag.
      if (isNullTest) id->kind = ExprValueKind::IsNullTest;
    }
    return std::make_unique<CallbackIdentNode>(*id);
  }

 private:
  std::vector<std::unique_ptr<ExprIdentifier>>& ids_;
  const IdentifierCallback& cb_;
  std::map<std::string, ExprIdentifier*> byName_;
};

}  // namespace

std::vector<ExprIdentifier*> TExpressionList::Identifiers() const {
  std::vector<ExprIdentifier*> out;
  for (const auto& id : identifiers_) out.push_back(id.get());
  return out;
}

std::unique_ptr<TExpressionList> CreateExpressionList(std::string_view text, const IdentifierCallback& onIdentifier) {
  auto list = std::make_unique<TExpressionList>();
  // Needed only while compiling; what the nodes refer to afterwards are the identifiers, and those
  // belong to the list.
  CallbackBinder binder(list->identifiers_, onIdentifier);
  list->expression_ = TExpression::Compile(text, binder);
  return list;
}

ExprValue CalcExpressionList(TExpressionList& list, const ValueCallback& onValue) {
  EvalContext ctx;
  // Only the address is passed on, which is enough because the calculation ends before this
  // function returns.
  ctx.user = &onValue;
  const ExprScalar v = list.Expression().Eval(ctx);
  ExprValue out;
  switch (v.kind) {
    case ExprKind::Number:
      out.kind = ExprValueKind::Number;
      out.number = v.num;
      break;
    case ExprKind::String:
      out.kind = ExprValueKind::String;
      // Copied, since v.str points into a buffer that the next calculation overwrites.
      out.text.assign(v.str);
      break;
    case ExprKind::Null: out.kind = ExprValueKind::None; break;
  }
  return out;
}

}  // namespace mv
