// The data-forming, utility and calculation-source controllers reached by name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controllers/tests/uCalculationFixture.h"
#include "controllers/uLayerCalcClsLevelController.h"
#include "controllers/uLayerUtilityControllers.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The tests run controllers by name over layers built by the calculation fixture, and compare not
// just values but also the pending edits a controller must preserve.
class DataForming : public CalculationTest {
 protected:
  // A layer with rows (A, B) accepted as read, then one edited, one inserted and one deleted. Its
  // level formulas are not the solver's: the layer is made without linked and calculated fields.
  ComPtr<ILayer> LevelsLayer(const char* alias) {
    ComPtr<ILayer> layer = Layer(alias, LayerOptions::NoLinkedFields);
    layer->OpenEmpty();
    TStaticSet& data = *layer->GetData();
    for (int i = 1; i <= 3; ++i) {
      data.Append();
      data.FieldByName("Номер").SetAsInteger(i);
      data.FieldByName("A").SetAsInteger(i * 10);
      data.FieldByName("B").SetAsInteger(i);
      data.Post();
    }
    // Accepts the three rows as the baseline. Without it they would still count as inserted, and
    // the later edit and deletion would have no old values to compare with.
    data.CommitUpdates();
    // The order by number makes First the row 1 that is edited and Last the row 3 that is deleted.
    data.SetIndexFieldNames("Номер");
    data.First();
    data.Edit();
    data.FieldByName("B").SetAsInteger(5);
    data.Post();
    data.Last();
    data.Delete();
    data.Append();
    // B is left unset here, which supplies the null operand for the level formula.
    data.FieldByName("Номер").SetAsInteger(4);
    data.FieldByName("A").SetAsInteger(40);
    data.Post();
    return layer;
  }
  // "ID A B status old-B" of every record, deleted ones too, by ID.
  static std::vector<std::string> State(ILayer& layer) {
    TStaticSet& data = *layer.GetData();
    // Deleted rows are hidden by default, so the filter is widened for the walk and set back to
    // live rows afterwards. The sort order by number stays in force.
    data.SetUpdateRecordTypes(UpdateKinds::All);
    data.SetIndexFieldNames("Номер");
    std::vector<std::string> rows;
    const TSector b = data.SectorByName("B");
    for (data.First(); !data.Eof(); data.Next()) {
      // A row without an old version, such as an inserted one, is shown with "-".
      const RecBuf old = data.Relation().OldOf(data.CurrentRecord());
      rows.push_back(data.FieldByName("Номер").AsString() + " " + data.FieldByName("A").AsString() + " " +
                     data.FieldByName("B").AsString() + " " + std::to_string(static_cast<int>(data.GetUpdateStatus())) +
                     " " + (old == kNoBuffer ? "-" : b.AsString(old)));
    }
    data.SetUpdateRecordTypes(UpdateKinds::Live);
    return rows;
  }
  // The params are dropped after the run, so this suits controllers whose effect is on the layer
  // passed in. Tests that need a returned value build their own params.
  static void Run(const char* name, std::vector<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
  }
};

// Each level becomes one assignment in the rule, after the part that names the keys. A layer
// without level fields gives the keys part alone.
TEST_F(DataForming, LevelRuleTakesEachLevelFormulaWithoutItsBrackets) {
  EXPECT_EQ(LevelGroupingRule(*Layer("Бюджет.Уровни", LayerOptions::NoLinkedFields)->GetDescription()),
            "keys=*;КБК.Уровень1=A+B");
  EXPECT_EQ(LevelGroupingRule(*Layer("Бюджет.Пусто")->GetDescription()), "keys=*");
}

// With A + B the live rows give 10 + 5 = 15, 20 + 2 = 22 and, for the null B, a null that reads as
// 0. The deleted row is not visited here.
TEST_F(DataForming, LevelsGetTheirValuesInEveryRow) {
  ComPtr<ILayer> layer = LevelsLayer("Бюджет.Уровни");
  Run("Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов", {{"Layer", Variant(layer)}});
  TStaticSet& data = *layer->GetData();
  data.SetIndexFieldNames("Номер");
  std::vector<int64_t> levels;
  for (data.First(); !data.Eof(); data.Next()) levels.push_back(data.FieldByName("КБК.Уровень1").AsInteger());
  EXPECT_EQ(levels, (std::vector<int64_t>{15, 22, 0})) << "a null B leaves the level null";
  // In the second to last column 1 is edited, 0 untouched, 3 deleted and 2 inserted. Row 1 still
  // shows the old B of 1 beside the new 5, and row 4 has two blanks in a row because its B is
  // empty.
  EXPECT_EQ(State(*layer), (std::vector<std::string>{"1 10 5 1 1", "2 20 2 0 2", "3 30 3 3 3", "4 40  2 -"}))
      << "level values are no edits: every row keeps its status and old values";
}

// A grouping rule that fails leaves the rows as they were: values, update statuses, old values
// and the pending deletion.
TEST_F(DataForming, FailingGroupingLeavesTheDataAndItsPendingEdits) {
  struct Case {
    const char* name;
    const char* controller;
    const char* alias;
    std::vector<std::pair<const char*, Variant>> extra;
  };
  // The first case brings its failing rule in the layer's description, the second passes one in
  // that sums a field the layer does not have.
  const std::vector<Case> cases{
      {"levels", "Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов", "Бюджет.ПлохиеУровни",
       {}},
      {"group by keys", "Платформа.Слои.СгруппироватьПоКлючам", "Бюджет.Уровни",
       {{"СтрокаГруппировки", Variant("keys=A;B=sum(НетТакогоПоля)")}}},
  };
  for (const Case& c : cases) {
    ComPtr<ILayer> layer = LevelsLayer(c.alias);
    // Taken after LevelsLayer has left an edit, an insertion and a deletion pending, so the
    // comparison after the failure covers all three.
    const std::vector<std::string> before = State(*layer);
    auto params = c.extra;
    // The two controllers expect the layer under different names, and the choice is made from the
    // controller's name.
    params.emplace_back(std::string(c.controller).find("ФормированиеДанных") != std::string::npos ? "Layer" : "Слой",
                        Variant(layer));
    EXPECT_ANY_THROW(Run(c.controller, params)) << c.name;
    EXPECT_EQ(State(*layer), before) << c.name;
  }
}

// The layer has three live rows, 1, 2 and 4. Without "Удалять" the grouped rows take their place
// and the count stays 3. With it set to false and insert=true the three grouped rows are added to
// the three kept ones, which makes 6.
TEST_F(DataForming, GroupByKeysReplacesOrMergesRows) {
  ComPtr<ILayer> replaced = LevelsLayer("Бюджет.Уровни");
  Run("Платформа.Слои.СгруппироватьПоКлючам",
      {{"Слой", Variant(replaced)}, {"СтрокаГруппировки", Variant("keys=*;default=false;A=sum(A)")}});
  EXPECT_EQ(replaced->GetData()->RecordCount(), 3);

  ComPtr<ILayer> merged = LevelsLayer("Бюджет.Уровни");
  Run("Платформа.Слои.СгруппироватьПоКлючам", {{"Слой", Variant(merged)},
                                                {"Удалять", Variant(false)},
                                                {"СтрокаГруппировки", Variant("keys=*;default=true;insert=true")}});
  EXPECT_EQ(merged->GetData()->RecordCount(), 6) << "the grouped rows come beside the kept ones";
}

TEST_F(DataForming, ContextParamsAndLayersByName) {
  ComPtr<ILayer> layer = Layer("Бюджет.Пусто");
  // Pairs may be separated by a comma or a blank. Quotes go around the whole pair when its value
  // contains a blank, as with C. The values arrive in the context as text, so A is "1" and not a
  // number.
  Run("Платформа.Слои.ДобавитьПараметрыВКонтекстСлоя",
      {{"Слой", Variant(layer)}, {"Значения", Variant("A=1,B=x \"C=два слова\"")}});
  ComPtr<IVariables> context = layer->GetContextParams();
  EXPECT_EQ(context->Get("A"), Variant("1"));
  EXPECT_EQ(context->Get("B"), Variant("x"));
  EXPECT_EQ(context->Get("C"), Variant("два слова"));

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Идентификатор", Variant("Бюджет.Пусто"));
  params->Set_Value("Опции", Variant(int32_t{4}));
  CreateController("Платформа.Слои.СоздатьСлой")->Execute(params.Get());
  ComPtr<ILayer> created = params->Get_Value("Слой").AsInterface<ILayer>();
  ASSERT_TRUE(created);
  EXPECT_EQ(created->GetDescription()->Get_Alias(), "Бюджет.Пусто");
  // The layer may carry further options, so the requested bit is tested alone.
  EXPECT_EQ(created->GetLayerOptions() & 4, 4);

  try {
    CreateController("Платформа.Слои.СоздатьСлой")->Execute(MakeCom<TParamValues>().Get());
    FAIL() << "no identifier";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TLayerConstructorController.Perform : Не задан идентификатор слоя");
  }
}

// The product registers a later reset under the same name that swallows this failure; the layer
// controllers' own reset still reports it.
TEST_F(DataForming, CacheResetNeedsTheAutomationSideOfTheProject) {
  try {
    // Created directly rather than by name, because the name leads to the other reset.
    MakeCom<TLayerManagerCacheThrowDownController>()->Execute(MakeCom<TParamValues>().Get());
    FAIL() << "the test project publishes no ILayersMan";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "модуль RozAzedevOvarer: не могу получить интерфейс ILayerMan");
  }
}

TEST_F(DataForming, CalculationSourcesAndDependencies) {
  // The answer is one string of aliases joined by commas, and it is empty for a layer without
  // sources.
  auto dependencies = [&](const char* alias) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("АлиасСлоя", Variant(alias));
    CreateController("Платформа.Слои.ПолучитьАлиасыСлоевИсточников")->Execute(params.Get());
    return params->Get_AsString("Результат");
  };
  EXPECT_EQ(dependencies("Бюджет.Строки"), "Справочник.Коды,Бюджет.Пусто,FinType")
      << "classifiers as the fields description reports them, a \"LayerData\" link by its alias";
  EXPECT_EQ(dependencies("Бюджет.Пусто"), "");

  ComPtr<ILayer> layer = Layer("Бюджет.Пусто");
  auto sources = MakeCom<TParamValues>();
  sources->Set_Value("Слой", Variant(layer));
  CreateController("Платформа.Слои.ПолучитьДанныеИсточников")->Execute(sources.Get());
  // Before the calculation the parameter is present but holds no object, so callers have to test
  // the object and not just the name.
  EXPECT_TRUE(sources->HasValue("Источники"));
  EXPECT_FALSE(sources->Get_AsItf("Источники")) << "not calculated yet";
  // The layer is opened before its formulas are calculated. The same sources params are then used
  // again, and the empty entry from the first request must be replaced by an object.
  layer->Open(nullptr, true);
  // The params object built by the inline function lives until the end of the whole statement, so
  // the raw pointer stays valid during Execute.
  CreateController("Платформа.Слои.ФормированиеДанных.ВычислитьФормулы")->Execute([&] {
    auto p = MakeCom<TParamValues>();
    p->Set_Value("Layer", Variant(layer));
    return p;
  }().Get());
  CreateController("Платформа.Слои.ПолучитьДанныеИсточников")->Execute(sources.Get());
  EXPECT_TRUE(sources->Get_AsItf("Источники"));

  auto algorithm = MakeCom<TParamValues>();
  algorithm->Set_Value("Слой", Variant(layer));
  CreateController("Платформа.Слои.ПолучитьАлгоритмВычисленияСлоя")->Execute(algorithm.Get());
  EXPECT_TRUE(algorithm->Get_AsItf("Алгоритм"));
}

}  // namespace
