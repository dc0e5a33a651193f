#include "platform/host/uServerLoader.h"

#include <dlfcn.h>

#include "platform/com/uClassFactory.h"
#include "platform/host/uClassRegistry.h"

namespace mv {

namespace {
inproc_server::GetClassObjectFn LoadServer(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    throw EComError(E_FAIL, "Не удалось загрузить библиотеку " + path + ": " + (reason ? reason : ""));
  }
  auto getClassObject = reinterpret_cast<inproc_server::GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  if (!getClassObject) throw EComError(E_FAIL, "Библиотека " + path + " не является сервером классов");
  return getClassObject;
}
}  // namespace

ComPtr<IUnknown> CreateRegisteredObject(IRegistryNode& root, const GUID& clsid) {
  std::optional<TClassEntry> entry = ReadClassEntry(root, clsid);
  if (!entry || entry->serverPath.empty())
    throw EComError(REGDB_E_CLASSNOTREG, "Класс " + GuidToString(clsid) + " не зарегистрирован");
  void* factory = nullptr;
  CheckHResult(LoadServer(entry->serverPath)(&clsid, &IClassFactory::IID, &factory));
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

}  // namespace mv
