#pragma once
// The one expression language of the system: dataset filters, expression fields, control rules,
// formulas, grouping assignments and record matchers all parse and evaluate here.
//
// Syntax (keywords in any letter case):
//   literals     12  12.5  12,5 (decimal comma, outside argument and "in" lists)  'text'  "text"
//                (a quote inside a text is doubled: 'It''s')  true  false  null
//   names        field names of letters (Cyrillic too), digits, "_", "$" and "."; any other
//                name in brackets: [Имя поля]. Matched without regard to case.
//   comparison   =  <>  !=  <  <=  >  >=
//                x is null, x is not null
//                x in (a, b, ...), x in [a, b, ...], x not in (...)
//                'T' in F               (substring: F contains T)
//                x like 'A%'            (% and * any run, _ and ? one character)
//                x starting [with] 'A'  (x begins with the text; pattern characters are plain)
//                x containing 'a'       (x holds the text anywhere, always without regard to case)
//                not in / not like / not between / not starting / not containing
//                x between a and b      (a <= x <= b)
//   logic        and  or  not  ( )      a bare value is true when it is a non-zero number
//   arithmetic   + - * /   div  mod  (numbers: integer quotient and remainder;
//                texts: F div N drops the last N characters, F mod N keeps the last N)
//                :  (integer quotient)  ^  (remainder)  &  |  (bitwise on integers)  unary -
//                + joins texts when either side is a text ("F" + '.Уровень01'; a null side reads "")
//   choice       (c) ? (a) : (b), nested;  Switch(c1, v1, c2, v2, ...);  Iif(c, a, b)
//   functions    Upper Lower Trim Length Substr(s, from, count) Abs Round(x[, digits]) Trunc
//                DateEx(date)  (the date as the integer yyyymmdd; a text is read as a date first)
//   aggregates   sum min max avg count list, count(*): parsed everywhere, evaluated only where a binder
//                gives them meaning (grouping); elsewhere they are refused with a clear error.
//
// Values are numbers (doubles; dates are day numbers, booleans 1 and 0), texts or null.
// Null is two-valued: every comparison with null is false, so "not (F = 1)" holds for a null F;
// "is null" is the only test that is true for null. Arithmetic on a null number gives null,
// except for the bitwise & and |, which read a null operand as 0 (a flag word without flags):
// "dest.Flags | 4" sets the flag on a row whose Flags are null.
// A text compared with a number reads as a number (or a date) when it holds one, else both
// compare as texts. Texts compare by bytes, or without regard to case when the binder says so.
//
// Every error names the expression text and the character position (from 1). Values are always
// data: nothing read from a field or a parameter is ever parsed as an expression. To put an
// outside value into a filter text use QuoteExprString / ExprLiteral.
//
// No text can exhaust the stack or run away: brackets, arguments, "not" and signs nest at most
// 256 deep, and an expression's operations at most 1024 (a chain like 1+1+... counts one per
// operator); past that the text is refused with an error and the place. Chains of "and" and "or"
// are flat and may be as long as wanted; compiling is linear in the text's length.
//
// The stages have units of their own: uExprLexer (tokens), uExprParser (syntax tree, uExprAst),
// uExprCompiler (tree to nodes), uExprNodes (the evaluator). This header is the way in:
//   TExpression::Compile(text, binder): names bound by a binder (TRelationBinder binds them to
//     the columns of a record store); evaluation per buffer, or a batch of buffers at once.
//   CreateExpressionList / CalcExpressionList: the parser interface of the original library,
//     with an identifier callback at parse time and a value callback at evaluation time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uVariant.h"
#include "platform/zelmar5/uRelation.h"

namespace mv {

class EExpressionError : public EBaseException, public TextErrorPlace {
 public:
  // position: the character (code point) position in the text, from 1; 0 when unknown.
  EExpressionError(const std::string& text, int position, const std::string& detail);
};

// ---------------------------------------------------------------------------------------------
// Evaluation model

enum class ExprKind : uint8_t { Null, Number, String };
// What a node is known to give before evaluation.
enum class StaticType : uint8_t { Number, String, Any };

// One value during evaluation. A string is a view: into a column, a constant or a node's scratch;
// it stays valid until the node that made it is evaluated again.
struct ExprScalar {
  ExprKind kind = ExprKind::Null;
  double num = 0;
  std::string_view str;

  static ExprScalar Null() { return {}; }
  static ExprScalar Number(double v) { return {ExprKind::Number, v, {}}; }
  static ExprScalar String(std::string_view v) { return {ExprKind::String, 0, v}; }
  bool IsNull() const { return kind == ExprKind::Null; }
};

bool ExprTruth(const ExprScalar& v);
Variant ExprToVariant(const ExprScalar& v);
// A number as a text takes it: whole numbers without a fraction, others with the process's
// decimal separator.
std::string ExprNumberText(double v);
// A value as text: a number by ExprNumberText, null as "".
std::string ExprScalarText(const ExprScalar& v);

struct EvalContext {
  RecBuf buffer = kNoBuffer;  // the record the names read
  RecBuf other = kNoBuffer;   // a second record for binders that read two (grouping: the target)
  const void* user = nullptr; // binder-specific (CalcExpressionList: the value callback)
};

class ExprNode {
 public:
  explicit ExprNode(StaticType type) : type_(type) {}
  virtual ~ExprNode() = default;
  StaticType Type() const { return type_; }

  virtual ExprScalar Eval(EvalContext& ctx) = 0;
  virtual bool Test(EvalContext& ctx) { return ExprTruth(Eval(ctx)); }
  // Writes to `out` the buffers of `in` (in order) for which Test holds; answers their count.
  // `out` must not overlap `in`. Nodes over columns override this with tight loops.
  virtual size_t Select(EvalContext& ctx, const RecBuf* in, size_t n, RecBuf* out);
  // For the run of consecutive buffers first, first + 1, ... (n of them): sets mask[i] to 1 where
  // Test holds, else 0, column by column without looking up rows. False when the node has no
  // such form (the caller then selects); nodes that can fail never have one.
  virtual bool Mask(EvalContext& ctx, RecBuf first, size_t n, uint8_t* mask);

  // Compile-time questions.
  virtual const Column* AsColumn() const { return nullptr; }
  // True for a name bound as an "is null" test: it gives 1 for null, else 0.
  virtual bool GivesNullFlag() const { return false; }
  virtual bool IsConstant() const { return false; }

 protected:
  StaticType type_;
};
using ExprNodePtr = std::unique_ptr<ExprNode>;

// Gives names their meaning while an expression is compiled.
class IExprBinder {
 public:
  virtual ~IExprBinder() = default;
  // The node for a name; isNullTest when the name stands right before "is [not] null".
  // Raise EExpressionError (through Fail) for an unknown name.
  virtual ExprNodePtr BindIdentifier(const std::string& name, bool isNullTest, int position) = 0;
  // An aggregate (sum, min, max, avg, count, list) over its compiled arguments. The default refuses.
  virtual ExprNodePtr BindAggregate(const std::string& name, std::vector<ExprNodePtr> args, int position);
  // Texts compare (=, <, like, in) without regard to case.
  virtual bool CaseInsensitive() const { return false; }

  // Set by the compiler before binding, for error messages.
  void SetText(const std::string* text) { text_ = text; }
  [[noreturn]] void Fail(int position, const std::string& detail) const;

 private:
  const std::string* text_ = nullptr;
};

// Binds names to the columns of a record store; values are read from the evaluated buffer.
// An expression compiled through it holds the columns: compile it again after columns are removed.
class TRelationBinder : public IExprBinder {
 public:
  explicit TRelationBinder(TRelation& relation, bool caseInsensitive = false)
      : relation_(relation), caseInsensitive_(caseInsensitive) {}
  ExprNodePtr BindIdentifier(const std::string& name, bool isNullTest, int position) override;
  bool CaseInsensitive() const override { return caseInsensitive_; }

 private:
  TRelation& relation_;
  bool caseInsensitive_;
};

// A node that reads a column of the evaluated buffer (ctx.buffer), or of ctx.other when `other`.
ExprNodePtr MakeColumnNode(const Column& column, bool other = false);
// A constant node.
ExprNodePtr MakeConstantNode(const Variant& value);

// The parsed items, in evaluation (postfix) order.
enum class ExprItemKind : int {
  Number = 0,
  String = 1,
  Null = 2,
  FieldRef = 8,  // a name; `name` holds it
  Function = 9,
  Operator = 10,
};
struct ExprItem {
  ExprItemKind kind;
  std::string name;  // the name, function or operator text
  int position;      // from 1
};

class TExpression {
 public:
  static std::unique_ptr<TExpression> Compile(std::string_view text, IExprBinder& binder);

  const std::string& Text() const { return *text_; }
  const std::vector<ExprItem>& Items() const { return items_; }
  // The distinct names of field references, in order of first appearance.
  std::vector<std::string> FieldNames() const;
  StaticType Type() const { return root_->Type(); }
  ExprNode& Root() { return *root_; }

  ExprScalar Eval(EvalContext& ctx) { return root_->Eval(ctx); }
  Variant Evaluate(RecBuf buffer = kNoBuffer);
  bool Test(RecBuf buffer);
  bool Test(EvalContext& ctx) { return root_->Test(ctx); }
  size_t Select(const RecBuf* in, size_t n, RecBuf* out);

 private:
  TExpression() = default;
  std::shared_ptr<const std::string> text_;
  std::vector<ExprItem> items_;
  ExprNodePtr root_;
  std::vector<uint8_t> mask_;  // Select's flags for a run of buffers
};

// A text as a literal of the language: single quotes, quotes inside doubled.
std::string QuoteExprString(std::string_view text);
// A value as a literal: null, a number (with "."), or a quoted text; dates as quoted texts
// (milliseconds kept). Raises EBaseException for NaN and infinities, which no literal can hold.
std::string ExprLiteral(const Variant& value);

// The date as the integer yyyymmdd ("date code").
int32_t DateEx(double date);
// A date text ("дд.мм.гггг", ISO, or yyyymmdd digits) as the integer yyyymmdd; 0 for empty or bad text.
int32_t StringToDateEx(std::string_view text);

// ---------------------------------------------------------------------------------------------
// The parser interface of the original library

enum class ExprValueKind : int { Number = 0, String = 1, None = 2, IsNullTest = 3 };

// One distinct name of an expression. The identifier callback may set the kind (Number or String)
// and a tag of its own; a name used in "is [not] null" comes as a separate identifier of kind
// IsNullTest, whose value must be 1 when the value is null, else 0.
struct ExprIdentifier {
  std::string name;
  ExprValueKind kind = ExprValueKind::Number;
  int64_t tag = 0;
  std::shared_ptr<void> data;
};

struct ExprValue {
  ExprValueKind kind = ExprValueKind::None;
  double number = 0;
  std::string text;
};

// Called once per distinct identifier while parsing; raise to refuse a name.
using IdentifierCallback = std::function<void(ExprIdentifier& identifier)>;
// Called for an identifier's value while evaluating; `value.kind` comes set to the identifier's kind.
using ValueCallback = std::function<void(ExprIdentifier& identifier, ExprValue& value)>;

class TExpressionList {
 public:
  const std::string& Text() const { return expression_->Text(); }
  const std::vector<ExprItem>& Items() const { return expression_->Items(); }
  std::vector<ExprIdentifier*> Identifiers() const;
  TExpression& Expression() { return *expression_; }

 private:
  friend std::unique_ptr<TExpressionList> CreateExpressionList(std::string_view, const IdentifierCallback&);
  std::vector<std::unique_ptr<ExprIdentifier>> identifiers_;
  std::unique_ptr<TExpression> expression_;
};

std::unique_ptr<TExpressionList> CreateExpressionList(std::string_view text, const IdentifierCallback& onIdentifier = {});
// The result: kind Number (comparisons give 1 or 0), String, or None for null.
ExprValue CalcExpressionList(TExpressionList& list, const ValueCallback& onValue = {});

}  // namespace mv
