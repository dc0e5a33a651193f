#pragma once
// Reads an expression text into its syntax tree, by precedence from the loosest:
//   ?:   or   and   not   comparisons (= <> != < <= > >=, is [not] null, [not] in, like,
//   starting [with], containing, between)   |   &   + -   * / div mod : ^   unary - +   primaries
// (numbers, texts, null, true, false, names, [bracketed names], calls, parenthesised expressions).
// A decimal comma is read outside argument and "in" lists. Nesting is bounded at 256 levels and
// the tree's height at 1024, "and"/"or" chains being flat; past either the text is refused.
// Errors raise EExpressionError with the text and the character position.

#include <string>

#include "platform/zelmar5/uExprAst.h"

namespace mv::expr {

AstPtr ParseExpression(const std::string& text);

}  // namespace mv::expr
