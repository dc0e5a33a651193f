#pragma once
// The embedded script language (ABL): the executable form of a program and the machine that runs it.
//
// Grammar (keywords and names without regard to case; "//" comments; strings in double quotes,
// "" for a quote; lines end with CR, LF or CR LF):
//
//   module      = { include | varSection | routine }
//   include     = "включить" string ";"
//   varSection  = "переменные" declGroup ";" { declGroup ";" }
//   declGroup   = name { "," name } ":" type
//   routine     = name "(" [ declGroup { ";" declGroup } ] ")" [ ":" type ] ";"
//                 [ varSection ] "начало" statements "конец" ( ";" | "." )
//   statements  = statement { ";" statement }
//   statement   = [ designator ":=" expression            // assignment
//                 | designator                            // call; the result is dropped
//                 | "если" expression "тогда" statement [ "иначе" statement ]
//                 | "пока" expression "цикл" statements "конец"
//                 | "попытка" statements ( "неудача" | "обязательно" ) statements "конец"
//                 | "начало" statements "конец" ]
//   expression  = conjunction { "или" conjunction }
//   conjunction = negation { "и" negation }
//   negation    = "не" negation | relation
//   relation    = sum [ ( "=" | "<>" | "<" | "<=" | ">" | ">=" ) sum ]
//   sum         = product { ( "+" | "-" ) product }
//   product     = unary { ( "*" | "/" ) unary }
//   unary       = "-" unary | [ "+" ] primary
//   primary     = number | string | "nil" | "(" expression ")" { member } | designator
//   designator  = name [ arguments ] { member }
//   member      = "." ( name | keyword ) [ arguments ]   // objects name their own members
//   arguments   = "(" [ expression { "," expression } ] ")"
//
// Programs. A module is a script text; `включить` brings in another module (a script module, or
// a native library the host maps the path to) once per program, wherever it is named. "конец."
// closes a module: nothing may follow it. The routine a run starts with is chosen by name; by
// default it is the last routine of the main module.
//
// Names are looked up in the routine (its parameters, its variables and, in a routine with a
// result type, the variable Результат that holds the result), then in the module (its
// variables and routines, then what it includes, in include order, depth first), then among the
// host's routines. Module variables live for one run. A routine named without arguments is
// called with none (`ПолучитьСлойницу`, `Объект.Метод;`).
//
// Types: строка, целое, вещественное, логическое convert what is assigned; вариант and every
// other type name hold values as they are. A type named like a class of an included native
// library makes member calls on the variable go to that library even for an object that came
// from elsewhere (and for nil, which the library reports in its own words).
//
// Parameters pass by value-result: when the argument is a variable, the routine's last value of
// the parameter is written back to it when the routine returns. So do the parameters of the
// routine a run starts with, into the caller's argument array. Late-bound callees and host
// routines that change an argument in place write back the same way.
//
// Operators: "+" joins texts when either side is a string, else adds; integers stay integers
// unless they overflow; "/" always divides as floating point and refuses a zero divisor. "и" and
// "или" evaluate their right side only when needed. "=" with nil holds when the other side is
// nil, Null or unassigned; objects compare by identity; other values compare as variants.
//
// Failures: "попытка … неудача … конец" runs the handler when the body fails and goes on;
// "попытка … обязательно … конец" always runs the second part and lets a failure continue.
// A failure that leaves a routine becomes EAblRuntimeError naming the routine, module and line of
// the innermost statement that failed. Calls, nested runs and includes share one nesting count
// per thread (uAblThreadRuns.h). A run stopped by its host (EAblRunStopped: the step budget, the
// time or the memory limit spent, or the cancel hook answering yes) passes every handler,
// "обязательно" parts included. A failure a handler catches counts against the step budget.
//
// Arguments may be left out at the end of a call: those parameters start at their type's zero
// (nil for objects). More arguments than parameters fail when the call runs, not when the script
// compiles, so a script can try a newer form of a routine and fall back to an older one
// (`попытка Установить(А, Б, В) неудача Установить(А, Б) конец`).

// Execution. Routines are compiled to a compact register code (uAblCompiler.cpp) that one loop
// runs with its own value and call stacks: no shape of script reaches C++ recursion, however
// deep its calls or long its expressions.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/uAblAst.h"
#include "platform/host/uAblLateBinding.h"
#include "platform/host/uAblNativeLibraries.h"
#include "platform/host/uAblNativeRoutines.h"
#include "platform/host/uAblThreadRuns.h"

namespace mv {

enum class TAblValueKind : uint8_t { Any, String, Integer, Float, Boolean, Object };

struct TAblType {
  TAblValueKind kind = TAblValueKind::Any;
  const TAblLibraryClass* cls = nullptr;  // a class of a native library (kind Object)
};

// The value a variable of the type starts with.
Variant AblDefaultValue(const TAblType& type);
// What a variable of the kind holds after `value` is assigned to it.
Variant AblConvert(TAblValueKind kind, Variant value);
// Whether AblConvert would change the value.
inline bool AblNeedsConversion(TAblValueKind kind, const Variant& value) {
  switch (kind) {
    case TAblValueKind::Any:
    case TAblValueKind::Object: return false;
    case TAblValueKind::String: return !value.IsString();
    case TAblValueKind::Integer: return value.Type() != VarType::Int32;
    case TAblValueKind::Float: return value.Type() != VarType::Double;
    case TAblValueKind::Boolean: return value.Type() != VarType::Boolean;
  }
  return true;
}

// --- the code ---
//
// Operands name a register of the routine's frame (0 and up: parameters, variables, the result,
// then temporaries) or, below zero, a constant (-1 is the first).
enum class TAblOp : uint8_t {
  Move,          // R[a] := O[b], converted to kind x
  Convert,       // R[a] := R[a] converted to kind x
  LoadGlobal,    // R[a] := G[b]
  StoreGlobal,   // G[a] := O[b], converted to kind x
  Arith,         // R[a] := O[b] op O[c] (op x: Add, Subtract, Multiply, Divide), converted to kind y
  Compare,       // R[a] := O[b] op O[c] (op x: a relation)
  Negate,        // R[a] := -O[b]
  Not,           // R[a] := not O[b]
  ToBool,        // R[a] := O[b] as a boolean
  Jump,          // to a
  JumpIf,        // to a when O[b] as a boolean equals x
  JumpUnless,    // to a unless O[b] op O[c] (op x: a relation); the condition of a loop or branch
  LoopBack,      // to a, counting a step
  Call,          // routine a with c arguments in R[b]…; the callee's frame starts at R[b]
  CallNative,    // host routine a with c arguments in R[b]…; the result in R[b+c]
  CallLibrary,   // library function a with c arguments in R[b]…; the result in R[b+c]
  Member,        // member a of R[b] with c arguments in R[b+1]…; the result in R[b+c+1]
  MemberPut,     // member a of R[b] with c arguments in R[b+1]… := R[b-1]
  WriteBack,     // R[a] := R[b] converted to kind x, when the unwrapped values differ
  WriteBackGlobal,  // G[a] := R[b] converted to kind x, when the unwrapped values differ
  Fail,          // raises constant b (a message) with code a
  EndFinally,    // after an "обязательно" part: raises again the failure kept in R[a], if any
  Return,
};

struct TAblInstr {
  TAblOp op;
  uint8_t x = 0;
  uint8_t y = 0;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// A "попытка" body: a failure at an instruction in [begin, end) goes to `handler`; for an
// "обязательно" part the failure is kept in R[keep] until EndFinally.
struct TAblHandler {
  uint32_t begin;
  uint32_t end;
  uint32_t handler;
  bool isFinally;
  int32_t keep;
};

// `object.name(…)`: how the member is reached.
struct TAblMemberRef {
  std::string name;
  const TAblLibraryClass* declaredClass = nullptr;  // the class the object's variable was declared with
  bool asStatement = false;                        // the value is dropped (a call statement)
  mutable TAblLateSite site;                       // what late binding learnt at this call
};

struct TAblSlot {
  std::string name;
  TAblType type;
};

struct TAblRoutine {
  std::string name;
  std::string module;
  int line = 0;
  std::vector<TAblSlot> slots;  // parameters, variables, then the result
  size_t paramCount = 0;
  int resultSlot = -1;
  std::vector<Variant> initialSlots;
  // --- the code ---
  std::vector<TAblInstr> code;
  std::vector<int32_t> lines;  // the statement line of each instruction
  std::vector<Variant> constants;
  std::vector<TAblHandler> handlers;  // innermost first
  std::vector<TAblMemberRef> members;
  size_t frameSize = 0;  // slots and temporaries
};

// A compiled program: the routines of its modules and what they rely on.
class TAblProgram {
 public:
  struct TSource {
    std::string path;  // as the including module wrote it
    std::string text;
    std::string nativeLibrary;
  };

  explicit TAblProgram(std::string mainModule) : mainModule_(std::move(mainModule)) {}

  const std::string& MainModule() const { return mainModule_; }
  // A routine of the main module by name; the main routine (its last) for an empty name.
  const TAblRoutine* FindEntry(std::string_view name) const;
  // The included modules as they were read, to tell whether the program is still current.
  const std::vector<TSource>& Includes() const { return includes_; }
  const std::vector<Variant>& InitialGlobals() const { return globals_; }

  // Runs `entry` with the argument array. When the array holds one element more than the routine
  // has parameters, its first element is the result slot; the parameters bind from the next one.
  // Parameters are written back into the array, and the result into the result slot. The run
  // counts as one level of nesting and keeps within `limits` (which must outlive it).
  Variant Run(const TAblRoutine& entry, std::vector<Variant>& args, TAblLibraryCatalog& catalog,
              const TAblRunLimits& limits = {}) const;

  // --- the code refers to these by index ---
  const TAblRoutine& RoutineAt(size_t i) const { return *routines_[i]; }
  const TAblNativeRoutine& NativeAt(size_t i) const { return *natives_[i]; }
  const TAblLibraryMember& FunctionAt(size_t i) const { return *functions_[i]; }

  // --- building (the compiler) ---
  // The routine and its index.
  std::pair<TAblRoutine*, size_t> AddRoutine(std::unique_ptr<TAblRoutine> routine, bool ofMainModule);
  size_t AddGlobal(const TAblType& type);
  size_t AddNative(std::shared_ptr<const TAblNativeRoutine> routine);
  size_t AddFunction(const TAblLibraryMember& function);
  void AddInclude(TSource source) { includes_.push_back(std::move(source)); }
  void Keep(std::shared_ptr<const TAblLibrary> library) { libraries_.push_back(std::move(library)); }

 private:
  std::string mainModule_;
  std::vector<std::unique_ptr<TAblRoutine>> routines_;
  std::vector<const TAblRoutine*> mainRoutines_;
  std::vector<Variant> globals_;
  std::vector<TSource> includes_;
  std::vector<std::shared_ptr<const TAblLibrary>> libraries_;
  std::vector<std::shared_ptr<const TAblNativeRoutine>> natives_;
  std::vector<const TAblLibraryMember*> functions_;
};

}  // namespace mv
