// The layer solver on a throw-away database: formulas compiled into operations (by the project's
// compile script or without it), their levels, merging and source mappings, the calculation of a
// summary layer from its source, cycles and recursion, and the executor's rules.

#include <gmock/gmock.h>

#include <cmath>

#include "engine/fields/tests/uSolverFixture.h"
#include "engine/fields/uSolveInfoBuilder.h"
#include "engine/fields/uSolverExecutor.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::SolverTest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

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

std::ostream& operator<<(std::ostream& out, const TOperationRow& r) {
  return out << r.type << "|" << r.fieldName << "|" << r.sourceLayer << "|" << r.keys << "|" << r.insert << "|"
             << r.mapping << "|" << r.level;
}

std::vector<TOperationRow> Rows(TLayerSolveOperations& operations) {
  std::vector<TOperationRow> rows;
  for (operations.First(); !operations.Eof(); operations.Next())
    rows.push_back({operations.GetOperationType(), operations.GetFieldName(), operations.GetSourceLayerName(),
                    operations.GetKeys(), operations.GetInsertFlag() ? 1 : 0, operations.GetFieldsMapping(),
                    static_cast<int32_t>(operations.FieldByName("GroupLevel").AsInteger())});
  return rows;
}

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(нет ошибки)";
}

}  // namespace

TEST_F(SolverTest, FormulasCompileIntoLeveledOperationsWithTheirSourceAndMasks) {
  TLayerSolveInfo& info = InfoOf("Бюджет.Итоги");
  EXPECT_THAT(Rows(info.Operations()),
              ::testing::ElementsAre(
                  TOperationRow{1, "Итог", "Бюджет.Расходы", "Год,КБК", 1, "Итог=sum(Сумма);", 0},
                  TOperationRow{1, "СВычетом", "", "*", 1, "СВычетом=sum(Итог - 100);", 1},
                  TOperationRow{1, "Доля", "", "*", 1, "Доля=sum(СВычетом / 3);", 2}))
      << "the script wrote the pump, the expression came back as a result, the quoted formula needed no script "
         "and the formula beginning with @ gave nothing";
  ASSERT_EQ(info.SourceLayerCount(), 1);
  EXPECT_EQ(info.GetSourceLayerName(0), "БЮДЖЕТ.РАСХОДЫ");
  EXPECT_EQ(info.GetParamMapping("Бюджет.Расходы"), "$Layer.Год=$Layer.Год,$Layer.КБК=$Layer.КБК");
  EXPECT_EQ(info.MoneyMasks(), (std::vector<std::pair<std::string, std::string>>{{"Итог", "0.00"}, {"СВычетом", "0.00"}}))
      << "amounts of type 4 get 0.00, the type-2 field without a mask gets none";
  EXPECT_FALSE(info.HasExtraFields());
  EXPECT_EQ(info.FieldTemplate().FieldCount(), info.Layer().GetDescription()->Fields()->RecordCount());
  EXPECT_FALSE(info.IsContextDependent());
}

TEST_F(SolverTest, OperationsOfOneSourceAndKeysMergeAndContextFormulasStayOutOfTheSharedInformation) {
  TLayerSolveInfo& info = InfoOf("Бюджет.ДваПоля");
  EXPECT_THAT(Rows(info.Operations()),
              ::testing::ElementsAre(TOperationRow{1, "Сумма,Вид", "Бюджет.Расходы", "Год=Год,Код=КБК", 0,
                                                   "Сумма=Сумма;Вид=Вид;", 1}));
  EXPECT_EQ(info.GetParamMapping("Бюджет.Расходы"), "$Layer.Год=$Layer.Год,$Layer.КБК=$Layer.Код");
  EXPECT_TRUE(info.IsContextDependent());
}

TEST_F(SolverTest, FormulasThatNameEachOtherAreACycle) {
  EXPECT_THAT(MessageOf([&] { InfoOf("Бюджет.Круг"); }), HasSubstr("Цикл при вычислении выражений для поля "));
  EXPECT_THAT(MessageOf([&] { InfoOf("Бюджет.Круг"); }), HasSubstr("Цикл при вычислении выражений для поля "))
      << "nothing half-built was cached";
}

TEST_F(SolverTest, AFailingCompileScriptNamesTheField) {
  StoreMacro("Макросы\\КомпиляцияФормул.abl", "Другое(): строка;\nначало\n  Результат := \"\";\nконец;");
  EXPECT_THAT(MessageOf([&] { InfoOf("Бюджет.Итоги"); }), HasSubstr("Ошибка в выражении для вычисления поля Итог: "));
}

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
    const std::string key = data.FieldByName("КБК").AsString() + "/" + data.FieldByName("Год").AsString();
    rows[key] = {data.FieldByName("КБК").AsString(), data.FieldByName("Год").AsInteger(),
                 data.FieldByName("Итог").AsFloat(), data.FieldByName("СВычетом").AsFloat(),
                 data.FieldByName("Доля").AsFloat(), data.FieldByName("ID").AsInteger()};
    ids.insert(data.FieldByName("ID").AsInteger());
  }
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
  const std::string withoutStack = MessageOf([&] { Calculated("Бюджет.СамСебе"); });
  EXPECT_THAT(withoutStack, HasSubstr("Рекурсия при вычислении слоя Бюджет.СамСебе"))
      << "the recursion ends also without the switch";
  EXPECT_THAT(withoutStack, Not(HasSubstr("[Стек вычислений]")));

  mv::testing::TestIniFile ini("[Layers]\nSolverStack=1\n");
  manager_->RefreshCache();
  const std::string withStack = MessageOf([&] { Calculated("Бюджет.СамСебе"); });
  EXPECT_THAT(withStack, HasSubstr("Рекурсия при вычислении слоя Бюджет.СамСебе\r\n\r\n[Стек вычислений]\r\n"
                                   "Бюджет.СамСебе\r\n"));
  EXPECT_EQ(withStack.find("[Стек вычислений]"), withStack.rfind("[Стек вычислений]")) << "appended once";
}

TEST_F(SolverTest, OnlyTheOperationsUpToTheLastRequiredFieldRun) {
  TLayerSolveOperations& operations = InfoOf("Бюджет.Итоги").Operations();
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "Доля"), 3);
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "СВычетом"), 2);
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "Нет,Итог"), 1);
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(operations, "Нет"), 1)
      << "an inserting operation from a source always runs";
  TLayerSolveOperations empty;
  EXPECT_EQ(TLayerSolver::FindLastNeededOperation(empty, "Итог"), -1);
}

TEST(SolverExecutor, FilterFunctionsTakeContextValues) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Порог", int32_t{100});
  context->Set("Год", int32_t{2025});
  context->Set("$Layer.Петля", "Вычислить(Петля)");
  context->Set("$Layer.Ссылка", "Вычислить(Год)");
  EXPECT_EQ(ExpandFilterFunctions("Сумма > Вычислить(Порог)", context.Get()), "Сумма > 100");
  EXPECT_EQ(ExpandFilterFunctions("Год = Вычислить(Год) and Х = Вычислить(Нет)", context.Get()),
            "Год = 2025 and Х = Нет");
  EXPECT_EQ(ExpandFilterFunctions("Год = Вычислить(Ссылка)", context.Get()), "Год = 2025");
  for (const char* bad : {"Сумма > Вычислить Порог", "Сумма > Вычислить(Порог", "Вычислить"})
    EXPECT_EQ(MessageOf([&] { ExpandFilterFunctions(bad, context.Get()); }), "Не корректное выражение") << bad;
  EXPECT_THAT(MessageOf([&] { ExpandFilterFunctions("А = Вычислить(Петля)", context.Get()); }),
              HasSubstr("цикл при подстановке Вычислить(Петля)"));
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "Вычислить(Порог)+";
  EXPECT_EQ(ExpandFilterFunctions(chain, context.Get()).size(), std::string("100+").size() * 100000);
}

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
  for (const Variant& value : {Variant(2.0005), Variant(-2.0005), Variant::Null()}) {
    data.Append();
    data.FieldByName("Сумма").SetValue(value);
    data.FieldByName("Целое").SetValue(value);
    data.Post();
  }
  data.CommitUpdates();
  RoundMoneyFields({{"Сумма", "0.000"}, {"Целое", "0"}, {"Нет", "0.00"}}, data);
  std::vector<std::string> seen;
  for (data.First(); !data.Eof(); data.Next())
    seen.push_back(data.FieldByName("Сумма").AsString() + " " + data.FieldByName("Целое").AsString());
  EXPECT_EQ(seen, (std::vector<std::string>{"2,001 2", "-2,001 -2", " "}));
  EXPECT_FALSE(data.UpdatesPending());
}

TEST(SolverExecutor, FormulaEntitiesAndFieldLists) {
  EXPECT_EQ(DecodeFormulaEntities("a&gt&b&lt&c&comma&d&qt&e&br&f"), "a>b<c,d\"e\r\nf");
  EXPECT_EQ(ExtractFieldList("Сумма"), "Сумма");
  EXPECT_EQ(ExtractFieldList("Round(Сумма * Курс, 2) + 'Текст' + Сумма"), "Сумма,Курс");
  EXPECT_EQ(ExtractIdentifiers("A.b1 + \"x y\" - _c"), (std::vector<std::string>{"A.b1", "_c"}));
}

