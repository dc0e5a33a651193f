/*
 * Turns the statement tree of one routine into register instructions in a single pass, resolving
 * names through the environment's `bind`. Statement methods ask the expression methods for an
 * operand or for a value in a given register, and each appends code as it goes. An operand is a
 * number: below zero a constant, then the routine's own variable slots, then temporaries handed
 * out like a stack. Forward jumps are emitted without a target and patched once the target is
 * known. Constants, member references, try ranges and the frame size are gathered in the routine
 * alongside its code.
 */
#include "platform/host/uAblCodeEmitter.h"

#include <fmt/format.h>

#include "platform/host/uAblErrors.h"

namespace mv {

namespace {

// Depends on the order of the enumeration: Add to Divide come first. An operator inserted before
// Divide would count as arithmetic.
bool IsArithmetic(TAblBinaryOp op) { return op <= TAblBinaryOp::Divide; }
bool IsLogical(TAblBinaryOp op) { return op == TAblBinaryOp::And || op == TAblBinaryOp::Or; }
bool IsRelation(TAblBinaryOp op) { return !IsArithmetic(op) && !IsLogical(op); }
bool IsScalar(TAblValueKind kind) { return kind != TAblValueKind::Any && kind != TAblValueKind::Object; }

// With min 1 and max 3 the expected part reads "от 1 до 3"; with both 2 it is just "2".
std::string ArgCountMessage(const std::string& name, size_t count, size_t min, size_t max) {
  const std::string expected = min == max ? std::to_string(min) : fmt::format("от {} до {}", min, max);
  return fmt::format("Неверное число аргументов при вызове \"{}\": {}, ожидается {}", name, count, expected);
}

class TEmitter {
 public:
  // `top_` starts at the number of slots, so the first temporary lies right behind the variables.
  // It is initialized from `slotCount_`, which therefore has to stay declared before it.
  TEmitter(TAblRoutine& routine, const TAblEmitEnv& env)
      : r_(routine), env_(env), slotCount_(static_cast<int32_t>(routine.slots.size())), top_(slotCount_) {
    r_.frameSize = static_cast<size_t>(top_);
  }

  void Body(const TAblStmtListAst& body) {
    Statements(body);
    // The closing Return gets the routine's own line. It also gives jumps patched to the end of
    // the body an instruction to land on, as after a final `if` without an else branch.
    line_ = r_.line;
    Emit(TAblOp::Return);
  }

 private:
  [[noreturn]] void Fail(TAblPos pos, const std::string& detail) const {
    throw EAblSyntaxError(env_.module, pos.line, pos.column, detail);
  }

  // --- code ---
  uint32_t Here() const { return static_cast<uint32_t>(r_.code.size()); }
  // `code` and `lines` grow together, so an instruction's index also finds its source line. The
  // index is returned for a later PatchJump.
  uint32_t Emit(TAblOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0, uint8_t x = 0, uint8_t y = 0) {
    r_.code.push_back({op, x, y, a, b, c});
    r_.lines.push_back(line_);
    return Here() - 1;
  }
  // Only field `a` is overwritten, which is why jumps carry their operands and conditions in the
  // other fields.
  void PatchJump(uint32_t at, uint32_t target) { r_.code[at].a = static_cast<int32_t>(target); }
  static uint8_t Byte(auto value) { return static_cast<uint8_t>(value); }

  // `frameSize` keeps the highest mark reached: three slots and two temporaries make it 5, and it
  // stays 5 when `top_` falls back.
  int32_t Temp() {
    const int32_t t = top_++;
    r_.frameSize = std::max(r_.frameSize, static_cast<size_t>(top_));
    return t;
  }
  // The first constant is operand -1, the second -2, so a constant can never be mistaken for a
  // register. Equal values are not merged.
  int32_t Constant(Variant value) {
    r_.constants.push_back(std::move(value));
    return -static_cast<int32_t>(r_.constants.size());
  }
  bool IsVariableRegister(int32_t operand) const { return operand >= 0 && operand < slotCount_; }
  void ConvertIfTyped(int32_t reg, TAblValueKind kind) {
    if (IsScalar(kind)) Emit(TAblOp::Convert, reg, 0, 0, Byte(kind));
  }

  // --- statements ---
  void Statements(const TAblStmtListAst& list) {
    for (const auto& s : list) Statement(s);
  }

  void Statement(const TAblStmtAst& s) {
    // Temporaries live no longer than their statement. Nested statements start from a higher mark,
    // so they cannot reuse a register that an enclosing one still holds.
    const int32_t mark = top_;
    line_ = s.pos.line;
    std::visit(
        [&](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, TAblAssignAst>) {
            Assign(node);
          } else if constexpr (std::is_same_v<T, TAblCallAst>) {
            CallStatement(*node.call);
          } else if constexpr (std::is_same_v<T, TAblIfAst>) {
            If(node, s.pos.line);
          } else if constexpr (std::is_same_v<T, TAblWhileAst>) {
            While(node, s.pos.line);
          } else if constexpr (std::is_same_v<T, TAblTryAst>) {
            Try(node);
          } else if constexpr (std::is_same_v<T, TAblBlockAst>) {
            Statements(node.body);
          }
        },
        s.node);
    top_ = mark;
  }

  void Assign(const TAblAssignAst& node) {
    const TAblExprAst& target = *node.target;
    if (const auto* name = std::get_if<TAblNameAst>(&target.node)) {
      const TAblBinding b = env_.bind(name->name);
      if (name->hasArgs || !b.IsVariable())
        Fail(target.pos, "значение можно присвоить только переменной или свойству, а не \"" + name->name + "\"");
      // A local is written in its own register, converted to its declared type. A module variable
      // has no register here, so its value is computed first and stored by an instruction that
      // carries the type.
      if (b.kind == TAblBinding::Local) {
        Into(*node.value, static_cast<int32_t>(b.slot), b.type.kind);
      } else {
        const int32_t value = Operand(*node.value);
        Emit(TAblOp::StoreGlobal, static_cast<int32_t>(b.slot), value, 0, Byte(b.type.kind));
      }
      return;
    }
    // A member: the value first, then the object and the member's arguments.
    const auto& member = std::get<TAblMemberAst>(target.node);
    // MemberPut names only the object's register, so value, object and arguments must stay
    // consecutive. With `top_` at 4 the value is in 4, the object in 5 and the arguments start at
    // 6.
    Into(*node.value, Temp(), TAblValueKind::Any);
    const int32_t object = Temp();
    Into(*member.object, object, TAblValueKind::Any);
    ArgsInto(member.args);
    Emit(TAblOp::MemberPut, AddMember(member.name, DeclaredClass(*member.object), false), object,
         static_cast<int32_t>(member.args.size()));
  }

  // A designator used as a statement: a routine call, or a member call whose value is dropped.
  void CallStatement(const TAblExprAst& call) {
    if (std::holds_alternative<TAblMemberAst>(call.node)) {
      MemberChain(call, true);
      return;
    }
    const auto& name = std::get<TAblNameAst>(call.node);
    const TAblBinding b = env_.bind(name.name);
    // Variables and constants are refused here; an unknown name passes on to NameValue, which
    // reports it.
    if (b.IsVariable() || b.kind == TAblBinding::Constant)
      Fail(call.pos, "ожидается вызов процедуры, а \"" + name.name + "\" не является процедурой");
    NameValue(call.pos, name, b);
  }

  void If(const TAblIfAst& node, int line) {
    const uint32_t toElse = JumpIfFalse(*node.condition);
    Statement(*node.thenBranch);
    if (!node.elseBranch) {
      PatchJump(toElse, Here());
      return;
    }
    // The then branch has moved `line_` to its own statements; the jump over the else branch
    // belongs to the `if` again.
    line_ = line;
    const uint32_t toEnd = Emit(TAblOp::Jump);
    PatchJump(toElse, Here());
    Statement(*node.elseBranch);
    PatchJump(toEnd, Here());
  }

  void While(const TAblWhileAst& node, int line) {
    // Taken before the condition, so that LoopBack evaluates it anew on every round.
    const uint32_t top = Here();
    const uint32_t out = JumpIfFalse(*node.condition);
    Statements(node.body);
    line_ = line;
    Emit(TAblOp::LoopBack, static_cast<int32_t>(top));
    PatchJump(out, Here());
  }

  void Try(const TAblTryAst& node) {
    // Reserved before the body and held until the whole statement ends, so neither body nor
    // handler can take this register for a temporary.
    const int32_t keep = node.isFinally ? Temp() : 0;
    const uint32_t begin = Here();
    Statements(node.body);
    const uint32_t end = Here();
    uint32_t handler;
    if (node.isFinally) {
      // Both ways into the handler share its code. A body that went through runs this Move first;
      // a failure enters at `handler`, just past it, so the Move cannot overwrite what `keep`
      // holds by then. EndFinally then reads `keep`.
      Emit(TAblOp::Move, keep, Constant(Variant()));  // nothing kept: the body went through
      handler = Here();
      Statements(node.handler);
      Emit(TAblOp::EndFinally, keep);
    } else {
      // Carries a body that went through past the handler, which only a failure may enter.
      const uint32_t over = Emit(TAblOp::Jump);
      handler = Here();
      Statements(node.handler);
      PatchJump(over, Here());
    }
    // Registered after the body, so the handlers of tries inside it come first.
    r_.handlers.push_back({begin, end, handler, node.isFinally, keep});
  }

  // The jump to patch, taken when the condition does not hold.
  uint32_t JumpIfFalse(const TAblExprAst& condition) {
    const int32_t mark = top_;
    uint32_t at;
    const auto* relation = std::get_if<TAblBinaryAst>(&condition.node);
    // A relation at the top of the condition is tested by the jump itself, with no boolean stored.
    // In `a < b и c` the top operator is the logical one, so that condition takes the other way.
    if (relation && IsRelation(relation->op)) {
      const auto [left, right] = Operands(*relation);
      at = Emit(TAblOp::JumpUnless, 0, left, right, Byte(relation->op));
    } else {
      // The zero in `x` makes the jump fire on a false value; Chain passes 1 to jump on a true
      // one.
      at = Emit(TAblOp::JumpIf, 0, Operand(condition), 0, 0);
    }
    top_ = mark;
    return at;
  }

  // --- expressions ---

  // Where the value is: a constant, a variable's own register or a new temporary.
  int32_t Operand(const TAblExprAst& e) {
    if (const auto* literal = std::get_if<TAblLiteralAst>(&e.node)) return Constant(literal->value);
    if (const auto* name = std::get_if<TAblNameAst>(&e.node); name && !name->hasArgs) {
      const TAblBinding b = env_.bind(name->name);
      if (b.kind == TAblBinding::Local) return static_cast<int32_t>(b.slot);
      if (b.kind == TAblBinding::Constant) return Constant(*b.constant);
    }
    const int32_t t = Temp();
    Into(e, t, TAblValueKind::Any);
    return t;
  }

  // Both sides of a binary operator; the left one copied when the right one may change it.
  std::pair<int32_t, int32_t> Operands(const TAblBinaryAst& node) {
    int32_t left = Operand(*node.left);
    // In `x < F(x)` the routine may change `x`, and the write-back would reach its register before
    // the comparison reads it. Module variables need no copy, since Operand has already loaded
    // them into a temporary.
    if (IsVariableRegister(left) && MayChangeVariables(*node.right)) {
      const int32_t copy = Temp();
      Emit(TAblOp::Move, copy, left);
      left = copy;
    }
    return {left, Operand(*node.right)};
  }

  // Evaluates into register `dst`, converting to `kind`; temporaries taken on the way are given back.
  void Into(const TAblExprAst& e, int32_t dst, TAblValueKind kind) {
    const int32_t mark = top_;
    std::visit(
        [&](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, TAblLiteralAst>) {
            Emit(TAblOp::Move, dst, Constant(node.value), 0, Byte(kind));
          } else if constexpr (std::is_same_v<T, TAblNameAst>) {
            NameInto(e.pos, node, dst, kind);
          } else if constexpr (std::is_same_v<T, TAblMemberAst>) {
            Emit(TAblOp::Move, dst, MemberChain(e, false), 0, Byte(kind));
          } else if constexpr (std::is_same_v<T, TAblUnaryAst>) {
            const int32_t operand = Operand(*node.operand);
            // These instructions are given no target type, so a typed destination needs a
            // conversion of its own.
            Emit(node.op == TAblUnaryOp::Not ? TAblOp::Not : TAblOp::Negate, dst, operand);
            ConvertIfTyped(dst, kind);
          } else {
            Chain(e, dst, kind);
          }
        },
        e.node);
    top_ = mark;
  }

  // A chain of binary operators, left to right, in one loop: the running value stays in one
  // temporary and only the last operator writes `dst`.
  void Chain(const TAblExprAst& e, int32_t dst, TAblValueKind kind) {
    // The outermost operator comes first. For `a - b - c` the leftmost operand is `a`; the loop
    // runs the spine backwards, puts `a - b` in `acc` and then writes `acc - c` to `dst`.
    std::vector<const TAblBinaryAst*> spine;
    const TAblExprAst* leftmost = &e;
    while (const auto* binary = std::get_if<TAblBinaryAst>(&leftmost->node)) {
      spine.push_back(binary);
      leftmost = binary->left.get();
    }
    // A single arithmetic or relation writes `dst` straight away; anything longer runs in `acc`.
    const bool accumulate = spine.size() > 1 || IsLogical(spine.front()->op);
    const int32_t acc = accumulate ? Temp() : -1;
    int32_t value = Operand(*leftmost);
    // A leftmost value above `acc` sits in a temporary that the loop is about to release, so it
    // moves down. Constants and variables have lower numbers and can stay where they are.
    if (accumulate && value > acc) {
      Emit(TAblOp::Move, acc, value);
      value = acc;
    }
    const int32_t base = accumulate ? acc + 1 : top_;
    for (size_t k = spine.size(); k-- > 0;) {
      // Gives back the temporaries of the previous right operand; the running value lies below
      // `base` and survives.
      top_ = base;
      const TAblBinaryAst& node = *spine[k];
      const bool last = k == 0;
      if (IsLogical(node.op)) {
        Emit(TAblOp::ToBool, acc, value);
        // Skips the right side once the left one decides: on true for Or, on false for And. `acc`
        // then already holds the answer, and both paths leave a boolean in it.
        const uint32_t decided = Emit(TAblOp::JumpIf, 0, acc, 0, node.op == TAblBinaryOp::Or ? 1 : 0);
        Into(*node.right, acc, TAblValueKind::Any);
        Emit(TAblOp::ToBool, acc, acc);
        PatchJump(decided, Here());
        value = acc;
        if (last) Emit(TAblOp::Move, dst, acc, 0, Byte(kind));
        continue;
      }
      // Only the leftmost operand can still be a variable here, because after the first operator
      // the running value is in `acc`.
      if (IsVariableRegister(value) && MayChangeVariables(*node.right)) {
        const int32_t copy = accumulate ? acc : Temp();
        Emit(TAblOp::Move, copy, value);
        value = copy;
      }
      const int32_t right = Operand(*node.right);
      const int32_t target = last ? dst : acc;
      if (IsArithmetic(node.op)) {
        // Intermediate results stay untyped and only the last is converted, so a typed target does
        // not cut values short halfway through the chain.
        Emit(TAblOp::Arith, target, value, right, Byte(node.op), Byte(last ? kind : TAblValueKind::Any));
      } else {
        Emit(TAblOp::Compare, target, value, right, Byte(node.op));
        if (last) ConvertIfTyped(dst, kind);
      }
      value = target;
    }
  }

  void NameInto(TAblPos pos, const TAblNameAst& name, int32_t dst, TAblValueKind kind) {
    const TAblBinding b = env_.bind(name.name);
    // Loads straight into `dst`, saving a temporary. With arguments the name goes on to NameValue,
    // which rejects it.
    if (b.kind == TAblBinding::Global && !name.hasArgs) {
      Emit(TAblOp::LoadGlobal, dst, static_cast<int32_t>(b.slot));
      ConvertIfTyped(dst, kind);
      return;
    }
    Emit(TAblOp::Move, dst, NameValue(pos, name, b), 0, Byte(kind));
  }

  // The value of a name that is not a module variable: a local, a constant or a call's result.
  int32_t NameValue(TAblPos pos, const TAblNameAst& name, const TAblBinding& b) {
    switch (b.kind) {
      case TAblBinding::None: Fail(pos, "неизвестный идентификатор \"" + name.name + "\"");
      case TAblBinding::Local:
      case TAblBinding::Global:
      case TAblBinding::Constant:
        if (name.hasArgs) Fail(pos, "\"" + name.name + "\" не является процедурой");
        if (b.kind == TAblBinding::Constant) return Constant(*b.constant);
        if (b.kind == TAblBinding::Local) return static_cast<int32_t>(b.slot);
        break;
      case TAblBinding::Routine: return CallRoutine(*b.routine, b.slot, name.args);
      case TAblBinding::Native: return CallNative(*b.native, b.slot, name.args);
      case TAblBinding::LibraryFunction: {
        // CallLibrary is given the first argument and the count but no result register, so the
        // result must directly follow the arguments: with `base` 5 and two arguments it is 7.
        // CallNative keeps the same layout.
        const int32_t base = ArgsInto(name.args);
        const int32_t result = Temp();
        Emit(TAblOp::CallLibrary, static_cast<int32_t>(b.slot), base, static_cast<int32_t>(name.args.size()));
        return result;
      }
    }
    const int32_t t = Temp();  // a module variable
    Emit(TAblOp::LoadGlobal, t, static_cast<int32_t>(b.slot));
    return t;
  }

  // More arguments than parameters fail when the call runs, so a script may fall back to an
  // older form of a routine.
  void ArgCountCheck(const std::string& name, size_t count, size_t min, size_t max) {
    // The failure is emitted ahead of the arguments, so none of them is evaluated when it fires.
    // Script routines pass a minimum of 0 and thus accept fewer arguments than parameters.
    if (count < min || count > max)
      Emit(TAblOp::Fail, DISP_E_BADPARAMCOUNT, Constant(ArgCountMessage(name, count, min, max)));
  }

  // The callee's parameter count and result slot are read here, so they must be set before any
  // body that calls it is emitted.
  int32_t CallRoutine(const TAblRoutine& callee, size_t index, const std::vector<TAblExprAstPtr>& args) {
    ArgCountCheck(callee.name, args.size(), 0, callee.paramCount);
    const int32_t base = ArgsInto(args);
    Emit(TAblOp::Call, static_cast<int32_t>(index), base, static_cast<int32_t>(args.size()));
    WriteBack(args, base, false);
    if (callee.resultSlot < 0) return Constant(Variant());
    // The callee's slots are counted from `base`: with `base` 6 and result slot 2 the result is in
    // 8. That register is not reserved and may lie at or above `top_`, so the caller has to move
    // it away before taking another temporary.
    return base + callee.resultSlot;
  }

  int32_t CallNative(const TAblNativeRoutine& routine, size_t index, const std::vector<TAblExprAstPtr>& args) {
    ArgCountCheck(routine.name, args.size(), static_cast<size_t>(routine.minArgs),
                  static_cast<size_t>(routine.maxArgs));
    const int32_t base = ArgsInto(args);
    const int32_t result = Temp();
    Emit(TAblOp::CallNative, static_cast<int32_t>(index), base, static_cast<int32_t>(args.size()));
    WriteBack(args, base, true);
    return result;
  }

  // The arguments in consecutive new temporaries; the first of them.
  int32_t ArgsInto(const std::vector<TAblExprAstPtr>& args) {
    // Into gives back what it takes, so the arguments end up without gaps. Variables are copied
    // too, which is why changes need WriteBack. With no arguments the answer is simply the next
    // free register.
    const int32_t base = top_;
    for (const auto& arg : args) Into(*arg, Temp(), TAblValueKind::Any);
    return base;
  }

  // Gives the values the callee left in the argument registers back to the variables passed;
  // `ifChanged` for callees that change arguments in place (hosts and objects).
  void WriteBack(const std::vector<TAblExprAstPtr>& args, int32_t base, bool ifChanged) {
    for (size_t i = 0; i < args.size(); ++i) {
      const auto* name = std::get_if<TAblNameAst>(&args[i]->node);
      // Only a bare name can receive a value; changes to `x + 1` or to a member passed as an
      // argument stay in the temporary. When a routine gets the same variable twice, the later
      // argument wins.
      if (!name || name->hasArgs) continue;
      const TAblBinding b = env_.bind(name->name);
      if (!b.IsVariable()) continue;
      const int32_t from = base + static_cast<int32_t>(i);
      const auto slot = static_cast<int32_t>(b.slot);
      const uint8_t kind = Byte(b.type.kind);
      if (b.kind == TAblBinding::Local)
        Emit(ifChanged ? TAblOp::WriteBack : TAblOp::Move, slot, from, 0, kind);
      else
        Emit(ifChanged ? TAblOp::WriteBackGlobal : TAblOp::StoreGlobal, slot, from, 0, kind);
    }
  }

  // `a.b(…).c…` in one loop: the object, then each member's result, in one temporary. Answers
  // the register of the last member's result.
  int32_t MemberChain(const TAblExprAst& e, bool asStatement) {
    // For `a.b(1).c` the root is `a` and the spine holds `c`, then `b`, so the loop below runs it
    // from the back.
    std::vector<const TAblMemberAst*> spine;
    const TAblExprAst* root = &e;
    while (const auto* member = std::get_if<TAblMemberAst>(&root->node)) {
      spine.push_back(member);
      root = member->object.get();
    }
    const int32_t object = Temp();
    Into(*root, object, TAblValueKind::Any);
    const TAblLibraryClass* declared = DeclaredClass(*root);
    for (size_t k = spine.size(); k-- > 0;) {
      // Releases the previous member's arguments and result. The new arguments then start right
      // behind the object, and the result follows them.
      top_ = object + 1;
      const TAblMemberAst& member = *spine[k];
      const bool last = k == 0;
      const int32_t args = ArgsInto(member.args);
      const int32_t result = Temp();
      Emit(TAblOp::Member, AddMember(member.name, declared, asStatement && last), object,
           static_cast<int32_t>(member.args.size()));
      // Written back before the next member is reached, so in `a.b(x).c(x)` the second call is
      // passed the changed `x`.
      WriteBack(member.args, args, true);
      if (last) return result;
      Emit(TAblOp::Move, object, result);
      // The declared class is known only for the variable the chain starts with, not for what a
      // member returns.
      declared = nullptr;
    }
    return object;
  }

  // The library class a variable was declared with, when the object is one.
  const TAblLibraryClass* DeclaredClass(const TAblExprAst& object) const {
    const auto* name = std::get_if<TAblNameAst>(&object.node);
    if (!name || name->hasArgs) return nullptr;
    const TAblBinding b = env_.bind(name->name);
    return b.IsVariable() ? b.type.cls : nullptr;
  }

  int32_t AddMember(const std::string& name, const TAblLibraryClass* declared, bool asStatement) {
    r_.members.push_back({name, declared, asStatement});
    return static_cast<int32_t>(r_.members.size() - 1);
  }

  // Whether evaluating may change a variable: a call somewhere inside.
  bool MayChangeVariables(const TAblExprAst& e) const {
    std::vector<const TAblExprAst*> pending{&e};
    while (!pending.empty()) {
      const TAblExprAst* next = pending.back();
      pending.pop_back();
      // Any member access counts, even without arguments, since it may run code of the object.
      if (std::holds_alternative<TAblMemberAst>(next->node)) return true;
      // Arguments need no search: a name that can be called has already answered true, and any
      // other name with arguments is an error that NameValue reports.
      if (const auto* name = std::get_if<TAblNameAst>(&next->node)) {
        const TAblBinding::Kind kind = env_.bind(name->name).kind;
        if (kind == TAblBinding::Routine || kind == TAblBinding::Native || kind == TAblBinding::LibraryFunction)
          return true;
      } else if (const auto* unary = std::get_if<TAblUnaryAst>(&next->node)) {
        pending.push_back(unary->operand.get());
      } else if (const auto* binary = std::get_if<TAblBinaryAst>(&next->node)) {
        pending.push_back(binary->left.get());
        pending.push_back(binary->right.get());
      }
    }
    return false;
  }

  TAblRoutine& r_;
  const TAblEmitEnv& env_;
  const int32_t slotCount_;
  // The next free register; methods save it and put it back to release temporaries.
  int32_t top_;
  int line_ = 0;
};

}  // namespace

// The routine's slots must be complete beforehand, because their number fixes where the
// temporaries begin.
void EmitAblRoutine(TAblRoutine& routine, const TAblStmtListAst& body, const TAblEmitEnv& env) {
  TEmitter(routine, env).Body(body);
}

}  // namespace mv
