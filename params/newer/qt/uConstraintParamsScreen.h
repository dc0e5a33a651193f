#pragma once
// The newer panel's controllers that act on the inspector's lines, given their rows of the
// panel's registration table (uConstraintParamsControllers.h). Called once, before the engine
// starts, by a process that shows screens.

namespace mv {

void InstallConstraintParamsScreenControllers();

}  // namespace mv
