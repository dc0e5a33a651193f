// The variables object over a variables collection, a new layer's context and copying one
// passed parameter.

#include <gmock/gmock.h>

#include "engine/components/uVariablesUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Adds the pairs in the order given, which the hash and text tests depend on. The wrapper is
// created without a collection and so fills one of its own.
ComPtr<TVariablesObject> Wrap(std::initializer_list<std::pair<const char*, Variant>> values) {
  auto wrapper = MakeCom<TVariablesObject>();
  for (const auto& [name, value] : values) wrapper->Set_Value(name, value);
  return wrapper;
}

TEST(VariablesObject, ReadsAndWritesTheCollectionItWraps) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.LayerRef", Variant(int32_t{12}));
  auto wrapper = MakeCom<TVariablesObject>(context);
  // Names match in any letter case, and the dot is part of a single name here, not a step into
  // another object. Names() still gives the spelling used when the value was first set.
  EXPECT_EQ(wrapper->Get_AsInteger("$layer.layerref"), 12);
  wrapper->Set_AsString("Год", "2025");
  wrapper->Set_AsBoolean("Флаг", true);
  EXPECT_EQ(context->Get("Год").AsString(), "2025") << "the collection is held by reference, never copied";
  EXPECT_THAT(wrapper->Names(), ElementsAre("$Layer.LayerRef", "Год", "Флаг"));
  EXPECT_EQ(wrapper->GetNames(), "$Layer.LayerRef,Год,Флаг");
  EXPECT_EQ(wrapper->GetCount(), 3);
  // Removing and clearing act on the shared collection, which is why the results are checked
  // through the context.
  wrapper->RemoveValue("Флаг");
  EXPECT_FALSE(context->Has("Флаг"));
  EXPECT_TRUE(wrapper->HasValue("ГОД"));
  wrapper->Clear();
  EXPECT_EQ(context->Count(), 0);
  EXPECT_TRUE(MakeCom<TVariablesObject>(ComPtr<IVariables>())->Variables()) << "no collection gives a new one";
}

// Two collections are equal when they have the same names with equal values, whatever the order of
// adding. Plain values compare as texts, so the number 2025 equals "2025", while interfaces must
// be the very same object.
TEST(VariablesObject, EqualityComparesTextsAndInterfacesByIdentity) {
  ComPtr<IObject> layer = MakeCom<TBaseObject>();
  ComPtr<IObject> otherLayer = MakeCom<TBaseObject>();
  auto base = Wrap({{"Год", Variant("2025")}, {"Слой", Variant(layer)}});
  // Each unequal row differs from the base in one respect. The last one contains both base values
  // plus a third, so finding every base value in the other collection is not enough.
  struct Case {
    const char* what;
    ComPtr<IParamValues> other;
    bool equal;
  } cases[] = {
      {"same texts, same interface", Wrap({{"Слой", Variant(layer)}, {"Год", Variant(int32_t{2025})}}), true},
      {"plain parameters alike",
       ComPtr<IParamValues>(MakeCom<TParamValues>(std::vector<std::string>{"год", "слой"},
                                                  std::vector<Variant>{Variant("2025"), Variant(layer)})),
       true},
      {"same texts, another interface", Wrap({{"Год", Variant("2025")}, {"Слой", Variant(otherLayer)}}), false},
      {"a text where this one holds an interface", Wrap({{"Год", Variant("2025")}, {"Слой", Variant("Слой")}}), false},
      {"one value more", Wrap({{"Год", Variant("2025")}, {"Слой", Variant(layer)}, {"Еще", Variant(1)}}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(base->Equals(c.other.As<IObject>().Get()), c.equal) << c.what;
  // The reverse of the table's text case: the kinds must be compared from both sides, or equality
  // would depend on which collection is asked.
  EXPECT_FALSE(Wrap({{"Год", Variant("2025")}, {"Слой", Variant("Слой")}})->Equals(base.Get()))
      << "an interface in the other collection where this one holds a text";
  EXPECT_FALSE(base->Equals(layer.Get())) << "an object that is no parameter collection";
  EXPECT_FALSE(base->Equals(nullptr));
}

// Equal collections must have equal hashes, and equality ignores order, so the hash must too. The
// same layer object is used in all three collections, which leaves the value of "А", 1 against 2,
// as the only difference in the last check.
TEST(VariablesObject, HashIgnoresTheOrderOfAdding) {
  ComPtr<IObject> layer = MakeCom<TBaseObject>();
  auto forward = Wrap({{"А", Variant(int32_t{1})}, {"Б", Variant("два")}, {"Слой", Variant(layer)}});
  auto backward = Wrap({{"Слой", Variant(layer)}, {"Б", Variant("два")}, {"А", Variant(int32_t{1})}});
  EXPECT_EQ(forward->HashCode(), backward->HashCode());
  EXPECT_NE(forward->HashCode(),
            Wrap({{"А", Variant(int32_t{2})}, {"Б", Variant("два")}, {"Слой", Variant(layer)}})->HashCode());
}

TEST(VariablesObject, TextShowsEveryValueInOrder) {
  EXPECT_EQ(MakeCom<TVariablesObject>()->ToString(), "");
  // "Вид" sorts before "Год", so this text proves that the order of adding is kept and names are
  // not sorted.
  EXPECT_EQ(Wrap({{"Год", Variant(int32_t{2025})}, {"Вид", Variant("план")}})->ToString(), "(Год=2025)(Вид=план)");
}

// A layer's events: "ПередачаПараметров" fills the new context.
class ContextForLayer : public ::testing::Test {
 protected:
  // The event class is registered in the process-wide object factory, from which
  // CreateContextForLayer obtains its event. TearDown also runs after the test that has already
  // removed the class, so removing an absent name must be harmless.
  void SetUp() override { RegisterAssignParamsDelegate(); }
  void TearDown() override { ObjectFactory()->UnregisterClass("System.AssignParamsEvent"); }
};

TEST_F(ContextForLayer, TheParameterPassingEventFillsTheNewContext) {
  ComPtr<IObject> layer = MakeCom<TBaseObject>();
  ComPtr<IVariables> layerContext = CoVariables::Create();
  layerContext->Set("$Version.Сборка", Variant(int32_t{3}));
  // Nothing is passed on by default: the handler does not name this value, so it must not appear
  // in the new context.
  layerContext->Set("Личное", Variant("не передается"));
  auto events = MakeCom<TEventedObject>();
  std::vector<ComPtr<IAssignParamsEvent>> seen;
  // The handler decides what is passed. It takes the event from the "ОписаниеПередачи" parameter
  // and copies names one at a time from the event's source to its target. Keeping the event in
  // seen allows its fields to be checked after the call returns.
  events->ConnectController("ПередачаПараметров", mv::testing::MakeController([&](IParamValues* p) {
                              auto event = QueryAs<IAssignParamsEvent>(p->Get_AsItf("ОписаниеПередачи").Get());
                              seen.push_back(event);
                              CopyAssignParam(event.Get(), "$Version.Сборка");
                              CopyAssignParam(event.Get(), "$Нет.Такого");
                            }));

  // The controller must be connected before this call, because the event is fired inside it and
  // the context comes back already filled.
  ComPtr<IVariables> context = CreateContextForLayer(layer.Get(), layerContext.Get(), events.Get());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]->GetObject().Get(), layer.Get());
  EXPECT_EQ(seen[0]->GetSourceParams().Get(), layerContext.Get());
  EXPECT_EQ(seen[0]->GetTargetParams().Get(), context.Get());
  EXPECT_EQ(seen[0]->GetAssignVariant(), 1);
  EXPECT_FALSE(seen[0]->GetRenameMapping());
  ASSERT_EQ(context->Count(), 1) << "a name the source lacks leaves the target unchanged";
  EXPECT_EQ(context->Get("$Version.Сборка").AsInt32(), 3);
}

TEST_F(ContextForLayer, FailsWithoutTheAssignParamsEvent) {
  // Undoes the registration made by SetUp, so the event object cannot be created.
  ObjectFactory()->UnregisterClass("System.AssignParamsEvent");
  auto events = MakeCom<TEventedObject>();
  try {
    // The temporary variables live until the end of the full statement, so the raw pointer stays
    // valid throughout the call. If no exception comes, FAIL on the next line ends the test.
    CreateContextForLayer(nullptr, CoVariables::Create().Get(), events.Get());
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("CreateContextForLayer: Не могу получить объект IAssignParamsEvent"));
  }
}

}  // namespace
