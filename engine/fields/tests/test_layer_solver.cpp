// The layer solver on a throw-away database: formulas compiled into operations (by the project's
// compile script or without it), their levels, merging and source mappings, the calculation of a
// summary layer from its source, cycles and recursion, and the executor's rules.

#include <gmock/gmock.h>

#include <cmath>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/fields/tests/uSolverFixture.h"
#include "engine/fields/uSolveInfoBuilder.h"
#include "engine/fields/uSolverExecutor.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using mv::testing::MakeController;
using mv::testing::FailureOf;
using mv::testing::SolverTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// One operation record flattened into plain values, so a whole operation list can be compared in a
// single ElementsAre. The defaulted equality covers every member, so a wrong level or insert flag
// fails a test just as a wrong mapping does.
struct TOperationRow {
  int32_t type;
  std::string fieldName;
  std::string sourceLayer;
  std::string keys;
  int32_t insert;
  std::string mapping;
  int32_t level;
  friend bool operator==(const TOperationRow&, const TOperationRow&) = default;
};

// Found by gtest when a comparison fails. The parts are joined with | so that a field list or
// mapping, which holds commas and semicolons itself, stays readable in the message.
std::ostream& operator<<(std::ostream& out, const TOperationRow& r) {
  return out << r.type << "|" << r.fieldName << "|" << r.sourceLayer << "|" << r.keys << "|" << r.insert << "|"
             << r.mapping << "|" << r.level;
}

// Walks the operations with their own cursor and leaves it past the last record, so a caller that
// needs a current operation afterwards must position it again. The rows come out in the order the
// set yields them, and the ElementsAre checks below depend on that order.
std::vector<TOperationRow> Rows(TLayerSolveOperations& operations) {
  std::vector<TOperationRow> rows;
  for (operations.First(); !operations.Eof(); operations.Next())
    rows.push_back({operations.GetOperationType(), operations.GetFieldName(), operations.GetSourceLayerName(),
                    operations.GetKeys(), operations.GetInsertFlag() ? 1 : 0, operations.GetFieldsMapping(),
                    static_cast<int32_t>(operations.FieldByName("GroupLevel").AsInteger())});
  return rows;
}

}  // namespace

TEST_F(SolverTest, FormulasCompileIntoLeveledOperationsWithTheirSourceAndMasks) {
  TLayerSolveInfo& info = InfoOf("Бюджет.Итоги");
  // The levels follow the dependencies. Итог is summed from the source layer and has level 0,
  // СВычетом reads Итог and gets 1, Доля reads СВычетом and gets 2. The two computed fields have
  // no source layer and the key *, which sets them apart from the pump with its keys Год,КБК.
  EXPECT_THAT(Rows(info.Operations()),
              ::testing::ElementsAre(
                  TOperationRow{1, "Итог", "Бюджет.Расходы", "Год,КБК", 1, "Итог=sum(Сумма);", 0},
                  TOperationRow{1, "СВычетом", "", "*", 1, "СВычетом=sum(Итог - 100);", 1},
                  TOperationRow{1, "Доля", "", "*", 1, "Доля=sum(СВычетом / 3);", 2}))
      << "the script wrote the pump, the expression came back as a result, the quoted formula needed no script "
         "and the formula beginning with @ gave nothing";
  ASSERT_EQ(info.SourceLayerCount(), 1);
  // The source list gives the name in upper case, while GetParamMapping on the next line is asked
  // with the mixed-case spelling and still finds the mapping. Code that compares names from this
  // list has to allow for the difference.
  EXPECT_EQ(info.GetSourceLayerName(0), "БЮДЖЕТ.РАСХОДЫ");
  EXPECT_EQ(info.GetParamMapping("Бюджет.Расходы"), "$Layer.Год=$Layer.Год,$Layer.КБК=$Layer.КБК");
  EXPECT_EQ(info.MoneyMasks(), (std::vector<std::pair<std::string, std::string>>{{"Итог", "0.00"}, {"СВычетом", "0.00"}}))
      << "amounts of type 4 get 0.00, the type-2 field without a mask gets none";
  EXPECT_FALSE(info.HasExtraFields());
  // The template has as many fields as the layer description has records, in line with
  // HasExtraFields being false: solving this layer needs no field beyond the described ones.
  EXPECT_EQ(info.FieldTemplate().FieldCount(), info.Layer().GetDescription()->Fields()->RecordCount());
  EXPECT_FALSE(info.IsContextDependent());
}

// Two formulas with the same source and the same keys become one operation. Their fields are
// joined by a comma and their mappings by a semicolon, so the source is passed over once for both.
// The formula that reads the context leaves no row here and shows only through IsContextDependent.
TEST_F(SolverTest, OperationsOfOneSourceAndKeysMergeAndContextFormulasStayOutOfTheSharedInformation) {
  TLayerSolveInfo& info = InfoOf("Бюджет.ДваПоля");
  EXPECT_THAT(Rows(info.Operations()),
              ::testing::ElementsAre(TOperationRow{1, "Сумма,Вид", "Бюджет.Расходы", "Год=Год,Код=КБК", 0,
                                                   "Сумма=Сумма;Вид=Вид;", 1}));
  // The operation keys are written as own field=source field, here Код=КБК, whereas the parameter
  // mapping has the source's name on the left: $Layer.КБК of the source is filled from $Layer.Код
  // of this layer.
  EXPECT_EQ(info.GetParamMapping("Бюджет.Расходы"), "$Layer.Год=$Layer.Год,$Layer.КБК=$Layer.Код");
  EXPECT_TRUE(info.IsContextDependent());
}

TEST_F(SolverTest, ALayerWhoseFormulasReadItsContextCompilesThemForEveryCalculation) {
  // Without calculated fields: they would be made from the formulas before the context is set.
  ComPtr<ILayer> layer = manager_->CreateLayerEx(Variant("Бюджет.ДваПоля"), LayerOptions::NoLinkedFields);
  // The value has to be in the context before the information is built, because it is written into
  // the formula text: 3 turns the formula into Сумма * 3 and is no longer looked up while the
  // operations run.
  layer->GetContextParams()->Set("Множитель", int32_t{3});
  TLayerSolveInfo& own = Solver().GetSolveInfo(*layer, true);
  // InfoOf gives the information shared by layers of this alias. A formula with this layer's own
  // multiplier in it must not get there, or another layer would be calculated with a foreign
  // value.
  EXPECT_NE(&own, &InfoOf("Бюджет.ДваПоля"));
  EXPECT_THAT(Rows(own.Operations()),
              ::testing::Contains(::testing::Field(&TOperationRow::mapping, "ОтКонтекста=Сумма * 3;")));
  EXPECT_EQ(&Solver().GetSolveInfo(*layer, false), &own) << "kept by the layer until it is built again";
  // Changing the context alone does not change compiled formulas. The call with true builds them
  // again and picks up the 4, whereas false, as above, would hand back what the layer keeps.
  layer->GetContextParams()->Set("Множитель", int32_t{4});
  EXPECT_THAT(Rows(Solver().GetSolveInfo(*layer, true).Operations()),
              ::testing::Contains(::testing::Field(&TOperationRow::mapping, "ОтКонтекста=Сумма * 4;")));
}

TEST_F(SolverTest, ContextValuesStandForTheirNamesAndMarkedSegments) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  ComPtr<IVariables> context = layer->GetContextParams();
  context->Set("Год", int32_t{2025});
  // Stored with the $Layer. prefix to show that the text may name it both as $Layer.Код and as
  // Layer.Код. The value goes in without quotes of its own, so the quotes already standing in the
  // formula remain the only ones.
  context->Set("$Layer.Код", "0701");
  context->Set("Пусто", "");
  // The value is its own reference. Substitution must leave it as it is after one replacement,
  // since scanning the result again would never end.
  context->Set("Петля", "<Петля>");
  struct TCase {
    const char* text;
    const char* expected;
  };
  // Names match without regard to case, and an empty value outside a marked segment becomes a pair
  // of quotes, so the comparison keeps its right side. In a marked segment the text after the
  // second -- is the default: it is used for Нет, which is missing, and for Пусто, which is empty.
  // A missing name without a default leaves nothing, and an unclosed segment or a lone < stays as
  // text.
  for (const TCase& c : std::vector<TCase>{
           {"Год = <год>", "Год = 2025"},
           {"Код = '<$Layer.Код>' and '<Layer.Код>' <> ''", "Код = '0701' and '0701' <> ''"},
           {"П = <Пусто>", "П = ''"},
           {"x<!--Год-->y<!--Нет--по умолчанию-->z<!--Нет-->", "x2025yпо умолчаниюz"},
           {"<!--Пусто--1--> <Петля> < 5", "1 <Петля> < 5"},
           {"a <!--Год", "a <!--Год"}})
    EXPECT_EQ(SubstituteLayerContext(*layer, c.text), c.expected) << c.text;
}

TEST_F(SolverTest, FormulasThatNameEachOtherAreACycle) {
  // The expected text stops before the field name, so the test does not depend on which field of
  // the cycle the builder reaches first.
  EXPECT_THAT(FailureOf([&] { InfoOf("Бюджет.Круг"); }), HasSubstr("Цикл при вычислении выражений для поля "));
  EXPECT_THAT(FailureOf([&] { InfoOf("Бюджет.Круг"); }), HasSubstr("Цикл при вычислении выражений для поля "))
      << "nothing half-built was cached";
}

TEST_F(SolverTest, AnUnknownSourceStopsTheBuild) {
  // The message has to carry the alias that could not be found, not just that of the layer being
  // built, or the faulty formula would be hard to trace.
  EXPECT_THAT(FailureOf([&] { InfoOf("Бюджет.НетИсточника"); }), HasSubstr("Бюджет.НетТакого"));
}

TEST_F(SolverTest, AFailingCompileScriptNamesTheField) {
  // Stored before the first InfoOf of this test, so that the build of Бюджет.Итоги meets this
  // script when it compiles Итог, the field whose formula goes through the script.
  StoreMacro("Макросы\\КомпиляцияФормул.abl", "Другое(): строка;\nначало\n  Результат := \"\";\nконец;");
  EXPECT_THAT(FailureOf([&] { InfoOf("Бюджет.Итоги"); }), HasSubstr("Ошибка в выражении для вычисления поля Итог: "));
}

// Four source records become three calculated ones, because two of them share code 0701 and year
// 2025. There the total is 1600.5, less 100 gives 1500.5, and a third of that is about 500.1667,
// which stays unrounded.
TEST_F(SolverTest, ASummaryLayerIsCalculatedFromItsSource) {
  ComPtr<ILayer> layer = Calculated("Бюджет.Итоги");
  TStaticSet& data = *layer->GetData();
  struct TRow {
    std::string code;
    int64_t year;
    double total, less, share;
    int64_t id;
  };
  std::map<std::string, TRow> rows;
  std::set<int64_t> ids;
  for (data.First(); !data.Eof(); data.Next()) {
    // Code and year together are the keys of the summing operation, so this string identifies a
    // calculated record whatever order the records come in.
    const std::string key = data.FieldByName("КБК").AsString() + "/" + data.FieldByName("Год").AsString();
    rows[key] = {data.FieldByName("КБК").AsString(), data.FieldByName("Год").AsInteger(),
                 data.FieldByName("Итог").AsFloat(), data.FieldByName("СВычетом").AsFloat(),
                 data.FieldByName("Доля").AsFloat(), data.FieldByName("ID").AsInteger()};
    ids.insert(data.FieldByName("ID").AsInteger());
  }
  // Checked before the lookups because operator[] adds a zeroed row for a key it does not find. A
  // wrong record count is then reported as such and not as a list of wrong amounts.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows["0701/2025"].total, 1600.5);
  EXPECT_DOUBLE_EQ(rows["0701/2025"].less, 1500.5);
  EXPECT_NEAR(rows["0701/2025"].share, 1500.5 / 3, 1e-9) << "a type-2 field without a mask is not rounded";
  EXPECT_DOUBLE_EQ(rows["0701/2026"].total, 1600);
  EXPECT_DOUBLE_EQ(rows["0702/2025"].less, 100);
  EXPECT_EQ(ids, (std::set<int64_t>{-3, -2, -1})) << "new calculated records get temporary IDs";
  EXPECT_TRUE(layer->GetCalculated());
}

TEST_F(SolverTest, ALayerThatIsItsOwnSourceFailsWithTheStackWhenSolverStackIsOn) {
  // Run before the ini text is put in place, so the two failures show the same recursion with and
  // without the switch.
  const std::string withoutStack = FailureOf([&] { Calculated("Бюджет.СамСебе"); });
  EXPECT_THAT(withoutStack, HasSubstr("Рекурсия при вычислении слоя Бюджет.СамСебе"))
      << "the recursion ends also without the switch";
  EXPECT_THAT(withoutStack, Not(HasSubstr("[Стек вычислений]")));

  mv::testing::TestIniFile ini("[Layers]\nSolverStack=1\n");
  manager_->RefreshCache();
  const std::string withStack = FailureOf([&] { Calculated("Бюджет.СамСебе"); });
  EXPECT_THAT(withStack, HasSubstr("Рекурсия при вычислении слоя Бюджет.СамСебе\r\n\r\n[Стек вычислений]\r\n"
                                   "Бюджет.СамСебе\r\n"));
  // The first and the last occurrence are the same position, so the heading stands in the text
  // exactly once; the check above has already proved that it is there at all.
  EXPECT_EQ(withStack.find("[Стек вычислений]"), withStack.rfind("[Стек вычислений]")) << "appended once";
}

TEST_F(SolverTest, OnlyTheOperationsUpToTheLastRequiredFieldRun) {
  // The operations are, counted from 1, Итог, СВычетом and Доля. The result is the number of the
  // last one to run, and since the list is ordered by level, everything a required field depends
  // on lies before it.
  TLayerSolveOperations& operations = InfoOf("Бюджет.Итоги").Operations();
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "Доля"), 3);
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "СВычетом"), 2);
  // A name that no operation calculates is passed over and does not spoil the rest of the list, so
  // the answer comes from Итог alone.
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "Нет,Итог"), 1);
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "Нет"), 1)
      << "an inserting operation from a source always runs";
  TLayerSolveOperations empty;
  // With no operations there is nothing to run, and -1 sets this apart from a valid operation
  // number.
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(empty, "Итог"), -1);
}

namespace {

// Code/year=total of every record of a calculated layer, ordered.
std::string Totals(ILayer& layer, const char* field = "Итог") {
  // The map puts the keys in order, so the text does not depend on the order of the records.
  // Records with the same key would overwrite one another, so this suits layers whose records
  // differ in code and year.
  std::map<std::string, std::string> rows;
  TStaticSet& data = *layer.GetData();
  for (data.First(); !data.Eof(); data.Next()) {
    // FindField gives null for a layer without a code field, and the key is then the year alone,
    // as in 2025=100,5. The year has to exist in the layer, as it is read by FieldByName.
    TField* code = data.FindField("КБК");
    rows[(code ? code->AsString() + "/" : std::string()) + data.FieldByName("Год").AsString()] =
        data.FieldByName(field).AsString();
  }
  std::string text;
  for (const auto& [key, value] : rows) text += key + "=" + value + ";";
  return text;
}

// Opens the source without calculating it and, given a predicate, keeps just the records for which
// it returns true. The others are deleted from the layer's own data set and nothing is saved here,
// so the result differs visibly from what the database holds.
ComPtr<ILayer> OpenSource(ILayersManager& manager, const std::function<bool(TStaticSet&)>& keep = {}) {
  ComPtr<ILayer> source = manager.CreateLayer(Variant("Бюджет.Расходы"));
  source->Open(nullptr, false);
  TStaticSet& data = *source->GetData();
  if (!keep) return source;
  // The loop header has no step because Delete already brings the cursor to the following record.
  // A Next after it would skip that record without testing it.
  for (data.First(); !data.Eof();) {
    if (keep(data))
      data.Next();
    else
      data.Delete();
  }
  return source;
}

}  // namespace

TEST_F(SolverTest, ADivisorThatIsZeroStopsTheCalculationWithItsField) {
  // The whole message is compared, so the failure must name the field at which the calculation
  // stopped.
  EXPECT_EQ(FailureOf([&] { Calculated("Бюджет.Деление"); }),
            "TLayerSolver.ExecOperations: деление на ноль в поле Делитель");
}

TEST_F(SolverTest, ASourceFilterTakesContextValuesThroughItsFilterFunction) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Отбор"));
  ComPtr<IVariables> context = CoVariables::Create();
  // The filter reads Вид = Вычислить(ВидОтбора), and the name is found in the context with its
  // $Layer. prefix. With 2 it becomes Вид = 2, which leaves 100.5 for 2025 and 1600 for 2026.
  context->Set("$Layer.ВидОтбора", int32_t{2});
  layer->Open(context.Get(), true);
  EXPECT_EQ(Totals(*layer), "2025=100,5;2026=1600;");
  // The value itself contains an opened call without its closing bracket. The expansion reads
  // substituted text again, finds this call and rejects it. The message then shows the filter as
  // it was written in the layer, with the bracket, and not the half-expanded text.
  context->Set("$Layer.ВидОтбора", "Вычислить(ВидОтбора");
  EXPECT_THAT(FailureOf([&] { layer->Open(context.Get(), true); }),
              HasSubstr("Ошибка установки фильтра при вычислении слоя Бюджет.Отбор: Не корректное выражение.\r\n"
                        "Фильтр: Вид = Вычислить(ВидОтбора)"));
}

TEST_F(SolverTest, TheControlSourceStandsInForTheSourceOfItsAlias) {
  ComPtr<ILayer> control = OpenSource(*manager_, [](TStaticSet& d) { return d.FieldByName("Год").AsInteger() == 2026; });
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  // Opened without a calculation, so the rows checked below can come only from
  // CalculateWithControl.
  layer->Open(nullptr, false);
  EXPECT_TRUE(layer->CalculateWithControl(control.Get(), false));
  EXPECT_EQ(Totals(*layer), "0701/2026=1600;") << "the control source's own rows, not the database's";
  EXPECT_TRUE(layer->GetSolveContext()->IsControlledLayer(control.Get()));
}

TEST_F(SolverTest, TheSolverCacheNamesTheLayersOfTheLastCalculation) {
  auto names = [](IVariables& cache) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < cache.Count(); ++i) out.push_back(cache.NameAt(i));
    return out;
  };
  ComPtr<ILayer> layer = Calculated("Бюджет.Итоги");
  // A normal calculation leaves one entry, and it holds the same object as the solve context, not
  // a second copy of the source.
  ComPtr<IVariables> cache = layer->SolverCache();
  EXPECT_THAT(names(*cache), ::testing::ElementsAre("Бюджет.Расходы"));
  EXPECT_EQ(cache->Get("Бюджет.Расходы").AsInterface<ILayer>().Get(),
            layer->GetSolveContext()->GetSourceLayer("Бюджет.Расходы").Get());

  ComPtr<ILayer> control = OpenSource(*manager_, [](TStaticSet& d) { return d.FieldByName("Год").AsInteger() == 2026; });
  layer->CalculateWithControl(control.Get(), false);
  cache = layer->SolverCache();
  // The control source is listed after the normal one under a prefixed name. Both have the same
  // alias, and without the prefix they could not be told apart.
  EXPECT_THAT(names(*cache), ::testing::ElementsAre("Бюджет.Расходы", "Control: Бюджет.Расходы"));
  EXPECT_EQ(cache->Get("Control: Бюджет.Расходы").AsInterface<ILayer>().Get(), control.Get());

  ComPtr<ILayer> empty = OpenSource(*manager_, [](TStaticSet&) { return false; });
  layer->CalculateWithControl(empty.Get(), false);
  // A source without rows is marked in its name. Contains is used here because the test does not
  // fix which other entries stand beside it.
  EXPECT_THAT(names(*layer->SolverCache()), ::testing::Contains("{Нет данных} Бюджет.Расходы"));
}

// The property is read from a layer that was created but not opened, so it has to follow from the
// description and formulas and not from data. Each false case lacks one of the conditions.
TEST_F(SolverTest, ALayerDataLayerWhoseFormulasInsertLinesFromASourceIsFixedLine) {
  struct TCase {
    const char* alias;
    bool fixed;
  };
  for (const TCase& c : std::vector<TCase>{{"Бюджет.СтрокиФормы", true},
                                           {"Бюджет.ОбобщённыеСтроки", false},  // generalized
                                           {"Бюджет.ПоляФормы", false},         // reads a source, inserts nothing
                                           {"Бюджет.Итоги", false},             // calculated
                                           {"Бюджет.Расходы", false}})          // not of the layer-data class
    EXPECT_EQ(manager_->CreateLayer(Variant(c.alias))->IsFixedLineLayer(), c.fixed) << c.alias;
}

TEST_F(SolverTest, AHandlerMayHandTheSourceAndSeesTheSourceContext) {
  ComPtr<ILayer> given = OpenSource(*manager_, [](TStaticSet& d) { return d.FieldByName("КБК").AsString() == "0702"; });
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  Variant seenContext;
  // The handler has to be connected before Open, which calculates at once. It takes the context
  // intended for the source and answers through Источник; the solver then uses that layer, so the
  // total covers only code 0702.
  layer->ConnectController("ПолучениеИсточникаДляВычисления", MakeController([&](IParamValues* params) {
                             seenContext = params->Get_Value("Контекст");
                             params->Set_Value("Источник", Variant(given));
                           }));
  ComPtr<IVariables> context = CoVariables::Create();
  // A $Solver. setting given to the calculated layer must also reach the context of its source,
  // which is checked below on the context the handler saw.
  context->Set("$Solver.РазрешитьВыборНепринятых", int32_t{1});
  layer->Open(context.Get(), true);
  EXPECT_EQ(Totals(*layer), "0702/2025=200;");
  ComPtr<IVariables> sourceContext = seenContext.AsInterface<IVariables>();
  // Guards the reads below: if the handler never ran, or was given something other than variables,
  // seenContext holds no such interface.
  ASSERT_TRUE(sourceContext);
  // The default of -1 separates a variable that is missing from one that was set to 0.
  EXPECT_EQ(sourceContext->Get("ТипДатыУнивер").AsInt32Or(-1), 0);
  EXPECT_EQ(sourceContext->Get("$Solver.РазрешитьВыборНепринятых").AsInt32Or(-1), 1);
  EXPECT_FALSE(sourceContext->Has("$Layer.Сотояние"));
}

TEST_F(SolverTest, InConsistencyModeEverySourceRecordKnowsTheRecordItFed) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  layer->Open(nullptr, false);
  // The third argument switches the consistency mode on. The solve context then holds one link for
  // each source record, with the source name, the record's ID and the ID of the calculated record
  // it went into.
  layer->Calculate(nullptr, nullptr, true);
  TStaticSet* links = layer->GetSolveContext()->GetControlData(false);
  ASSERT_TRUE(links);
  std::map<int64_t, std::string> fed;  // source record ID -> code/year of the calculated record
  TStaticSet& data = *layer->GetData();
  for (links->First(); !links->Eof(); links->Next()) {
    EXPECT_EQ(links->FieldByName("Source").AsString(), "Бюджет.Расходы");
    // Locate moves the calculated data to the record the link names, so the code and year read
    // next belong to it. If it failed, they would come from whatever record happened to be
    // current.
    ASSERT_TRUE(data.Locate("ID", links->FieldByName("CalcRecordID").Value()));
    fed[links->FieldByName("SourceRecordID").AsInteger()] =
        data.FieldByName("КБК").AsString() + "/" + data.FieldByName("Год").AsString();
  }
  // Records 1 and 4 lead to the same calculated record, the one whose total of 1600.5 is the sum
  // of both.
  EXPECT_EQ(fed, (std::map<int64_t, std::string>{
                     {1, "0701/2025"}, {2, "0702/2025"}, {3, "0701/2026"}, {4, "0701/2025"}}));
}

TEST_F(SolverTest, LayerMacrosRunBeforeAndAfterTheCalculation) {
  const std::string body =
      "(П: вариант);\nпеременные Д: вариант;\nначало\n  Д := П.Значение(\"LayerData\");\n  Д.Append;\n"
      "  Д.FieldValue(\"Отметка\") := \"{}\";\n  Д.Post;\nконец.";
  // Each macro appends one record to the layer data with its own name as the mark. The order of
  // the records is therefore the order in which the macros ran.
  for (const char* name : {"Первый", "Второй"}) {
    std::string text = name + body;
    // The 2 is the length of the {} placeholder in the shared body. The search runs on the
    // complete text because the name in front shifts its position.
    text.replace(text.find("{}"), 2, name);
    StoreMacro(std::string("Бюджет\\Ресурсы\\Макросы\\Слои\\Бюджет.Макросы\\") + name, text);
  }
  ComPtr<ILayer> layer = Calculated("Бюджет.Макросы");
  std::vector<std::string> marks;
  TStaticSet& data = *layer->GetData();
  for (data.First(); !data.Eof(); data.Next()) marks.push_back(data.FieldByName("Отметка").AsString());
  EXPECT_EQ(marks, (std::vector<std::string>{"Первый", "Второй"}));
  EXPECT_FALSE(Solver().RunLayerMacros(Calculated("Бюджет.Итоги").Get(), nullptr, nullptr, false))
      << "a layer without macros runs none";
}

TEST_F(SolverTest, ImportAndExportRunTheExchangeMacrosWithTheCodeAliasContextAndData) {
  // Each macro writes to the layer context a variable with the macro's own name, holding the code
  // and the alias joined by a slash, and then the number of rows. The context outlives the macro,
  // so the test can read there what the macro was given.
  for (auto [name, code] : {std::pair{"Импорт", "ImportCode"}, std::pair{"Экспорт", "ExportCode"}})
    StoreMacro(std::string("Бюджет\\Ресурсы\\Макросы\\Слои\\ЭкспортИмпортДанных\\") + name,
               std::string(name) + "(П: вариант);\nпеременные К, Д: вариант;\nначало\n" +
                   "  К := П.Значение(\"LayerContext\");\n  Д := П.Значение(\"LayerData\");\n" + "  К.Значение(\"" +
                   name + "\") := П.Значение(\"" + code + "\") + \"/\" + П.Значение(\"LayerAlias\");\n" +
                   "  К.Значение(\"Строк\") := Д.RecordCount;\nконец.");
  ComPtr<ILayer> layer = OpenSource(*manager_);
  layer->ImportData("И-1");
  layer->ExportData("Э-2");
  ComPtr<IVariables> context = layer->GetContextParams();
  EXPECT_EQ(context->Get("Импорт").AsString(), "И-1/Бюджет.Расходы");
  EXPECT_EQ(context->Get("Экспорт").AsString(), "Э-2/Бюджет.Расходы");
  EXPECT_EQ(context->Get("Строк").AsInt32Or(-1), 4) << "the macro sees the layer's rows";
}

TEST_F(SolverTest, ARecordIsRecalculatedByOneOperation) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  layer->Open(nullptr, false);
  layer->Calculate(nullptr, nullptr, false);
  TStaticSet& data = *layer->GetData();
  ASSERT_TRUE(data.Locate("КБК;Год", Variant::MakeArray({Variant("0702"), Variant(int32_t{2025})})));
  data.Edit();
  // The calculated total here was 200. Operation 2 subtracts 100 from whatever Итог holds now and
  // gives 900. Running operation 1 as well would sum the source again and lose the 1000, so the
  // result also proves that a single operation ran.
  data.FieldByName("Итог").SetAsFloat(1000);
  data.Post();
  Solver().CalculateRecord(layer.Get(), &data, true, 2);
  EXPECT_DOUBLE_EQ(data.FieldByName("СВычетом").AsFloat(), 900);
  // An operation number the layer does not have is an error that names both the number and the
  // layer, and not a silent pass without effect.
  EXPECT_EQ(FailureOf([&] { Solver().CalculateRecord(layer.Get(), &data, true, 7); }),
            "Не найдена операция с OperationID 7 в слое Бюджет.Итоги");
}

TEST_F(SolverTest, OnlyComputedMoneyFieldsAreRoundedByTheirMasks) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Кратное"));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  data.Append();
  data.FieldByName("Сумма").SetAsFloat(12.345);
  data.Post();
  // Set before GetSolveInfo builds the formulas, since Кратно depends on the multiplier and the
  // value goes into its text.
  layer->GetContextParams()->Set("Множитель", int32_t{3});
  EXPECT_EQ(Solver().GetSolveInfo(*layer, true).MoneyMasks(),
            (std::vector<std::pair<std::string, std::string>>{{"Кратно", "0.00"}}))
      << "the typed amount has a mask of its own but no formula";
  layer->Calculate(nullptr, nullptr, false);
  data.First();
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 12.345) << "its mask #,##0.0 does not cut it";
  EXPECT_DOUBLE_EQ(data.FieldByName("Кратно").AsFloat(), 37.04) << "12.345 * 3, rounded to its default mask";
}

TEST_F(SolverTest, AReplacedPrototypeIsCalculatedByItsNewFormulas) {
  const int32_t id = manager_->GetLayerID("Бюджет.Итоги", true);
  // This check also makes the solver build and keep the information for the old formula. Without
  // it, the new formula found below would not show that kept information is replaced.
  ASSERT_THAT(Rows(InfoOf("Бюджет.Итоги").Operations()),
              ::testing::Contains(::testing::Field(&TOperationRow::mapping, "СВычетом=sum(Итог - 100);")));
  // The change is made on a clone, so the loaded description keeps its formula until
  // RegisterPrototype puts the new prototype in its place.
  ComPtr<ILayerDescription> description = manager_->LoadDescription(id, true)->CloneDescription();
  description->Fields()->FindByName("СВычетом")->Edit();
  description->Fields()->Set_Formula("Выражение(\"Итог - 1\")");
  description->Fields()->Post();
  manager_->RegisterPrototype(description.Get(), true, false);
  TLayerSolveInfo& info = InfoOf("Бюджет.Итоги");
  EXPECT_THAT(Rows(info.Operations()),
              ::testing::Contains(::testing::Field(&TOperationRow::mapping, "СВычетом=sum(Итог - 1);")));
  EXPECT_EQ(&info.Layer(), manager_->FindPrototype(Variant(id)).Get()) << "built over the new prototype";
}

TEST_F(SolverTest, SourcesAreCalculatedInTurnWithTheirLogLinesIndented) {
  std::vector<std::string> lines;
  // The log level and sink are shared by the whole process, so the level is remembered and both
  // are put back. FailureOf catches an exception from the calculation, so the restoring lines run
  // even then; the sink must go before the vector it writes to does.
  const LogLevel level = Log::Level();
  Log::SetLevel(static_cast<int>(LogLevel::Info));
  Log::SetSink([&](LogLevel, std::string_view category, std::string_view message) {
    if (category == "TLayerSolver") lines.emplace_back(message);
  });
  std::vector<std::string> positionalCalls;
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.ГенерироватьПозиционныйКод", MakeController([&](IParamValues* params) {
        // The data set arrives as a number, a handle to be resolved into the object. If that
        // fails, -1 is recorded, which cannot be mistaken for an empty set.
        auto* buffer = ResolveHandleAs<TStaticSet>(params->Get_Value("Данные").AsInt64Or(0));
        positionalCalls.push_back(params->Get_Value("ПолеКод").AsString() + "<-" +
                                  params->Get_Value("ПолеСсылка").AsString() + " по " +
                                  params->Get_Value("ПолеКлассификатор").AsString() + ", записей " +
                                  std::to_string(buffer ? buffer->RecordCount() : -1));
      }));
  ComPtr<ILayer> layer;
  std::string failure = FailureOf([&] { layer = Calculated("Бюджет.ИтогиИтогов"); });
  Log::SetSink({});
  Log::SetLevel(static_cast<int>(level));
  // Placed after the log has been restored, because a failed ASSERT leaves the test at once.
  ASSERT_TRUE(layer) << failure;
  EXPECT_EQ(Totals(*layer), "2025=1600,5;2026=1500;") << "2025: 1500.5 + 100; 2026: 1500";
  EXPECT_EQ(positionalCalls, (std::vector<std::string>{"Код<-Год по КлассификаторГодов, записей 0"}))
      << "the positional code runs first: nothing set its level";
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("<Слойница>: Бюджет.ИтогиИтогов: начало вычисления слоя.")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("<Слойница>: Бюджет.ИтогиИтогов: формируются данные слоя Бюджет.Итоги"));
  // Four more spaces mark the nested calculation. Доля is not among the required fields, since the
  // operations of the upper layer read only the year and СВычетом.
  EXPECT_TRUE(has("<Слойница>:     Бюджет.Итоги: начало вычисления слоя. Требуются поля: Год,СВычетом"))
      << "the source is calculated one level in, for the fields the operations read";
  EXPECT_TRUE(has("<Слойница>:     Бюджет.Итоги: окончание вычисления слоя"));
  EXPECT_TRUE(has("<Слойница>: Бюджет.ИтогиИтогов: окончание вычисления слоя"));
}

TEST(SolverExecutor, FilterFunctionsTakeContextValues) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Порог", int32_t{100});
  context->Set("Год", int32_t{2025});
  context->Set("$Layer.Петля", "Вычислить(Петля)");
  context->Set("$Layer.Ссылка", "Вычислить(Год)");
  // A name is found under its $Layer. prefix or, like Год, without one. A name missing from the
  // context is replaced by itself, so Вычислить(Нет) leaves Нет.
  EXPECT_EQ(ExpandFilterFunctions("Сумма > Вычислить(Порог)", context.Get()), "Сумма > 100");
  EXPECT_EQ(ExpandFilterFunctions("Год = Вычислить(Год) and Х = Вычислить(Нет)", context.Get()),
            "Год = 2025 and Х = Нет");
  // A substituted value is expanded in turn: Ссылка gives Вычислить(Год), and that gives 2025.
  // This is also why Петля, whose value calls itself, has to be detected and reported as a cycle.
  EXPECT_EQ(ExpandFilterFunctions("Год = Вычислить(Ссылка)", context.Get()), "Год = 2025");
  for (const char* bad : {"Сумма > Вычислить Порог", "Сумма > Вычислить(Порог", "Вычислить"})
    EXPECT_EQ(FailureOf([&] { ExpandFilterFunctions(bad, context.Get()); }), "Не корректное выражение") << bad;
  EXPECT_THAT(FailureOf([&] { ExpandFilterFunctions("А = Вычислить(Петля)", context.Get()); }),
              HasSubstr("цикл при подстановке Вычислить(Петля)"));
  std::string chain;
  // The same name 100000 times in a row is repetition, not a cycle, and must not be refused. Each
  // call shrinks to 100, so with its plus sign it takes four characters in the result.
  for (int i = 0; i < 100000; ++i) chain += "Вычислить(Порог)+";
  EXPECT_EQ(ExpandFilterFunctions(chain, context.Get()).size(), std::string("100+").size() * 100000);
}

TEST_F(SolverTest, HostileFormulaTextsEndWithAnError) {
  std::string nested = "'" + std::string(10000, '(') + "Сумма" + std::string(10000, ')') + "'";
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  TLayerSolveOperations operations;
  // The two null arguments show that a quoted formula is returned without its quotes before a
  // script is needed, and that 10000 nested brackets pass through unchanged. The unquoted Ф()
  // below does need the script and fails with a message.
  EXPECT_EQ(TSolveInfoBuilder::CompileExpression(nullptr, nullptr, layer.Get(), operations, nested, "Итог"),
            nested.substr(1, nested.size() - 2))
      << "a quoted formula needs no script";
  EXPECT_THAT(FailureOf([&] { TSolveInfoBuilder::CompileExpression(nullptr, nullptr, layer.Get(), operations, "Ф()", "Итог"); }),
              HasSubstr("исполнитель АБЛ не доступен"));
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "Поле" + std::to_string(i % 7) + "+";
  // Only seven different names occur, as i % 7 runs from 0 to 6. The list holds each once, in the
  // order of first appearance.
  EXPECT_EQ(ExtractFieldList(chain), "Поле0,Поле1,Поле2,Поле3,Поле4,Поле5,Поле6");
  EXPECT_EQ(ExtractFieldList(nested.substr(1, nested.size() - 2)), "Сумма");
  layer->GetContextParams()->Set("Год", int32_t{2025});
  std::string references;
  for (int i = 0; i < 100000; ++i) references += "<Год><!--Нет";
  const std::string expanded = SubstituteLayerContext(*layer, references);
  // Each <Год> becomes the four bytes of 2025, while <!--Нет, which is never closed, keeps its
  // length. The length of the reference is taken from the literal because Cyrillic letters occupy
  // more than one byte in UTF-8.
  EXPECT_EQ(expanded.size(), references.size() - 100000 * (std::string("<Год>").size() - 4));
  EXPECT_EQ(expanded.rfind("2025<!--Нет2025<!--Нет", 0), 0u) << "unclosed segments stay";
}

// The key list and the key=key pairs come from the second argument, and with * there are no pairs.
// An operation that may not insert gets insert=false. NaturalKey is added only in the last case,
// where inserting and the final flag are both true; the middle case has the flag but does not
// insert.
TEST(SolverExecutor, GroupOptionsFollowKeysInsertAndNaturalKey) {
  EXPECT_EQ(BuildGroupOptions("*", "*", true, "Итог=Сумма", false), "default=true;keys=*;Итог=Сумма");
  EXPECT_EQ(BuildGroupOptions("Год,Код", "Год,Код", false, "Итог=sum(Сумма)", true),
            "default=false;keys=Год,Код;Год=Год;Код=Код;insert=false;Итог=sum(Сумма)");
  EXPECT_EQ(BuildGroupOptions("Год", "UpdateGroupIndex=UpdateGroupIndex,Год", true, "Итог=sum(Сумма)", true),
            "default=false;keys=UpdateGroupIndex,Год;UpdateGroupIndex=UpdateGroupIndex;Год=Год;Итог=sum(Сумма);"
            "NaturalKey=NaturalKey");
}

TEST(SolverExecutor, MoneyFieldsRoundHalfAwayFromZeroAndStayUnchanged) {
  TStaticSet data;
  data.AddField("Сумма", FieldType::Float);
  data.AddField("Целое", FieldType::Float);
  data.Open();
  // At three places 2.0005 gives 2.001 and -2.0005 gives -2.001, both away from zero. The null has
  // to stay null and not turn into 0, which shows as the row with nothing on either side of the
  // space. Нет, a mask for a field the set does not have, is passed over.
  for (const Variant& value : {Variant(2.0005), Variant(-2.0005), Variant::Null()}) {
    data.Append();
    data.FieldByName("Сумма").SetValue(value);
    data.FieldByName("Целое").SetValue(value);
    data.Post();
  }
  // Clears the changes made by the appends, so that the last check speaks of the rounding alone:
  // it must not make the records look edited.
  data.CommitUpdates();
  RoundMoneyFields({{"Сумма", "0.000"}, {"Целое", "0"}, {"Нет", "0.00"}}, data);
  std::vector<std::string> seen;
  for (data.First(); !data.Eof(); data.Next())
    seen.push_back(data.FieldByName("Сумма").AsString() + " " + data.FieldByName("Целое").AsString());
  EXPECT_EQ(seen, (std::vector<std::string>{"2,001 2", "-2,001 -2", " "}));
  EXPECT_FALSE(data.UpdatesPending());
}

TEST(SolverExecutor, FormulaEntitiesAndFieldLists) {
  // The entities are written without a closing semicolon, and &br stands for a carriage return and
  // a line feed.
  EXPECT_EQ(DecodeFormulaEntities("a&gt&b&lt&c&comma&d&qt&e&br&f"), "a>b<c,d\"e\r\nf");
  EXPECT_EQ(ExtractFieldList("Сумма"), "Сумма");
  // The function name, the number and the quoted text are not fields, and the second Сумма is not
  // listed again.
  EXPECT_EQ(ExtractFieldList("Round(Сумма * Курс, 2) + 'Текст' + Сумма"), "Сумма,Курс");
  EXPECT_EQ(ExtractIdentifiers("A.b1 + \"x y\" - _c"), (std::vector<std::string>{"A.b1", "_c"}));
}


namespace {

// The replacement service of the block descriptors as a test sets it: one name stands for another.
class TReplacement : public ComImplements<TBaseObject, IComponentCustomization> {
 public:
  TReplacement(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
  ComPtr<IStringKeyMap> ReplacementMap() override { return {}; }
  ComPtr<IStringKeyMap> ExtensionMap() override { return {}; }
  // Matches the name without regard to case and returns any other name unchanged, so only one
  // layer is redirected. The output flag is set on each call, so the caller does not read a stale
  // value.
  std::string ResolveReplacement(const std::string& name, bool& keep) override {
    keep = false;
    return SameText(name, from_) ? to_ : name;
  }
  void Customize(const std::string&, IUnknown*) override {}
  void ReplaceAndCustomize(const std::string&, const std::string&, IUnknown*, bool) override {}

 private:
  std::string from_, to_;
};

}  // namespace

TEST_F(SolverTest, AReplacedSourceIsReadFromTheLayerThatStandsForIt) {
  // Installed before the layer is calculated, as the replacement has to be known when the solver
  // looks for the source. The total of 75 under code 0901 comes from the planned expenses and
  // occurs nowhere in the normal ones.
  ObjectFactory().As<IComponentCustomizationExtension>()->SetCustomizationProvider(
      MakeCom<TReplacement>("Бюджет.Расходы", "Бюджет.ПлановыеРасходы"), {});
  ComPtr<ILayer> layer = Calculated("Бюджет.Итоги");
  EXPECT_EQ(Totals(*layer), "0901/2025=75;");
  ComPtr<ILayer> source = layer->GetSolveContext()->GetSourceLayer("Бюджет.Расходы");
  ASSERT_TRUE(source) << "kept under the name the formulas give";
  EXPECT_EQ(source->GetDescription()->Get_Alias(), "Бюджет.ПлановыеРасходы");
}

// A calculation made for an entity manager reads its sources through the manager's cache, keyed
// by the source's variables and the fields it must give: the next calculation takes the source
// formed before without reading it again, until the cache lets it go. Without caching each
// calculation forms its own.
TEST_F(SolverTest, SourcesAreSharedThroughTheEntityManagersCache) {
  auto entities = MakeCom<TLayersEntityManagerImpl>(*manager_, nullptr);
  // Makes a new layer on each call, so rows that survive from one calculation to the next can come
  // only from the entity manager. The manager is handed over as a creation parameter, which is why
  // the layer is made by CreateObjectAs and not by CreateLayer.
  auto calculate = [&](IVariables* context) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("МенеджерДанных", ComPtr<IUnknown>(static_cast<ILayersEntityManager*>(entities.Get())));
    ComPtr<ILayer> layer = CreateObjectAs<ILayer>("Бюджет.Итоги", params.Get());
    layer->Open(context, true);
    return layer;
  };
  EXPECT_EQ(Totals(*calculate(nullptr)), "0701/2025=1600,5;0701/2026=1600;0702/2025=200;");
  // The update goes straight to the table, past the layers, so nothing tells the cache that its
  // rows are out of date. The change of record 2 from 200 to 1200 then shows which calculations
  // read the database again.
  MakeCom<TQueryManager>(db_.Settings())->Execute("update EXPENSES set AMOUNT = 1200 where ID = 2", {});

  EXPECT_EQ(Totals(*calculate(nullptr)), "0701/2025=1600,5;0701/2026=1600;0702/2025=200;")
      << "the rows read for the first calculation";
  ComPtr<IVariables> uncached = CoVariables::Create();
  uncached->Set("$Solver.ОтключитьКэширование", int32_t{1});
  EXPECT_THAT(Totals(*calculate(uncached.Get())), HasSubstr("0702/2025=1200;"));
  ComPtr<IVariables> otherYear = CoVariables::Create();
  // The year is one of the variables mapped to the source, so it changes the cache key as well as
  // the rows: 2026 is gone, and the new amount of 1200 shows that the source was read afresh.
  otherYear->Set("$Layer.Год", int32_t{2025});
  EXPECT_EQ(Totals(*calculate(otherYear.Get())), "0701/2025=1600,5;0702/2025=1200;")
      << "other variables of the source, another source";

  entities->Refresh();
  EXPECT_THAT(Totals(*calculate(nullptr)), HasSubstr("0702/2025=1200;")) << "read again once the cache let it go";
}

// A detail whose formulas read its header's layer sees the header's rows as they are in memory,
// an edit not yet saved included, and leaves them as they were.
TEST_F(SolverTest, ADetailReadsItsHeaderAsItIsInMemory) {
  ComPtr<ILayer> plan = manager_->CreateLayer(Variant("Бюджет.План"));
  plan->Open(nullptr, false);
  ComPtr<ILayer> lines = plan->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  TStaticSet& header = *plan->GetData();
  header.Edit();
  header.FieldByName("Ставка").SetAsFloat(25);
  // Post only ends the editing of the record in memory; nothing here saves the header. A detail
  // that read its header from the database would therefore not see the 25.
  header.Post();
  lines->Calculate(nullptr, nullptr, false);
  TStaticSet& rows = *lines->GetData();
  // Guards the loop below, which would pass without checking anything if the detail had no rows.
  ASSERT_EQ(rows.RecordCount(), 2);
  for (rows.First(); !rows.Eof(); rows.Next()) EXPECT_EQ(rows.FieldByName("Ставка").AsString(), "25");
  EXPECT_TRUE(plan->GetUpdatesPending()) << "the header's edit stays pending in the header";
  EXPECT_EQ(header.FieldByName("Ставка").AsString(), "25");
}
