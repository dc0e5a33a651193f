#pragma once
// TAblScriptExecutor: the host's executor of the embedded script language (uAblExecutorItf.h).
//
// The host plugs in where the texts come from (a module resolver: macros of the settings
// registry, the modules it ships, native libraries), the routines it offers scripts on top of the
// standard ones (uAblNativeRoutines.h), and its macro editor. Native libraries are created by
// class name from the process-wide registry (uAblNativeLibraries.h) once per executor.
//
// Compiled programs are kept per script text and reused while the modules they include read the
// same, so running a macro again costs a run, not a compilation. An executor serves one thread at
// a time, as the host calls it; a script may run another macro through it while it runs.
//
// Every run keeps within the executor's run limits (uAblThreadRuns.h): a step budget, a time
// limit, a memory limit and a cancel hook; a run that passes them ends with EAblRunStopped.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uAblInterpreter.h"
#include "platform/host/uAblModules.h"

namespace mv {

// Shows a macro to the developer: its full name and text.
using TAblMacroEditor = std::function<void(const std::string& fullName, const std::string& text)>;

class TAblScriptExecutor : public ComImplements<TBaseObject, IABLScriptExecutor2, IABLRoutineHost> {
 public:
  explicit TAblScriptExecutor(TAblModuleResolver resolver);

  // A host routine for scripts compiled from now on (replaces one of the same name).
  void AddRoutine(std::string name, int minArgs, int maxArgs, TAblNativeRoutine::Body body);
  // IABLRoutineHost
  void AddRoutine(const TAblNativeRoutine& routine) override {
    AddRoutine(routine.name, routine.minArgs, routine.maxArgs, routine.body);
  }
  void SetMacroEditor(TAblMacroEditor editor) { editor_ = std::move(editor); }
  // For the runs started from now on.
  void SetRunLimits(TAblRunLimits limits) { limits_ = std::move(limits); }

  // IABLScriptExecutor
  void SetParams(const Variant& params) override;
  Variant GetParams() override;
  void SetScriptText(const std::string& text) override;
  void LoadMacro(const std::string& modulePath, const std::string& macroName) override;
  void SelectMacro(const std::string& routineName) override { routine_ = routineName; }
  void Run(int32_t runMode) override;
  Variant GetResult() override { return result_; }
  void Reset() override;
  void EditMacro(int32_t mode) override;
  // IABLScriptExecutor2
  Variant RunMacro(const std::string& fullName, const Variant& params, int32_t flags) override;

 private:
  std::shared_ptr<const TAblProgram> Program();
  bool IsCurrent(const TAblProgram& program) const;

  TAblModuleResolver resolver_;
  TAblNativeRoutines routines_;
  TAblLibraryCatalog catalog_;
  TAblMacroEditor editor_;
  TAblRunLimits limits_;

  std::optional<TAblModuleSource> source_;
  std::string routine_;
  std::vector<Variant> params_;
  int32_t paramsLow_ = 0;
  Variant result_;
  std::unordered_map<std::string, std::shared_ptr<const TAblProgram>> programs_;
};

}  // namespace mv
