#pragma once
// Routines the engine offers the host's scripts, for the host project to add to its executor
// (THostProjectOptions::scriptRoutines):
//
//   ВызватьКонтроллер(Имя[, Параметры])  runs the controller that "System.Controllers" answers
//       for the name. Without parameters the controller gets a new, empty collection. A COM
//       variables collection is copied into a new parameter collection for the call, and
//       everything the call left there is copied back into the script's collection, so the
//       script reads the controller's answers ("Результат" and others) from it; a parameter
//       collection (what CreateVariables makes) is handed over as it is. Anything else as
//       parameters is refused. No result.

#include <vector>

#include "platform/host/uAblNativeRoutines.h"

namespace mv {

std::vector<TAblNativeRoutine> EngineScriptRoutines();

}  // namespace mv
