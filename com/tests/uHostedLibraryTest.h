#pragma once
// A host of the library that knows it only by its file and entry points: a project on a
// throw-away copy of the demo budget, the library loaded with dlopen, and the project's class
// registry as the host's, ready for DllRegisterServer.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/com/uClassFactory.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uHostUsers.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostedLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadFile(MV_DEMO_SQL));
    // The demo database knows its users (its rights name them): the host's own user is
    // registered, as the demo workplace registers him.
    ExecuteSql(db_.Connection(), "insert into DBUsers (ID, UserName) values (1, ?)", {Variant(OperatingSystemLogin())});
    THostProjectOptions options;
    options.connection = db_.Settings();
    project_ = MakeCom<THostProject>(std::move(options));
    library_ = dlopen(MV_MARVESTA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    canUnloadNow_ = reinterpret_cast<inproc_server::CanUnloadNowFn>(dlsym(library_, "DllCanUnloadNow"));
    registerServer_ = reinterpret_cast<inproc_server::RegisterServerFn>(dlsym(library_, "DllRegisterServer"));
    ASSERT_TRUE(canUnloadNow_ && registerServer_);
    registry_ = project_->Root()->CreateNode("РеестрКлассов");
    SetHostClassRegistry(registry_);
  }
  void TearDown() override {
    SetHostClassRegistry({});
    project_.Reset();
    if (library_) dlclose(library_);
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<IRegistryNode> registry_;
  void* library_ = nullptr;
  inproc_server::CanUnloadNowFn canUnloadNow_ = nullptr;
  inproc_server::RegisterServerFn registerServer_ = nullptr;
};

}  // namespace mv::testing
