#pragma once
// Turns the statements of one routine into the register code of uAblInterpreter.h.
//
// Values live in the routine's frame: its slots (parameters, variables, the result), then
// temporaries taken and given back like a stack, so the arguments of a call are always the top
// of the frame and the callee's frame starts on them. Chains of operators and of members are
// compiled in a loop, so no length of text deepens the compiler's own stack; everything else
// nests only as deep as the parser lets a text nest.
//
// Every failure is an EAblSyntaxError naming the module, line and column.

#include <functional>
#include <string>

#include "platform/host/uAblAst.h"
#include "platform/host/uAblInterpreter.h"

namespace mv {

// What a name stands for where it is used.
struct TAblBinding {
  enum Kind { None, Local, Global, Routine, Constant, LibraryFunction, Native } kind = None;
  size_t slot = 0;  // a local's slot, a global's index, a routine's, host routine's or function's index
  TAblType type;
  const TAblRoutine* routine = nullptr;
  const Variant* constant = nullptr;
  const TAblLibraryMember* function = nullptr;
  const TAblNativeRoutine* native = nullptr;

  bool IsVariable() const { return kind == Local || kind == Global; }
};

struct TAblEmitEnv {
  const std::string& module;
  // The binding of a name in the routine (its slots first).
  std::function<TAblBinding(const std::string& name)> bind;
};

// Fills the routine's code, constants, handlers and frame size from its statements.
void EmitAblRoutine(TAblRoutine& routine, const TAblStmtListAst& body, const TAblEmitEnv& env);

}  // namespace mv
