// Summary forms on a throw-away database: their definitions, the calculation and control layers
// built from them and calculated by the solver with the project's formula compiler, refilling a
// summary form from its sources and checking it against them.

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/fields/uLayerChecker.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "registers/tests/uSummaryTestSupport.h"
#include "registers/uSummaryLayerControllers.h"
#include "registers/uSummaryLayers.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Builds calculation and control layers from stored summary definitions, then reads the generated
// field descriptions, the calculated rows or the SUMM table. The helper is called directly where
// its output matters, and controllers run by name where the user's actions matter, with their
// answers read from the same parameter object. Refreshing changes only the open layer, and SUMM
// follows at CommitUpdates, so the order of refresh, check and commit decides which rows a test
// sees.
class SummaryLayers : public mv::testing::SummaryDatabase {
 protected:
  static std::string FieldFormula(ILayer& layer, const char* field) {
    ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
    // Find moves the description to the field and the getter reads the current one, so Find has to
    // come first. The text for a missing field makes a comparison fail readably instead of showing
    // another field's formula.
    return fields->Find(field) ? fields->Get_Formula() : "<нет поля>";
  }
  // The roles checked in these tests are 1 for keys, 2 for sums, 3 for source terms and 5 for the
  // single-value term; -100 stands for a missing field and equals none of them.
  static int32_t FieldRole(ILayer& layer, const char* field) {
    ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
    return fields->Find(field) ? fields->Get_FieldRole() : -100;
  }
  ComPtr<ISummaryLayersHelper> Helper() { return MakeCom<TSummaryLayersHelper>(); }
  // Runs the controller; the parameters afterwards.
  ComPtr<IParamValues> Run(const char* name, std::vector<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
    return params;
  }
};

TEST_F(SummaryLayers, DefinitionsParseTheirMappings) {
  ComPtr<ISummaryTableSourceDef> source = FindSummarySourceDef("Т.Свод", "Т.А");
  ASSERT_TRUE(source);
  struct Case {
    const char* mapping;
    std::vector<std::string> pairs;
  };
  // A name without "=" maps to itself, so "Год" becomes "Год=Год". Commas inside quotes or
  // parentheses do not split, which keeps 'a,b' and f(x,y) whole.
  for (const Case& c : std::vector<Case>{{"Код=КодИсточника,Год", {"Код=КодИсточника", "Год=Год"}},
                                         {"Код='a,b',Год", {"Код='a,b'", "Год=Год"}},
                                         {"Код=f(x,y)", {"Код=f(x,y)"}}}) {
    source->SetKeyMapping(c.mapping);
    ComPtr<IStringKeyMap> map = source->GetKeyMap();
    std::vector<std::string> pairs;
    for (const std::string& key : map->Keys()) pairs.push_back(key + "=" + MapValue(*map, key));
    EXPECT_EQ(pairs, c.pairs) << c.mapping;
  }
  EXPECT_EQ(MapValue(*source->GetSumMap(), "Сумма"), "Сумма");
  source->SetSumMapping("Сумма=Другая");
  EXPECT_EQ(MapValue(*source->GetSumMap(), "Сумма"), "Другая") << "a new text is parsed again";
  EXPECT_EQ(source->GetParamMapping(), "") << "no parameter mapping";
  // Only values above zero count as computed, so -1 gives false although it is not zero.
  for (auto [value, computed] : std::vector<std::pair<int, bool>>{{2, true}, {1, true}, {0, false}, {-1, false}}) {
    source->SetComputedSource(value);
    EXPECT_EQ(source->IsComputedSource(), computed) << value;
  }
  EXPECT_EQ(FindSummaryDef("Т.СводБезИсточника")->GetSoftControl(), true);
  // The lookup goes from a source's alias to the form that uses it and gives an empty text for an
  // unknown alias.
  EXPECT_EQ(FindSummaryAliasOf("Т.Б"), "Т.Свод");
  EXPECT_EQ(FindSummaryAliasOf("Т.Никакой"), "");
}

TEST_F(SummaryLayers, AnUnclosedQuoteRaisesNamingTheFormAndNothingIsBuilt) {
  try {
    Helper()->CreateCalcLayer("Т.Битый");
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("\"Т.Битый\""));
    EXPECT_THAT(e.Message(), HasSubstr("Код='0701,Год"));
  }
  // The mapping is rejected before a prototype is registered; otherwise a later call would find a
  // half-built calculation layer under this name.
  EXPECT_FALSE(manager_->FindPrototype(Variant("Т.Битый.$Calc")));
  EXPECT_THROW(Helper()->CreateCalcLayer("Т.Нет"), EBaseException);
}

TEST_F(SummaryLayers, CalcLayerSumsItsSourcesThroughFetchTerms) {
  ComPtr<ILayer> calc = Helper()->CreateCalcLayer("Т.Свод");
  // Each source gets a numbered term and the sum field adds them up. The quotes are part of the
  // stored formula text.
  EXPECT_EQ(FieldFormula(*calc, "Сумма"), "\"S0+S1+S2\"");
  EXPECT_EQ(FieldRole(*calc, "Сумма"), 2);
  EXPECT_EQ(FieldRole(*calc, "Код"), 1);
  EXPECT_EQ(FieldRole(*calc, "Источник"), 1);
  // The term looks up the amount in one source by code and year and ties the designation field to
  // that source's own letter, so it contributes only to rows bearing that letter.
  EXPECT_EQ(FieldFormula(*calc, "S0"), "ВзятьИз(\"Т.А\",\"Сумма\",\"Код,Год,Источник='А'\",1)");
  EXPECT_EQ(FieldFormula(*calc, "S2"), "ВзятьИз(\"Т.В\",\"Сумма\",\"Код,Год,Источник='В'\",1)");
  EXPECT_EQ(FieldRole(*calc, "S1"), 3);
  // The layer has to be open before the solver can fill it. The designation is a key, so code 0701
  // yields two rows, 100 for А and 30 for Б, and not one of 130.
  calc->Open(nullptr, false);
  calc->Calculate(nullptr, MakeCom<TInterfaceMap>().Get(), false);
  EXPECT_THAT(LayerRows(*calc, {"Код", "Год", "Источник", "Сумма"}),
              ElementsAre("0701 2025 А 100", "0701 2025 Б 30", "0702 2025 А 50", "0703 2025 В 7"));
  ComPtr<ILayer> again = Helper()->CreateCalcLayer("Т.Свод");
  EXPECT_EQ(again->GetLayerID(), calc->GetLayerID()) << "the prototype is built once";
}

// Terms S0 to S129 alone take 20 + 270 + 120 = 410 characters, and the 129 plus signs between them
// bring that to 539, past the limit of 500. The part collected so far therefore moves into a term
// of its own, and the sum field starts again with that term.
TEST_F(SummaryLayers, ALongSumFormulaFoldsIntoATerm) {
  ComPtr<ILayer> calc = Helper()->CreateCalcLayer("Т.Длинный");
  const std::string formula = FieldFormula(*calc, "Сумма");
  EXPECT_LT(formula.size(), 500u);
  ASSERT_GE(formula.size(), 3u);
  // Cuts the first operand out of the quoted formula. Without a plus sign both quotes are dropped;
  // otherwise the text between the opening quote and the first plus sign is taken, so "X+S5" in
  // quotes gives X.
  const std::string firstTerm = formula.substr(1, formula.find('+') == std::string::npos ? formula.size() - 2
                                                                                             : formula.find('+') - 1);
  const std::string folded = FieldFormula(*calc, firstTerm.c_str());
  EXPECT_EQ(FieldRole(*calc, firstTerm.c_str()), 3);
  EXPECT_GE(CharacterCount(folded), 500u) << "the folded text is the formula that reached 500 characters";
  // Folding happens right after the term that reaches 500. The text before it had at most 499
  // characters and a piece like "+S129" adds 5, so 504 is the longest possible.
  EXPECT_LT(CharacterCount(folded), 505u);
  EXPECT_EQ(folded.rfind("\"S0+S1+", 0), 0u);
  // Numbering runs on across the fold, so later sources keep their own terms.
  EXPECT_EQ(FieldFormula(*calc, "S129").rfind("ВзятьИз(\"Т.А\"", 0), 0u);
}

TEST_F(SummaryLayers, ControlLayerShowsTheTripleAndTheRule) {
  ComPtr<ILayer> control = Helper()->CreateControlLayer("Т.Свод");
  ComPtr<ILayerFieldsDescription> fields = control->GetDescription()->Fields();
  // Every getter reads the field found last, so each Find must stay directly before the checks
  // that belong to it.
  ASSERT_TRUE(fields->Find("Сумма$Caption"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Сумма, руб.");
  ASSERT_TRUE(fields->Find("Сумма"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Свод");
  // The form's own value is fetched by all its keys, the designation included, to stand beside the
  // calculated one.
  EXPECT_EQ(fields->Get_Formula(), "ВзятьИз(\"Т.Свод\",\"Сумма\",\"Код=Код,Год=Год,Источник=Источник\",1)");
  ASSERT_TRUE(fields->Find("Сумма_Calc"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Источники");
  EXPECT_EQ(fields->Get_FieldPosition(), 51 * 10'000'000 + 200'000);
  EXPECT_FALSE(fields->Find("S0")) << "the terms stay in the calculation layer";
  auto* checker = dynamic_cast<TLayerChecker*>(CreateObjectAs<ILayerChecker>(kLayerCheckerName).Get());
  TLayerControlRules& rules = checker->GetRules(control->GetLayerID());
  ASSERT_EQ(rules.RecordCount(), 1);
  rules.First();
  // The rule holds while the form and its sources differ by no more than 0,005 either way. Rows
  // with an empty designation pass regardless, since no source can be named for them.
  EXPECT_EQ(rules.FieldByName("ControlRule").AsString(),
            "(((Сумма - Сумма_Calc) <= 0,005) and ((Сумма - Сумма_Calc) >= -0,005)) or (Источник is null)");
  EXPECT_EQ(rules.FieldByName("ControlMessage").AsString(), kSummaryControlMessage);

  ComPtr<ILayer> plain = Helper()->CreateControlLayer("Т.СводБезИсточника");
  TLayerControlRules& softRules = checker->GetRules(plain->GetLayerID());
  softRules.First();
  // This form has no designation field, so the rule lacks the exemption for an empty one, and its
  // soft setting reaches the rule row.
  EXPECT_EQ(softRules.FieldByName("ControlRule").AsString(),
            "(((Сумма - Сумма_Calc) <= 0,005) and ((Сумма - Сумма_Calc) >= -0,005))");
  EXPECT_EQ(softRules.FieldByName("SoftControl").AsInteger(), 1);
}

TEST_F(SummaryLayers, GeneratedPrototypesOfDifferentFormsNeverShareAnID) {
  std::vector<int32_t> ids;
  for (const char* alias : {"Справочник.КБК", "Бюджет.Расходы", "Бюджет.Расходы.Кварталы"}) {
    ids.push_back(Helper()->CreateCalcLayer(alias)->GetLayerID());
    ids.push_back(Helper()->CreateControlLayer(alias)->GetLayerID());
  }
  // Sorting puts equal IDs side by side, where adjacent_find detects them. It is done on a copy so
  // that a failure prints the IDs in the order they were created, calculation before control for
  // each form.
  std::vector<int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << ::testing::PrintToString(ids);
  for (int32_t id : ids) EXPECT_LT(id, -10000) << "temporary IDs, clear of every layer's";
}

TEST_F(SummaryLayers, RefreshReplacesTheRowsFromUnsavedSources) {
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (1, '0701', 2025, 'А', 999)");
  ComPtr<ILayer> summary = Opened("Т.Свод");
  ComPtr<ILayer> source = Opened("Т.А");
  // The edit is left unsaved. Storage still holds 100 for this code, so 120 in the summary can
  // come only from the passed layer.
  EditRow(*source, "0701", "Сумма", Variant(120.0));
  ComPtr<IParamValues> answer =
      Run("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФорме",
          {{"Слой", Variant(ComPtr<IUnknown>(summary))}, {"Источники", Variant(ComPtr<IUnknown>(ListOf({source})))}});
  EXPECT_TRUE(QueryAs<ILayer>(answer->Get_AsItf("Вычислитель").Get()));
  EXPECT_THAT(LayerRows(*summary, {"Код", "Год", "Источник", "Сумма"}),
              ElementsAre("0701 2025 А 120", "0701 2025 Б 30", "0702 2025 А 50", "0703 2025 В 7"));
  EXPECT_TRUE(source->GetUpdatesPending()) << "the passed layer keeps its own edit";
  summary->CommitUpdates(false);
  EXPECT_THAT(Rows("select CODE, SOURCE_NAME, AMOUNT from SUMM"),
              ElementsAre("0701 А 120", "0701 Б 30", "0702 А 50", "0703 В 7"));

  // Only the passed source counts when the others are ignored.
  ComPtr<ILayer> again = Opened("Т.Свод");
  // The passed layer still has its unsaved 120. With the other sources ignored, the rows of Б and
  // В are absent altogether rather than kept or set to zero.
  Run("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФорме", {{"Слой", Variant(ComPtr<IUnknown>(again))},
                                                              {"Источники", Variant(ComPtr<IUnknown>(ListOf({source})))},
                                                              {"ИгнорироватьПрочиеИсточники", Variant(true)}});
  EXPECT_THAT(LayerRows(*again, {"Код", "Источник", "Сумма"}), ElementsAre("0701 А 120", "0702 А 50"));
}

TEST_F(SummaryLayers, RefreshFromOneSourceTouchesOnlyItsRows) {
  // The stored 1 differs on purpose from the 100 that source А holds: it would change if the
  // refill reached beyond the rows of Б.
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (1, '0701', 2025, 'А', 1)");
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (2, '0701', 2025, 'Б', 2)");
  ComPtr<ILayer> summary = Opened("Т.Свод");
  ComPtr<ILayer> source = Opened("Т.Б");
  EditRow(*source, "0701", "Сумма", Variant(36.0));
  // Here the source is passed as the layer and the summary is found in the list of sources, the
  // reverse of the full refresh. Leaving out the list therefore raises an error.
  Run("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФормеИзСлоя",
      {{"Слой", Variant(ComPtr<IUnknown>(source))}, {"Источники", Variant(ComPtr<IUnknown>(ListOf({summary, source})))}});
  EXPECT_THAT(LayerRows(*summary, {"Код", "Источник", "Сумма"}), ElementsAre("0701 А 1", "0701 Б 36"));
  EXPECT_THROW(Run("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФормеИзСлоя", {{"Слой", Variant(ComPtr<IUnknown>(source))}}),
               EBaseException)
      << "the summary layer must be passed";
  ComPtr<ILayer> calc;
  // Without a designation field the rows of one source cannot be told from those of another, so a
  // refill limited to Т.А is refused.
  EXPECT_THROW(Helper()->UpdateSummaryFromSources(*Opened("Т.СводБезИсточника"), calc, "Т.А", nullptr, ""), EBaseException)
      << "no partial refill without a designation field";
}

TEST_F(SummaryLayers, ControlPassesWithinTheToleranceOnly) {
  // The sources hold 100, 30, 50 and 7, so this is the only row that differs, by exactly 0.005.
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (1, '0701', 2025, 'А', 100.005)");
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (2, '0701', 2025, 'Б', 30)");
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (3, '0702', 2025, 'А', 50)");
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (4, '0703', 2025, 'В', 7)");
  auto check = [&] {
    // The summary is opened anew for every check, so the second one sees the amount changed by SQL
    // in between.
    ComPtr<ILayer> summary = Opened("Т.Свод");
    return Run("Платформа.СводныеФормы.КонтролироватьСводнуюФорму",
               {{"Слой", Variant(ComPtr<IUnknown>(summary))}, {"ПоказыватьФорму", Variant(false)}})
        ->Get_AsBoolean("Результат");
  };
  EXPECT_TRUE(check()) << "a difference of 0,005 passes";
  // The difference grows to 0.0051, and one row beyond the tolerance is enough to fail the whole
  // form.
  Execute("update SUMM set AMOUNT = 100.0051 where ID = 1");
  EXPECT_FALSE(check()) << "0,0051 fails";
}

// A source with a parameter mapping adds a hidden term that fetches the mapped field's single
// value by the source's keys, and the mapped field becomes a key of the calculation layer; a
// mapping naming a field the form lacks builds nothing.
TEST_F(SummaryLayers, AParameterMappingAddsAHiddenSingleValueTerm) {
  ComPtr<ILayer> calc = Helper()->CreateCalcLayer("Т.СводСПараметром");
  EXPECT_EQ(FieldFormula(*calc, "D0"), "ВзятьИзСингл(\"Т.А\",\"Год=Год\",\"Код\",нет,\"\",1)");
  EXPECT_EQ(FieldRole(*calc, "D0"), 5);
  ComPtr<ILayerFieldsDescription> fields = calc->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("D0"));
  EXPECT_EQ(fields->Get_FieldType(), 1);
  EXPECT_TRUE(fields->IsHidden());
  EXPECT_EQ(FieldRole(*calc, "Год"), 1) << "the mapped field is a key";
  EXPECT_EQ(FieldFormula(*calc, "Сумма"), "\"S0\"");
  calc->Open(nullptr, false);
  calc->Calculate(nullptr, MakeCom<TInterfaceMap>().Get(), false);
  // The hidden term adds nothing to the sum: the amounts are those of source Т.А alone.
  EXPECT_THAT(LayerRows(*calc, {"Код", "Год", "Сумма"}), ElementsAre("0701 2025 100", "0702 2025 50"));

  // Definitions and prototypes already built would hide the changed mapping, and the calculation
  // layer made above would still be found at the end. Dropping the shared state and getting a new
  // manager makes the form build from the table again.
  FreeGlobalVars();
  Execute("update DEMO_SUMMARY_SOURCES set PARAM_MAP = 'Нет' where ID = 106");
  manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  try {
    Helper()->CreateCalcLayer("Т.СводСПараметром");
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Не найдено поле \"Нет\" в сводной форме \"Т.СводСПараметром\""));
  }
  EXPECT_FALSE(manager_->FindPrototype(Variant("Т.СводСПараметром.$Calc")));
}

// The summary's context reaches a source by the source's context mapping, restriction included;
// a layer the mapping does not name gets nothing.
TEST_F(SummaryLayers, ContextMappingPassesTheSummarysValuesToItsSource) {
  auto mapping = MakeCom<TStringKeyMap>();
  // The inner map leads from the summary's name to the source's name, and the outer one is keyed
  // by the source's alias.
  mapping->Put("ГодСвода", MakeCom<TStringValue>("Год"));
  auto mappings = MakeCom<TStringKeyMap>();
  mappings->Put("Т.А", mapping);
  auto pass = MakeCom<TAssignSourceParamsByMapping>(mappings);
  ComPtr<IVariables> summaryContext = CoVariables::Create();
  summaryContext->Set("$Layer.ГодСвода", Variant(2025));
  // The restriction is stored beside its value under a longer name and has to be renamed with it,
  // or the source would get the year without its comparison.
  summaryContext->Set("$Layer.ГодСвода.Ограничение", Variant(">="));
  // No mapping names this value, so it must not reach either source.
  summaryContext->Set("$Layer.Прочее", Variant(1));
  ComPtr<IVariables> given = CoVariables::Create();
  CopySummaryLayerParams(given.Get(), summaryContext.Get());
  for (const char* alias : {"Т.А", "Т.Б"}) {
    // Each layer receives into an empty set of its own, so the counts below cannot include values
    // given to the other layer.
    ComPtr<IVariables> received = CoVariables::Create();
    auto event = MakeCom<TAssignParamsEvent>();
    event->SetSourceParams(given);
    event->SetTargetParams(received);
    auto params = MakeCom<TParamValues>();
    // The receiving layer selects the mapping: Т.А has an entry and Т.Б has none.
    params->Set_AsItf("ПринимающийСлой", manager_->CreateLayer(Variant(alias)));
    params->Set_AsItf("ОписаниеПередачи", ComPtr<IUnknown>(static_cast<IAssignParamsEvent*>(event.Get())));
    pass->Execute(params.Get());
    if (std::string(alias) == "Т.А") {
      EXPECT_EQ(received->Get("$Layer.Год").AsInt64Or(0), 2025);
      EXPECT_EQ(received->Get("$Layer.Год.Ограничение").AsString(), ">=");
      // The two entries are the year and its restriction.
      EXPECT_EQ(received->Count(), 2) << "only what the mapping names";
    } else {
      EXPECT_EQ(received->Count(), 0) << alias;
    }
  }
}

// A user refreshes the open summary from its sources and checks it before saving: the check is of
// the rows the layer now holds, the refreshed ones, not of the stored rows they replace.
TEST_F(SummaryLayers, ARefreshedSummaryPassesItsCheckBeforeItIsSaved) {
  Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT) values (1, '0701', 2025, 'А', 999)");
  ComPtr<ILayer> summary = Opened("Т.Свод");
  // Every check here uses the same open layer, so its unsaved rows are what gets compared.
  auto check = [&] {
    return Run("Платформа.СводныеФормы.КонтролироватьСводнуюФорму",
               {{"Слой", Variant(ComPtr<IUnknown>(summary))}, {"ПоказыватьФорму", Variant(false)}})
        ->Get_AsBoolean("Результат");
  };
  EXPECT_FALSE(check()) << "999 is not what the sources hold";
  Run("Платформа.СводныеФормы.ОбновитьДанныеВСводнойФорме", {{"Слой", Variant(ComPtr<IUnknown>(summary))}});
  ASSERT_TRUE(summary->GetUpdatesPending());
  EXPECT_TRUE(check()) << "the refreshed rows match their sources";
  EXPECT_TRUE(summary->GetUpdatesPending()) << "checking saves nothing";
  // Neither the refresh nor the check has touched the table, so the old 999 is still there.
  EXPECT_THAT(Rows("select CODE, SOURCE_NAME, AMOUNT from SUMM"), ElementsAre("0701 А 999"));
  // The refreshed amount for this row is 50, so 51 is off by 1, far beyond the tolerance.
  EditRow(*summary, "0702", "Сумма", Variant(51.0));
  EXPECT_FALSE(check()) << "an unsaved edit counts too";
}

}  // namespace
