#pragma once
// Objects of classes that server libraries registered in the host's class registry: the host
// finds the class's library there, loads it and asks its factory. A loaded library stays loaded
// for the life of the process.

#include <string>

#include "platform/com/uComPtr.h"
#include "platform/host/uHostItf.h"

namespace mv {

// A new object of the class `clsid` registered below `root`. Raises EComError:
// REGDB_E_CLASSNOTREG for a class not registered there, E_ACCESSDENIED when its library lies
// outside the folder of the host's own libraries (the registry is project data that users can
// write), E_FAIL when the library does not load or is no server library, and the code and message of the library's factory when it refuses.
ComPtr<IUnknown> CreateRegisteredObject(IRegistryNode& root, const GUID& clsid);
// The same by the class's programmatic name ("Layers.LayersMan").
ComPtr<IUnknown> CreateRegisteredObject(IRegistryNode& root, const std::string& progId);
// Loads the server library at `path` (a bare file name names one in the host's library folder;
// the folder rule above applies) and has it write its classes into the host's class registry
// (SetHostClassRegistry) through its "DllRegisterServer". Raises EComError as
// CreateRegisteredObject does, and with the library's code and message when it refuses.
void RegisterServerLibrary(const std::string& path);

}  // namespace mv
