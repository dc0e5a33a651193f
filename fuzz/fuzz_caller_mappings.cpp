// Parameter mapping texts of controller callers: parsed, then a call through them, reading and
// writing the container, the event's parameters and the other sources. The container holds no
// other object, so the only way to a reference cycle is an object made to hold itself.

#include "engine/components/uControllersStd.h"
#include "fuzz/uFuzzInput.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {
// Answers every parameter it was given under "Результат" and "Выход".
class TEcho : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    if (!params) return;
    params->Set_Value("Результат", 1);
    params->Set_Value("Выход", "ответ");
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::InputText(data, size);
  fuzz::Refusable([&] { ParseParamsMappingText(text); });
  auto container = MakeCom<TParamValues>();
  container->Set_Value("Номер", 7);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Имя", "x");
  fuzz::Refusable([&] {
    auto caller = MakeCom<TStdControllerCaller>(container, text, MakeCom<TEcho>());
    caller->Execute(params.Get());
  });
  // Neither collection may end up holding itself: the leak checker sees them freed here.
  return 0;
}
