#pragma once
// An in-process server library as the host sees it, for tests: the file loaded with dlopen and
// its four entry points found by name.

#include <dlfcn.h>

#include <string>

#include "platform/com/uClassFactory.h"

namespace mv::testing {

struct TServerLibrary {
  void* handle = nullptr;
  inproc_server::GetClassObjectFn getClassObject = nullptr;
  inproc_server::CanUnloadNowFn canUnloadNow = nullptr;
  inproc_server::RegisterServerFn registerServer = nullptr;
  inproc_server::RegisterServerFn unregisterServer = nullptr;

  // Loads the library at `path` and finds its entry points; empty when it does not load, with
  // the loader's reason.
  std::string Open(const char* path) {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return dlerror();
    getClassObject = Entry<inproc_server::GetClassObjectFn>("DllGetClassObject");
    canUnloadNow = Entry<inproc_server::CanUnloadNowFn>("DllCanUnloadNow");
    registerServer = Entry<inproc_server::RegisterServerFn>("DllRegisterServer");
    unregisterServer = Entry<inproc_server::RegisterServerFn>("DllUnregisterServer");
    return {};
  }
  void Close() {
    if (handle) dlclose(handle);
    handle = nullptr;
  }
  bool HasEntries() const { return getClassObject && canUnloadNow && registerServer && unregisterServer; }

 private:
  template <class Fn>
  Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
  }
};

}  // namespace mv::testing
