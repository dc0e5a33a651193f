// What a layer's events cost when nobody listens: an event fired on a layer against the same
// event on a bare evented object, and a post on a layer's data against a post on a plain set.

#include <benchmark/benchmark.h>

#include "engine/layer/tests/uTestLayerDescription.h"
#include "engine/layer/tests/uTestProject.h"
#include "engine/layer/uLayer.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// Events a working layer usually has handlers for.
constexpr const char* kConnectedEvents[] = {"ДоПринятияИзменений",          "ПослеПринятияИзменений",
                                            "СмещениеКурсора",              "НоваяЗапись",
                                            "ДоСохраненияИзменений",        "ПолучениеОграниченийДляСлоя",
                                            "ПередачаПараметров",           "ДобавлениеПараметровВКонтектСлоя"};

void ConnectUsualHandlers(IEventedObject& object) {
  for (const char* name : kConnectedEvents) object.ConnectController(name, mv::testing::MakeController([](IParamValues*) {}));
}

// One layer for the whole program (reading its description takes a database).
TLayer& SharedLayer() {
  static TestDatabase db(mv::testing::kTestLayerFixture);
  static ComPtr<TLayer> layer = [] {
    // A new record draws its ID from the project's generators.
    ObjectFactory()->RegisterObject("TLayersManager",
                                    MakeCom<mv::testing::TManagerStub>(MakeCom<mv::testing::TGeneratorProject>()));
    auto queryManager = MakeCom<TQueryManager>(db.Settings());
    auto made = TLayer::Create(mv::testing::ReadTestLayerDescription(queryManager), false, 0);
    made->GetData()->Open();
    made->GetData()->Append();
    made->GetData()->Post();
    return made;
  }();
  return *layer;
}

void BM_UnheardEventBaseline(benchmark::State& state) {
  auto object = MakeCom<TEventedObject>();
  ConnectUsualHandlers(*object);
  auto params = MakeCom<TParamValues>();
  for (auto _ : state) object->FireEvent("ПослеОткрытияДанныхСлоя", params.Get());
}
BENCHMARK(BM_UnheardEventBaseline);

void BM_UnheardEvent(benchmark::State& state) {
  auto prototype = TLayer::CreateFromPrototype(&SharedLayer(), nullptr);
  ConnectUsualHandlers(*prototype);
  auto params = MakeCom<TParamValues>();
  for (auto _ : state) prototype->FireEvent("ПослеОткрытияДанныхСлоя", params.Get());
}
BENCHMARK(BM_UnheardEvent);

void BM_PostBaseline(benchmark::State& state) {
  TStaticSet set;
  set.AssignFields(*SharedLayer().GetData());
  set.Open();
  set.Append();
  set.Post();
  for (auto _ : state) {
    set.Edit();
    set.FieldByName("Сумма").SetAsFloat(1);
    set.Post();
  }
}
BENCHMARK(BM_PostBaseline);

// The same edit on the layer's data: the dataset actions pass through the customizer and the
// layer, which fire nothing, and the defaults are filled before each post.
void BM_Post(benchmark::State& state) {
  TStaticSet& data = *SharedLayer().GetData();
  for (auto _ : state) {
    data.Edit();
    data.FieldByName("Сумма").SetAsFloat(1);
    data.Post();
  }
}
BENCHMARK(BM_Post);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_UnheardEvent", "BM_UnheardEventBaseline");
    reporter.PrintRatio("BM_Post", "BM_PostBaseline");
  });
}
