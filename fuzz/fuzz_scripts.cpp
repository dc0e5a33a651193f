// The embedded script language: any text compiles or is refused with a syntax error, and what
// compiles runs to its end, to a run-time error or to a stop of its run limits (a small step
// budget, time and memory), never further.

#include <chrono>

#include "fuzz/uFuzzInput.h"
#include "platform/host/uAblScriptExecutor.h"

using namespace mv;
using namespace std::chrono_literals;

namespace {

// One module scripts may include besides themselves.
std::optional<TAblModuleSource> Modules(const std::string& path) {
  if (AblModuleKey(path) != AblModuleKey("Общие\\Модуль")) return std::nullopt;
  return TAblModuleSource{path,
                          "переменные Счет: целое;\n"
                          "Удвоить(Х: вариант): вариант;\nначало\n  Счет := Счет + 1;\n  Результат := Х + Х;\nконец;\n",
                          {}};
}

ComPtr<TAblScriptExecutor> MakeExecutor() {
  auto executor = MakeCom<TAblScriptExecutor>(&Modules);
  executor->SetRunLimits({.maxSteps = 20000, .maxTime = 200ms, .maxMemory = size_t{8} << 20});
  return executor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ComPtr<TAblScriptExecutor> executor = MakeExecutor();
  executor->Reset();
  executor->SetScriptText(fuzz::InputText(data, size));
  fuzz::Refusable([&] { executor->Run(armNormal); });
  ResetFormulaCompilerGlobals();
  return 0;
}
