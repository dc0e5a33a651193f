#pragma once
// Turns an expression's syntax tree into evaluation nodes: names through the binder, constant
// parts folded into constants, a column compared with a constant into a node over the column's
// own values, "and"/"or" chains into one node each. Lists the items (postfix order, positions
// from 1) into `items`. Errors raise EExpressionError with the text and the position.

#include <string>
#include <vector>

#include "platform/zelmar5/uExprAst.h"
#include "platform/zelmar5/uParsers.h"

namespace mv::expr {

ExprNodePtr CompileExpression(const std::string& text, const Ast& tree, IExprBinder& binder,
                              std::vector<ExprItem>& items);

}  // namespace mv::expr
