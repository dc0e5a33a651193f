// The four entry points of the library as an in-process server. Loading the library runs none
// of the engine: objects are built when a caller asks a factory for one, and the product's
// start-up fills the engine's registration slots before the first factory is handed out.

#include <dlfcn.h>

#include <string>

#include "com/uClassFactories.h"
#include "com/uMarvestaStartup.h"
#include "com/automation/uServerObjects.h"
#include "com/uServerRegistration.h"
#include "platform/host/uClassRegistry.h"

using namespace mv;

namespace {
// The path this library was loaded from, as the registry must name it.
std::string LoadedLibraryPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LoadedLibraryPath), &info) || !info.dli_fname)
    throw EComError(E_UNEXPECTED, "Не удалось определить путь загруженной библиотеки");
  return info.dli_fname;
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID* clsid, const GUID* iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!clsid || !iid) return E_INVALIDARG;
  const TServerClass* serverClass = FindServerClass(*clsid);
  if (!serverClass) return CLASS_E_CLASSNOTAVAILABLE;
  return ComBoundary([&] {
    StartMarvesta();
    CheckHResult(MakeClassFactory(*serverClass)->QueryInterface(*iid, out));
  });
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return ServerCanUnload() ? S_OK : S_FALSE; }

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return ComBoundary([] { RegisterServerClasses(*HostClassRegistry(), LoadedLibraryPath()); });
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return ComBoundary([] { UnregisterServerClasses(*HostClassRegistry()); });
}

}  // extern "C"
