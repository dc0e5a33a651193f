#pragma once
// The evaluator of the expression language: the nodes an expression compiles into. Each node
// evaluates one record (Eval, Test) or selects from a batch of records (Select); nodes over a
// column and a constant work on the column's own values. The rules of values (null, numbers
// against texts, texts with or without regard to case) are those stated in uParsers.h.
// Nodes are not shared between threads: they keep scratch values of their own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zelmar5/uExprAst.h"
#include "platform/zelmar5/uParsers.h"

namespace mv::expr {

// Where a node stands in its text: an evaluation error names the expression and the place.
struct Where {
  const std::string* text = nullptr;
  int position = 0;
  [[noreturn]] void Fail(const std::string& detail) const {
    throw EExpressionError(text ? *text : std::string(), position, detail);
  }
};

// Whether the buffers are in[0], in[0] + 1, ... in order (a run, as the rows of a set usually
// lie).
bool IsRun(const RecBuf* in, size_t n);
// The buffers of the run from `first` whose flag in `mask` is set, in order, into `out`; their
// count.
size_t Compress(RecBuf first, size_t n, const uint8_t* mask, RecBuf* out);

ExprNodePtr MakeConst(const ExprScalar& value);
// The value of a constant node (a view into the node for a text); none for any other node.
std::optional<ExprScalar> ConstantValue(const ExprNode& node);

ExprNodePtr MakeNeg(ExprNodePtr operand, Where where);
ExprNodePtr MakeArith(ArOp op, ExprNodePtr l, ExprNodePtr r, Where where);
ExprNodePtr MakeCompare(CmpOp op, ExprNodePtr l, ExprNodePtr r, bool ci);
// A column compared with a constant over the column's values; none when the column and the
// constant have no such form (the general comparison then applies).
ExprNodePtr MakeColumnCompare(const Column& column, CmpOp op, const ExprScalar& constant, bool ci);
ExprNodePtr MakeIsNull(ExprNodePtr operand, bool negate);
ExprNodePtr MakeInList(ExprNodePtr x, std::vector<ExprNodePtr> items, bool negate, bool ci);
enum class SubstringAt { Anywhere, Start };
ExprNodePtr MakeSubstring(ExprNodePtr needle, ExprNodePtr hay, SubstringAt at, bool negate, bool ci);
ExprNodePtr MakeLike(ExprNodePtr x, ExprNodePtr pattern, bool negate, bool ci);
ExprNodePtr MakeBetween(ExprNodePtr x, ExprNodePtr low, ExprNodePtr high, bool negate, bool ci);
// "and" / "or" over two or more terms, "not".
ExprNodePtr MakeAll(std::vector<ExprNodePtr> terms);
ExprNodePtr MakeAny(std::vector<ExprNodePtr> terms);
ExprNodePtr MakeNot(ExprNodePtr operand);
// A node used where a truth value is expected, as 1 or 0.
ExprNodePtr MakeTruth(ExprNodePtr node);
// Switch(c1, v1, c2, v2, ... [, default]).
ExprNodePtr MakeSwitchNode(std::vector<ExprNodePtr> args);
// A built-in function (Upper, Substr, Round, ...; any letter case); none for another name. A
// wrong number of arguments fails through `where`; the arguments are taken only on success.
ExprNodePtr MakeFunction(std::string_view name, std::vector<ExprNodePtr>& args, Where where);
bool IsAggregateName(std::string_view name);

}  // namespace mv::expr
