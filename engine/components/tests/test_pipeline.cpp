/*
 * Checks how TPipeline2 orders its steps, which step sets it refuses, and how values move between
 * steps during a run. Steps turns short Step records into step definitions with input mappings,
 * and Order builds a pipeline from them and reads its keys without executing it. The run tests
 * register small controllers by name and observe them through captured variables. Controllers must
 * be registered before a pipeline naming them is built, because names are resolved at creation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/uPipeline2.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uOrvantaExceptions.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
struct Step {
  std::string identifier;
  int32_t priority = 0;
  // Source names of the step's input mappings ("Параметр<Источник:Итог").
  std::vector<std::string> readsFrom;
  // SetUp registers this controller with an empty body, so cases that are only about order need
  // not name one.
  std::string controller = "Тест.Пустой";
};

ComPtr<IList> Steps(const std::vector<Step>& steps) {
  auto list = MakeCom<TArrayList>();
  for (const auto& step : steps) {
    auto def = MakeCom<TPipelineControllerDefImpl>(step.controller, step.identifier, step.priority);
    // Each source becomes an input mapping that takes "Итог" of that source into the step's own
    // "Вход". Such a mapping is what makes one step depend on another.
    for (const auto& source : step.readsFrom)
      def->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Вход", "", pdIn, "Итог", source));
    list->Add(ComPtr<IPipelineStepDef>(def));
  }
  return list;
}

// Ordering happens while the pipeline is being constructed, so exceptions for bad step sets come
// straight out of this helper.
std::vector<std::string> Order(const std::vector<Step>& steps) {
  return MakeCom<TPipeline2>(Steps(steps).Get(), nullptr)->StepKeys();
}

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Register("Тест.Пустой", [](IParamValues*) {});
  }
  void TearDown() override { FreeGlobalVars(); }
  // Bodies may capture test locals by reference, so a registered controller must not be run after
  // its test body has ended.
  static void Register(const std::string& name, std::function<void(IParamValues*)> body) {
    ControllersFactory()->Registrator()->RegisterInstance(name, MakeController(std::move(body)));
  }
};
}  // namespace

TEST_F(PipelineTest, StepsRunByPriorityThenDependencies) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> order;
  };
  // In the first case the priorities are 1, 3, 2 and 3: b and d share the highest and keep their
  // placement, then come c and a. In the second, A would lead with 10 but reads from B, so B is
  // pulled ahead of it despite its priority of 1.
  const std::vector<Case> cases = {
      {"higher priority first, equal priorities keep their order",
       {{"a", 1}, {"b", 3}, {"c", 2}, {"d", 3}},
       {"b", "d", "c", "a"}},
      {"a step runs after the step it reads from", {{"A", 10, {"B"}}, {"B", 1}}, {"B", "A"}},
      {"source names compare without regard to case", {{"A", 10, {"шаг"}}, {"ШАГ", 1}}, {"ШАГ", "A"}},
      {"sources that name no step create no dependency",
       {{"A", 2, {"Контейнер", "Параметры"}}, {"B", 1}},
       {"A", "B"}},
      {"a chain resolves through every link", {{"A", 3, {"B"}}, {"B", 2, {"C"}}, {"C", 1}}, {"C", "B", "A"}},
      {"unnamed steps are numbered in placement order", {{"", 0}, {"", 0}, {"", 0}}, {"_1", "_2", "_3"}},
      {"an unnamed step placed third is _3", {{"x", 2}, {"y", 2}, {"", 1}}, {"x", "y", "_3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Order(c.steps), c.order) << c.what;
}

TEST_F(PipelineTest, CyclesAndAmbiguousStepsAreRefusedAtCreation) {
  EXPECT_THROW(Order({{"A", 0, {"B"}}, {"B", 0, {"A"}}}), EPipelineCycleDefined);
  // Source names ignore case, so "a" means step A itself and the cycle has a single member.
  EXPECT_THROW(Order({{"A", 0, {"a"}}}), EPipelineCycleDefined);
  // A reads from C, C from B and B from A, so the cycle closes only at the third link.
  EXPECT_THROW(Order({{"A", 0, {"C"}}, {"B", 0, {"A"}}, {"C", 0, {"B"}}}), EPipelineCycleDefined);
  try {
    Order({{"A", 0, {"B"}}, {"B", 0, {"A"}}});
  } catch (const EPipelineCycleDefined& e) {
    EXPECT_STREQ(e.what(), "[неизвестный контроллер]");
  }
  // These identifiers differ only in case, so a source naming either one could mean both.
  EXPECT_THROW(Order({{"Шаг", 1}, {"шаг", 2}}), EIllegalArgumentException);
  // The controller name is looked up while the pipeline is built, so an unknown one fails before
  // any step runs.
  EXPECT_THROW(Order({{"A", 0, {}, "Тест.НетТакого"}}), EControllerNotRegistered);
}

TEST_F(PipelineTest, ALongDependencyChainIsOrderedWithoutDeepRecursion) {
  constexpr int kSteps = 100000;
  std::vector<Step> steps;
  steps.reserve(kSteps);
  // Each step reads from the next one and the last reads from nothing. All priorities are equal,
  // so placement alone would put s0 first, and the dependencies must turn the whole order round.
  for (int i = 0; i < kSteps; ++i)
    steps.push_back({"s" + std::to_string(i), 0, i + 1 < kSteps ? std::vector<std::string>{"s" + std::to_string(i + 1)}
                                                                 : std::vector<std::string>{}});
  const auto order = Order(steps);
  // Stops the test on a wrong size, since front and back may not be called on an empty vector.
  ASSERT_EQ(order.size(), static_cast<size_t>(kSteps));
  EXPECT_EQ(order.front(), "s" + std::to_string(kSteps - 1));
  EXPECT_EQ(order.back(), "s0");
}

TEST_F(PipelineTest, StepsExchangeValuesThroughTheirOwnCollections) {
  Register("Тест.Сорок", [](IParamValues* p) { p->Set_AsInteger("Итог", 40); });
  std::vector<std::string> seen;
  Register("Тест.Плюс2", [&](IParamValues* p) {
    // Records "нет" when no input arrived, which tells a source that never set its value apart
    // from one that set a number.
    seen.push_back(p->HasValue("Вход") ? p->Get_Value("Вход").AsString() : "нет");
    p->Set_AsInteger("Итог", p->HasValue("Вход") ? p->Get_AsInteger("Вход") + 2 : -1);
  });
  // "второй" reads "первый"; "третий" reads a value "пустой" never set.
  auto steps = Steps({{"второй", 5, {"Первый"}, "Тест.Плюс2"},
                      {"первый", 1, {}, "Тест.Сорок"},
                      {"третий", 0, {"пустой"}, "Тест.Плюс2"},
                      {"пустой", 9}});
  auto pipeline = MakeCom<TPipeline2>(steps.Get(), nullptr);
  auto params = MakeCom<TParamValues>();
  // A marker under the same name the steps write to; if a step wrote into the pipeline's own
  // collection, the 7 would be replaced.
  params->Set_AsInteger("Итог", 7);
  pipeline->Execute(params.Get());

  // The run order is "пустой", "первый", "второй", "третий": priority 9 goes first, and "второй"
  // with 5 has to wait for "первый". Only the last two steps record, one seeing 40 and the other
  // no input.
  EXPECT_EQ(seen, (std::vector<std::string>{"40", "нет"}));
  EXPECT_EQ(params->Get_AsInteger("Итог"), 7) << "steps write their own collections, not the pipeline's";
  // The run places its parameters under these two names only while it lasts; afterwards both read
  // as Null.
  EXPECT_TRUE(params->Get_Value(kPipelineParamsName).IsNull());
  EXPECT_TRUE(params->Get_Value(kPipelineControllerParamsName).IsNull());

  seen.clear();
  pipeline->Execute(params.Get());
  EXPECT_EQ(seen, (std::vector<std::string>{"40", "нет"})) << "every run starts with empty step collections";
}

TEST_F(PipelineTest, AStepErrorEndsTheRunAndClearsTheRunParameters) {
  int laterRuns = 0;
  Register("Тест.Ошибка", [](IParamValues*) { throw EIllegalArgumentException("Тест", "сбой шага"); });
  Register("Тест.Счётчик", [&](IParamValues*) { ++laterRuns; });
  // The failing step has the higher priority, so it runs first and the counter shows whether
  // anything followed it.
  auto steps = Steps({{"a", 2, {}, "Тест.Ошибка"}, {"b", 1, {}, "Тест.Счётчик"}});
  auto pipeline = MakeCom<TPipeline2>(steps.Get(), nullptr);
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(pipeline->Execute(params.Get()), EIllegalArgumentException);
  EXPECT_EQ(laterRuns, 0);
  // The run parameters must be removed on the error path too, or the caller's collection would
  // keep them after the exception.
  EXPECT_TRUE(params->Get_Value(kPipelineParamsName).IsNull());
  EXPECT_TRUE(params->Get_Value(kPipelineControllerParamsName).IsNull());
}

TEST_F(PipelineTest, StepsReadAndWriteTheOwnerThroughTheContainerSource) {
  Register("Тест.Удвоить", [](IParamValues* p) { p->Set_AsInteger("Итог", p->Get_AsInteger("Число") * 2); });
  auto owner = MakeCom<TParamValues>();
  owner->Set_AsInteger("Число", 21);
  auto step = MakeCom<TPipelineControllerDefImpl>("Тест.Удвоить", "шаг", 0);
  step->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Число", "", pdIn, "Число", "Контейнер"));
  // An output mapping works the other way round: the step's "Итог" is stored in the owner as
  // "Результат". With 21 in the owner the step computes 42.
  step->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Итог", "", pdOut, "Результат", "Контейнер"));
  auto list = MakeCom<TArrayList>();
  list->Add(ComPtr<IPipelineStepDef>(step));
  // The owner is given when the pipeline is created, and the collection passed to Execute is a
  // separate, temporary one.
  MakeCom<TPipeline2>(list.Get(), owner)->Execute(MakeCom<TParamValues>().Get());
  EXPECT_EQ(owner->Get_AsInteger("Результат"), 42);
}
