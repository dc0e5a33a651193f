/*
 * Walks the syntax tree once, depth first, and builds an evaluation node for each part while
 * appending to the items list. Operands are compiled before their operator is listed, which is
 * what makes the list postfix, so moving an Item call changes the list that callers see. Folding,
 * swapping sides and dropping terms affect the nodes only: the items still show the expression as
 * written. Names and aggregates go to the binder, everything else to the Make functions of the
 * node library.
 */
#include "platform/zelmar5/uExprCompiler.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uExprNodes.h"
#include "platform/zelmar5/uExprText.h"

namespace mv::expr {

namespace {

// Syntax tree -> nodes, with the items list in postfix order; constant parts are folded.
class Compiler {
 public:
  // Text, binder and items are held by reference and must outlive the compiler. The case rule is
  // asked of the binder once, so one expression is compiled under one rule throughout.
  Compiler(const std::string& text, IExprBinder& binder, std::vector<ExprItem>& items)
      : text_(text), positions_(text), binder_(binder), items_(items), ci_(binder.CaseInsensitive()) {}

  // In the cases below, constness is read into a local before the operands are moved: the order in
  // which call arguments are evaluated is unspecified, and a moved pointer can no longer be asked.
  ExprNodePtr Compile(const Ast& a) {
    switch (a.kind) {
      case Ast::Num:
        Item(ExprItemKind::Number, a.text, a);
        return MakeConst(ExprScalar::Number(a.num));
      case Ast::Str:
        Item(ExprItemKind::String, a.text, a);
        return MakeConst(ExprScalar::String(a.text));
      case Ast::Null:
        Item(ExprItemKind::Null, "null", a);
        return MakeConst(ExprScalar::Null());
      case Ast::Ident:
        Item(ExprItemKind::FieldRef, a.text, a);
        return binder_.BindIdentifier(a.text, false, Pos(a));
      case Ast::Neg: {
        ExprNodePtr c = Compile(*a.kids[0]);
        Item(ExprItemKind::Operator, "-", a);
        // Constness is judged on the syntax tree here, not on the moved node, and only a direct
        // literal counts: -5 folds, while the outer minus of -(-5) stays a node.
        return Fold(MakeNeg(std::move(c), At(a)), AllConst({a.kids[0].get()}));
      }
      case Ast::Arith: {
        ExprNodePtr l = Compile(*a.kids[0]);
        ExprNodePtr r = Compile(*a.kids[1]);
        Item(ExprItemKind::Operator, ArText(a.ar), a);
        const bool c = l->IsConstant() && r->IsConstant();
        return Fold(MakeArith(a.ar, std::move(l), std::move(r), At(a)), c);
      }
      case Ast::Compare: return CompileCompare(a);
      case Ast::IsNull: {
        const Ast& x = *a.kids[0];
        ExprNodePtr c;
        // A bare name is bound with the second argument true, unlike the plain Ident case, so the
        // binder can answer a null test in its own way. Any other operand compiles as usual.
        if (x.kind == Ast::Ident) {
          Item(ExprItemKind::FieldRef, x.text, x);
          c = binder_.BindIdentifier(x.text, true, Pos(x));
        } else {
          c = Compile(x);
        }
        Item(ExprItemKind::Operator, a.negate ? "is not null" : "is null", a);
        const bool k = c->IsConstant();
        return Fold(MakeIsNull(std::move(c), a.negate), k);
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
        return Fold(MakeInList(std::move(x), std::move(items), a.negate, ci_), c);
      }
      case Ast::Contains: return CompileSubstring(a, "in", true, SubstringAt::Anywhere, ci_);
      // As the database reads them: STARTING WITH by the usual text rule, CONTAINING always
      // without regard to case.
      case Ast::Starting: return CompileSubstring(a, "starting with", false, SubstringAt::Start, ci_);
      case Ast::Containing: return CompileSubstring(a, "containing", false, SubstringAt::Anywhere, true);
      case Ast::Like: {
        ExprNodePtr x = Compile(*a.kids[0]);
        ExprNodePtr p = Compile(*a.kids[1]);
        Item(ExprItemKind::Operator, a.negate ? "not like" : "like", a);
        const bool c = x->IsConstant() && p->IsConstant();
        return Fold(MakeLike(std::move(x), std::move(p), a.negate, ci_), c);
      }
      case Ast::Between: {
        ExprNodePtr x = Compile(*a.kids[0]);
        ExprNodePtr lo = Compile(*a.kids[1]);
        ExprNodePtr hi = Compile(*a.kids[2]);
        Item(ExprItemKind::Operator, a.negate ? "not between" : "between", a);
        const bool c = x->IsConstant() && lo->IsConstant() && hi->IsConstant();
        return Fold(MakeBetween(std::move(x), std::move(lo), std::move(hi), a.negate, ci_), c);
      }
      case Ast::And:
      case Ast::Or: return CompileLogic(a);
      case Ast::Not: {
        ExprNodePtr c = Compile(*a.kids[0]);
        Item(ExprItemKind::Operator, "not", a);
        const bool k = c->IsConstant();
        return Fold(MakeNot(std::move(c)), k);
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
  int Pos(const Ast& a) const { return positions_.Of(a.offset); }
  // Passes the address of the caller's text, not a copy. Nodes keep it for errors raised during
  // evaluation, so the text has to stay in place as long as the nodes are used.
  Where At(const Ast& a) const { return Where{&text_, Pos(a)}; }
  [[noreturn]] void Fail(const Ast& a, const std::string& detail) const {
    throw EExpressionError(text_, Pos(a), detail);
  }
  void Item(ExprItemKind kind, const std::string& name, const Ast& a) { Item(kind, name, a.offset); }
  void Item(ExprItemKind kind, const std::string& name, size_t offset) {
    items_.push_back({kind, name, positions_.Of(offset)});
  }

  // The terms in order, each operator listed after the term it joins. A constant term that
  // decides the result makes it constant; the other constant terms drop out.
  ExprNodePtr CompileLogic(const Ast& a) {
    const bool isAnd = a.kind == Ast::And;
    std::vector<ExprNodePtr> terms;
    for (size_t i = 0; i < a.kids.size(); ++i) {
      terms.push_back(Compile(*a.kids[i]));
      // "a and b and c" is listed as a, b, and, c, and.
      if (i > 0) Item(ExprItemKind::Operator, isAnd ? "and" : "or", a.ops[i - 1]);
    }
    std::vector<ExprNodePtr> live;
    for (ExprNodePtr& t : terms) {
      if (!t->IsConstant()) {
        live.push_back(std::move(t));
        continue;
      }
      EvalContext none;
      // For "and" a false constant gives 0, for "or" a true one gives 1. All terms were compiled
      // before this point, so an error in a later term is still reported and its items are still
      // listed.
      if (t->Test(none) != isAnd) return MakeConst(ExprScalar::Number(isAnd ? 0 : 1));
    }
    if (live.empty()) return MakeConst(ExprScalar::Number(isAnd ? 1 : 0));
    // A lone survivor is wrapped so that the result stays 1 or 0: "F and 1" with F = 5 yields 1,
    // not 5.
    if (live.size() == 1) return MakeTruth(std::move(live[0]));
    if (isAnd) return MakeAll(std::move(live));
    return MakeAny(std::move(live));
  }

  static bool AllConst(std::initializer_list<const Ast*> kids) {
    for (const Ast* k : kids)
      if (k->kind != Ast::Num && k->kind != Ast::Str && k->kind != Ast::Null) return false;
    return true;
  }

  // Evaluates a constant node once, with an empty context, and replaces it by its value. The
  // result may view text inside the node, so MakeConst copies it before the node goes away.
  // Evaluation errors surface here too: 1/0 fails at compile time, even in a branch that would not
  // be taken.
  static ExprNodePtr Fold(ExprNodePtr node, bool constant) {
    if (!constant) return node;
    EvalContext none;
    return MakeConst(node->Eval(none));
  }

  static ExprNodePtr MakeSwitch(std::vector<ExprNodePtr> args) {
    bool constant = true;
    for (auto& a : args) constant = constant && a->IsConstant();
    return Fold(MakeSwitchNode(std::move(args)), constant);
  }

  // The two sides in the order written; `needleFirst` when the left one is the text looked for.
  ExprNodePtr CompileSubstring(const Ast& a, const char* op, bool needleFirst, SubstringAt at, bool ci) {
    ExprNodePtr left = Compile(*a.kids[0]);
    ExprNodePtr right = Compile(*a.kids[1]);
    // The references only assign roles; both sides were already compiled in written order, so the
    // items do not depend on which one is the needle.
    ExprNodePtr& needle = needleFirst ? left : right;
    ExprNodePtr& hay = needleFirst ? right : left;
    Item(ExprItemKind::Operator, a.negate ? std::string("not ") + op : std::string(op), a);
    const bool c = needle->IsConstant() && hay->IsConstant();
    return Fold(MakeSubstring(std::move(needle), std::move(hay), at, a.negate, ci), c);
  }

  ExprNodePtr CompileCompare(const Ast& a) {
    ExprNodePtr l = Compile(*a.kids[0]);
    ExprNodePtr r = Compile(*a.kids[1]);
    Item(ExprItemKind::Operator, CmpText(a.cmp), a);
    if (l->IsConstant() && r->IsConstant())
      return Fold(MakeCompare(a.cmp, std::move(l), std::move(r), ci_), true);
    CmpOp op = a.cmp;
    // Column against constant, the constant on the right.
    if (l->IsConstant() && r->AsColumn()) {
      // "5 < F" becomes "F > 5": the operator has to turn with the sides.
      std::swap(l, r);
      op = Flip(op);
    }
    // The fast node refers to the column itself, not to the node that named it, so both operand
    // nodes may be dropped. When no fast form fits, the general comparison below takes over.
    if (const Column* col = l->AsColumn())
      if (const std::optional<ExprScalar> k = ConstantValue(*r))
        if (ExprNodePtr fast = MakeColumnCompare(*col, op, *k, ci_)) return fast;
    return MakeCompare(op, std::move(l), std::move(r), ci_);
  }

  ExprNodePtr CompileCall(const Ast& a) {
    std::vector<ExprNodePtr> args;
    bool constant = true;
    for (const auto& k : a.kids) {
      args.push_back(Compile(*k));
      constant = constant && args.back()->IsConstant();
    }
    Item(ExprItemKind::Function, a.text, a);
    // Checked before the function table, with the arguments already compiled and listed. The
    // binder gets the name in lower case.
    if (IsAggregateName(a.text)) {
      if (args.empty()) Fail(a, "функции " + a.text + " нужен аргумент");
      return binder_.BindAggregate(LowerCase(a.text), std::move(args), Pos(a));
    }
    if (SameText(a.text, "switch") || SameText(a.text, "iif")) {
      // Iif needs no node of its own: Switch reads three arguments as condition, value and
      // default.
      if (SameText(a.text, "iif") && args.size() != 3) Fail(a, "функции Iif нужны три аргумента");
      if (args.size() < 2) Fail(a, "функции Switch нужны условие и значение");
      return MakeSwitch(std::move(args));
    }
    // The arguments are passed by reference and are moved out only when the name is found.
    if (ExprNodePtr call = MakeFunction(a.text, args, At(a))) return Fold(std::move(call), constant);
    Fail(a, "неизвестная функция " + a.text);
  }

  const std::string& text_;
  TextPositions positions_;
  IExprBinder& binder_;
  std::vector<ExprItem>& items_;
  bool ci_;
};

}  // namespace

ExprNodePtr CompileExpression(const std::string& text, const Ast& tree, IExprBinder& binder,
                              std::vector<ExprItem>& items) {
  return Compiler(text, binder, items).Compile(tree);
}

}  // namespace mv::expr
