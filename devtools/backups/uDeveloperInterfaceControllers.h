#pragma once
// The controllers developers and administrators run on layers and their stored data, made
// reachable by name in "System.Controllers".

namespace mv {

// Registers the backup-copy controllers as singletons. The layers manager runs it once per
// engine, from the product's start-up.
void RegisterDeveloperInterfaceControllers();

}  // namespace mv
