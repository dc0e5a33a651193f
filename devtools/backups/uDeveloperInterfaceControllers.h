#pragma once
// The controllers developers and administrators run on layers and their stored data, made
// reachable by name in "System.Controllers".

namespace mv {

// Registers as singletons the applied-type and mask checks, the backup-copy controllers and the
// change audit, in that order. The layers manager runs it once per engine, from the product's
// start-up.
void RegisterDeveloperInterfaceControllers();

}  // namespace mv
