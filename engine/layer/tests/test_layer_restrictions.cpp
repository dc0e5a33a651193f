// What rows a layer reads is what its restriction handlers answer: the layer's condition and its
// task's condition become one filter of the SELECT with every value bound, the same condition
// written as a filter selects the same rows in memory, and no value, whatever its quotes, changes
// the statement. The layer's constants go into texts by name.

#include <gmock/gmock.h>

#include "engine/components/uConditionDelegate.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Holds both kinds of quotes, a statement end and a comment mark, so a value pasted into the SQL
// would break or change the statement. The fixture's row 1 stores exactly this text, with its
// single quotes doubled as SQL literals need.
constexpr const char* kHostile = "O'Brien \"x\"'; delete from DOCS; --";

// Two layers over one table: 40 has no task field and 41 has one, TaskRef. No insert sets TASKREF,
// so it is null in all three rows.
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(60), TASKREF INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO DOCS (ID, TITLE) VALUES (1, 'O''Brien "x"''; delete from DOCS; --');
INSERT INTO DOCS (ID, TITLE) VALUES (2, 'O''Brien');
INSERT INTO DOCS (ID, TITLE) VALUES (3, 'Обычный');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (40, 'Документы', 'DOCS', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (41, 'Задачи', 'DOCS', 'Док.Задачи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (401, 40, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (402, 40, 'Название', 'TITLE', 3, 2, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (411, 41, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (412, 41, 'TaskRef', 'TASKREF', 1, 1, 0);
)";

// Opens no layer in SetUp, because a handler must be connected before Open for its condition to
// reach the SELECT.
class LayerRestrictions : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  // A layer whose handler of `event` answers the condition `build` makes.
  ComPtr<ILayer> Restricted(const char* alias, const char* event,
                            std::function<ComPtr<IDocCondition>(IConditionConstructor&)> build) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    // build is captured by value: the handler is called later, when the parameter of Restricted is
    // gone.
    layer->ConnectController(event, MakeController([build](IParamValues* params) {
      // A handler returns nothing itself; its answer is the condition it leaves under "Результат"
      // in the parameters.
      params->Set_Value("Результат", Variant(build(*GetConditionConstructor())));
    }));
    return layer;
  }
  static ComPtr<IDocCondition> TitleIs(IConditionConstructor& constructor, const std::string& title) {
    // The field is wrapped as an operand while the title is passed as a plain value, which is what
    // tells a column from data to be bound.
    return constructor.CreateCondition(coEqual, {Variant(constructor.CreateFieldOperand("Название")), Variant(title)});
  }
  // Walks the whole dataset, which leaves its cursor at the end, and sorts the result, since the
  // tests compare sets of rows and not the order of reading.
  static std::vector<int64_t> Ids(ILayer& layer) {
    std::vector<int64_t> ids;
    TStaticSet& data = *layer.GetData();
    for (data.First(); !data.Eof(); data.Next()) ids.push_back(data.FieldByName("ID").AsInteger());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

TEST_F(LayerRestrictions, AValueWithQuotesOfBothKindsIsBoundAndSelectsItsRowOnly) {
  // One maker serves both halves of the test, so the SELECT and the filter in memory are given the
  // same condition.
  auto build = [](IConditionConstructor& c) { return TitleIs(c, kHostile); };
  ComPtr<ILayer> layer = Restricted("Док", "ПолучениеОграниченийДляСлоя", build);
  std::string joins, filter;
  std::vector<Variant> joinValues, filterValues;
  // Needs the class and not the interface for this call; a layer of another class would throw
  // std::bad_cast and fail the test. The text and the values come back apart, one pair for the
  // joins and one for the filter.
  dynamic_cast<TLayer&>(*layer).BuildQueryRestriction(layer->GetContextParams().Get(), joins, joinValues, filter,
                                                     filterValues);
  EXPECT_THAT(filter, HasSubstr("?"));
  EXPECT_THAT(filter, Not(HasSubstr("Brien")));
  EXPECT_THAT(filterValues, ElementsAre(Variant(kHostile)));
  EXPECT_EQ(joins, "");

  layer->Open(nullptr, false);
  // Row 2 holds just O'Brien, the start of the hostile value, so a value cut at its second quote
  // would not pass for a match of row 1.
  EXPECT_THAT(Ids(*layer), ElementsAre(1));

  // The same condition as a filter of the unrestricted rows.
  ComPtr<ILayer> all = manager_->CreateLayer(Variant("Док"));
  // Opened without a handler, so all three rows are in memory and the narrowing to row 1 is the
  // filter's work.
  all->Open(nullptr, false);
  // Text() writes the value into the condition itself, so here the quotes must be escaped in a way
  // the filter's parser reads back.
  all->SetInnerFilter(build(*GetConditionConstructor())->Text());
  EXPECT_THAT(Ids(*all), ElementsAre(1));
}

TEST_F(LayerRestrictions, WithoutHandlersTheFilterIsEmptyAndTheJoinsStay) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Док"));
  // Both strings start filled to show the difference: filter is an output and its old text is
  // dropped, while joins is added to and must survive.
  std::string joins = " left join X x on (1 = 1)", filter = "старое";
  layer->BuildQueryFilter(layer->GetContextParams().Get(), joins, filter);
  EXPECT_EQ(filter, "");
  EXPECT_EQ(joins, " left join X x on (1 = 1)");
  layer->Open(nullptr, false);
  EXPECT_THAT(Ids(*layer), ElementsAre(1, 2, 3));
}

TEST_F(LayerRestrictions, ATaskConditionJoinsTheTaskTableOnceOrIsDroppedWithoutATaskField) {
  // The condition names a field of the task table, not of the layer, so it cannot be used without
  // a join.
  auto task = [](IConditionConstructor& c) {
    return c.CreateCondition(coEqual, {Variant(c.CreateFieldOperand("TaskNumber")), Variant(int32_t{7})});
  };
  ComPtr<ILayer> withTasks = Restricted("Док.Задачи", "ПолучениеОграниченийДляЗадачи", task);
  std::string joins, filter;
  withTasks->BuildQueryFilter(withTasks->GetContextParams().Get(), joins, filter);
  EXPECT_EQ(joins, " left join LayerTasks lt on (ld.TaskRef = lt.ID)");
  // The second half lets through rows with a null TaskRef; without it the left join would give
  // them a null TaskNumber and the comparison would drop them. BuildQueryFilter writes the 7 into
  // its text instead of binding it.
  EXPECT_EQ(filter, "(lt.TaskNumber = 7) or (ld.TaskRef is null)");
  withTasks->Open(nullptr, false);
  EXPECT_THAT(Ids(*withTasks), ElementsAre(1, 2, 3)) << "rows without a task pass";
  // The table name is in lower case here, unlike the join the layer writes, so a case-sensitive
  // search would add the join a second time.
  std::string already = " left join layertasks lt on (ld.TaskRef = lt.ID)";
  withTasks->BuildQueryFilter(withTasks->GetContextParams().Get(), already, filter);
  EXPECT_EQ(already, " left join layertasks lt on (ld.TaskRef = lt.ID)") << "joined once, whatever the case";

  // Layer 40 has no TaskRef to join on, so the task's condition leaves neither a join nor a
  // filter.
  ComPtr<ILayer> withoutTasks = Restricted("Док", "ПолучениеОграниченийДляЗадачи", task);
  std::string noJoins, noFilter;
  withoutTasks->BuildQueryFilter(withoutTasks->GetContextParams().Get(), noJoins, noFilter);
  EXPECT_EQ(noJoins, "");
  EXPECT_EQ(noFilter, "");
}

TEST_F(LayerRestrictions, ConstantsGoIntoTextsByNameWithDefaultsForEmptyValues) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Док"));
  ComPtr<IVariables> context = layer->GetContextParams();
  context->Set("Год", Variant(int32_t{2024}));
  context->Set("Пусто", "");
  context->Set("$Ключ", "к-5");
  // An empty value gives '' in the <Name> form, and the default, or nothing, in the
  // <!--Name--default--> form. An unknown name stays as written in the first form and takes the
  // default in the second. Names match whatever their case, and one stored with $ is also found
  // without it. Text between percent signs is evaluated, with the default for an empty result, and
  // an unclosed mark is left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"год <Год>, <ГОД>", "год 2024, 2024"},
      {"[<!--Год--нет-->]", "[2024]"},
      {"[<Пусто>]", "['']"},
      {"[<!--Пусто--по умолчанию-->]", "[по умолчанию]"},
      {"[<!--Пусто-->]", "[]"},
      {"<$Ключ> <Ключ> <!--Ключ--x-->", "к-5 к-5 к-5"},
      {"[<!--Неизвестно--умолч-->] [<!---->]", "[умолч] []"},
      {"[<!--%'да'%--нет-->] [<!--%%--пусто-->]", "[да] [пусто]"},
      {"<Нет> <Год <!--Год--", "<Нет> <Год <!--Год--"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(layer->ReplaceConstsInText(text), expected) << text;

  std::string many;
  for (int i = 0; i < 100000; ++i) many += "<Год><!--Пусто--.-->";
  // Each repeat turns into "2024" and ".", 4 + 1 = 5 characters, so 100000 repeats give 500000.
  // The length of the text makes a rescan from the start after every replacement show as a very
  // slow test.
  EXPECT_EQ(layer->ReplaceConstsInText(many).size(), 100000u * 5) << "one pass per constant";
}

}  // namespace
