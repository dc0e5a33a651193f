// Values crossing the COM boundary both ways, through nested collections.

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "engine/components/uComValueConversion.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {

class TFakeLayer;

// The automation object of a layer: it leads back to the engine layer.
class TFakeAutomationLayer : public ComImplements<TBaseObject, ILayerImplementator> {
 public:
  explicit TFakeAutomationLayer(ComPtr<IObject> layer) : layer_(std::move(layer)) {}
  Variant GetImplementator() override { return Variant(ComPtr<ILayerImplementator>(this)); }
  Variant GetNativeLayer() override { return Variant(layer_); }

 private:
  // This is an owning reference, so the automation object keeps its layer alive. The layer does
  // not hold the automation object in return, otherwise the two would keep each other alive for
  // good.
  ComPtr<IObject> layer_;
};

// The engine side of the pair. Each request makes a new automation object, so tests check for its
// interface and that it differs from the layer, and compare identity only on the layer.
class TFakeLayer : public ComImplements<TBaseObject, ILayerImplementator> {
 public:
  Variant GetImplementator() override {
    return Variant(ComPtr<ILayerImplementator>(MakeCom<TFakeAutomationLayer>(ComPtr<IObject>(this))));
  }
  Variant GetNativeLayer() override { return Variant(ComPtr<IObject>(this)); }
};

// Supplies its own outside value, so a conversion that passed the object itself instead of asking
// it would be noticed.
class TSelfConverting : public ComImplements<TBaseObject, IComValueSource> {
 public:
  Variant GetComValue() override { return Variant("снаружи"); }
};

// The result owns nothing. It is meant to go straight into a query or a comparison, while the
// value or another holder keeps the object alive.
IUnknown* Unknown(const Variant& value) { return value.AsUnknown().Get(); }

// One value of each sort goes out and comes back: a layer, a nested collection, a number, a date
// and a null. Both directions are checked because layers and collections change their form on the
// way, while the rest must come through unchanged.
TEST(ComValueConversion, ParametersCrossAsVariablesAndComeBackAsParameters) {
  auto layer = MakeCom<TFakeLayer>();
  auto nested = MakeCom<TParamValues>();
  nested->Set_AsInteger("Глубина", 2);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<IObject>(layer)));
  params->Set_Value("Вложенные", Variant(ComPtr<IParamValues>(nested)));
  params->Set_AsInteger("Число", 7);
  // The fractional part would be lost by a conversion that went through whole numbers, and the
  // identity checks below would show it.
  params->Set_Value("Дата", Variant::FromDate(45658.5));
  // The null counts as a value of its own: five names have to arrive, and this one has to read as
  // Null instead of being dropped.
  params->Set_Value("Пусто", Variant::Null());

  ComPtr<IVariables> outside = ParamValuesToVariables(params.Get());
  ASSERT_EQ(outside->Count(), 5);
  EXPECT_EQ(outside->NameAt(0), "Слой") << "the parameters' order is kept";
  auto automation = QueryAs<ILayerImplementator>(Unknown(outside->Get("Слой")));
  ASSERT_TRUE(automation);
  EXPECT_FALSE(SameObject(automation.Get(), static_cast<IObject*>(layer.Get()))) << "the layer's automation object";
  auto nestedOutside = outside->Get("Вложенные").AsInterface<IVariables>();
  ASSERT_TRUE(nestedOutside) << "a nested collection crosses as a nested variables collection";
  EXPECT_EQ(nestedOutside->Get("Глубина").AsInt32(), 2);
  EXPECT_TRUE(outside->Get("Число").Identical(Variant(int32_t{7})));
  EXPECT_TRUE(outside->Get("Дата").Identical(Variant::FromDate(45658.5)));
  EXPECT_TRUE(outside->Get("Пусто").IsNull());

  // The layer is recovered by asking the automation object for its native layer, so the same
  // engine object has to come back and not a wrapper around the wrapper.
  ComPtr<IParamValues> back = VariablesToParamValues(outside.Get());
  EXPECT_TRUE(SameObject(Unknown(back->Get_Value("Слой")), static_cast<IObject*>(layer.Get())))
      << "the automation object gives back the engine layer";
  auto nestedBack = back->Get_Value("Вложенные").AsInterface<IParamValues>();
  ASSERT_TRUE(nestedBack);
  EXPECT_EQ(nestedBack->Get_AsInteger("Глубина"), 2);
  EXPECT_TRUE(back->Get_Value("Число").Identical(Variant(int32_t{7})));
  EXPECT_TRUE(back->Get_Value("Дата").Identical(Variant::FromDate(45658.5)));
  EXPECT_TRUE(back->Get_Value("Пусто").IsNull());
}

TEST(ComValueConversion, ExistingCollectionsAreFilledInPlace) {
  // This collection already sits in the target under the name that the parameters also use, so the
  // conversion has to fill it instead of putting a new one in its place.
  ComPtr<IVariables> scriptOwn = CoVariables::Create();
  scriptOwn->Set("Старое", Variant(int32_t{1}));
  ComPtr<IVariables> outside = CoVariables::Create();
  outside->Set("Контекст", Variant(scriptOwn));
  auto context = MakeCom<TParamValues>();
  context->Set_AsString("Год", "2025");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Контекст", Variant(ComPtr<IParamValues>(context)));

  // With a target given, nested collections are matched by name. The year is added to the script's
  // collection and the value that was there before stays, so filling merges and does not clear.
  ParamValuesToVariables(params.Get(), outside);
  EXPECT_EQ(outside->Get("Контекст").AsInterface<IVariables>().Get(), scriptOwn.Get())
      << "the script keeps seeing its own collection";
  EXPECT_EQ(scriptOwn->Get("Год").AsString(), "2025");
  EXPECT_TRUE(scriptOwn->Has("Старое"));

  scriptOwn->Set("Ответ", Variant("готово"));
  // The engine's own parameters are the target on the way back. The answer written by the script
  // has to appear in the nested collection the engine already holds, since others may refer to
  // that object.
  ComPtr<IParamValues> returned = VariablesToParamValues(outside.Get(), params);
  EXPECT_EQ(returned.Get(), static_cast<IParamValues*>(params.Get()));
  EXPECT_EQ(params->Get_Value("Контекст").AsInterface<IParamValues>().Get(), static_cast<IParamValues*>(context.Get()))
      << "coming back updates the engine's own collection and keeps its identity";
  EXPECT_EQ(context->Get_AsString("Ответ"), "готово");
}

TEST(ComValueConversion, MapsValueSourcesAndOtherValues) {
  auto layer = MakeCom<TFakeLayer>();
  auto map = MakeCom<TInterfaceMap>();
  map->Put("Слой", ComPtr<IUnknown>(static_cast<IObject*>(layer.Get())));
  // The temporary parameter collection lives to the end of this statement; from then on the map's
  // own reference keeps it alive.
  map->Put("Параметры", ComPtr<IUnknown>(static_cast<IParamValues*>(MakeCom<TParamValues>().Get())));
  ComPtr<IVariables> fromMap = InterfaceMapToVariables(map.Get());
  ASSERT_EQ(fromMap->Count(), 2);
  EXPECT_TRUE(QueryAs<ILayerImplementator>(Unknown(fromMap->Get("Слой"))));
  EXPECT_TRUE(fromMap->Get("Параметры").AsInterface<IVariables>());
  EXPECT_TRUE(NativeToComVariant(Variant(ComPtr<IObject>(map))).AsInterface<IVariables>())
      << "an interface map crosses as a variables collection";

  EXPECT_EQ(NativeToComVariant(Variant(ComPtr<IObject>(MakeCom<TSelfConverting>()))).AsString(), "снаружи");
  // An object with neither a layer interface nor an outside value of its own goes through both
  // directions as the same object.
  ComPtr<IObject> plain = MakeCom<TBaseObject>();
  EXPECT_EQ(Unknown(NativeToComVariant(Variant(plain))), Unknown(Variant(plain)));
  EXPECT_EQ(Unknown(ComToNativeVariant(Variant(plain))), Unknown(Variant(plain)));
  EXPECT_TRUE(ComToNativeVariant(Variant("строка")).Identical(Variant("строка")));
  // An empty value stays Empty and does not turn into Null.
  EXPECT_TRUE(NativeToComVariant(Variant()).IsEmpty());
}

// The collections refuse to hold themselves (uValueCollections.h), but an interface map holds
// whatever it is given, so a conversion still meets collections that hold themselves through one.
TEST(ComValueConversion, ACollectionHoldingItselfIsRefusedWithTheWayRound) {
  // Turns a conversion into one text, the error's message or a fixed word for success, so that
  // both outcomes can be compared in a single expectation.
  const auto refusal = [](const std::function<void()>& convert) {
    try {
      convert();
    } catch (const EBaseException& e) {
      return std::string(e.what());
    }
    return std::string("converted");
  };
  auto params = MakeCom<TParamValues>();
  auto map = MakeCom<TInterfaceMap>();
  params->Set_Value("Число", 1);
  params->Set_Value("Карта", Variant(ComPtr<IInterfaceMap>(map)));
  // The map leads back to the collection that holds it. The message lists the names walked from
  // the starting collection until it is met again: first the map, then the entry inside it.
  map->Put("Сам", params.As<IUnknown>());
  EXPECT_EQ(refusal([&] { ParamValuesToVariables(params.Get()); }), "Коллекция значений содержит саму себя: Карта.Сам");
  // Clearing the map breaks the ring of references; reference counts alone would not free objects
  // that hold each other.
  map->Clear();

  auto outer = MakeCom<TParamValues>();
  auto inner = MakeCom<TParamValues>();
  auto between = MakeCom<TInterfaceMap>();
  outer->Set_Value("А", Variant(ComPtr<IParamValues>(inner)));
  inner->Set_Value("Карта", Variant(ComPtr<IInterfaceMap>(between)));
  between->Put("Б", outer.As<IUnknown>());
  // The walk starts at the inner collection, so the path begins with its map, goes through the
  // entry to the outer one and ends with the name under which that one holds the inner collection.
  EXPECT_EQ(refusal([&] { NativeToComVariant(Variant(ComPtr<IParamValues>(inner))); }),
            "Коллекция значений содержит саму себя: Карта.Б.А");
  between->Clear();
  // With the ring gone, the outer collection holds the inner one under two names. A check that
  // refused every collection seen before would fail here; just those on the current way down
  // count.
  outer->Set_Value("Ещё", Variant(ComPtr<IParamValues>(inner)));
  EXPECT_EQ(refusal([&] { ParamValuesToVariables(outer.Get()); }), "converted")
      << "the same collection twice side by side is no cycle";

  auto variables = CoVariables::Create();
  auto other = CoVariables::Create();
  variables->Set("Другие", Variant(other));
  // The path starts with the name about to be set and follows the existing entry back to the
  // receiver. The refused entry is not stored, which is why the conversion after it succeeds.
  EXPECT_EQ(refusal([&] { other->Set("Первые", Variant(variables)); }),
            "Коллекция значений содержит саму себя: Первые.Другие")
      << "a variables collection does not take the cycle a conversion would meet";
  EXPECT_EQ(refusal([&] { VariablesToParamValues(variables.Get()); }), "converted");

  // Nesting through maps, which do not count how deep they hold.
  auto deepest = MakeCom<TParamValues>();
  // Each turn wraps the previous collection in a map and that map in a new parameter collection.
  // After 300 turns the parameter collections alone pass the limit of 200, whether or not the maps
  // are counted.
  for (int i = 0; i < 300; ++i) {
    auto holder = MakeCom<TInterfaceMap>();
    holder->Put("В", deepest.As<IUnknown>());
    auto outer = MakeCom<TParamValues>();
    outer->Set_Value("В", Variant(ComPtr<IInterfaceMap>(holder)));
    deepest = outer;
  }
  // Searching backwards from position 0 can match just at the start, so 0 means the message begins
  // with this text. The long rest of the path is not compared.
  EXPECT_EQ(refusal([&] { ParamValuesToVariables(deepest.Get()); }).rfind(
                "Слишком глубокая вложенность коллекций значений (больше 200): В.В.", 0),
            0u);
}

}  // namespace
