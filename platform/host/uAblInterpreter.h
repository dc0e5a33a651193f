#pragma once
// The embedded script language (ABL): the executable form of a program and its evaluation.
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
// the innermost statement that failed. Calls nest at most 256 deep.
//
// Arguments may be left out at the end of a call: those parameters start at their type's zero
// (nil for objects). More arguments than parameters fail when the call runs, not when the script
// compiles, so a script can try a newer form of a routine and fall back to an older one
// (`попытка Установить(А, Б, В) неудача Установить(А, Б) конец`).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/uAblAst.h"
#include "platform/host/uAblNativeLibraries.h"
#include "platform/host/uAblNativeRoutines.h"

namespace mv {

enum class TAblValueKind { Any, String, Integer, Float, Boolean, Object };

struct TAblType {
  TAblValueKind kind = TAblValueKind::Any;
  const TAblLibraryClass* cls = nullptr;  // a class of a native library (kind Object)
};

// The value a variable of the type starts with.
Variant AblDefaultValue(const TAblType& type);
// What a variable of the type holds after `value` is assigned to it.
Variant AblConvert(const TAblType& type, Variant value);
// Whether AblConvert would change the value.
inline bool AblNeedsConversion(const TAblType& type, const Variant& value) {
  switch (type.kind) {
    case TAblValueKind::Any:
    case TAblValueKind::Object: return false;
    case TAblValueKind::String: return !value.IsString();
    case TAblValueKind::Integer: return value.Type() != VarType::Int32;
    case TAblValueKind::Float: return value.Type() != VarType::Double;
    case TAblValueKind::Boolean: return value.Type() != VarType::Boolean;
  }
  return true;
}

class TAblProgram;
struct TAblRoutine;

// One run of a program: its module variables and the libraries its calls reach.
struct TAblRun {
  TAblRun(const TAblProgram& program, TAblLibraryCatalog& catalog);
  std::vector<Variant> globals;
  TAblLibraryCatalog& catalog;
  int depth = 0;
};

// One activation of a routine: parameters, variables and the result, in that order.
struct TAblFrame {
  TAblRun& run;
  const TAblRoutine& routine;
  std::vector<Variant> slots;
};

class TAblExpr {
 public:
  virtual ~TAblExpr() = default;
  // The value: a reference to the node's own storage (a literal, a variable) or to `scratch`.
  virtual const Variant& Eval(TAblFrame& frame, Variant& scratch) const = 0;
  // Stores an assigned value (taking it over); only variables and members accept it.
  virtual void Assign(TAblFrame& frame, Variant&& value) const;
  // A variable, to which by-reference arguments are written back.
  virtual bool IsVariable() const { return false; }
  // Whether evaluating may change a variable (a call somewhere inside).
  virtual bool MayChangeVariables() const { return true; }
  // The library class the variable was declared with, if any.
  virtual const TAblLibraryClass* DeclaredClass() const { return nullptr; }
};
using TAblExprPtr = std::unique_ptr<TAblExpr>;
using TAblExprList = std::vector<TAblExprPtr>;

class TAblStmt {
 public:
  explicit TAblStmt(int line) : line_(line) {}
  virtual ~TAblStmt() = default;
  virtual void Exec(TAblFrame& frame) const = 0;
  int Line() const { return line_; }

 private:
  int line_;
};
using TAblStmtPtr = std::unique_ptr<TAblStmt>;
using TAblStmtList = std::vector<TAblStmtPtr>;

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
  TAblStmtList body;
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
  // Parameters are written back into the array, and the result into the result slot.
  Variant Run(const TAblRoutine& entry, std::vector<Variant>& args, TAblLibraryCatalog& catalog) const;

  // --- building (the compiler) ---
  TAblRoutine& AddRoutine(std::unique_ptr<TAblRoutine> routine, bool ofMainModule);
  size_t AddGlobal(const TAblType& type);
  void AddInclude(TSource source) { includes_.push_back(std::move(source)); }
  void Keep(std::shared_ptr<const TAblLibrary> library) { libraries_.push_back(std::move(library)); }
  void Keep(std::shared_ptr<const TAblNativeRoutine> routine) { natives_.push_back(std::move(routine)); }

 private:
  std::string mainModule_;
  std::vector<std::unique_ptr<TAblRoutine>> routines_;
  std::vector<const TAblRoutine*> mainRoutines_;
  std::vector<Variant> globals_;
  std::vector<TSource> includes_;
  std::vector<std::shared_ptr<const TAblLibrary>> libraries_;
  std::vector<std::shared_ptr<const TAblNativeRoutine>> natives_;
};

// --- the nodes the compiler builds ---
TAblExprPtr MakeAblLiteral(Variant value);
TAblExprPtr MakeAblLocal(size_t slot, const TAblType& type);
TAblExprPtr MakeAblGlobal(size_t slot, const TAblType& type);
TAblExprPtr MakeAblRoutineCall(const TAblRoutine& routine, TAblExprList args);
TAblExprPtr MakeAblLibraryCall(const TAblLibraryMember& function, TAblExprList args);
TAblExprPtr MakeAblNativeCall(const TAblNativeRoutine& routine, TAblExprList args);
// `object.name` (a read or a call with no arguments) or `object.name(args)`; `asStatement` when
// the value is dropped (a call statement).
TAblExprPtr MakeAblMember(TAblExprPtr object, std::string name, TAblExprList args, bool asStatement);
TAblExprPtr MakeAblUnary(TAblUnaryOp op, TAblExprPtr operand);
TAblExprPtr MakeAblBinary(TAblBinaryOp op, TAblExprPtr left, TAblExprPtr right);

TAblStmtPtr MakeAblAssign(int line, TAblExprPtr target, TAblExprPtr value);
TAblStmtPtr MakeAblCall(int line, TAblExprPtr call);
TAblStmtPtr MakeAblIf(int line, TAblExprPtr condition, TAblStmtPtr thenBranch, TAblStmtPtr elseBranch);
TAblStmtPtr MakeAblWhile(int line, TAblExprPtr condition, TAblStmtList body);
TAblStmtPtr MakeAblTry(int line, TAblStmtList body, bool isFinally, TAblStmtList handler);
TAblStmtPtr MakeAblBlock(int line, TAblStmtList body);

}  // namespace mv
