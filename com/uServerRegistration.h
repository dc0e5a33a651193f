#pragma once
// The library's entries in the host's class registry: every class of ServerClasses() (by class
// ID and by the programmatic name "Layers.<class>") and the type library "Layers".

#include <string>

#include "platform/host/uHostItf.h"

namespace mv {

// Writes the entries, naming `serverPath` as the library that serves them.
void RegisterServerClasses(IRegistryNode& root, const std::string& serverPath);
// Removes every entry RegisterServerClasses writes.
void UnregisterServerClasses(IRegistryNode& root);

}  // namespace mv
