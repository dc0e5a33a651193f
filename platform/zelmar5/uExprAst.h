#pragma once
// The syntax tree of an expression, as the parser builds it and the compiler turns it into
// nodes. Offsets are byte offsets into the expression text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mv::expr {

enum class CmpOp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };
enum class ArOp : uint8_t { Add, Sub, Mul, Div, IntDiv, Mod, BitAnd, BitOr };

inline const char* CmpText(CmpOp op) {
  static const char* texts[] = {"=", "<>", "<", "<=", ">", ">="};
  return texts[static_cast<int>(op)];
}

inline const char* ArText(ArOp op) {
  static const char* texts[] = {"+", "-", "*", "/", "div", "mod", "&", "|"};
  return texts[static_cast<int>(op)];
}

// The operator that holds with the sides swapped.
inline CmpOp Flip(CmpOp op) {
  switch (op) {
    case CmpOp::Lt: return CmpOp::Gt;
    case CmpOp::Le: return CmpOp::Ge;
    case CmpOp::Gt: return CmpOp::Lt;
    case CmpOp::Ge: return CmpOp::Le;
    default: return op;
  }
}

struct Ast {
  enum Kind {
    Num, Str, Null, Ident, Neg, Arith, Compare, IsNull, In, Contains, Like, Between, Starting, Containing, And, Or,
    Not, Ternary, Call
  } kind;
  size_t offset = 0;
  std::string text;  // identifier, string value, function name
  double num = 0;
  CmpOp cmp = CmpOp::Eq;
  ArOp ar = ArOp::Add;
  bool negate = false;
  uint32_t height = 1;      // of the tree below and with this node
  std::vector<size_t> ops;  // and/or: the offsets of the operators between the kids
  std::vector<std::unique_ptr<Ast>> kids;

  Ast(Kind k, size_t off) : kind(k), offset(off) {}
};
using AstPtr = std::unique_ptr<Ast>;

inline AstPtr MakeAst(Ast::Kind k, size_t off) { return std::make_unique<Ast>(k, off); }

}  // namespace mv::expr
