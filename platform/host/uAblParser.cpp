/*
 * Turns the text of one module into a syntax tree by recursive descent over a token list made up
 * front. ParseModule reads the top-level declarations, routine bodies go through
 * ParseStatementList and ParseStatement, and expressions go from ParseExpression through the
 * operator levels of ParseBinary to ParsePrimary and ParseMembers. They share one cursor, pos_,
 * which only moves forward, and one counter, depth_, which Nesting raises and lowers. The first
 * token that doesn't fit ends the parse with an exception, so the caller gets a whole tree or
 * none.
 */
#include "platform/host/uAblParser.h"

#include <initializer_list>

#include "platform/host/uAblErrors.h"
#include "platform/host/uAblLexer.h"
#include "platform/host/uAblThreadRuns.h"

namespace mv {

namespace {

// Deeper nesting than any real script needs; the limit keeps a hostile text from exhausting the stack.
constexpr int kMaxNesting = 200;

// A routine header states only the type of its result, so ParseRoutine gives the declaration this
// name.
constexpr const char* kResultName = "Результат";

class TAblParser {
 public:
  // The token list must end with an End token: ParseModule stops only there, and Peek falls back
  // on the last token.
  TAblParser(std::string_view text, const std::string& module) : module_(module), tokens_(TokenizeAbl(text, module)) {}

  TAblModuleAst ParseModule() {
    TAblModuleAst module;
    module.name = module_;
    while (!At(TAblTok::End)) {
      if (At(TAblTok::Include)) {
        module.includes.push_back(ParseInclude());
      } else if (Accept(TAblTok::Vars)) {
        ParseVarDecls(module.globals);
      } else if (At(TAblTok::Identifier)) {
        bool closesModule = false;
        module.routines.push_back(ParseRoutine(closesModule));
        // Only the end of the text may follow a routine closed by a dot. The dot isn't required: a
        // module whose last routine closes with a semicolon simply runs into End.
        if (closesModule && !At(TAblTok::End)) Fail("после \"конец.\" текст не допускается");
      } else {
        Fail("ожидается объявление процедуры, \"включить\" или \"переменные\", найдено " + Shown(Peek()));
      }
    }
    module.end = PosOf(Peek());
    return module;
  }

 private:
  // --- tokens ---
  const TAblToken& Peek(size_t ahead = 0) const {
    // Looking past the end yields the last token, so Peek(1) needs no check by its caller.
    const size_t i = pos_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  bool At(TAblTok kind) const { return Peek().kind == kind; }
  bool AtAny(std::initializer_list<TAblTok> kinds) const {
    for (TAblTok k : kinds)
      if (At(k)) return true;
    return false;
  }
  const TAblToken& Next() {
    const TAblToken& t = Peek();
    // The cursor stays on the last token instead of running off the list. The returned reference
    // stays valid after the step, since tokens_ doesn't change once it is built.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool Accept(TAblTok kind) {
    if (!At(kind)) return false;
    Next();
    return true;
  }
  const TAblToken& Expect(TAblTok kind) {
    if (!At(kind)) Fail("ожидается \"" + std::string(AblTokenName(kind)) + "\", найдено " + Shown(Peek()));
    return Next();
  }
  std::string ExpectIdentifier(const char* what) {
    if (!At(TAblTok::Identifier)) Fail(std::string("ожидается ") + what + ", найдено " + Shown(Peek()));
    return Next().text;
  }
  // Objects name their members themselves, so after "." a keyword is a name like any other.
  std::string ExpectMemberName() {
    // Relies on the order of TAblTok: whatever lies from Include to Nil counts as a word. A
    // keyword added outside that range would be refused as a member name.
    const bool isWord = At(TAblTok::Identifier) || (Peek().kind >= TAblTok::Include && Peek().kind <= TAblTok::Nil);
    if (!isWord) Fail("ожидается имя члена, найдено " + Shown(Peek()));
    return Next().text;
  }
  static std::string Shown(const TAblToken& t) {
    switch (t.kind) {
      case TAblTok::End: return std::string(AblTokenName(t.kind));
      case TAblTok::String: return "строка \"" + AblShownText(t.text) + "\"";
      default: return "\"" + AblShownText(t.text) + "\"";
    }
  }
  static TAblPos PosOf(const TAblToken& t) { return {t.line, t.column}; }
  [[noreturn]] void Fail(const std::string& detail) const {
    // The position reported is that of the current token, so a check has to fail before it steps
    // over the token it objects to.
    throw EAblSyntaxError(module_, Peek().line, Peek().column, detail);
  }

  // Counts one level of recursion for as long as it lives. `А := (1)` takes three levels: the
  // statement, its right side and the expression in brackets. When the constructor fails, its
  // destructor doesn't run and depth_ stays raised, which doesn't matter because the exception
  // abandons the whole parse.
  class Nesting {
   public:
    explicit Nesting(TAblParser& p) : p_(p) {
      // The stack may be short already when the text is compiled inside a deeply nested run.
      if (++p_.depth_ > kMaxNesting || TAblThreadRuns::Current().StackLow()) p_.Fail("слишком глубокая вложенность");
    }
    ~Nesting() { --p_.depth_; }

   private:
    TAblParser& p_;
  };

  // --- declarations ---
  TAblIncludeAst ParseInclude() {
    TAblIncludeAst include;
    include.pos = PosOf(Expect(TAblTok::Include));
    include.path = Expect(TAblTok::String).text;
    Expect(TAblTok::Semicolon);
    return include;
  }

  TAblVarDeclAst ParseType(TAblVarDeclAst decl) {
    Expect(TAblTok::Colon);
    decl.typePos = PosOf(Peek());
    decl.typeName = ExpectIdentifier("имя типа");
    return decl;
  }

  // `А, Б: тип` into `out`.
  void ParseDeclGroup(std::vector<TAblVarDeclAst>& out) {
    // The type comes after the names, so they wait here until it is read. `А, Б: тип` yields two
    // declarations, each with its own position and both with the same type name and type position.
    std::vector<TAblVarDeclAst> names;
    do {
      TAblVarDeclAst decl;
      decl.pos = PosOf(Peek());
      decl.name = ExpectIdentifier("имя");
      names.push_back(std::move(decl));
    } while (Accept(TAblTok::Comma));
    const TAblVarDeclAst typed = ParseType({});
    for (auto& decl : names) {
      decl.typeName = typed.typeName;
      decl.typePos = typed.typePos;
      out.push_back(std::move(decl));
    }
  }

  // The declarations of a переменные section; it ends where a routine header or a keyword begins.
  void ParseVarDecls(std::vector<TAblVarDeclAst>& out) {
    do {
      ParseDeclGroup(out);
      Expect(TAblTok::Semicolon);
    } while (At(TAblTok::Identifier) && Peek(1).kind != TAblTok::LParen);
  }

  TAblRoutineAst ParseRoutine(bool& closesModule) {
    TAblRoutineAst routine;
    routine.pos = PosOf(Peek());
    // Taken without a check because ParseModule comes here only when it stands on an identifier.
    routine.name = Next().text;
    Expect(TAblTok::LParen);
    if (!At(TAblTok::RParen)) {
      // Here the semicolon separates groups and doesn't end them, so one right before ")" is an
      // error: ParseDeclGroup then finds no name.
      do ParseDeclGroup(routine.params);
      while (Accept(TAblTok::Semicolon));
    }
    Expect(TAblTok::RParen);
    if (At(TAblTok::Colon)) {
      TAblVarDeclAst result;
      result.pos = PosOf(Peek());
      result.name = kResultName;
      routine.result = ParseType(std::move(result));
    }
    Expect(TAblTok::Semicolon);
    if (Accept(TAblTok::Vars)) ParseVarDecls(routine.locals);
    Expect(TAblTok::Begin);
    routine.body = ParseStatementList();
    Expect(TAblTok::EndWord);
    // Only ever sets the flag, so the caller has to start it as false.
    if (Accept(TAblTok::Dot))
      closesModule = true;
    else
      Expect(TAblTok::Semicolon);
    return routine;
  }

  // --- statements ---
  TAblStmtListAst ParseStatementList() {
    TAblStmtListAst list;
    // The semicolon stands between statements. One before the closing word is still allowed, since
    // ParseStatement then adds an empty statement; the list therefore holds at least one element.
    do list.push_back(ParseStatement());
    while (Accept(TAblTok::Semicolon));
    return list;
  }

  TAblStmtAst ParseStatement() {
    Nesting nesting(*this);
    TAblStmtAst stmt;
    stmt.pos = PosOf(Peek());
    switch (Peek().kind) {
      case TAblTok::Begin: {
        Next();
        stmt.node = TAblBlockAst{ParseStatementList()};
        Expect(TAblTok::EndWord);
        break;
      }
      case TAblTok::If: stmt.node = ParseIf(); break;
      case TAblTok::While: stmt.node = ParseWhile(); break;
      case TAblTok::Try: stmt.node = ParseTry(); break;
      case TAblTok::Identifier: ParseAssignOrCall(stmt); break;
      // These tokens may follow a statement, so meeting one means the statement is empty. It isn't
      // consumed here: the caller needs it to go on or to close its construct.
      case TAblTok::Semicolon:
      case TAblTok::EndWord:
      case TAblTok::Except:
      case TAblTok::Finally:
      case TAblTok::Else: stmt.node = TAblEmptyAst{}; break;
      default: Fail("ожидается оператор, найдено " + Shown(Peek()));
    }
    return stmt;
  }

  TAblIfAst ParseIf() {
    Expect(TAblTok::If);
    TAblIfAst node;
    node.condition = ParseExpression();
    Expect(TAblTok::Then);
    node.thenBranch = std::make_unique<TAblStmtAst>(ParseStatement());
    // Each branch is a single statement, and an Else goes to the nearest If, because the inner
    // call sees it first. A semicolon before Else ends the If; the Else is then left over and the
    // enclosing construct refuses it.
    if (Accept(TAblTok::Else)) node.elseBranch = std::make_unique<TAblStmtAst>(ParseStatement());
    return node;
  }

  TAblWhileAst ParseWhile() {
    Expect(TAblTok::While);
    TAblWhileAst node;
    node.condition = ParseExpression();
    Expect(TAblTok::Loop);
    // Unlike the branches of an If, the body is a list with its own closing word, so it needs no
    // block around it.
    node.body = ParseStatementList();
    Expect(TAblTok::EndWord);
    return node;
  }

  TAblTryAst ParseTry() {
    Expect(TAblTok::Try);
    TAblTryAst node;
    node.body = ParseStatementList();
    // Exactly one of the two handlers must follow the body. To have both, a script nests one such
    // statement in another.
    if (Accept(TAblTok::Finally))
      node.isFinally = true;
    else if (!Accept(TAblTok::Except))
      Fail("ожидается \"неудача\" или \"обязательно\", найдено " + Shown(Peek()));
    node.handler = ParseStatementList();
    Expect(TAblTok::EndWord);
    return node;
  }

  void ParseAssignOrCall(TAblStmtAst& stmt) {
    // An assignment and a call begin alike, so the left side is read in full before the next token
    // decides. A bare name with no assignment after it becomes a call.
    TAblExprAstPtr designator = ParseDesignator();
    if (Accept(TAblTok::Assign))
      stmt.node = TAblAssignAst{std::move(designator), ParseExpression()};
    else
      stmt.node = TAblCallAst{std::move(designator)};
  }

  // --- expressions ---
  TAblExprAstPtr Make(TAblPos pos, auto node) {
    auto e = std::make_unique<TAblExprAst>();
    e->pos = pos;
    e->node = std::move(node);
    return e;
  }

  TAblExprAstPtr ParseExpression() {
    // Brackets and arguments come back through here, so this is where their nesting is counted.
    Nesting nesting(*this);
    return ParseBinary(kOrLevel);
  }

  // How strongly the binary operators bind, loosest first; "не" binds between "и" and the
  // relations. Zero for a token that is no binary operator.
  static constexpr int kOrLevel = 1, kAndLevel = 2, kNotLevel = 3, kRelationLevel = 4, kSumLevel = 5,
                       kProductLevel = 6, kUnaryLevel = 7;
  // Leaves `op` untouched when it returns zero, so the level has to be looked at first.
  static int LevelOf(TAblTok kind, TAblBinaryOp& op) {
    switch (kind) {
      case TAblTok::Or: op = TAblBinaryOp::Or; return kOrLevel;
      case TAblTok::And: op = TAblBinaryOp::And; return kAndLevel;
      case TAblTok::Eq: op = TAblBinaryOp::Equal; return kRelationLevel;
      case TAblTok::Ne: op = TAblBinaryOp::NotEqual; return kRelationLevel;
      case TAblTok::Lt: op = TAblBinaryOp::Less; return kRelationLevel;
      case TAblTok::Le: op = TAblBinaryOp::LessOrEqual; return kRelationLevel;
      case TAblTok::Gt: op = TAblBinaryOp::Greater; return kRelationLevel;
      case TAblTok::Ge: op = TAblBinaryOp::GreaterOrEqual; return kRelationLevel;
      case TAblTok::Plus: op = TAblBinaryOp::Add; return kSumLevel;
      case TAblTok::Minus: op = TAblBinaryOp::Subtract; return kSumLevel;
      case TAblTok::Star: op = TAblBinaryOp::Multiply; return kProductLevel;
      case TAblTok::Slash: op = TAblBinaryOp::Divide; return kProductLevel;
      default: return 0;
    }
  }

  // The operators binding at least as strongly as `minLevel`, left to right in one loop, each
  // right side one level up: a bracket costs the stack a few small frames. An operator may not
  // bind more strongly than the one before it (the right side took those), nor may a relation
  // follow a relation.
  TAblExprAstPtr ParseBinary(int minLevel) {
    TAblExprAstPtr left;
    // Starts above the level of every binary operator, so the first one is limited by `minLevel`
    // alone.
    int ceiling = kUnaryLevel;
    // The operand is read at kNotLevel, so `не А = Б` negates the whole comparison, while `не А и
    // Б` negates only А. On the right of a relation or of arithmetic `minLevel` is at least 5, so
    // "не" needs brackets there.
    if (minLevel <= kNotLevel && At(TAblTok::Not)) {
      const TAblPos pos = PosOf(Next());
      Nesting nesting(*this);
      left = Make(pos, TAblUnaryAst{TAblUnaryOp::Not, ParseBinary(kNotLevel)});
      ceiling = kNotLevel;
    } else {
      left = ParseUnary();
    }
    for (;;) {
      TAblBinaryOp op{};
      const int level = LevelOf(Peek().kind, op);
      // In `10 - 2 - 3` the right side is read at level 6 and stops at the second minus, which
      // this loop then takes, giving (10 - 2) - 3. In `А < Б < В` the last condition stops at the
      // second relation. In `не А < Б < В` the operand stops there too, and the ceiling of 3 keeps
      // the loop from comparing the negated result with В.
      if (level == 0 || level < minLevel || level > ceiling || (level == kRelationLevel && ceiling == kRelationLevel))
        return left;
      const TAblPos pos = PosOf(Next());
      left = Make(pos, TAblBinaryAst{op, std::move(left), ParseBinary(level + 1)});
      ceiling = level;
    }
  }

  TAblExprAstPtr ParseUnary() {
    if (At(TAblTok::Minus)) {
      const TAblPos pos = PosOf(Next());
      // A row of minuses recurses without passing through ParseExpression, so each one is counted
      // here.
      Nesting nesting(*this);
      return Make(pos, TAblUnaryAst{TAblUnaryOp::Negate, ParseUnary()});
    }
    // One leading plus is dropped without a node. A second sign after it is an error, because
    // ParsePrimary accepts none.
    Accept(TAblTok::Plus);
    return ParsePrimary();
  }

  TAblExprAstPtr ParsePrimary() {
    const TAblToken& t = Peek();
    const TAblPos pos = PosOf(t);
    switch (t.kind) {
      case TAblTok::Number: return Make(pos, TAblLiteralAst{Next().value});
      case TAblTok::String: return Make(pos, TAblLiteralAst{Variant(Next().text)});
      case TAblTok::Nil: Next(); return Make(pos, TAblLiteralAst{Variant::Null()});
      case TAblTok::LParen: {
        Next();
        TAblExprAstPtr inner = ParseExpression();
        Expect(TAblTok::RParen);
        // Members may follow a bracket, as in `(А).Б`, but not a bare literal, which returns
        // without looking for a dot.
        return ParseMembers(std::move(inner));
      }
      case TAblTok::Identifier: return ParseDesignator();
      default: Fail("ожидается выражение, найдено " + Shown(t));
    }
  }

  // `Имя[(аргументы)]` followed by any `.Член[(аргументы)]`.
  TAblExprAstPtr ParseDesignator() {
    const TAblPos pos = PosOf(Peek());
    TAblNameAst name;
    name.name = ExpectIdentifier("имя");
    // The flag tells `Имя` from `Имя()`, which both have an empty argument list.
    name.hasArgs = ParseArgs(name.args);
    return ParseMembers(Make(pos, std::move(name)));
  }

  TAblExprAstPtr ParseMembers(TAblExprAstPtr object) {
    while (At(TAblTok::Dot)) {
      const TAblPos pos = PosOf(Next());
      TAblMemberAst member;
      member.object = std::move(object);
      member.name = ExpectMemberName();
      member.hasArgs = ParseArgs(member.args);
      // Each step wraps what was read so far, so in `А.Б.В` the outermost node is В and its object
      // is А.Б. The node's position is that of the dot.
      object = Make(pos, std::move(member));
    }
    return object;
  }

  bool ParseArgs(std::vector<TAblExprAstPtr>& args) {
    if (!Accept(TAblTok::LParen)) return false;
    if (!Accept(TAblTok::RParen)) {
      do args.push_back(ParseExpression());
      while (Accept(TAblTok::Comma));
      Expect(TAblTok::RParen);
    }
    return true;
  }

  // Refers to the caller's string without copying it, so the string must outlive the parser.
  const std::string& module_;
  std::vector<TAblToken> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// The parser is a temporary that parses one text; its cursor is never set back, so it can't be
// used for a second one.
TAblModuleAst ParseAblModule(std::string_view text, const std::string& moduleName) {
  return TAblParser(text, moduleName).ParseModule();
}

}  // namespace mv
