// Controller-call condition texts: compiled, then evaluated against a caller with a container.

#include "controllers/uCompileControllerCondition.h"
#include "engine/components/uControllersStd.h"
#include "fuzz/uFuzzInput.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

using namespace mv;

namespace {
// Does nothing when called, so it can stand in both for the warning controller and for the
// caller's target.
class TQuiet : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override {}
};

struct TFixture {
  TFixture() {
    RegisterCompileControllerCondition();
    ControllersFactory()->Registrator()->RegisterInstance("Платформа.Подсказки.ПоказатьПредупреждение", MakeCom<TQuiet>());
    container->Set_Value("a", 1);
    container->Set_Value("b", "текст");
    params->Set_Value("Имя", "ёж");
  }
  ComPtr<IParamValues> container = MakeCom<TParamValues>();
  ComPtr<IParamValues> params = MakeCom<TParamValues>();
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept, so the registrations run once per process and all inputs
  // share the same two collections.
  static TFixture fixture;
  fuzz::Refusable([&] {
    // A new caller for each input keeps conditions from piling up. If AddCondition refuses the
    // text, both evaluations are skipped.
    auto caller = MakeCom<TStdControllerCaller>(fixture.container, "", MakeCom<TQuiet>());
    caller->AddCondition(fuzz::InputText(data, size));
    caller->CheckCondition(fixture.params.Get());
    caller->ConditionValue(fixture.params.Get());
  });
  return 0;
}
