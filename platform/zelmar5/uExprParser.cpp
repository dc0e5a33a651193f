/*
 * Turns an expression text into its syntax tree by recursive descent, pulling tokens from the
 * lexer as it needs them. A method stands for a precedence level and calls the next tighter one
 * for its operands, from ParseTernary down to ParsePrimary, which goes back to ParseExpr for
 * brackets and arguments. How a token is read depends on the context on top of ctx_, so that
 * context must be in place before the token is first peeked. Nodes get their operands through
 * AddKid, and the first error ends the reading with an exception.
 */
#include "platform/zelmar5/uExprParser.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uExprLexer.h"
#include "platform/zelmar5/uParsers.h"

namespace mv::expr {

namespace {

// Nesting (brackets, arguments, "not", signs) and the height of the tree (which grows with
// every operator of a chain like 1+1+...) are bounded, so that no text exhausts the stack of
// the passes that recurse over the tree. "and" and "or" chains are kept flat and never deepen it.
constexpr int kMaxNesting = 256;
constexpr uint32_t kMaxHeight = 1024;

class Parser {
 public:
  // The bottom context is not popped, so ctx_.back() is valid whenever Peek runs; in it a decimal
  // comma is read and ":" divides.
  explicit Parser(const std::string& text) : text_(text), lexer_(text) { ctx_.push_back({false, false}); }

  AstPtr ParseAll() {
    if (TrimView(text_).empty()) throw EExpressionError(text_, 0, "пустое выражение");
    AstPtr e = ParseExpr();
    const Token& t = Peek();
    // The levels stop without complaint at a token they cannot use, so leftovers are caught here:
    // in "a = b = c" that is the second "=".
    if (t.type != Token::End) lexer_.Fail(t.offset, "лишний текст \"" + Describe(t) + "\"");
    return e;
  }

 private:
  struct Ctx {
    bool list;     // commas separate items: no decimal comma
    bool noColon;  // ":" ends a ternary branch
  };

  // A token is read once, under the context of that moment, and is not read again when the context
  // changes: "1,5" is one number in plain brackets but two items in an argument list. Peeking past
  // a bracket before its Push or Pop would therefore misread what follows.
  const Token& Peek(size_t ahead = 0) {
    while (peeked_.size() <= ahead) peeked_.push_back(lexer_.Next(!ctx_.back().list));
    return peeked_[ahead];
  }
  // Returns the token by value, since its removal ends the life of what a reference from Peek
  // points at; callers test and copy what they need from such a reference before they take.
  Token Take() {
    Peek();
    Token t = std::move(peeked_.front());
    peeked_.pop_front();
    return t;
  }
  bool IsOp(const Token& t, const char* op) const { return t.type == Token::Op && t.text == op; }
  bool IsKeyword(const Token& t, const char* word) const { return t.type == Token::Ident && SameText(t.text, word); }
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
  void Expect(const char* op) {
    const Token& t = Peek();
    if (!IsOp(t, op)) lexer_.Fail(t.offset, std::string("ожидается \"") + op + "\", найдено: " + Describe(t));
    Take();
  }
  // "(" or "[" was just taken: what follows is read with the given context.
  void Push(bool list) { ctx_.push_back({list, false}); }
  void Pop() { ctx_.pop_back(); }

  // One level of nesting for as long as it lives.
  class Nested {
   public:
    // The check precedes the count, so 256 levels may be open and the 257th is refused.
    // ParseTernary opens one for the whole expression, which leaves 255 for plain brackets nested
    // in it.
    Nested(Parser& p, size_t offset) : p_(p) {
      if (p_.depth_ >= kMaxNesting) p_.TooDeep(offset);
      ++p_.depth_;
    }
    ~Nested() { --p_.depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Parser& p_;
  };

  [[noreturn]] void TooDeep(size_t offset) const {
    lexer_.Fail(offset, "выражение вложено слишком глубоко (более " + std::to_string(kMaxNesting) + " уровней)");
  }

  void AddKid(Ast& n, AstPtr kid) {
    // A node stands at least one above its tallest kid, so 1+1+1, read as (1+1)+1, gains a level
    // with each operator.
    n.height = std::max(n.height, kid->height + 1);
    if (n.height > kMaxHeight)
      lexer_.Fail(n.offset, "выражение слишком длинное или вложено слишком глубоко (более " +
                                std::to_string(kMaxHeight) + " уровней операций)");
    n.kids.push_back(std::move(kid));
  }

  AstPtr ParseExpr() { return ParseTernary(); }

  AstPtr ParseTernary() {
    const Nested level(*this, Peek().offset);
    AstPtr c = ParseOr();
    if (!IsOp(Peek(), "?")) return c;
    const size_t off = Take().offset;
    // The branch keeps the list rule of its surroundings but leaves ":" to the ternary. In "a ? 6
    // : 2 : 1" the first ":" ends the branch, while the second is read after the pop and divides,
    // so the else part is 2 div 1. Brackets start a fresh context, so "a ? (6:2) : 1" divides in
    // the branch too.
    ctx_.push_back({ctx_.back().list, true});
    AstPtr a = ParseTernary();
    ctx_.pop_back();
    Expect(":");
    AstPtr b = ParseTernary();
    AstPtr n = MakeAst(Ast::Ternary, off);
    AddKid(*n, std::move(c));
    AddKid(*n, std::move(a));
    AddKid(*n, std::move(b));
    return n;
  }

  AstPtr ParseOr() { return ParseChain(Ast::Or, "or", &Parser::ParseAnd); }
  AstPtr ParseAnd() { return ParseChain(Ast::And, "and", &Parser::ParseNot); }

  // operand {word operand}: one node over all the operands, however many.
  AstPtr ParseChain(Ast::Kind kind, const char* word, AstPtr (Parser::*operand)()) {
    AstPtr first = (this->*operand)();
    if (!IsKeyword(Peek(), word)) return first;
    AstPtr n = MakeAst(kind, Peek().offset);
    AddKid(*n, std::move(first));
    while (IsKeyword(Peek(), word)) {
      // Entry i of ops is the place of the operator between kids i and i + 1.
      n->ops.push_back(Take().offset);
      AddKid(*n, (this->*operand)());
    }
    return n;
  }

  AstPtr ParseNot() {
    if (IsKeyword(Peek(), "not")) {
      const size_t off = Take().offset;
      const Nested level(*this, off);
      AstPtr n = MakeAst(Ast::Not, off);
      // The operand reaches down to a whole comparison: "not a = b" is not (a = b).
      AddKid(*n, ParseNot());
      return n;
    }
    return ParseComparison();
  }

  // Reads at most one comparison. Its operands come from ParseBitOr, so "a & 1 = 1" is (a & 1) =
  // 1, and an operand that begins with "not" needs brackets.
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
          AddKid(*n, std::move(l));
          AddKid(*n, ParseBitOr());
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
      AddKid(*n, std::move(l));
      return n;
    }
    bool negate = false;
    // "not" is taken only when the next token shows that it belongs to one of these operators.
    // Peek(1) leaves `t` valid, because appending to a deque does not move its elements.
    if (IsKeyword(t, "not") && (IsKeyword(Peek(1), "in") || IsKeyword(Peek(1), "like") || IsKeyword(Peek(1), "between") ||
                                IsKeyword(Peek(1), "starting") || IsKeyword(Peek(1), "containing"))) {
      Take();
      negate = true;
    }
    const Token& k = Peek();
    if (IsKeyword(k, "in")) {
      const size_t off = Take().offset;
      const Token& open = Peek();
      // A "[" here opens a list and not a bracketed name: "x in [Name]" compares x with one item,
      // the field Name.
      if (IsOp(open, "(") || IsOp(open, "[")) {
        const std::string close = open.text == "(" ? ")" : "]";
        Take();
        Push(true);
        AstPtr n = MakeAst(Ast::In, off);
        n->negate = negate;
        AddKid(*n, std::move(l));
        // An empty list is accepted and leaves the tested value as the node's only kid.
        if (!IsOp(Peek(), close.c_str())) ParseItems(*n);
        Expect(close.c_str());
        Pop();
        return n;
      }
      AstPtr n = MakeAst(Ast::Contains, off);  // "T" in F: F contains T
      n->negate = negate;
      AddKid(*n, std::move(l));
      AddKid(*n, ParseBitOr());
      return n;
    }
    if (IsKeyword(k, "like") || IsKeyword(k, "starting") || IsKeyword(k, "containing")) {
      const Ast::Kind kind = IsKeyword(k, "like") ? Ast::Like : IsKeyword(k, "starting") ? Ast::Starting : Ast::Containing;
      const size_t off = Take().offset;
      if (kind == Ast::Starting && IsKeyword(Peek(), "with")) Take();
      AstPtr n = MakeAst(kind, off);
      n->negate = negate;
      AddKid(*n, std::move(l));
      AddKid(*n, ParseBitOr());
      return n;
    }
    if (IsKeyword(k, "between")) {
      const size_t off = Take().offset;
      AstPtr n = MakeAst(Ast::Between, off);
      n->negate = negate;
      AddKid(*n, std::move(l));
      // The bounds are read below the level of "and", so the first "and" parts them and a later
      // one is left to ParseAnd: "x between 1 and 5 and y" is (x between 1 and 5) and y.
      AddKid(*n, ParseBitOr());
      if (!IsKeyword(Peek(), "and")) lexer_.Fail(Peek().offset, "в BETWEEN ожидается AND");
      Take();
      AddKid(*n, ParseBitOr());
      return n;
    }
    if (negate) lexer_.Fail(k.offset, "ожидается IN, LIKE, BETWEEN, STARTING или CONTAINING");
    return l;
  }

  // expression {"," expression}, each a kid of `n`.
  void ParseItems(Ast& n) {
    for (;;) {
      // An item must follow each comma: "f(1,)" fails in ParsePrimary at the ")".
      AddKid(n, ParseExpr());
      if (!IsOp(Peek(), ",")) return;
      Take();
    }
  }

  AstPtr Binary(ArOp op, size_t off, AstPtr l, AstPtr r) {
    AstPtr n = MakeAst(Ast::Arith, off);
    n->ar = op;
    AddKid(*n, std::move(l));
    AddKid(*n, std::move(r));
    return n;
  }

  AstPtr ParseBitOr() { return ParseBitChain("|", ArOp::BitOr, &Parser::ParseBitAnd); }
  AstPtr ParseBitAnd() { return ParseBitChain("&", ArOp::BitAnd, &Parser::ParseAdd); }

  // operand {symbol operand}, left to right.
  AstPtr ParseBitChain(const char* symbol, ArOp op, AstPtr (Parser::*operand)()) {
    AstPtr l = (this->*operand)();
    while (IsOp(Peek(), symbol)) {
      const size_t off = Take().offset;
      l = Binary(op, off, std::move(l), (this->*operand)());
    }
    return l;
  }

  AstPtr ParseAdd() {
    AstPtr l = ParseMul();
    for (;;) {
      const Token& t = Peek();
      if (IsOp(t, "+") || IsOp(t, "-")) {
        const ArOp op = t.text == "+" ? ArOp::Add : ArOp::Sub;
        const size_t off = Take().offset;
        // The result so far becomes the left operand, so 9-3-2 is (9-3)-2 = 4.
        l = Binary(op, off, std::move(l), ParseMul());
      } else {
        return l;
      }
    }
  }

  AstPtr ParseMul() {
    AstPtr l = ParseUnary();
    for (;;) {
      const Token& t = Peek();
      // "^" is the remainder here, not a power, and ":" is the same whole division as "div" unless
      // a ternary branch is waiting for it.
      ArOp op;
      if (IsOp(t, "*")) op = ArOp::Mul;
      else if (IsOp(t, "/")) op = ArOp::Div;
      else if (IsKeyword(t, "div") || (IsOp(t, ":") && !ctx_.back().noColon)) op = ArOp::IntDiv;
      else if (IsKeyword(t, "mod") || IsOp(t, "^")) op = ArOp::Mod;
      else return l;
      const size_t off = Take().offset;
      l = Binary(op, off, std::move(l), ParseUnary());
    }
  }

  AstPtr ParseUnary() {
    const Token& t = Peek();
    if (IsOp(t, "-")) {
      const size_t off = Take().offset;
      const Nested level(*this, off);
      AstPtr n = MakeAst(Ast::Neg, off);
      AddKid(*n, ParseUnary());
      return n;
    }
    if (IsOp(t, "+")) {
      // A plus sign adds no node but still counts as a level, since each one recurses.
      const Nested level(*this, Take().offset);
      return ParseUnary();
    }
    return ParsePrimary();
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
          Push(false);
          AstPtr e = ParseExpr();
          Expect(")");
          Pop();
          // Brackets leave no node, yet they do part chains: in "(a and b) and c" the inner "and"
          // is a kid of the outer one and adds to the height.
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
      n->num = SameText(t.text, "true") ? 1 : 0;
      n->text = t.text;
      return n;
    }
    // This comes before the test for "(", so a reserved word is refused as a function name too. A
    // field called Div has to be written [Div], which became an identifier above without this
    // check.
    if (IsReserved(t.text)) lexer_.Fail(t.offset, "неожиданное слово \"" + t.text + "\"");
    if (IsOp(Peek(), "(")) {
      Take();
      Push(true);
      AstPtr n = MakeAst(Ast::Call, t.offset);
      n->text = t.text;
      // Both tokens must match: "count(*, x)" goes on to ParseItems and fails at the "*".
      if (SameText(t.text, "count") && IsOp(Peek(), "*") && IsOp(Peek(1), ")")) {
        // count(*) counts rows: the count of a value that is never null.
        AstPtr one = MakeAst(Ast::Num, Take().offset);
        one->num = 1;
        one->text = "1";
        AddKid(*n, std::move(one));
      } else if (!IsOp(Peek(), ")")) {
        ParseItems(*n);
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
  std::deque<Token> peeked_;
  std::vector<Ctx> ctx_;
  int depth_ = 0;
};

}  // namespace

AstPtr ParseExpression(const std::string& text) { return Parser(text).ParseAll(); }

}  // namespace mv::expr
