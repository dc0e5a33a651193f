#pragma once
// A host project over a throw-away database, bound to a stand-in layers manager, with the
// engine's routines in its script executor: what the engine's script tests run macros through.
// The database is shared by the tests of one suite; tests keep to registry branches of their own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/components/uAblEngineRoutines.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::scripttest {

class TManagerStub : public ComImplements<TBaseObject, ILayersManagerProject> {
 public:
  explicit TManagerStub(ComPtr<IUnknown> project) : project_(std::move(project)) {}
  ComPtr<IUnknown> GetProject() override { return project_; }
  void SetCurrentBudget(int32_t) override {}

 private:
  ComPtr<IUnknown> project_;
};

class ScriptHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = std::make_unique<TestDatabase>();
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = "tester";
    options.scriptRoutines = EngineScriptRoutines();
    project_ = MakeCom<THostProject>(std::move(options));
  }
  static void TearDownTestSuite() {
    project_.Reset();
    db_.reset();
  }

  void SetUp() override { BindProject(); }
  void TearDown() override {
    UnbindProject();
    SystemProperties().Set("ТипСистемы", "");
  }

  static void BindProject() {
    ObjectFactory()->RegisterObject("TLayersManager",
                                    MakeCom<TManagerStub>(ComPtr<IUnknown>(static_cast<IRegistry*>(project_.Get()))));
  }
  static void UnbindProject() { ObjectFactory()->UnregisterObject("TLayersManager"); }

  // Stores `text` as the macro `name` of `branch` ("%root%" expanded).
  static void StoreMacro(const std::string& branch, const std::string& name, const std::string& text) {
    ComPtr<IRegistryNode> node = project_->Root()->CreateNode(ExpandRootMacro(branch) + "\\" + name);
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(text));
  }
  static ComPtr<IABLScriptExecutor2> Executor() {
    return QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project_.Get()));
  }

  static inline std::unique_ptr<TestDatabase> db_;
  static inline ComPtr<THostProject> project_;
};

// Catches the expected exception and hands it back for a closer look.
template <class E>
E Caught(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "nothing was raised";
  throw std::logic_error("nothing was raised");
}

}  // namespace mv::scripttest
