#pragma once
// What the lock tests share: the metadata of locks, schemas and a document over a throw-away
// database, schemas by name, and a controller that stands in for the caller mappings of an
// aspect (it adds the aspect's objects to the event's parameters, then runs the controller).

#include <gmock/gmock.h>

#include <functional>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "workflow/locks/uLockFactories.h"

namespace mv::testing {

// A plain controller running a function.
class TRunController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRunController(std::function<void(IParamValues*)> run) : run_(std::move(run)) {}
  void Execute(IParamValues* params) override { run_(params); }

 private:
  std::function<void(IParamValues*)> run_;
};

// Runs `inner` with `extra` values added to the event's parameters.
inline ComPtr<IController> WithParams(ComPtr<IController> inner, ComPtr<IParamValues> extra) {
  return MakeCom<TRunController>([inner, extra](IParamValues* params) {
    params->Assign(extra.Get());
    inner->Execute(params);
  });
}

class LocksTest : public MetadataTest {
 protected:
  explicit LocksTest(std::initializer_list<const char*> fixtures) : MetadataTest(fixtures) {}
  LocksTest() : MetadataTest({"../../../engine/components/tests/controllers_fixture.sql", "locks_fixture.sql"}) {}

  void SetUp() override {
    StartAs("tester");
    RegisterTestUser(db_, "tester", 1);
    // A condition that always fires and never lets its answer be kept.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.БезКэша", MakeCom<TRunController>([this](IParamValues* p) {
      ++uncachedRuns_;
      p->Set_Value("Результат", true);
      p->Set_Value("ЗапретитьКэшированиеРезультата", true);
    }));
  }

  static ComPtr<ILockSchema> Schema(const std::string& name) {
    auto schemas = ObjectFactory()->GetFactory(kLockSchemasFactoryName);
    return schemas->GetChild(name)->CreateObject(name).As<ILockSchema>();
  }

  ComPtr<ILayer> Open(const char* alias, std::function<void(ILayer&)> beforeOpen = {}) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    if (beforeOpen) beforeOpen(*layer);
    layer->Open(CoVariables::Create().Get(), false);
    return layer;
  }

  static std::vector<std::string> Names(const ComPtr<ILockSchema>& schema) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < schema->GetLockCount(); ++i) names.push_back(schema->GetLock(i)->GetName());
    return names;
  }

  int uncachedRuns_ = 0;
};

}  // namespace mv::testing
