#pragma once
// The script executor the host offers to the engine: what the engine's callers need to run
// script macros and script texts of the embedded language and to open a macro for editing.
//
// A run takes its arguments as a variant array (read back afterwards: parameters pass by
// value-result), starts the selected routine (by default the last routine of the script) and
// leaves the routine's result. When the array holds one element more than the routine has
// parameters, its first element is the result slot: the parameters bind from the second element
// and the result is written into the first (the engine's macro calls put 0 there).
//
// Failures are exceptions of the EBaseException family: EAblSyntaxError for a script that does
// not compile, EAblRuntimeError for one that fails while it runs.

#include <cstdint>
#include <string>

#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"
#include "platform/host/uAblNativeRoutines.h"

namespace mv {

// Run modes. The host has no step debugger: both run the script the same way.
enum TAblRunMode : int32_t { armAlternative = 0, armNormal = 1 };

// RunMacro flags: the bits the engine sets for a debugged run select the alternative run mode.
constexpr int32_t kAblRunMacro = 4096;
constexpr int32_t kAblRunDebug = 768;

// EditMacro's mode that opens the macro in the host's editor.
constexpr int32_t kAblEditMacro = 1;

struct IABLScriptExecutor : virtual IUnknown {
  MV_INTERFACE("{19B0DA6C-6D48-4B5B-B1AB-3EF773D3FF28}", IUnknown);
  // A variant array of arguments; Null or Empty for none.
  virtual void SetParams(const Variant& params) = 0;
  // The argument array as the last run left it.
  virtual Variant GetParams() = 0;
  // The script to run is this text.
  virtual void SetScriptText(const std::string& text) = 0;
  // The script to run is the macro `macroName` of the module path (a branch of the settings registry).
  virtual void LoadMacro(const std::string& modulePath, const std::string& macroName) = 0;
  // The routine a run starts with; empty for the script's last routine.
  virtual void SelectMacro(const std::string& routineName) = 0;
  virtual void Run(int32_t runMode) = 0;
  // The result of the last run's routine.
  virtual Variant GetResult() = 0;
  // Forgets the script, the routine, the arguments and the result.
  virtual void Reset() = 0;
  // Opens the loaded macro in the host's editor (mode kAblEditMacro).
  virtual void EditMacro(int32_t mode) = 0;
};

struct IABLScriptExecutor2 : virtual IABLScriptExecutor {
  MV_INTERFACE("{22F39C56-BC01-4B5C-A8B2-BE1E3945D01D}", IABLScriptExecutor);
  // Loads the macro by its full name (branch, "\", name), runs its last routine with the
  // arguments and answers the result. Afterwards GetParams gives the arguments as the run left them.
  virtual Variant RunMacro(const std::string& fullName, const Variant& params, int32_t flags) = 0;
};

// Where a library that starts inside the host hands its own routines to the host's scripts
// (the engine's routines, for instance). A routine of the same name is replaced; scripts
// compiled from then on see it.
struct IABLRoutineHost : virtual IUnknown {
  MV_INTERFACE("{8E3F6C21-47B9-4D0A-9C55-1A2B7D6E4F03}", IUnknown);
  virtual void AddRoutine(const TAblNativeRoutine& routine) = 0;
};

}  // namespace mv
