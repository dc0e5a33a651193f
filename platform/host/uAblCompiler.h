#pragma once
// Turns the text of a script and the modules it includes into a program ready to run
// (uAblInterpreter.h): includes are read through the host's resolver once each, names are bound
// to variables, routines, library functions and constants and host routines. Every failure is
// an EAblSyntaxError naming module, line and column. Argument counts are checked when a call
// runs, so a script can try the newer form of a routine and fall back to an older one.

#include <memory>

#include "platform/host/uAblInterpreter.h"
#include "platform/host/uAblModules.h"

namespace mv {

struct TAblCompileEnv {
  const TAblModuleResolver& resolver;
  const TAblNativeRoutines& routines;
  TAblLibraryCatalog& catalog;
};

std::shared_ptr<const TAblProgram> CompileAblProgram(const TAblModuleSource& main, const TAblCompileEnv& env);

}  // namespace mv
