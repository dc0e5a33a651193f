// The standard steps of a layer's calculation and what they do to a layer opened with calculation.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controllers/tests/uCalculationFixture.h"
#include "engine/components/uConditionDelegate.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/layer/uLayer.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefItf.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Checks which steps the calculation description lists for a layer, how each step's parameters are
// mapped, and what dereferencing and restriction filtering do to opened data. The description
// tests pass an empty list and a layer to the describing controller, then flatten the filled list
// into names, priorities and mapping texts that can be compared. The other tests open the
// fixture's layers, run a step by its controller name or through the layer's own calculation, and
// read the rows back. Data goes in and out through parameter sets, while restrictions and switches
// come from the layer's context, so they must be set before the step runs.
constexpr const char* kDereference = "Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовки";
constexpr const char* kFormulas = "Платформа.Слои.ФормированиеДанных.ВычислитьФормулы";
constexpr const char* kMacros = "Платформа.Слои.ФормированиеДанных.ВызватьАБЛОбработчик";
constexpr const char* kFilter = "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям";
constexpr const char* kVersionFromContext = "Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста";
constexpr const char* kForVersions = "Платформа.Версионность.ВычислитьДанныеСлояДляНесколькихВерсий";
constexpr const char* kLevels = "Платформа.Слои.ФормированиеДанных.ВычислитьОбобщенныеКодыКлассификаторов";
constexpr const char* kStoredHandbook = "Платформа.Слои.ФормированиеДанных.ЗакачатьПоляХранимогоСправочника";

using Step = std::pair<std::string, int32_t>;

// Keeps the order of the list and its repeated names, so a comparison also catches steps listed in
// the wrong order or a step missing its second run.
std::vector<Step> StepsOf(IList& steps) {
  std::vector<Step> result;
  for (int32_t i = 0; i < steps.Size(); ++i) {
    auto step = QueryAs<IPipelineStepDef>(steps.Get(i));
    result.emplace_back(step->Get_ControllerName(), step->Get_Priority());
  }
  return result;
}

// "name:source:direction" of each mapping of a step.
std::vector<std::string> MappingsOf(IList& steps, int32_t index) {
  // The source has two parts of its own, joined by a dot: parameter "Layer" taken from "Layer" of
  // "Параметры" with direction 0 reads "Layer:Параметры.Layer:0".
  std::vector<std::string> result;
  ComPtr<IList> mappings = QueryAs<IPipelineStepDef>(steps.Get(index))->Get_ParamMappings();
  for (int32_t i = 0; i < mappings->Size(); ++i) {
    auto mapping = QueryAs<ICallerParamMappingDef>(mappings->Get(i));
    result.push_back(mapping->Get_ParamName() + ":" + mapping->Get_SourceName() + "." + mapping->Get_SourceString() +
                     ":" + std::to_string(mapping->Get_Direction()));
  }
  return result;
}

class PipelineDescription : public CalculationTest {
 protected:
  // The controller returns nothing directly. It adds the steps to the list handed over as
  // "Описание", and that same list is what the caller gets back.
  ComPtr<IList> Describe(ILayer& layer) {
    auto steps = MakeCom<TArrayList>();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Описание", ComPtr<IList>(steps));
    params->Set_Value("Слой", ComPtr<ILayer>(&layer));
    MakeCom<TFormCalcPipeDescription>()->Execute(params.Get());
    return steps;
  }
};

// Each case makes its own layer and compares the whole list, so an extra step fails as surely as a
// missing one. The expected steps run from the highest priority to the lowest, for example 100,
// 90, 70, 50 for a layer with both formulas and linked fields.
TEST_F(PipelineDescription, StepsFollowWhatTheLayerNeeds) {
  struct Case {
    const char* name;
    const char* alias;
    // Given to the layer when it is made: 1 drops the step for linked fields, 4 adds the
    // classifier levels at priority 30.
    uint8_t options;
    // Context parameters decide some steps by value: the stored handbook step appears for the
    // alias "Справочник.Коды" but not for an empty alias.
    std::vector<std::pair<const char*, const char*>> context;
    bool newVersioning;
    std::vector<Step> steps;
  };
  // Dereferencing is expected twice around the formulas, at 100 and again at 70, but once when the
  // layer has no formulas. Asking for all versions replaces the usual steps with the single one at
  // 110. With "0" the same layer gets formulas at 90, the filter at 50 and the version step at 40,
  // and the old versioning leaves that last step out.
  const std::vector<Case> cases{
      {"nothing to do", "Бюджет.Пусто", 0, {}, false, {{kFilter, 50}}},
      {"formulas and linked fields", "Бюджет.ФормулыИСсылки", 0, {}, false,
       {{kDereference, 100}, {kFormulas, 90}, {kDereference, 70}, {kFilter, 50}}},
      {"linked fields only", "Бюджет.Строки", 0, {}, false, {{kDereference, 100}, {kFilter, 50}}},
      {"linked fields of a layer made with no linked fields", "Бюджет.Строки", 1, {}, false, {{kFilter, 50}}},
      {"an @ formula adds nothing", "Бюджет.НеФормула", 0, {}, false, {{kFilter, 50}}},
      {"macros before and after", "Бюджет.Макросы", 0, {}, false, {{kMacros, 80}, {kMacros, 60}, {kFilter, 50}}},
      {"classifier levels by option 4", "Бюджет.Пусто", 4, {}, false, {{kFilter, 50}, {kLevels, 30}}},
      {"stored handbook", "Бюджет.Пусто", 0, {{"$System.АлиасХранимогоСправочника", "Справочник.Коды"}}, false,
       {{kFilter, 50}, {kStoredHandbook, 0}}},
      {"stored handbook alias empty", "Бюджет.Пусто", 0, {{"$System.АлиасХранимогоСправочника", ""}}, false,
       {{kFilter, 50}}},
      {"versions, all asked for", "Бюджет.Версии", 0, {{"$Version.ВыбратьБезОграничений", "1"}}, true,
       {{kForVersions, 110}}},
      {"versions, all not asked for", "Бюджет.Версии", 0, {{"$Version.ВыбратьБезОграничений", "0"}}, true,
       {{kFormulas, 90}, {kFilter, 50}, {kVersionFromContext, 40}}},
      {"versions under the old versioning", "Бюджет.Версии", 0, {{"$Version.ВыбратьБезОграничений", "1"}}, false,
       {{kFormulas, 90}, {kFilter, 50}}},
      {"versions of a calculated layer", "Бюджет.ВычисляемыеВерсии", 0, {{"$Version.ВыбратьБезОграничений", "1"}},
       true, {{kFormulas, 90}, {kFilter, 50}, {kVersionFromContext, 40}}},
  };
  for (const Case& c : cases) {
    // Written for each case, because the property outlives the layer and the value of the case
    // before would otherwise decide which version steps appear.
    SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", c.newVersioning ? "Да" : "нет");
    ComPtr<ILayer> layer = Layer(c.alias, c.options);
    // The context has to be filled before the description is asked for, since the version and
    // handbook steps depend on it.
    for (const auto& [name, value] : c.context) layer->GetContextParams()->Set(name, Variant(value));
    ComPtr<IList> steps = Describe(*layer);
    std::vector<Step> expected;
    for (const Step& step : c.steps) expected.push_back(step);
    EXPECT_EQ(StepsOf(*steps), expected) << c.name;
  }
  // Messages pile up over the whole loop, so the count is taken after it: one message from any
  // other case would make it two.
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u) << "only the calculated layer that asked for every version is told";
  EXPECT_EQ(dialogs_->ShownMessages()[0].text,
            "Выборка всех версий данных для вычислимых слоев не поддерживается. Данные будут выбраны с ограничением "
            "по версии.");
}

TEST_F(PipelineDescription, StepsMapTheirParametersBySet) {
  ComPtr<ILayer> layer = Layer("Бюджет.ФормулыИСсылки");
  ComPtr<IList> steps = Describe(*layer);
  // Stops the test here if the list is shorter, since the mappings below are fetched by index.
  ASSERT_EQ(steps->Size(), 4);
  // Index 0 is the first dereference, at priority 100, which needs nothing but the layer. Index 1
  // is the formulas step at 90, and its "ControlSourceUsed" is the one mapping with direction 1
  // instead of 0.
  EXPECT_EQ(MappingsOf(*steps, 0), (std::vector<std::string>{"Layer:Параметры.Layer:0"}));
  EXPECT_EQ(MappingsOf(*steps, 1),
            (std::vector<std::string>{"Layer:Параметры.Layer:0", "ConsistAnalizeMode:Параметры.ConsistAnalizeMode:0",
                                      "ControlSource:Параметры.ControlSource:0", "SourceLayers:Параметры.SourceLayers:0",
                                      "ControlSourceUsed:Параметры.ControlSourceUsed:1"}));
  ComPtr<IList> macros = Describe(*Layer("Бюджет.Макросы"));
  // Index 1 is the second macros step, at priority 60. Its "ScriptExecMoment" comes from the
  // constant 1 and not from the caller's parameters.
  EXPECT_EQ(MappingsOf(*macros, 1),
            (std::vector<std::string>{"Layer:Параметры.Layer:0", "ControlSource:Параметры.ControlSource:0",
                                      "SourceLayers:Параметры.SourceLayers:0", "ScriptExecMoment:Константа.1:0"}));
}

// A layer made by its alias gets the handlers of its linked fields, and opening it with
// calculation fills their values: the names of the lines' codes come from the handbook.
TEST_F(CalculationTest, LayerMadeByAliasShowsItsCodesNamesAfterOpeningWithCalculation) {
  ComPtr<ILayer> lines = Layer("Бюджет.Строки");
  // Checked before the layer is opened: the handler of the linked field "КБК" is there as soon as
  // the layer is made.
  EXPECT_TRUE(lines->GetCustomizer()->LinkedFieldsList()->ContainsKey("КБК"));
  lines->Open(nullptr, true);
  TStaticSet& data = *lines->GetData();
  // Ordering by ID fixes the sequence of the names. Rows 1 and 3 share the code 0701, so the same
  // name is expected first and last.
  data.SetIndexFieldNames("ID");
  std::vector<std::string> names;
  for (data.First(); !data.Eof(); data.Next()) names.push_back(data.FieldByName("Наименование").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"Дошкольное образование", "Общее образование", "Дошкольное образование"}));
  EXPECT_FALSE(data.UpdatesPending()) << "dereferenced names are no edits";
}

// The refreshing dereference reads the handbook again: a name changed in the database since the
// handbook was opened reaches the lines through it.
TEST_F(CalculationTest, RefreshingDereferenceReadsTheHandbookAgain) {
  ComPtr<ILayer> lines = Layer("Бюджет.Строки");
  lines->Open(nullptr, true);
  // The statement goes straight to the database, past the layers, so the handbook opened with the
  // lines still holds the old name.
  MakeCom<TQueryManager>(db_.Settings())->ExecQuery("update CODES set NAME = 'Новое имя' where CODE = '0702'");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", ComPtr<ILayer>(lines));
  CreateController("Платформа.Слои.ФормированиеДанных.ВыполнитьРазыменовкиСОбновлениемКэша")->Execute(params.Get());
  TStaticSet& data = *lines->GetData();
  // Row 2 is the one with the code 0702, whose name was just changed.
  ASSERT_TRUE(data.Locate("ID", Variant(2)));
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "Новое имя");
}

// The layer's standard condition controllers answer the filter's request: "$Layer.Код" of the
// layer's context restricts "Код".
class RestrictionFilter : public CalculationTest {
 protected:
  // Opens without calculation, so all three rows are still there when a test calls the filter
  // itself. A null code leaves the layer without a restriction.
  ComPtr<ILayer> OpenedLines(const char* code) {
    ComPtr<ILayer> lines = Layer("Бюджет.Строки");
    lines->Open(nullptr, false);
    if (code) lines->GetContextParams()->Set("$Layer.Код", Variant(code));
    return lines;
  }
  // Returns the parameter set because the step reports the restriction it applied there, under
  // "Фильтр".
  ComPtr<IParamValues> Filter(ILayer& layer, std::vector<std::pair<const char*, Variant>> extra = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Layer", ComPtr<ILayer>(&layer));
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    CreateController(kFilter)->Execute(params.Get());
    return params;
  }
  // Reads in ID order, so expected lists do not depend on the index left by earlier steps. It
  // changes the index and leaves the cursor at the end.
  static std::vector<std::string> Codes(ILayer& layer) {
    std::vector<std::string> codes;
    TStaticSet& data = *layer.GetData();
    data.SetIndexFieldNames("ID");
    for (data.First(); !data.Eof(); data.Next()) codes.push_back(data.FieldByName("Код").AsString());
    return codes;
  }
};

TEST_F(RestrictionFilter, RemovesTheRowsOutsideTheRestrictionAndKeepsTheView) {
  ComPtr<ILayer> lines = OpenedLines("0701");
  TStaticSet& data = *lines->GetData();
  // The filter text is set but not switched on, so the step must give back both the text and the
  // off state.
  data.SetFilter("Сумма > 0");
  ComPtr<IParamValues> params = Filter(*lines);
  EXPECT_EQ(Codes(*lines), (std::vector<std::string>{"0701", "0701"}));
  EXPECT_TRUE(params->HasValue("Фильтр"));
  // Looks for the field name alone, which leaves the exact wording of the restriction free.
  EXPECT_NE(params->Get_AsString("Фильтр").find("Код"), std::string::npos);
  EXPECT_EQ(data.Filter(), "Сумма > 0") << "the data's own filter stays";
  EXPECT_FALSE(data.Filtered());
  EXPECT_FALSE(data.UpdatesPending()) << "rows outside the restriction leave without pending deletions";
}

// Rows the user added or changed and has not saved stay, inside the restriction or not: the
// save's checks answer for them. Only rows as read leave.
TEST_F(RestrictionFilter, KeepsThePendingChangesOutsideTheRestriction) {
  ComPtr<ILayer> lines = OpenedLines("0701");
  TStaticSet& data = *lines->GetData();
  // Row 2 has the code 0702, outside the restriction to 0701, and would leave if it were not
  // edited.
  ASSERT_TRUE(data.Locate("ID", Variant(2)));
  data.Edit();
  data.FieldByName("Сумма").SetAsInteger(25);
  data.Post();
  data.Append();
  // No code is given to the new row, so it too lies outside the restriction and is listed as
  // ":40".
  data.FieldByName("Сумма").SetAsInteger(40);
  data.Post();
  Filter(*lines);
  std::vector<std::string> rows;
  for (data.First(); !data.Eof(); data.Next())
    rows.push_back(data.FieldByName("Код").AsString() + ":" + data.FieldByName("Сумма").AsString());
  // Sorted as text, so the place of the appended row does not matter. The row without a code comes
  // last because a colon sorts after the digits.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"0701:10", "0701:30", "0702:25", ":40"}));
  EXPECT_EQ(data.ChangeLog().size(), 2u) << "both changes still to be saved";
}

TEST_F(RestrictionFilter, KeepsEveryRowWhenAskedOrSwitchedOffOrUnrestricted) {
  ComPtr<ILayer> kept = OpenedLines("0701");
  // With "НеОчищать" the step still works out the restriction and reports it, but removes no rows.
  ComPtr<IParamValues> params = Filter(*kept, {{"НеОчищать", Variant(true)}});
  EXPECT_EQ(Codes(*kept).size(), 3u);
  EXPECT_NE(params->Get_AsString("Фильтр").find("0701"), std::string::npos) << "the restriction is still told";

  // A new layer is opened for each part, so neither the context nor the rows of one part affect
  // the next.
  ComPtr<ILayer> off = OpenedLines("0701");
  off->GetContextParams()->Set("$Filter.ОтключитьПостФильтрацию", Variant("0"));
  EXPECT_FALSE(Filter(*off)->HasValue("Фильтр")) << "defining the switch, with any value, turns the step off";
  EXPECT_EQ(Codes(*off).size(), 3u);

  ComPtr<ILayer> free = OpenedLines(nullptr);
  EXPECT_EQ(Filter(*free)->Get_AsString("Фильтр"), "LayerRef = 2") << "only the layer's own rows are asked for";
  EXPECT_EQ(Codes(*free).size(), 3u);
}

TEST_F(RestrictionFilter, RunsAsTheCalculationsLastStepOnOpening) {
  ComPtr<ILayer> restricted = OpenedLines("0702");
  // The restriction is set after the plain opening, so this calculation is the first to apply it,
  // leaving one row of three.
  restricted->CalculateSimple();
  EXPECT_EQ(Codes(*restricted), (std::vector<std::string>{"0702"}));
}

}  // namespace
