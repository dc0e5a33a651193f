// Cost of firing an event on an evented object with 0, 1 and 10 connected handlers.

#include <benchmark/benchmark.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;

namespace {
class TCounter : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override { benchmark::DoNotOptimize(++calls_); }

 private:
  int64_t calls_ = 0;
};

void FireEvent(benchmark::State& state) {
  auto object = MakeCom<TEventedObject>();
  for (int64_t i = 0; i < state.range(0); ++i) object->ConnectController("ПослеОткрытияДанныхСлоя", MakeCom<TCounter>());
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", 1);
  for (auto _ : state) object->FireEvent("ПослеОткрытияДанныхСлоя", params.Get());
}
BENCHMARK(FireEvent)->Arg(0)->Arg(1)->Arg(10);

// An event nobody listens to on an object whose other events have handlers (a layer's usual case).
void FireUnconnectedEvent(benchmark::State& state) {
  auto object = MakeCom<TEventedObject>();
  for (const char* name : {"ДоПринятияИзменений", "ПослеПринятияИзменений", "СмещениеКурсора", "НоваяЗапись",
                           "ДоСохраненияИзменений", "ПолучениеОграниченийДляСлоя", "ПередачаПараметров",
                           "ДобавлениеПараметровВКонтектСлоя"})
    object->ConnectController(name, MakeCom<TCounter>());
  auto params = MakeCom<TParamValues>();
  for (auto _ : state) object->FireEvent("ПослеОткрытияДанныхСлоя", params.Get());
}
BENCHMARK(FireUnconnectedEvent);
}  // namespace

BENCHMARK_MAIN();
