/*
 * Destroying an expression moves its subtrees into a heap list and works through that list until
 * it is empty. Each node loses its children before it is destroyed, so destructor calls nest one
 * level at most.
 */
#include "platform/host/uAblAst.h"

namespace mv {

namespace {

void MoveArgs(std::vector<TAblExprAstPtr>& args, std::vector<TAblExprAstPtr>& out) {
  for (auto& arg : args) out.push_back(std::move(arg));
  args.clear();
}

// Moves the node's subtrees into `out`, leaving the node without any.
void TakeChildren(TAblExprAst& e, std::vector<TAblExprAstPtr>& out) {
  std::visit(
      [&](auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, TAblNameAst>) {
          MoveArgs(node.args, out);
        } else if constexpr (std::is_same_v<T, TAblMemberAst>) {
          out.push_back(std::move(node.object));
          MoveArgs(node.args, out);
        } else if constexpr (std::is_same_v<T, TAblUnaryAst>) {
          out.push_back(std::move(node.operand));
        } else if constexpr (std::is_same_v<T, TAblBinaryAst>) {
          out.push_back(std::move(node.left));
          out.push_back(std::move(node.right));
        }
      },
      e.node);
}

}  // namespace

TAblExprAst::~TAblExprAst() {
  std::vector<TAblExprAstPtr> pending;
  TakeChildren(*this, pending);
  while (!pending.empty()) {
    TAblExprAstPtr next = std::move(pending.back());
    pending.pop_back();
    // The destructor of `next` runs right after this with emptied child pointers; it lists them as
    // nulls, which this test skips.
    if (next) TakeChildren(*next, pending);
  }
}

}  // namespace mv
