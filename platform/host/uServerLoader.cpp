/*
 * Turns a class ID or programmatic name from the registry into a live object, and has a server
 * library register its own classes. Both routes resolve the path, check its folder, load the
 * library and look up an exported entry by name; creation then gets a factory from that entry and
 * an object from the factory. No handle is closed here, since the objects handed out keep running
 * the library's code.
 */
#include "platform/host/uServerLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/com/uClassFactory.h"
#include "platform/host/uClassRegistry.h"

namespace mv {

namespace {
// The folder the host's own libraries were loaded from.
std::filesystem::path HostLibraryFolder() {
  Dl_info info{};
  // The function's own address identifies the module it lives in. An empty answer equals no
  // resolved file's parent folder, so every library is then refused.
  if (!dladdr(reinterpret_cast<void*>(&HostLibraryFolder), &info) || !info.dli_fname) return {};
  return std::filesystem::weakly_canonical(info.dli_fname).parent_path();
}

// The class registry lives in the project's settings, which its users can write: a library path
// read there loads only when the file, links followed, lies in the host's own library folder.
std::string TrustedServerPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) throw EComError(E_FAIL, "Не удалось загрузить библиотеку " + path + ": " + error.message());
  // Direct children alone pass: with the folder /app/lib, /app/lib/a.so is accepted and
  // /app/lib/x/a.so is refused.
  if (real.parent_path() != HostLibraryFolder())
    throw EComError(E_ACCESSDENIED, "Библиотека " + path + " лежит вне папки библиотек рабочего места");
  return real.string();
}

// The library at `path` (a bare file name: in the host's library folder), loaded.
void* OpenServer(const std::string& registeredPath) {
  const std::string path = TrustedServerPath(registeredPath.find('/') == std::string::npos
                                                 ? (HostLibraryFolder() / registeredPath).string()
                                                 : registeredPath);
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // entry names, which servers have in common, out of other libraries' lookups.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    throw EComError(E_FAIL, "Не удалось загрузить библиотеку " + path + ": " + (reason ? reason : ""));
  }
  return handle;
}

template <class Fn>
Fn ServerEntry(void* handle, const char* name, const std::string& path) {
  auto entry = reinterpret_cast<Fn>(dlsym(handle, name));
  if (!entry) throw EComError(E_FAIL, "Библиотека " + path + " не является сервером классов");
  return entry;
}

inproc_server::GetClassObjectFn LoadServer(const std::string& registeredPath) {
  return ServerEntry<inproc_server::GetClassObjectFn>(OpenServer(registeredPath), "DllGetClassObject", registeredPath);
}

}  // namespace

ComPtr<IUnknown> CreateRegisteredObject(IRegistryNode& root, const GUID& clsid) {
  std::optional<TClassEntry> entry = ReadClassEntry(root, clsid);
  if (!entry || entry->serverPath.empty())
    throw EComError(REGDB_E_CLASSNOTREG, "Класс " + GuidToString(clsid) + " не зарегистрирован");
  void* factory = nullptr;
  CheckHResult(LoadServer(entry->serverPath)(&clsid, &IClassFactory::IID, &factory));
  // The cast holds because the pointer was asked for by IClassFactory's own IID.
  auto classFactory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(factory));
  void* object = nullptr;
  CheckHResult(classFactory->CreateInstance(nullptr, IUnknown::IID, &object));
  return ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(object));
}

ComPtr<IUnknown> CreateRegisteredObject(IRegistryNode& root, const std::string& progId) {
  std::optional<GUID> clsid = FindClassByProgId(root, progId);
  if (!clsid) throw EComError(REGDB_E_CLASSNOTREG, "Класс " + progId + " не зарегистрирован");
  return CreateRegisteredObject(root, *clsid);
}

void RegisterServerLibrary(const std::string& path) {
  CheckHResult(ServerEntry<inproc_server::RegisterServerFn>(OpenServer(path), "DllRegisterServer", path)());
}

}  // namespace mv
