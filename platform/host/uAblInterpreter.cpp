#include "platform/host/uAblInterpreter.h"


#include <limits>

#include "platform/belmaro/uText.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblLateBinding.h"
#include "platform/host/uAblValueFootprint.h"

namespace mv {

namespace {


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

// A whole number held as one (no conversion); false for any other value.
bool HeldWhole(const Variant& v, int64_t& out) {
  if (const int32_t* small = v.IfInt32()) {
    out = *small;
    return true;
  }
  if (const int64_t* large = v.IfInt64()) {
    out = *large;
    return true;
  }
  return false;
}

// The common case of whole numbers without the general conversions; false when the result needs
// them (division, overflow).
bool WholeArithmetic(TAblBinaryOp op, int64_t a, int64_t b, int64_t& out) {
  switch (op) {
    case TAblBinaryOp::Add: return !__builtin_add_overflow(a, b, &out);
    case TAblBinaryOp::Subtract: return !__builtin_sub_overflow(a, b, &out);
    case TAblBinaryOp::Multiply: return !__builtin_mul_overflow(a, b, &out);
    default: return false;
  }
}

// Numbers only: "+" with a text on either side joins texts (TAblMachine::Join).
Variant Arithmetic(TAblBinaryOp op, const Variant& l, const Variant& r) {
  if (int64_t out = 0; IsWhole(l) && IsWhole(r) && WholeArithmetic(op, l.AsInt64(), r.AsInt64(), out))
    return FromInt64(out);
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
  int64_t a = 0, b = 0;
  if (HeldWhole(l, a) && HeldWhole(r, b)) {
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

// Stores a whole result as the general rules would (32 bits when it fits); false when the
// variable's type asks for a conversion.
bool StoreWhole(Variant& to, int64_t value, TAblValueKind kind) {
  const bool small = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  if (small && (kind == TAblValueKind::Any || kind == TAblValueKind::Integer)) {
    to.SetInt32(static_cast<int32_t>(value));
    return true;
  }
  if (!small && kind == TAblValueKind::Any) {
    to.SetInt64(value);
    return true;
  }
  return false;
}

bool Truth(const Variant& v) {
  const bool* b = v.IfBool();
  return b ? *b : v.AsBool();
}

void Store(Variant& to, const Variant& from, TAblValueKind kind) {
  if (AblNeedsConversion(kind, from))
    to = AblConvert(kind, from);
  else
    to = from;
}

void Store(Variant& to, Variant&& from, TAblValueKind kind) {
  if (AblNeedsConversion(kind, from))
    to = AblConvert(kind, std::move(from));
  else
    to = std::move(from);
}

bool IsHostCall(TAblOp op) {
  return op == TAblOp::CallNative || op == TAblOp::CallLibrary || op == TAblOp::Member || op == TAblOp::MemberPut;
}

// One activation: the routine, where its registers start on the value stack and the instruction
// it runs (for a caller, the call).
struct TCallFrame {
  const TAblRoutine* routine;
  size_t base;
  uint32_t pc;
};

// A failure an "обязательно" part holds until it has run: kept for the register at `slot` (an
// absolute position on the value stack).
struct TKeptFailure {
  size_t slot;
  std::exception_ptr failure;
};

// The value and call stacks of a run. Those of finished runs are kept for the next runs on the
// thread, so a macro run again and again does not pay for making them each time.
struct TStacks {
  std::vector<Variant> values;
  std::vector<TCallFrame> frames;
  size_t used = 0;  // values below it may hold something
};

class TStacksLease {
 public:
  TStacksLease() : spare_(Spare()) {
    if (spare_.empty()) {
      stacks_ = std::make_unique<TStacks>();
    } else {
      stacks_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  ~TStacksLease() {
    // Kept stacks hold nothing: objects a script left behind are let go when its run ends.
    constexpr size_t kMaxKeptValues = 4096;
    constexpr size_t kMaxKeptStacks = 8;
    if (stacks_->values.size() > kMaxKeptValues || spare_.size() >= kMaxKeptStacks) return;
    std::fill(stacks_->values.begin(), stacks_->values.begin() + static_cast<std::ptrdiff_t>(stacks_->used), Variant());
    stacks_->used = 0;
    stacks_->frames.clear();
    spare_.push_back(std::move(stacks_));
  }
  TStacks& operator*() const { return *stacks_; }

 private:
  static std::vector<std::unique_ptr<TStacks>>& Spare() {
    thread_local std::vector<std::unique_ptr<TStacks>> spare;
    return spare;
  }
  std::vector<std::unique_ptr<TStacks>>& spare_;
  std::unique_ptr<TStacks> stacks_;
};

// One run of a program: its module variables, its value and call stacks.
class TAblMachine final : public TAblValueHolder {
 public:
  TAblMachine(const TAblProgram& program, TAblLibraryCatalog& catalog, TAblThreadRuns& runs)
      : program_(program),
        catalog_(catalog),
        runs_(runs),
        globals_(program.InitialGlobals()),
        stack_((*lease_).values),
        frames_((*lease_).frames),
        hold_(runs, *this) {}

  ~TAblMachine() {
    for (size_t i = 1; i < frames_.size(); ++i) runs_.Leave();
  }

  Variant Run(const TAblRoutine& entry, std::vector<Variant>& args) {
    const size_t first = args.size() == entry.paramCount + 1 ? 1 : 0;
    const size_t bound = std::min(entry.paramCount, args.size() - first);
    Reserve(entry.frameSize);
    std::copy(entry.initialSlots.begin(), entry.initialSlots.end(), stack_.begin());
    try {
      for (size_t i = 0; i < bound; ++i) stack_[i] = AblConvert(entry.slots[i].type.kind, args[first + i]);
    } catch (const std::exception& e) {
      throw EAblRuntimeError(entry.name, entry.module, entry.line, e.what(), E_INVALIDARG, std::current_exception());
    }
    frames_.push_back({&entry, 0, 0});
    Execute();
    for (size_t i = 0; i < bound; ++i) args[first + i] = AblUnwrap(stack_[i]);
    if (entry.resultSlot < 0) return {};
    Variant result = AblUnwrap(stack_[static_cast<size_t>(entry.resultSlot)]);
    if (first == 1) args[0] = result;
    return result;
  }

 private:
  // Runs until the entry routine returns; failures go to the handlers of the script.
  void Execute() {
    for (;;) {
      try {
        Loop();
        return;
      } catch (...) {
        Handle(std::current_exception());
      }
    }
  }

  const Variant& Operand(const Variant* registers, const Variant* constants, int32_t i) {
    return i >= 0 ? registers[i] : constants[-1 - i];
  }

  void AddValuesTo(TAblFootprint& footprint) const override {
    for (size_t i = 0; i < (*lease_).used && !footprint.Over(); ++i) footprint.Add(stack_[i]);
    for (const Variant& value : globals_) footprint.Add(value);
    for (const Variant& value : lateArgs_) footprint.Add(value);
  }

  void Loop();
  void Call(const TAblInstr& in);
  bool Return();
  void CallMember(const TAblInstr& in, Variant* registers);
  void PutMember(const TAblInstr& in, Variant* registers);
  const TAblLibraryMember* LibraryMember(const Variant& object, const TAblMemberRef& member);
  // A loop back-edge or a call: one step of the run's budget.
  void CountStep() {
    if (const std::string* why = runs_.Step()) Stop(*why);
  }
  // Back from a host call: what it holds is measured with the rest of the run's values.
  void AfterHostCall() {
    if (const std::string* why = runs_.AfterHostCall()) Stop(*why);
  }
  Variant Join(const Variant& l, const Variant& r);
  [[noreturn]] void Stop(const std::string& why);
  std::exception_ptr Stopped(const std::string& why);
  TAblPlace Place() const;
  std::exception_ptr AsScriptFailure(std::exception_ptr failure);
  void Handle(std::exception_ptr failure);
  void PopFrame();

  // Makes the value stack reach `size`.
  void Reserve(size_t size) {
    if (stack_.size() < size) stack_.resize(std::max(size, stack_.size() * 2));
    (*lease_).used = std::max((*lease_).used, size);
  }

  TStacksLease lease_;
  const TAblProgram& program_;
  TAblLibraryCatalog& catalog_;
  TAblThreadRuns& runs_;
  std::vector<Variant> globals_;
  std::vector<Variant>& stack_;
  std::vector<TCallFrame>& frames_;
  std::vector<TKeptFailure> kept_;
  std::exception_ptr ownStop_;  // the stop this run raised, if any
  std::vector<Variant> lateArgs_;  // the arguments of a late-bound call, reused
  TAblThreadRuns::THoldScope hold_;
};

void TAblMachine::Loop() {
  TCallFrame* frame = &frames_.back();
  const TAblInstr* code = frame->routine->code.data();
  const Variant* constants = frame->routine->constants.data();
  Variant* R = stack_.data() + frame->base;
  uint32_t pc = frame->pc;
  const auto reload = [&] {
    frame = &frames_.back();
    code = frame->routine->code.data();
    constants = frame->routine->constants.data();
    R = stack_.data() + frame->base;
    pc = frame->pc;
  };
  for (;;) {
    frame->pc = pc;
    const TAblInstr& in = code[pc++];
    switch (in.op) {
      case TAblOp::Move: Store(R[in.a], Operand(R, constants, in.b), static_cast<TAblValueKind>(in.x)); break;
      case TAblOp::Convert: Store(R[in.a], std::move(R[in.a]), static_cast<TAblValueKind>(in.x)); break;
      case TAblOp::LoadGlobal: R[in.a] = globals_[static_cast<size_t>(in.b)]; break;
      case TAblOp::StoreGlobal:
        Store(globals_[static_cast<size_t>(in.a)], Operand(R, constants, in.b), static_cast<TAblValueKind>(in.x));
        break;
      case TAblOp::Arith: {
        const Variant& l = Operand(R, constants, in.b);
        const Variant& r = Operand(R, constants, in.c);
        const auto op = static_cast<TAblBinaryOp>(in.x);
        const auto kind = static_cast<TAblValueKind>(in.y);
        int64_t a = 0, b = 0, out = 0;
        if (HeldWhole(l, a) && HeldWhole(r, b) && WholeArithmetic(op, a, b, out) && StoreWhole(R[in.a], out, kind))
          break;
        const bool joins = op == TAblBinaryOp::Add && (l.IsString() || r.IsString());
        Store(R[in.a], joins ? Join(l, r) : Arithmetic(op, l, r), kind);
        break;
      }
      case TAblOp::Compare:
        R[in.a].SetBool(
            Relation(static_cast<TAblBinaryOp>(in.x), Operand(R, constants, in.b), Operand(R, constants, in.c)));
        break;
      case TAblOp::Negate: {
        const Variant& v = Operand(R, constants, in.b);
        R[in.a] = IsWhole(v) ? Arithmetic(TAblBinaryOp::Subtract, Variant(int32_t{0}), v) : Variant(-v.AsDouble());
        break;
      }
      case TAblOp::Not: R[in.a].SetBool(!Truth(Operand(R, constants, in.b))); break;
      case TAblOp::ToBool: R[in.a].SetBool(Truth(Operand(R, constants, in.b))); break;
      case TAblOp::Jump: pc = static_cast<uint32_t>(in.a); break;
      case TAblOp::JumpIf:
        if (Truth(Operand(R, constants, in.b)) == static_cast<bool>(in.x)) pc = static_cast<uint32_t>(in.a);
        break;
      case TAblOp::JumpUnless:
        if (!Relation(static_cast<TAblBinaryOp>(in.x), Operand(R, constants, in.b), Operand(R, constants, in.c)))
          pc = static_cast<uint32_t>(in.a);
        break;
      case TAblOp::LoopBack:
        CountStep();
        pc = static_cast<uint32_t>(in.a);
        break;
      case TAblOp::Call:
        Call(in);
        reload();
        break;
      case TAblOp::Return:
        if (!Return()) return;
        reload();
        ++pc;
        break;
      case TAblOp::CallNative: {
        CountStep();
        const TAblNativeRoutine& routine = program_.NativeAt(static_cast<size_t>(in.a));
        const std::span<Variant> args(R + in.b, static_cast<size_t>(in.c));
        AblUnwrapAll(args);
        R[in.b + in.c] = routine.body(args);
        AfterHostCall();
        break;
      }
      case TAblOp::CallLibrary: {
        CountStep();
        const std::span<const Variant> args(R + in.b, static_cast<size_t>(in.c));
        R[in.b + in.c] = catalog_.Invoke(program_.FunctionAt(static_cast<size_t>(in.a)), Variant(), args);
        AfterHostCall();
        break;
      }
      case TAblOp::Member: CallMember(in, R); break;
      case TAblOp::MemberPut: PutMember(in, R); break;
      case TAblOp::WriteBack:
        if (!AblUnwrap(R[in.a]).Identical(R[in.b])) Store(R[in.a], std::move(R[in.b]), static_cast<TAblValueKind>(in.x));
        break;
      case TAblOp::WriteBackGlobal: {
        Variant& global = globals_[static_cast<size_t>(in.a)];
        if (!AblUnwrap(global).Identical(R[in.b])) Store(global, std::move(R[in.b]), static_cast<TAblValueKind>(in.x));
        break;
      }
      case TAblOp::Fail: throw EAblError(constants[-1 - in.b].AsString(), static_cast<HRESULT>(in.a));
      case TAblOp::EndFinally:
        if (R[in.a].IfBool()) {
          const size_t slot = frame->base + static_cast<size_t>(in.a);
          std::exception_ptr failure;
          while (!kept_.empty() && kept_.back().slot >= slot) {
            if (kept_.back().slot == slot) failure = kept_.back().failure;
            kept_.pop_back();
          }
          if (failure) std::rethrow_exception(failure);
        }
        break;
    }
  }
}

void TAblMachine::Call(const TAblInstr& in) {
  CountStep();
  const TAblRoutine& callee = program_.RoutineAt(static_cast<size_t>(in.a));
  const size_t base = frames_.back().base + static_cast<size_t>(in.b);
  const size_t count = static_cast<size_t>(in.c);
  for (size_t i = 0; i < count; ++i) {
    Variant& arg = stack_[base + i];
    const TAblValueKind kind = callee.slots[i].type.kind;
    if (AblNeedsConversion(kind, arg)) arg = AblConvert(kind, std::move(arg));
  }
  runs_.Enter();
  Reserve(base + callee.frameSize);
  std::copy(callee.initialSlots.begin() + static_cast<std::ptrdiff_t>(count), callee.initialSlots.end(),
            stack_.begin() + static_cast<std::ptrdiff_t>(base + count));
  frames_.push_back({&callee, base, 0});
}

// Leaves the running routine; false when it is the entry routine (the run is over).
bool TAblMachine::Return() {
  if (frames_.size() == 1) return false;
  PopFrame();
  return true;
}

// Drops the running routine's frame. Its parameters and result stay for the caller to collect;
// its variables and temporaries let go of what they hold.
void TAblMachine::PopFrame() {
  const TCallFrame& frame = frames_.back();
  const TAblRoutine& routine = *frame.routine;
  for (size_t i = routine.paramCount; i < routine.frameSize; ++i) {
    Variant& slot = stack_[frame.base + i];
    if (static_cast<int>(i) != routine.resultSlot && !slot.IsEmpty()) slot = Variant();
  }
  frames_.pop_back();
  runs_.Leave();
}

const TAblLibraryMember* TAblMachine::LibraryMember(const Variant& object, const TAblMemberRef& member) {
  const TAblNativeObject* wrapper = AsAblNativeObject(object);
  const TAblLibraryClass* cls = wrapper ? &wrapper->Class() : member.declaredClass;
  if (!cls) return nullptr;
  const TAblLibraryMember* found = catalog_.FindMember(*cls, member.name);
  if (!found)
    throw EAblError("Класс \"" + cls->name + "\" не имеет члена \"" + member.name + "\"", DISP_E_MEMBERNOTFOUND);
  return found;
}

void TAblMachine::CallMember(const TAblInstr& in, Variant* R) {
  CountStep();
  const TAblMemberRef& member = frames_.back().routine->members[static_cast<size_t>(in.a)];
  const Variant& object = R[in.b];
  Variant* args = R + in.b + 1;
  const size_t count = static_cast<size_t>(in.c);
  // The object this place called through its dispatch table last time is no library object.
  const bool known = !member.declaredClass && member.site.Recall(object.IfUnknown()).object;
  if (const TAblLibraryMember* found = known ? nullptr : LibraryMember(object, member)) {
    R[in.b + in.c + 1] = catalog_.Invoke(*found, object, std::span<const Variant>(args, count));
  } else {
    lateArgs_.assign(std::make_move_iterator(args), std::make_move_iterator(args + count));
    R[in.b + in.c + 1] =
        AblLateCall(object, member.name, lateArgs_, member.asStatement ? TAblLateUse::Statement : TAblLateUse::Value,
                    &member.site);
    std::move(lateArgs_.begin(), lateArgs_.end(), args);
  }
  AfterHostCall();
}

void TAblMachine::PutMember(const TAblInstr& in, Variant* R) {
  CountStep();
  const TAblMemberRef& member = frames_.back().routine->members[static_cast<size_t>(in.a)];
  const Variant& object = R[in.b];
  Variant* args = R + in.b + 1;
  const size_t count = static_cast<size_t>(in.c);
  Variant& value = R[in.b - 1];
  if (const TAblLibraryMember* found = LibraryMember(object, member)) {
    catalog_.InvokeSet(*found, object, std::span<const Variant>(args, count), value);
  } else {
    lateArgs_.assign(std::make_move_iterator(args), std::make_move_iterator(args + count));
    lateArgs_.push_back(std::move(value));
    AblLatePut(object, member.name, lateArgs_);
  }
  AfterHostCall();
}

TAblPlace TAblMachine::Place() const {
  const TCallFrame& frame = frames_.back();
  return {frame.routine->name, frame.routine->module, frame.routine->lines[frame.pc]};
}

// "+" with a text on either side: the texts joined, the result counted against the memory limit
// before it is made.
Variant TAblMachine::Join(const Variant& l, const Variant& r) {
  std::string joined = l.AsString();
  const std::string right = r.AsString();
  if (const std::string* why = runs_.Allocate(joined.size() + right.size())) Stop(*why);
  joined += right;
  return Variant(std::move(joined));
}

void TAblMachine::Stop(const std::string& why) { std::rethrow_exception(Stopped(why)); }

// The failure that stops the run where the script stands; from now on no handler catches.
std::exception_ptr TAblMachine::Stopped(const std::string& why) {
  runs_.MarkStopping(why);
  const TAblPlace place = Place();
  ownStop_ = std::make_exception_ptr(EAblRunStopped(place.routine, place.module, place.line, why, E_ABORT, nullptr));
  return ownStop_;
}

// The failure as the script reports it: with the place of the instruction that failed, and for
// a failure out of a nested run, this run's place as its caller.
std::exception_ptr TAblMachine::AsScriptFailure(std::exception_ptr failure) {
  if (failure == ownStop_) return failure;  // raised here, already with its place
  const TCallFrame& frame = frames_.back();
  const bool fromHost = IsHostCall(frame.routine->code[frame.pc].op);
  try {
    std::rethrow_exception(failure);
  } catch (const EAblRuntimeError& e) {
    if (dynamic_cast<const EAblRunStopped*>(&e)) runs_.MarkStopping(e.Detail());
    return fromHost ? e.CalledFrom(Place()) : failure;
  } catch (const std::exception& e) {
    const auto* com = dynamic_cast<const EComError*>(&e);
    const TAblPlace place = Place();
    const HRESULT code = com ? com->Code() : E_FAIL;
    if (runs_.Stopping())  // a stop that host code on its way re-raised in its own words
      return std::make_exception_ptr(EAblRunStopped(place.routine, place.module, place.line, e.what(), code, failure));
    return std::make_exception_ptr(EAblRuntimeError(place.routine, place.module, place.line, e.what(), code, failure));
  }
}

// Finds the innermost handler of the failure and goes on there; raises it out of the run when no
// routine of the run handles it (or when the run is being stopped). A caught failure costs its
// steps, and the stop they may bring passes every handler.
void TAblMachine::Handle(std::exception_ptr failure) {
  failure = AsScriptFailure(std::move(failure));
  for (;;) {
    TCallFrame& frame = frames_.back();
    if (!runs_.Stopping()) {
      for (const TAblHandler& h : frame.routine->handlers) {
        if (frame.pc < h.begin || frame.pc >= h.end) continue;
        if (const std::string* why = runs_.Charge(kAblCaughtFailureSteps)) {
          failure = Stopped(*why);
          break;
        }
        if (h.isFinally) {
          const size_t slot = frame.base + static_cast<size_t>(h.keep);
          while (!kept_.empty() && kept_.back().slot >= slot) kept_.pop_back();
          kept_.push_back({slot, failure});
          stack_[slot] = true;
        }
        frame.pc = h.handler;
        return;
      }
    }
    if (frames_.size() == 1) std::rethrow_exception(failure);
    PopFrame();
  }
}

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

Variant AblConvert(TAblValueKind kind, Variant value) {
  if (!AblNeedsConversion(kind, value)) return value;
  if (value.IsNullOrEmpty()) return AblDefaultValue({kind, nullptr});
  switch (kind) {
    case TAblValueKind::String: return Variant(value.AsString());
    case TAblValueKind::Integer: return Variant(value.AsInt32());
    case TAblValueKind::Float: return Variant(value.AsDouble());
    default: return Variant(value.AsBool());
  }
}

const TAblRoutine* TAblProgram::FindEntry(std::string_view name) const {
  if (name.empty()) return mainRoutines_.empty() ? nullptr : mainRoutines_.back();
  for (const TAblRoutine* routine : mainRoutines_)
    if (SameText(routine->name, name)) return routine;
  return nullptr;
}

Variant TAblProgram::Run(const TAblRoutine& entry, std::vector<Variant>& args, TAblLibraryCatalog& catalog,
                         const TAblRunLimits& limits) const {
  TAblThreadRuns::TRunScope scope(limits);
  return TAblMachine(*this, catalog, scope.Runs()).Run(entry, args);
}

std::pair<TAblRoutine*, size_t> TAblProgram::AddRoutine(std::unique_ptr<TAblRoutine> routine, bool ofMainModule) {
  routines_.push_back(std::move(routine));
  if (ofMainModule) mainRoutines_.push_back(routines_.back().get());
  return {routines_.back().get(), routines_.size() - 1};
}

size_t TAblProgram::AddGlobal(const TAblType& type) {
  globals_.push_back(AblDefaultValue(type));
  return globals_.size() - 1;
}

size_t TAblProgram::AddNative(std::shared_ptr<const TAblNativeRoutine> routine) {
  for (size_t i = 0; i < natives_.size(); ++i)
    if (natives_[i] == routine) return i;
  natives_.push_back(std::move(routine));
  return natives_.size() - 1;
}

size_t TAblProgram::AddFunction(const TAblLibraryMember& function) {
  for (size_t i = 0; i < functions_.size(); ++i)
    if (functions_[i] == &function) return i;
  functions_.push_back(&function);
  return functions_.size() - 1;
}

}  // namespace mv
