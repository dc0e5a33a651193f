// The object factory is one per process: objects registered by one loaded module are found by
// another, as the system's two shared libraries rely on.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"

using namespace mv;

namespace {
using RegisterFn = void (*)(const char*, const char*);
using LookupFn = const char* (*)(const char*);

struct Module {
  void* handle;
  RegisterFn registerObject;
  LookupFn lookup;
};

Module Load(const char* path) {
  // RTLD_LOCAL keeps a module's symbols from serving modules loaded later, so the sharing tested
  // below cannot come from one plugin lending its symbols to the other. RTLD_NOW makes an
  // unresolved function fail here, not at its first call.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  return {handle, reinterpret_cast<RegisterFn>(dlsym(handle, "PluginRegister")),
          reinterpret_cast<LookupFn>(dlsym(handle, "PluginLookup"))};
}
}  // namespace

TEST(ObjectFactoryAcrossModules, TwoLoadedModulesAndTheHostShareOneRoot) {
  Module first = Load(MV_FACTORY_PLUGIN_A);
  Module second = Load(MV_FACTORY_PLUGIN_B);
  ASSERT_TRUE(first.registerObject && second.lookup);

  first.registerObject("TQueryManager", "из первой библиотеки");
  EXPECT_STREQ(second.lookup("TQueryManager"), "из первой библиотеки");
  auto seenByHost = CreateObjectAs<IValueBox>("TQueryManager");
  ASSERT_TRUE(seenByHost);
  EXPECT_EQ(seenByHost->Value().AsString(), "из первой библиотеки");

  // The opposite direction: the host registers and a module finds.
  ObjectFactory()->RegisterObject("LayersEntityManager", MakeCom<TStringValue>("от хоста"));
  EXPECT_STREQ(first.lookup("LayersEntityManager"), "от хоста");

  FreeGlobalVars();
  // The plugin's lookup gives an empty string for a name nobody holds, so the comparison is of
  // text and not of a null pointer.
  EXPECT_STREQ(second.lookup("TQueryManager"), "") << "freeing the globals empties the one root for everyone";
  dlclose(second.handle);
  dlclose(first.handle);
}
