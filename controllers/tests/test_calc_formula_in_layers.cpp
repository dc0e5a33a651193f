// The formula value parser over the solver's budget database: the calculated layer it builds once
// per formula, the contexts it takes, the aspects it attaches, and the restriction it passes on.

#include <gmock/gmock.h>

#include "controllers/uCalcFormulaCalcField.h"
#include "controllers/uCalcFormulaInLayers.h"
#include "controllers/uDownUserConditionToSource.h"
#include "controllers/uLayerControllersCatalogue.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/fields/tests/uSolverFixture.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// Over the test data this gives 3400.5, which is the 1700 of kind 1 plus the 1700.5 of kind 2. The
// text also ends up in the layer's alias, so changing a single character means another prototype.
constexpr const char* kTotal = "Сумма(\"Бюджет.Расходы\", \"Сумма\", \"\")";
// The kind isn't written in the formula but is looked up by the name ВидОтбора during calculation,
// so the result shows whether the context got through.
constexpr const char* kTotalOfKind = "СуммаЕсли(\"Бюджет.Расходы\", \"Сумма\", \"\", \"Вид = Вычислить(ВидОтбора)\")";

// An aspect as the aspect controller hands it back: "Объект" is the object it is attached to.
class TTestAspect : public ComImplements<TBaseObject> {
 public:
  // Starts with an object attached, so finding it empty after a parse proves that the parser wrote
  // to it; an empty start would prove nothing.
  ComPtr<IUnknown> object = MakeCom<TBaseObject>();

 protected:
  // Extends the base table with "Объект" for reading and writing, which lets the aspect be
  // attached and detached by property name alone.
  const PropertyTable& Properties() const override {
    static const PropertyTable table = PropertyTable(TBaseObject::Properties())
                                           .Add<TTestAspect>(
                                               "Объект", pkObject, [](TTestAspect& a) { return a.object; },
                                               [](TTestAspect& a, const Variant& v) { a.object = v.AsInterface<IUnknown>(); });
    return table;
  }
};

class CalcFormulaInLayersTest : public mv::testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    parser_ = CreateObjectAs<IValueParser>(kCalcFormulaInLayersController, nullptr, ControllersFactory().Get());
    ASSERT_TRUE(parser_) << "the layers manager registers the formula parser";
  }
  // Lets go of the parser before the base fixture tears down, so that it doesn't outlive what it
  // was created from.
  void TearDown() override {
    parser_.Reset();
    SolverTest::TearDown();
  }
  // The alias is built from a fixed prefix, the field type, the aggregate function and the
  // formula. "4SUM" matches the default settings; type 2 with MAX gives "2MAX" in the same place.
  static std::string AliasOf(const std::string& formula) { return "ФормулыВычислений.Авто.4SUM" + formula; }

  ComPtr<IValueParser> parser_;
};

TEST_F(CalcFormulaInLayersTest, TheFormulaIsCalculatedThroughOnePrototypeOfItsAlias) {
  // Makes sure no earlier step has left a prototype, so the one found below was built by this
  // parse.
  EXPECT_FALSE(manager_->FindPrototype(Variant(AliasOf(kTotal))));
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotal, nullptr).AsDouble(), 3400.5);
  ComPtr<ILayer> prototype = manager_->FindPrototype(Variant(AliasOf(kTotal)));
  ASSERT_TRUE(prototype);
  EXPECT_LT(prototype->GetLayerID(), 0) << "a temporary ID";
  EXPECT_TRUE(prototype->IsCalculatedLayer());
  ComPtr<ILayerFieldsDescription> fields = prototype->GetDescription()->Fields();
  fields->FindByName("Result");
  EXPECT_EQ(fields->Get_FieldType(), 4);
  EXPECT_EQ(fields->Get_FieldRole(), 3);
  EXPECT_EQ(fields->Get_AggregateFunc(), "SUM");

  EXPECT_DOUBLE_EQ(parser_->Parse(kTotal, nullptr).AsDouble(), 3400.5);
  EXPECT_EQ(manager_->FindPrototype(Variant(AliasOf(kTotal))).Get(), prototype.Get()) << "built once, reused";
  // The prototype itself is never filled, so results of one parse can't leak into the next.
  EXPECT_EQ(prototype->GetData()->RecordCount(), 0) << "each parse calculates a clone";
}

TEST_F(CalcFormulaInLayersTest, TheSettingsNameTheLayerAndTravelWithEveryClone) {
  auto configured = MakeCom<TCalcFormulaInLayers>();
  // Both values differ from the defaults, 4 and SUM, so a clone that fell back to the defaults
  // would be noticed.
  configured->SetPropValue("ТипПоля", Variant(int32_t{2}));
  configured->SetPropValue("АгрегирующаяФункция", Variant("MAX"));
  auto clone = configured->Clone().As<IObjectPropsAccessor>();
  EXPECT_EQ(clone->GetPropValue("ТипПоля").AsInt32(), 2);
  EXPECT_EQ(clone->GetPropValue("АгрегирующаяФункция").AsString(), "MAX");
  // Settings belong to the instance: a new parser still has type 4 after another one was changed.
  EXPECT_EQ(MakeCom<TCalcFormulaInLayers>()->GetPropValue("ТипПоля").AsInt32(), 4);

  EXPECT_DOUBLE_EQ(clone.As<IValueParser>()->Parse(kTotal, nullptr).AsDouble(), 1600) << "the largest amount";
  EXPECT_TRUE(manager_->FindPrototype(Variant("ФормулыВычислений.Авто.2MAX" + std::string(kTotal))));
}

TEST_F(CalcFormulaInLayersTest, ContextsGivenAsParametersVariablesOrALayerReachTheFormula) {
  auto params = MakeCom<TParamValues>();
  // The prefix "$Layer." is part of the variable's name in the context, while the formula asks for
  // plain ВидОтбора. Kind 2 gives 1700.5 and kind 1 gives 1700, so each result shows which value
  // arrived.
  params->Set_Value("$Layer.ВидОтбора", Variant(int32_t{2}));
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotalOfKind, params.Get()).AsDouble(), 1700.5);

  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set("$Layer.ВидОтбора", int32_t{1});
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotalOfKind, variables.Get()).AsDouble(), 1700);

  // A layer first configures the formula's layer, then passes its context on.
  ComPtr<ILayer> owner = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  // The owner has no rows, so it can only contribute its context.
  owner->OpenEmpty();
  owner->GetContextParams()->Set("$Layer.ВидОтбора", int32_t{2});
  ComPtr<ILayer> configured;
  // Keeps the layer handed over as the source, to check afterwards that it was the formula's layer
  // and not the owner.
  owner->ConnectController("НастройкаСлояИсточника", MakeController([&](IParamValues* p) {
                             configured = p->Get_Value("Источник").AsInterface<ILayer>();
                           }));
  // Copies the one variable from the owner's parameters to those of the formula's layer. The kind
  // is 2 again, after 1 in the call before, so a value left over from that call would give 1700.
  owner->ConnectController("ПередачаПараметров", MakeController([](IParamValues* p) {
                             auto event = p->Get_Value("ОписаниеПередачи").AsInterface<IAssignParamsEvent>();
                             event->GetTargetParams()->Set("$Layer.ВидОтбора",
                                                           event->GetSourceParams()->Get("$Layer.ВидОтбора"));
                           }));
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotalOfKind, owner.Get()).AsDouble(), 1700.5);
  ASSERT_TRUE(configured);
  EXPECT_EQ(configured->GetDescription()->Get_Alias(), AliasOf(kTotalOfKind));
}

TEST_F(CalcFormulaInLayersTest, AspectsAreAttachedForTheCalculationAndDetachedAfterIt) {
  auto aspect = MakeCom<TTestAspect>();
  std::vector<std::string> asked;
  // Plays the controller that connects aspects: it takes a layer and a string of names, and
  // returns the connected aspects in a list through the same parameters.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Интерфейсы.ПодключитьАспекты", MakeController([&](IParamValues* p) {
        EXPECT_TRUE(p->Get_Value("Интерфейс").AsInterface<ILayer>());
        asked.push_back(p->Get_AsString("СписокАспектов"));
        auto connected = MakeCom<TArrayList>();
        connected->Add(ComPtr<IUnknown>(aspect));
        p->Set_Value("СписокПодключенныхАспектов", Variant(ComPtr<IList>(connected)));
      }));
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotal, nullptr).AsDouble(), 3400.5);
  EXPECT_TRUE(asked.empty()) << "no aspects, no call";

  ComPtr<ILayer> owner = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  owner->OpenEmpty();
  // The names are passed on as one string, commas included; splitting them is left to the
  // controller that connects the aspects.
  owner->GetContextParams()->Set("$Source.Aspects", "Первый,Второй");
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotal, owner.Get()).AsDouble(), 3400.5);
  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set("$Source.Aspects", "Свой");
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotal, variables.Get()).AsDouble(), 3400.5);
  // One call for each parse that names aspects, whether the context was a layer or variables. The
  // first parse, which had no context, adds nothing.
  EXPECT_THAT(asked, ::testing::ElementsAre("Первый,Второй", "Свой"));
  EXPECT_FALSE(aspect->object) << "detached after the calculation";
}

TEST_F(CalcFormulaInLayersTest, TheUsersRestrictionReachesTheFormulasSources) {
  // This parse is here to build the prototype, since the controller below needs something to be
  // connected to. What is connected to the prototype also acts in the clones made from it later.
  EXPECT_DOUBLE_EQ(parser_->Parse(kTotal, nullptr).AsDouble(), 3400.5);
  Variant sourceContext;
  manager_->FindPrototype(Variant(AliasOf(kTotal)))
      ->ConnectController("ПолучениеИсточникаДляВычисления",
                          MakeController([&](IParamValues* p) { sourceContext = p->Get_Value("Контекст"); }));
  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set("$Source.Condition", "КБК = '0701'");
  // The sum is of no interest here, only the context captured while it is calculated.
  parser_->Parse(kTotal, variables.Get());
  ComPtr<IVariables> passed = sourceContext.AsInterface<IVariables>();
  ASSERT_TRUE(passed);
  // The prefix is dropped on the way: "$Source.Condition" given by the caller reaches the source
  // as "Condition", with its text unchanged.
  EXPECT_EQ(passed->Get("Condition").AsString(), "КБК = '0701'");
}

TEST_F(CalcFormulaInLayersTest, AVirtualFieldsFormulaIsCalculatedOverTheSourcesCurrentRecord) {
  ComPtr<ILayer> expenses = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  expenses->Open(nullptr, false);
  // Each record its own natural key: the formula sees the current record's rows only.
  TStaticSet& rows = *expenses->GetData();
  // Goes through the sectors and writes into each record directly, without moving the current one.
  // With a key shared by several records the formula would take in more than one of them.
  for (RecBuf row : rows.VisibleRecords())
    rows.SectorByName("NaturalKey").SetString(row, rows.SectorByName("ID").AsString(row));
  ASSERT_TRUE(rows.Locate("ID", Variant(int32_t{2})));
  auto controller = CreateController("Платформа.Слои.ВычислитьФормулуВиртуальногоПоля");
  // The formula field's name is passed only when given, so a null here tests what the controller
  // keeps from before. The same controller serves all the runs for that reason.
  auto run = [&](const char* formula, const char* fieldName) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("Значение", formula);
    params->Set_Value("ИсходныйОбъект", Variant(expenses));
    if (fieldName) params->Set_AsString("ИмяПоляФормулы", fieldName);
    controller->Execute(params.Get());
    return params->Get_Value("Результат").AsString();
  };
  // Record 2 has Сумма 200 and Год 2025, so 200 * 2 + 2025 = 2425. The single quotes are part of
  // the value that is passed.
  EXPECT_EQ(run("'Сумма * 2 + Год'", nullptr), "2425");
  EXPECT_EQ(run("'КБК + \"/\" + Вид'", "Подпись"), "0702/1");
  // Here the alias ends with the alias of the source layer and not with the formula, unlike the
  // aliases of the parser above.
  ComPtr<ILayer> prototype = manager_->FindPrototype(Variant("ФормулыВычислений.Авто.Бюджет.Расходы"));
  ASSERT_TRUE(prototype);
  EXPECT_TRUE(prototype->IsCalculatedLayer());
  EXPECT_EQ(run("'Год'", nullptr), "2025");
  EXPECT_EQ(dynamic_cast<TCalcFormulaCalcField&>(*controller).FormulaField(), "Подпись")
      << "the name given once stays for later calls";

  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Значение", "'Год'");
  EXPECT_THAT(mv::testing::FailureOf([&] { controller->Execute(params.Get()); }),
              ::testing::HasSubstr("TCalcFormulaCalcField.ParseValue: ИсходныйОбъект(SourceObject) должен иметь значение"));
  // An object that isn't a layer is told apart from a missing one and gets its own message.
  params->Set_Value("ИсходныйОбъект", Variant(ComPtr<IUnknown>(MakeCom<TBaseObject>())));
  EXPECT_THAT(mv::testing::FailureOf([&] { controller->Execute(params.Get()); }),
              ::testing::HasSubstr("TCalcFormulaCalcField.ParseValue: В параметрах должен быть задан слой"));
}

TEST(DownUserConditionToSource, PassesOnlyANonEmptyCondition) {
  struct TCase {
    Variant condition;
    bool passed;
  };
  for (const TCase& c : std::vector<TCase>{{Variant("Год = 2025"), true}, {Variant(""), false}, {Variant::Null(), false}}) {
    ComPtr<IVariables> source = CoVariables::Create(), target = CoVariables::Create();
    // For the null case the variable isn't set at all, so this covers a source that has no
    // condition, not one that holds a null.
    if (!c.condition.IsNull()) source->Set("$Source.Condition", c.condition);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ОписаниеПередачи",
                      Variant(ComPtr<IAssignParamsEvent>(MakeCom<TAssignParamsEvent>(nullptr, source, target, 1))));
    MakeCom<TDownUserConditionToSource>()->Execute(params.Get());
    // Checks that the name is absent from the target, not merely that its value is empty: an empty
    // condition must not be written either.
    EXPECT_EQ(target->Has("Condition"), c.passed) << (c.condition.IsNull() ? "null" : c.condition.AsString());
    if (c.passed) {
      EXPECT_EQ(target->Get("Condition").AsString(), "Год = 2025");
    }
  }
}

}  // namespace
