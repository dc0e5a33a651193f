// Cost of the component model's indirections beside direct C++ calls of the same controllers:
// a cached pipeline resolved by name in "System.Controllers" running 10 empty steps, and an
// event fired into a handler connection whose caller maps two parameters.

#include <benchmark/benchmark.h>

#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllerFactory.h"
#include "engine/components/uPipeline2.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;

namespace {
constexpr int kSteps = 10;

// One static instance serves both the pipeline's steps and the direct loop, so the two benchmarks
// run the same empty body and differ only in how they reach it.
ComPtr<IController> EmptyController() {
  static ComPtr<IController> empty = mv::testing::MakeController([](IParamValues*) {});
  return empty;
}

// "System.Controllers" as the engine registers it, holding a pipeline built before.
void RegisterCachedPipeline() {
  // The library may call a benchmark function several times while it settles the iteration count,
  // so each setup starts by clearing what an earlier one registered.
  FreeGlobalVars();
  RegisterEntityListFactory();
  RegisterControllersDef();
  ControllersFactory()->Registrator()->RegisterInstance("Бенч.Пусто", EmptyController());
  auto steps = MakeCom<TArrayList>();
  for (int i = 0; i < kSteps; ++i)
    steps->Add(ComPtr<IPipelineStepDef>(MakeCom<TPipelineControllerDefImpl>("Бенч.Пусто", "", 0)));
  ControllersFactory()->Registrator()->RegisterInstance(
      "Бенч.Конвейер", ComPtr<IController>(MakeCom<TPipeline2>(steps.Get(), nullptr)));
}

void CachedPipelineByName(benchmark::State& state) {
  RegisterCachedPipeline();
  auto params = MakeCom<TParamValues>();
  // The lookup by name is inside the timed loop on purpose: an iteration pays for one
  // CreateController and ten steps, while building the pipeline stays outside.
  for (auto _ : state) CreateController("Бенч.Конвейер")->Execute(params.Get());
  FreeGlobalVars();
}
BENCHMARK(CachedPipelineByName);

// The baseline for CachedPipelineByName: ten calls through a held pointer, with no lookup and no
// pipeline.
void TenDirectCalls(benchmark::State& state) {
  auto controller = EmptyController();
  auto params = MakeCom<TParamValues>();
  for (auto _ : state)
    for (int i = 0; i < kSteps; ++i) controller->Execute(params.Get());
}
BENCHMARK(TenDirectCalls);

// The common work of the next two benchmarks, which differ in how "А" and "Б" get their values.
ComPtr<IController> Adder() {
  return mv::testing::MakeController(
      [](IParamValues* p) { p->Set_AsInteger("Сумма", p->Get_AsInteger("А") + p->Get_AsInteger("Б")); });
}

void EventIntoConnection(benchmark::State& state) {
  FreeGlobalVars();
  ControllersFactory()->Registrator()->RegisterInstance("Бенч.Сложить", Adder());
  auto target = MakeCom<TEventedObject>();
  auto root = MakeCom<TParamValues>();
  root->Set_Value("Цель", Variant(ComPtr<IEventedObject>(target)));
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ObjectPath("Цель");
  definition->Set_ConnectionPointName("Событие");
  definition->Set_ControllerName("Бенч.Сложить");
  // "А" is taken from the event's parameter "Х" and "Б" is the constant 2, so with "Х" = 40 the
  // controller computes 42.
  definition->Get_ParamMappings()->AddAll(ParseParamsMappingText("А<Параметры:Х,Б<Константа:2").Get());
  auto definitions = MakeCom<TArrayList>();
  definitions->Add(ComPtr<IControllerConnectionDef>(definition));
  // Connecting happens once, before the loop; only the firing is timed.
  auto connections = ConnectControllers(root.Get(), nullptr, definitions.Get(), false);
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Х", 40);
  for (auto _ : state) target->FireEvent("Событие", params.Get());
  FreeGlobalVars();
}
BENCHMARK(EventIntoConnection);

void DirectCallWithTwoParameters(benchmark::State& state) {
  auto controller = Adder();
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Х", 40);
  for (auto _ : state) {
    // Does by hand what the mapping text does for the connection. "Б" is set as the text "2",
    // which Get_AsInteger reads as a number, so the sum is 42 here too.
    params->Set_Value("А", params->Get_Value("Х"));
    params->Set_Value("Б", "2");
    controller->Execute(params.Get());
  }
}
BENCHMARK(DirectCallWithTwoParameters);
}  // namespace

BENCHMARK_MAIN();
