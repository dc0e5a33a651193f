#pragma once
// The older parameter panels' side of the engine's registration table:
// "RegisterParamsConstraintFactory" (the factory "System.ParamsConstraint") and
// "RegisterParamsConstraintDefs" (the three definition lists), installed into engine/manager's
// table by name (the panels build on the layers manager's library, which therefore cannot call
// them itself). Call once at start, before the engine starts; an engine started without it has
// no older panels.

namespace mv {

void InstallParamsConstraintRegistrations();

}  // namespace mv
