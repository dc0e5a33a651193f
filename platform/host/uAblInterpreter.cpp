#include "platform/host/uAblInterpreter.h"

#include <fmt/format.h>

#include <limits>

#include "platform/belmaro/uText.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblLateBinding.h"

namespace mv {

namespace {

constexpr int kMaxCallDepth = 256;

// --- values ---

bool IsWhole(const Variant& v) {
  const VarType t = v.Type();
  return t == VarType::Int32 || t == VarType::Int64 || t == VarType::Empty;
}

Variant FromInt64(int64_t value) {
  if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
    return Variant(static_cast<int32_t>(value));
  return Variant(value);
}

// nil, Null, unassigned, or a library object wrapper around nothing.
bool IsNothing(const Variant& v) {
  if (v.IsNullOrEmpty()) return true;
  const TAblNativeObject* wrapper = AsAblNativeObject(v);
  return wrapper && !wrapper->Object();
}

bool IsNil(const Variant& v) {
  if (v.IsNull()) return true;
  const TAblNativeObject* wrapper = AsAblNativeObject(v);
  return wrapper && !wrapper->Object();
}

Variant Arithmetic(TAblBinaryOp op, const Variant& l, const Variant& r) {
  if (op == TAblBinaryOp::Add && (l.IsString() || r.IsString())) return Variant(l.AsString() + r.AsString());
  if (op != TAblBinaryOp::Divide && IsWhole(l) && IsWhole(r)) {
    const int64_t a = l.AsInt64(), b = r.AsInt64();
    int64_t out = 0;
    bool overflow = false;
    switch (op) {
      case TAblBinaryOp::Add: overflow = __builtin_add_overflow(a, b, &out); break;
      case TAblBinaryOp::Subtract: overflow = __builtin_sub_overflow(a, b, &out); break;
      default: overflow = __builtin_mul_overflow(a, b, &out); break;
    }
    if (!overflow) return FromInt64(out);
  }
  const double a = l.AsDouble(), b = r.AsDouble();
  switch (op) {
    case TAblBinaryOp::Add: return a + b;
    case TAblBinaryOp::Subtract: return a - b;
    case TAblBinaryOp::Multiply: return a * b;
    default:
      if (b == 0) throw EAblError("Деление на ноль");
      return a / b;
  }
}

bool Equal(const Variant& l, const Variant& r) {
  if (IsNil(l) || IsNil(r)) return IsNothing(l) && IsNothing(r);
  if (l.IsUnknown() || r.IsUnknown()) return AblUnwrap(l).Compare(AblUnwrap(r)) == 0;
  return l.Compare(r) == 0;
}

int Order(const Variant& l, const Variant& r) {
  if (l.IsUnknown() || r.IsUnknown()) return AblUnwrap(l).Compare(AblUnwrap(r));
  return l.Compare(r);
}

bool Relation(TAblBinaryOp op, const Variant& l, const Variant& r) {
  if (l.Type() == VarType::Int32 && r.Type() == VarType::Int32) {
    const int32_t a = l.AsInt32(), b = r.AsInt32();
    switch (op) {
      case TAblBinaryOp::Equal: return a == b;
      case TAblBinaryOp::NotEqual: return a != b;
      case TAblBinaryOp::Less: return a < b;
      case TAblBinaryOp::LessOrEqual: return a <= b;
      case TAblBinaryOp::Greater: return a > b;
      default: return a >= b;
    }
  }
  switch (op) {
    case TAblBinaryOp::Equal: return Equal(l, r);
    case TAblBinaryOp::NotEqual: return !Equal(l, r);
    case TAblBinaryOp::Less: return Order(l, r) < 0;
    case TAblBinaryOp::LessOrEqual: return Order(l, r) <= 0;
    case TAblBinaryOp::Greater: return Order(l, r) > 0;
    default: return Order(l, r) >= 0;
  }
}

// --- failures ---

// Runs one statement; a failure leaves it carrying the routine and the statement's line.
void ExecStatement(const TAblStmt& stmt, TAblFrame& frame) {
  try {
    stmt.Exec(frame);
  } catch (const EAblRuntimeError&) {
    throw;
  } catch (const std::exception& e) {
    const auto* com = dynamic_cast<const EComError*>(&e);
    throw EAblRuntimeError(frame.routine.name, frame.routine.module, stmt.Line(), e.what(), com ? com->Code() : E_FAIL,
                           std::current_exception());
  }
}

void ExecStatements(const TAblStmtList& list, TAblFrame& frame) {
  for (const auto& stmt : list) ExecStatement(*stmt, frame);
}

class TCallDepth {
 public:
  explicit TCallDepth(TAblRun& run) : run_(run) {
    if (++run_.depth > kMaxCallDepth) {
      --run_.depth;
      throw EAblError(fmt::format("Слишком глубокая вложенность вызовов (более {})", kMaxCallDepth));
    }
  }
  ~TCallDepth() { --run_.depth; }

 private:
  TAblRun& run_;
};

// --- arguments ---

void CheckArgCount(const std::string& name, size_t count, size_t min, size_t max) {
  if (count >= min && count <= max) return;
  const std::string expected = min == max ? std::to_string(min) : fmt::format("от {} до {}", min, max);
  throw EAblError(fmt::format("Неверное число аргументов при вызове \"{}\": {}, ожидается {}", name, count, expected),
                  DISP_E_BADPARAMCOUNT);
}

std::vector<Variant> EvalArgs(const TAblExprList& exprs, TAblFrame& frame) {
  std::vector<Variant> values;
  values.reserve(exprs.size());
  for (const auto& e : exprs) {
    Variant scratch;
    const Variant& v = e->Eval(frame, scratch);
    values.push_back(&v == &scratch ? std::move(scratch) : v);
  }
  return values;
}

// Writes values a callee changed in place back to the variables passed. A variable still holding
// the library object it was given keeps its wrapper.
void WriteBack(const TAblExprList& exprs, std::vector<Variant>& values, TAblFrame& frame) {
  for (size_t i = 0; i < exprs.size(); ++i) {
    if (!exprs[i]->IsVariable()) continue;
    Variant scratch;
    if (AblUnwrap(exprs[i]->Eval(frame, scratch)).Identical(values[i])) continue;
    exprs[i]->Assign(frame, std::move(values[i]));
  }
}

// --- expressions ---

class TLiteral final : public TAblExpr {
 public:
  explicit TLiteral(Variant value) : value_(std::move(value)) {}
  const Variant& Eval(TAblFrame&, Variant&) const override { return value_; }
  bool MayChangeVariables() const override { return false; }

 private:
  Variant value_;
};

template <bool Global>
class TVariable final : public TAblExpr {
 public:
  TVariable(size_t slot, const TAblType& type) : slot_(slot), type_(type) {}
  const Variant& Eval(TAblFrame& frame, Variant&) const override { return Storage(frame); }
  void Assign(TAblFrame& frame, Variant&& value) const override {
    if (AblNeedsConversion(type_, value))
      Storage(frame) = AblConvert(type_, std::move(value));
    else
      Storage(frame) = std::move(value);
  }
  bool IsVariable() const override { return true; }
  bool MayChangeVariables() const override { return false; }
  const TAblLibraryClass* DeclaredClass() const override { return type_.cls; }

 private:
  Variant& Storage(TAblFrame& frame) const { return Global ? frame.run.globals[slot_] : frame.slots[slot_]; }
  size_t slot_;
  TAblType type_;
};

class TRoutineCall final : public TAblExpr {
 public:
  TRoutineCall(const TAblRoutine& routine, TAblExprList args) : routine_(routine), args_(std::move(args)) {}

  const Variant& Eval(TAblFrame& frame, Variant& scratch) const override {
    CheckArgCount(routine_.name, args_.size(), 0, routine_.paramCount);  // trailing parameters may be left out
    TCallDepth depth(frame.run);
    TAblFrame callee{frame.run, routine_, routine_.initialSlots};
    for (size_t i = 0; i < args_.size(); ++i) {
      Variant value;
      const Variant& v = args_[i]->Eval(frame, value);
      callee.slots[i] = AblConvert(routine_.slots[i].type, &v == &value ? std::move(value) : v);
    }
    ExecStatements(routine_.body, callee);
    for (size_t i = 0; i < args_.size(); ++i)
      if (args_[i]->IsVariable()) args_[i]->Assign(frame, std::move(callee.slots[i]));
    scratch = routine_.resultSlot >= 0 ? std::move(callee.slots[static_cast<size_t>(routine_.resultSlot)]) : Variant();
    return scratch;
  }

 private:
  const TAblRoutine& routine_;
  TAblExprList args_;
};

class TLibraryCall final : public TAblExpr {
 public:
  TLibraryCall(const TAblLibraryMember& function, TAblExprList args) : function_(function), args_(std::move(args)) {}

  const Variant& Eval(TAblFrame& frame, Variant& scratch) const override {
    const std::vector<Variant> values = EvalArgs(args_, frame);
    scratch = frame.run.catalog.Invoke(function_, Variant(), values);
    return scratch;
  }

 private:
  const TAblLibraryMember& function_;
  TAblExprList args_;
};

class TNativeCall final : public TAblExpr {
 public:
  TNativeCall(const TAblNativeRoutine& routine, TAblExprList args) : routine_(routine), args_(std::move(args)) {}

  const Variant& Eval(TAblFrame& frame, Variant& scratch) const override {
    CheckArgCount(routine_.name, args_.size(), static_cast<size_t>(routine_.minArgs),
                  static_cast<size_t>(routine_.maxArgs));
    std::vector<Variant> values = EvalArgs(args_, frame);
    AblUnwrapAll(values);
    scratch = routine_.body(values);
    WriteBack(args_, values, frame);
    return scratch;
  }

 private:
  const TAblNativeRoutine& routine_;
  TAblExprList args_;
};

class TMember final : public TAblExpr {
 public:
  TMember(TAblExprPtr object, std::string name, TAblExprList args, TAblLateUse use)
      : object_(std::move(object)), name_(std::move(name)), args_(std::move(args)), use_(use) {}

  const Variant& Eval(TAblFrame& frame, Variant& scratch) const override {
    Variant objectScratch;
    const Variant& object = object_->Eval(frame, objectScratch);
    std::vector<Variant> values = EvalArgs(args_, frame);
    if (const TAblLibraryMember* member = LibraryMember(frame, object)) {
      scratch = frame.run.catalog.Invoke(*member, object, values);
    } else {
      scratch = AblLateCall(object, name_, values, use_);
      WriteBack(args_, values, frame);
    }
    return scratch;
  }

  void Assign(TAblFrame& frame, Variant&& value) const override {
    Variant objectScratch;
    const Variant& object = object_->Eval(frame, objectScratch);
    std::vector<Variant> values = EvalArgs(args_, frame);
    if (const TAblLibraryMember* member = LibraryMember(frame, object)) {
      frame.run.catalog.InvokeSet(*member, object, values, value);
    } else {
      values.push_back(std::move(value));
      AblLatePut(object, name_, values);
    }
  }

 private:
  // The library member the name reaches when the object is of a library class.
  const TAblLibraryMember* LibraryMember(TAblFrame& frame, const Variant& object) const {
    const TAblNativeObject* wrapper = AsAblNativeObject(object);
    const TAblLibraryClass* cls = wrapper ? &wrapper->Class() : object_->DeclaredClass();
    if (!cls) return nullptr;
    const TAblLibraryMember* member = frame.run.catalog.FindMember(*cls, name_);
    if (!member) throw EAblError("Класс \"" + cls->name + "\" не имеет члена \"" + name_ + "\"", DISP_E_MEMBERNOTFOUND);
    return member;
  }

  TAblExprPtr object_;
  std::string name_;
  TAblExprList args_;
  TAblLateUse use_;
};

class TUnary final : public TAblExpr {
 public:
  TUnary(TAblUnaryOp op, TAblExprPtr operand) : op_(op), operand_(std::move(operand)) {}

  const Variant& Eval(TAblFrame& frame, Variant& scratch) const override {
    Variant operandScratch;
    const Variant& v = operand_->Eval(frame, operandScratch);
    if (op_ == TAblUnaryOp::Not)
      scratch = !v.AsBool();
    else if (IsWhole(v))
      scratch = Arithmetic(TAblBinaryOp::Subtract, Variant(int32_t{0}), v);
    else
      scratch = -v.AsDouble();
    return scratch;
  }
  bool MayChangeVariables() const override { return operand_->MayChangeVariables(); }

 private:
  TAblUnaryOp op_;
  TAblExprPtr operand_;
};

class TBinary final : public TAblExpr {
 public:
  TBinary(TAblBinaryOp op, TAblExprPtr left, TAblExprPtr right)
      : op_(op), left_(std::move(left)), right_(std::move(right)), rightMayChange_(right_->MayChangeVariables()) {}

  const Variant& Eval(TAblFrame& frame, Variant& scratch) const override {
    Variant leftScratch, rightScratch;
    const Variant* l = &left_->Eval(frame, leftScratch);
    if (op_ == TAblBinaryOp::And || op_ == TAblBinaryOp::Or) {
      const bool decided = l->AsBool();
      if (decided == (op_ == TAblBinaryOp::Or)) {
        scratch = decided;
        return scratch;
      }
      scratch = right_->Eval(frame, rightScratch).AsBool();
      return scratch;
    }
    if (l != &leftScratch && rightMayChange_) {  // the right side may change what `l` refers to
      leftScratch = *l;
      l = &leftScratch;
    }
    const Variant& r = right_->Eval(frame, rightScratch);
    if (l->Type() == VarType::Int32 && r.Type() == VarType::Int32 && SmallIntegers(*l, r, scratch)) return scratch;
    switch (op_) {
      case TAblBinaryOp::Add:
      case TAblBinaryOp::Subtract:
      case TAblBinaryOp::Multiply:
      case TAblBinaryOp::Divide: scratch = Arithmetic(op_, *l, r); break;
      default: scratch = Relation(op_, *l, r); break;
    }
    return scratch;
  }
  bool MayChangeVariables() const override { return left_->MayChangeVariables() || right_->MayChangeVariables(); }

 private:
  // The common case of two 32-bit integers, without the general conversions; false when the
  // result needs them (division, overflow).
  bool SmallIntegers(const Variant& l, const Variant& r, Variant& out) const {
    const int32_t a = l.AsInt32(), b = r.AsInt32();
    int32_t result = 0;
    switch (op_) {
      case TAblBinaryOp::Add:
        if (__builtin_add_overflow(a, b, &result)) return false;
        out = result;
        return true;
      case TAblBinaryOp::Subtract:
        if (__builtin_sub_overflow(a, b, &result)) return false;
        out = result;
        return true;
      case TAblBinaryOp::Multiply:
        if (__builtin_mul_overflow(a, b, &result)) return false;
        out = result;
        return true;
      case TAblBinaryOp::Divide: return false;
      default: out = Relation(op_, l, r); return true;
    }
  }

  TAblBinaryOp op_;
  TAblExprPtr left_;
  TAblExprPtr right_;
  bool rightMayChange_;
};

// --- statements ---

class TAssign final : public TAblStmt {
 public:
  TAssign(int line, TAblExprPtr target, TAblExprPtr value)
      : TAblStmt(line), target_(std::move(target)), value_(std::move(value)) {}
  void Exec(TAblFrame& frame) const override {
    Variant scratch;
    const Variant& v = value_->Eval(frame, scratch);
    if (&v == &scratch)
      target_->Assign(frame, std::move(scratch));
    else
      target_->Assign(frame, Variant(v));
  }

 private:
  TAblExprPtr target_;
  TAblExprPtr value_;
};

class TCall final : public TAblStmt {
 public:
  TCall(int line, TAblExprPtr call) : TAblStmt(line), call_(std::move(call)) {}
  void Exec(TAblFrame& frame) const override {
    Variant scratch;
    call_->Eval(frame, scratch);
  }

 private:
  TAblExprPtr call_;
};

bool Holds(const TAblExpr& condition, TAblFrame& frame) {
  Variant scratch;
  return condition.Eval(frame, scratch).AsBool();
}

class TIf final : public TAblStmt {
 public:
  TIf(int line, TAblExprPtr condition, TAblStmtPtr thenBranch, TAblStmtPtr elseBranch)
      : TAblStmt(line), condition_(std::move(condition)), then_(std::move(thenBranch)), else_(std::move(elseBranch)) {}
  void Exec(TAblFrame& frame) const override {
    const TAblStmtPtr& branch = Holds(*condition_, frame) ? then_ : else_;
    if (branch) ExecStatement(*branch, frame);
  }

 private:
  TAblExprPtr condition_;
  TAblStmtPtr then_;
  TAblStmtPtr else_;
};

class TWhile final : public TAblStmt {
 public:
  TWhile(int line, TAblExprPtr condition, TAblStmtList body)
      : TAblStmt(line), condition_(std::move(condition)), body_(std::move(body)) {}
  void Exec(TAblFrame& frame) const override {
    while (Holds(*condition_, frame)) ExecStatements(body_, frame);
  }

 private:
  TAblExprPtr condition_;
  TAblStmtList body_;
};

class TTry final : public TAblStmt {
 public:
  TTry(int line, TAblStmtList body, bool isFinally, TAblStmtList handler)
      : TAblStmt(line), body_(std::move(body)), isFinally_(isFinally), handler_(std::move(handler)) {}
  void Exec(TAblFrame& frame) const override {
    if (isFinally_) {
      try {
        ExecStatements(body_, frame);
      } catch (const std::exception&) {
        ExecStatements(handler_, frame);
        throw;
      }
      ExecStatements(handler_, frame);
      return;
    }
    try {
      ExecStatements(body_, frame);
    } catch (const std::exception&) {
      ExecStatements(handler_, frame);
    }
  }

 private:
  TAblStmtList body_;
  bool isFinally_;
  TAblStmtList handler_;
};

class TBlock final : public TAblStmt {
 public:
  TBlock(int line, TAblStmtList body) : TAblStmt(line), body_(std::move(body)) {}
  void Exec(TAblFrame& frame) const override { ExecStatements(body_, frame); }

 private:
  TAblStmtList body_;
};

}  // namespace

Variant AblDefaultValue(const TAblType& type) {
  switch (type.kind) {
    case TAblValueKind::String: return Variant(std::string());
    case TAblValueKind::Integer: return Variant(int32_t{0});
    case TAblValueKind::Float: return Variant(0.0);
    case TAblValueKind::Boolean: return Variant(false);
    case TAblValueKind::Object: return Variant::Null();
    case TAblValueKind::Any: break;
  }
  return {};
}

Variant AblConvert(const TAblType& type, Variant value) {
  if (!AblNeedsConversion(type, value)) return value;
  if (value.IsNullOrEmpty()) return AblDefaultValue(type);
  switch (type.kind) {
    case TAblValueKind::String: return Variant(value.AsString());
    case TAblValueKind::Integer: return Variant(value.AsInt32());
    case TAblValueKind::Float: return Variant(value.AsDouble());
    default: return Variant(value.AsBool());
  }
}

void TAblExpr::Assign(TAblFrame&, Variant&&) const { throw EAblError("Этому выражению нельзя присвоить значение"); }

TAblRun::TAblRun(const TAblProgram& program, TAblLibraryCatalog& libraries)
    : globals(program.InitialGlobals()), catalog(libraries) {}

const TAblRoutine* TAblProgram::FindEntry(std::string_view name) const {
  if (name.empty()) return mainRoutines_.empty() ? nullptr : mainRoutines_.back();
  for (const TAblRoutine* routine : mainRoutines_)
    if (SameText(routine->name, name)) return routine;
  return nullptr;
}

Variant TAblProgram::Run(const TAblRoutine& entry, std::vector<Variant>& args, TAblLibraryCatalog& catalog) const {
  TAblRun run(*this, catalog);
  TAblFrame frame{run, entry, entry.initialSlots};
  const size_t first = args.size() == entry.paramCount + 1 ? 1 : 0;
  const size_t bound = std::min(entry.paramCount, args.size() - first);
  try {
    for (size_t i = 0; i < bound; ++i) frame.slots[i] = AblConvert(entry.slots[i].type, args[first + i]);
  } catch (const std::exception& e) {
    throw EAblRuntimeError(entry.name, entry.module, entry.line, e.what(), E_INVALIDARG, std::current_exception());
  }
  ExecStatements(entry.body, frame);
  for (size_t i = 0; i < bound; ++i) args[first + i] = AblUnwrap(frame.slots[i]);
  if (entry.resultSlot < 0) return {};
  Variant result = AblUnwrap(frame.slots[static_cast<size_t>(entry.resultSlot)]);
  if (first == 1) args[0] = result;
  return result;
}

TAblRoutine& TAblProgram::AddRoutine(std::unique_ptr<TAblRoutine> routine, bool ofMainModule) {
  routines_.push_back(std::move(routine));
  if (ofMainModule) mainRoutines_.push_back(routines_.back().get());
  return *routines_.back();
}

size_t TAblProgram::AddGlobal(const TAblType& type) {
  globals_.push_back(AblDefaultValue(type));
  return globals_.size() - 1;
}

TAblExprPtr MakeAblLiteral(Variant value) { return std::make_unique<TLiteral>(std::move(value)); }
TAblExprPtr MakeAblLocal(size_t slot, const TAblType& type) { return std::make_unique<TVariable<false>>(slot, type); }
TAblExprPtr MakeAblGlobal(size_t slot, const TAblType& type) { return std::make_unique<TVariable<true>>(slot, type); }
TAblExprPtr MakeAblRoutineCall(const TAblRoutine& routine, TAblExprList args) {
  return std::make_unique<TRoutineCall>(routine, std::move(args));
}
TAblExprPtr MakeAblLibraryCall(const TAblLibraryMember& function, TAblExprList args) {
  return std::make_unique<TLibraryCall>(function, std::move(args));
}
TAblExprPtr MakeAblNativeCall(const TAblNativeRoutine& routine, TAblExprList args) {
  return std::make_unique<TNativeCall>(routine, std::move(args));
}
TAblExprPtr MakeAblMember(TAblExprPtr object, std::string name, TAblExprList args, bool asStatement) {
  return std::make_unique<TMember>(std::move(object), std::move(name), std::move(args),
                                   asStatement ? TAblLateUse::Statement : TAblLateUse::Value);
}
TAblExprPtr MakeAblUnary(TAblUnaryOp op, TAblExprPtr operand) {
  return std::make_unique<TUnary>(op, std::move(operand));
}
TAblExprPtr MakeAblBinary(TAblBinaryOp op, TAblExprPtr left, TAblExprPtr right) {
  return std::make_unique<TBinary>(op, std::move(left), std::move(right));
}

TAblStmtPtr MakeAblAssign(int line, TAblExprPtr target, TAblExprPtr value) {
  return std::make_unique<TAssign>(line, std::move(target), std::move(value));
}
TAblStmtPtr MakeAblCall(int line, TAblExprPtr call) { return std::make_unique<TCall>(line, std::move(call)); }
TAblStmtPtr MakeAblIf(int line, TAblExprPtr condition, TAblStmtPtr thenBranch, TAblStmtPtr elseBranch) {
  return std::make_unique<TIf>(line, std::move(condition), std::move(thenBranch), std::move(elseBranch));
}
TAblStmtPtr MakeAblWhile(int line, TAblExprPtr condition, TAblStmtList body) {
  return std::make_unique<TWhile>(line, std::move(condition), std::move(body));
}
TAblStmtPtr MakeAblTry(int line, TAblStmtList body, bool isFinally, TAblStmtList handler) {
  return std::make_unique<TTry>(line, std::move(body), isFinally, std::move(handler));
}
TAblStmtPtr MakeAblBlock(int line, TAblStmtList body) { return std::make_unique<TBlock>(line, std::move(body)); }

}  // namespace mv
