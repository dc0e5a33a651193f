#pragma once
// The newer parameter panels' side of the engine's registration table: "RegisterConstraintParamsDefs"
// (definition lists and the factories "System.ConstraintParams", "System.ParamBase") and
// "RegisterConstraintParamsControllers", installed into engine/manager's table by name (the
// panels build on the layers manager's library, which therefore cannot call them itself). Call
// once at start, before the engine starts; an engine started without it has no panels.

namespace mv {

void InstallConstraintParamsRegistrations();

}  // namespace mv
