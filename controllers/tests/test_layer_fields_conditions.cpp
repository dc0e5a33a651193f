// The restriction of a layer by the context values named after its fields: what each value and
// operation gives, as condition text, over a layer with fields of every kind that matters.

#include <gmock/gmock.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "controllers/uLayerFieldsConditionController.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// "Тест.Поля" (a table of its own, so its LayerRef is no column) with a detail "Строки" over
// "Тест.Строки".
constexpr const char* kFixture = R"(
CREATE TABLE COND_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), XX VARCHAR(20), KIND INTEGER, CODE INTEGER,
  SCODE VARCHAR(20), DT INTEGER, A VARCHAR(5), B VARCHAR(5), FACC INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
CREATE TABLE COND_L (ID INTEGER NOT NULL PRIMARY KEY, REF INTEGER, AMT INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (50, 'Поля', 'COND_T', 'Тест.Поля');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (51, 'Строки', 'COND_L', 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (500, 50, 'ID', 'ID', 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (501, 50, 'Name', 'NAME', 3, 2, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (502, 50, 'X', 'XX', 3, 2, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (503, 50, 'Вид', 'KIND', 8, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, Mask, FieldPosition) VALUES (504, 50, 'Код', 'CODE', 6, 2, '999.99.999.9', 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, Mask, FieldSize, FieldPosition) VALUES (505, 50, 'Стр', 'SCODE', 22, 2, '99.99.999', 20, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (506, 50, 'Дата', 'DT', 5, 2, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (507, 50, 'Итог', 'XX', 2, 3, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (508, 50, 'Пара', 'A,B', 3, 2, 10, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (509, 50, 'FacialAccCls', 'FACC', 1, 2, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (510, 50, 'Строки', 14, 4, 'Тест.Строки', 'Ссылка=ID', 2, 11);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (511, 51, 'ID', 'ID', 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (512, 51, 'Ссылка', 'REF', 1, 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (513, 51, 'Сумма', 'AMT', 1, 2, 3);
CREATE TABLE COND_TREE (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (52, 'Дерево', 'COND_TREE', 'Тест.Дерево');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (521, 52, 'ID', 'ID', 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (522, 52, 'Родитель', 'PARENT', 1, 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (523, 52, 'Дети', 14, 4, 'Тест.Дерево', 'Родитель=ID', 2, 3);
)";

using Values = std::vector<std::pair<std::string, Variant>>;

// Asks the controller for conditions over one layer of the fixture database. A test passes name
// and value pairs; Vars packs them into a variables collection, Condition wraps it with the layer
// into an event, and Answer reduces the outcome to a text that can be compared.
class LayerFieldsConditions : public ::testing::Test {
 protected:
  // The manager is taken from the project's registry and the layer from the manager, so the order
  // is fixed. The layer is not opened here: the conditions come from its description, not from its
  // rows.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = manager_->CreateLayer(Variant("Тест.Поля"));
  }
  // The layer and its manager are released before the global variables go; project_ and db_ live
  // until the fixture itself is destroyed.
  void TearDown() override {
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  static ComPtr<IVariables> Vars(const Values& values) {
    auto vars = CoVariables::Create();
    for (const auto& [name, value] : values) vars->Set(name, value);
    return vars;
  }
  // Each call makes a new controller, so nothing carries over from one case to the next. The last
  // argument of the event is 1 for a condition meant for the database and 0 for one that filters
  // rows already loaded.
  ComPtr<IDocCondition> Condition(const Values& values, bool forQuery = true) {
    auto event = MakeCom<TConditionEvent>(ComPtr<IUnknown>(layer_), ComPtr<IUnknown>(Vars(values)), forQuery ? 1 : 0);
    return MakeCom<TLayerFieldsConditionController>()->GetCondition(event.Get());
  }
  // The condition's text (empty for none), or the message it raised.
  std::string Answer(const Values& values, bool forQuery = true) {
    // A refusal becomes an ordinary text with the prefix "error: ", so one table can hold
    // conditions and refusals side by side.
    try {
      ComPtr<IDocCondition> condition = Condition(values, forQuery);
      return condition ? condition->Text() : "";
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }

  // Declared first and so destroyed last, after the project, manager and layer that work on it.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

// The item counts of the IN conditions of a condition tree, in the order they are written.
void InSizes(IDocCondition& condition, std::vector<int32_t>& sizes) {
  // One operand is the tested field and the others are the items: Вид in (1, 2, 3) has 4 operands
  // and counts as 3. The walk stops here, since the items are values.
  if (condition.Operation() == coIn) {
    sizes.push_back(condition.OperandCount() - 1);
    return;
  }
  for (int32_t i = 0; i < condition.OperandCount(); ++i)
    if (auto nested = QueryAs<IDocCondition>(condition.Operand(i).Get())) InSizes(*nested, sizes);
}

TEST_F(LayerFieldsConditions, ValuesAndOperationsGiveTheirConditions) {
  const struct {
    // The pair named after a field gives the value, and the same name with .Ограничение gives the
    // operation, where blanks and letter case do not matter. between splits its value at the
    // comma, so "1,5" gives 1 and 5, "15" has no first value to offer and "1," no second. Without
    // an operation the value decides along with the field: "abc" gives an equality, "1,2,3" a
    // list.
    Values values;
    // The same operation is written differently for the two uses: containing stays as it is for
    // the database and becomes like '*ab*' for loaded rows.
    bool forQuery;
    const char* text;
  } cases[] = {
      {{{"$Layer.Name", Variant("abc")}}, true, "Name = 'abc'"},
      {{{"$Layer.Name", Variant("a%")}, {"$Layer.Name.Ограничение", Variant("  not  like ")}}, true,
       "not (Name like 'a%')"},
      {{{"$Layer.Name", Variant("x")}, {"$Layer.Name.Ограничение", Variant("null")}}, true, "Name is null"},
      {{{"$Layer.Name", Variant("b")}, {"$Layer.Name.Ограничение", Variant(">=")}}, true, "Name >= 'b'"},
      {{{"$Layer.X", Variant("1,5")}, {"$Layer.X.Ограничение", Variant("between")}}, true, "X between '1' and '5'"},
      {{{"$Layer.X", Variant("15")}, {"$Layer.X.Ограничение", Variant("between")}}, true,
       "error: TLayerFieldsConditionController.GetFieldCondition: невозможно получить первое значение для "
       "ограничения по диапазону для поля X"},
      {{{"$Layer.X", Variant("1,")}, {"$Layer.X.Ограничение", Variant("between")}}, true,
       "error: TLayerFieldsConditionController.GetFieldCondition: невозможно получить второе значение для "
       "ограничения по диапазону для поля X"},
      {{{"$Layer.X", Variant("x")}, {"$Layer.X.Ограничение", Variant("FOO")}}, true,
       "error: TLayerFieldsConditionController.GetFieldCondition: операция \"FOO\" не поддерживается"},
      {{{"$Layer.X", Variant("ab")}, {"$Layer.X.Ограничение", Variant("containing")}}, true, "X containing 'ab'"},
      {{{"$Layer.X", Variant("ab")}, {"$Layer.X.Ограничение", Variant("containing")}}, false, "X like '*ab*'"},
      {{{"$Layer.X", Variant("ab")}, {"$Layer.X.Ограничение", Variant("Starting")}}, false, "X like 'ab*'"},
      {{{"$Layer.Вид", Variant("1,2,3")}}, true, "Вид in (1, 2, 3)"},
      {{{"$Layer.Код", Variant("001.02")}}, true, "Код between 1020000 and 1029999"},
      {{{"$Layer.Код", Variant("001.02.003.4")}}, true, "Код between 1020034 and 1020034"},
      {{{"$Layer.Код", Variant("001.0_")}}, true, "Код like '001.0_'"},
      {{{"$Layer.Код", Variant("001.02")}, {"$Layer.Код.Ограничение", Variant("=")}}, true, "Код = 1020000"},
      {{{"$Layer.Стр", Variant("01.02")}}, true, "Стр between '0102' and '0102999'"},
      {{{"$Layer.Дата", Variant("31.12.2024")}}, true, "Дата = 20241231"},
      {{{"$Layer.FacialAccCls", Variant(int32_t{5})}}, true, "(FacialAccCls = 5) or (FacialAccCls is null)"},
      {{{"$Layer.Name", Variant("abc")}, {"$Layer.X", Variant("d")}}, true, "(Name = 'abc') and (X = 'd')"},
      {{{"$Layer.Name", Variant("  ")}}, true, ""},
      // Conditions follow the description's order of fields, whatever the order values come in;
      // a blank value leaves its field out without hiding the others.
      {{{"$Layer.X", Variant("d")}, {"$Layer.Name", Variant("abc")}}, true, "(Name = 'abc') and (X = 'd')"},
      {{{"$Layer.Name", Variant("  ")}, {"$Layer.X", Variant("d")}}, true, "X = 'd'"},
      // Fields that are no table columns count only for rows already loaded.
      {{{"$Layer.Итог", Variant("1")}}, true, ""},
      {{{"$Layer.Итог", Variant("1")}}, false, "Итог = '1'"},
      {{{"$Layer.Пара", Variant("1")}}, true, ""},
      {{{"$Layer.LayerRef", Variant(int32_t{50})}}, true, ""},
      {{{"$Layer.LayerRef", Variant(int32_t{50})}}, false, "LayerRef = 50"},
      // A link field counts only with a nested collection, and only for the query.
      {{{"$Layer.Строки", Variant("abc")}}, true, ""},
      {{{"$Layer.Строки", Variant(Vars({{"$Layer.Строки.Сумма", Variant(int32_t{5})}}))}}, true, "Строки.Сумма = 5"},
      {{{"$Layer.Строки", Variant(Vars({{"$Layer.Строки.Сумма", Variant(int32_t{5})}}))}}, false, ""},
      // Names are found in any letter case; a name outside "$Layer." or of no field restricts nothing.
      {{{"$LAYER.name", Variant("abc")}, {"$layer.ВИД", Variant("1,2,3")}}, true, "(Name = 'abc') and (Вид in (1, 2, 3))"},
      {{{"$layer.СТРОКИ", Variant(Vars({{"$LAYER.строки.СУММА", Variant(int32_t{5})}}))}}, true, "Строки.Сумма = 5"},
      {{{"Name", Variant("abc")}, {"$Layer.Нет", Variant("1")}, {"$Layer.", Variant("1")}}, true, ""},
  };
  for (const auto& c : cases) {
    // The first pair labels the row in a failure message; it is read unchecked, so each row needs
    // at least one pair.
    const Variant& first = c.values.front().second;
    SCOPED_TRACE(c.values.front().first + " = " + (first.IsUnknown() ? "<collection>" : first.AsString()));
    EXPECT_EQ(Answer(c.values, c.forQuery), c.text);
  }
}

TEST_F(LayerFieldsConditions, ALongInListIsOneConditionOfTheWholeList) {
  std::string list;
  for (int i = 1; i <= 600; ++i) list += (i > 1 ? "," : "") + std::to_string(i);
  ComPtr<IDocCondition> condition = Condition({{"$Layer.Вид", Variant(list)}});
  // The root itself must be the IN condition; a list cut into parts would have a joining condition
  // above them and several sizes below.
  EXPECT_EQ(condition->Operation(), coIn);
  std::vector<int32_t> sizes;
  InSizes(*condition, sizes);
  EXPECT_THAT(sizes, ::testing::ElementsAre(600));

  std::vector<Variant> params;
  const std::string sql = condition->SqlText(params);
  EXPECT_EQ(params.size(), 600u) << "every value bound";
  // 599 is one of the items, so finding it in the statement would mean that values were written
  // out.
  EXPECT_EQ(sql.find("599"), std::string::npos);
}

// A list of texts typed for a text field, far longer than the server takes bound in one
// statement, selects its rows through the client's list table: the statement holds one
// parameter whatever the list's length.
TEST_F(LayerFieldsConditions, ALongListOfTextsSelectsItsRowsThroughTheListTable) {
  ComPtr<IQueryManager> queries = MakeCom<TQueryManager>(db_.Settings());
  // The names in the list run from 00000 to 39999. Rows 1 and 2 fall inside, row 3 is one past the
  // end and must stay out, and row 4 tests an apostrophe.
  queries->Execute("insert into COND_T (ID, NAME) values (1, 'имя 00007')", {});
  queries->Execute("insert into COND_T (ID, NAME) values (2, 'имя 39999')", {});
  queries->Execute("insert into COND_T (ID, NAME) values (3, 'имя 40000')", {});
  queries->Execute("insert into COND_T (ID, NAME) values (4, 'O''Brien')", {});
  // Inside a quoted item a doubled apostrophe stands for one, so this item is the text O'Brien.
  std::string list = "'O''Brien'";
  char name[16];
  for (int i = 0; i < 40'000; ++i) {
    std::snprintf(name, sizeof name, "%05d", i);
    list += std::string(",'имя ") + name + "'";
  }
  ComPtr<IDocCondition> condition =
      Condition({{"$Layer.Name", Variant(list)}, {"$Layer.Name.Ограничение", Variant("IN")}});
  std::vector<Variant> params;
  const std::string sql = condition->SqlText(params);
  ASSERT_EQ(params.size(), 1u) << sql.substr(0, 200);
  EXPECT_THAT(sql, ::testing::HasSubstr("TextLists"));
  TStaticSet rows;
  // The condition is run as real SQL, because its text alone does not show which rows it finds.
  // The inner select sorts by ID, so that the joined IDs come in a fixed order.
  queries->FetchInto("select list(ID, ',') from (select ID from COND_T where " + sql + " order by ID)", params, rows);
  EXPECT_EQ(rows.Fields(0).AsString(), "1,2,4");
}

// A text longer than the field holds (Name: 20 characters) would make the server refuse the
// statement with its truncation error and the statement's text: the restriction is refused naming
// the field instead, for the database; the dataset's own filter takes it.
TEST_F(LayerFieldsConditions, ATextLongerThanItsFieldIsRefusedNamingTheField) {
  std::string fits;
  // Each of these letters takes two bytes in UTF-8, so fits is 20 characters but 40 bytes: a limit
  // counted in bytes would refuse it.
  for (int i = 0; i < 20; ++i) fits += "ж";
  const std::string tooLong = fits + "ж";
  const std::string refused =
      "error: TLayerFieldsConditionController.GetFieldCondition: значение ограничения поля \"Name\" длиннее 20 "
      "символов, которые хранит поле";
  const struct {
    Values values;
    bool forQuery;
    // One long item among several is enough for a refusal, as the IN row shows, and STARTING is
    // refused like the plain value; the same value passes when forQuery is false.
    bool refusedHere;
  } cases[] = {
      {{{"$Layer.Name", Variant(tooLong)}}, true, true},
      {{{"$Layer.Name", Variant(tooLong)}, {"$Layer.Name.Ограничение", Variant("STARTING")}}, true, true},
      {{{"$Layer.Name", Variant("'а'," + tooLong)}, {"$Layer.Name.Ограничение", Variant("IN")}}, true, true},
      {{{"$Layer.Name", Variant(fits)}}, true, false},
      {{{"$Layer.Name", Variant(tooLong)}}, false, false},
  };
  for (const auto& c : cases) {
    const std::string answer = Answer(c.values, c.forQuery);
    if (c.refusedHere) EXPECT_EQ(answer, refused) << c.values.front().second.AsString();
    else EXPECT_FALSE(answer.starts_with("error")) << answer;
  }
}

TEST_F(LayerFieldsConditions, ValuesNeverBecomeQueryText) {
  // Both values carry quotes that would end a literal early if they were pasted into the
  // statement. The second is a list that mixes a bare 1 with a quoted part.
  ComPtr<IDocCondition> condition =
      Condition({{"$Layer.Name", Variant("x' or '1'='1")}, {"$Layer.Вид", Variant("1,'2) or (1=1'")}});
  std::vector<Variant> params;
  const std::string sql = condition->SqlText(params);
  EXPECT_EQ(sql.find("1=1"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("'1'"), std::string::npos) << sql;
  EXPECT_THAT(params, ::testing::Contains(Variant("x' or '1'='1")));
}

TEST_F(LayerFieldsConditions, ARequestNeedsALayerAndBoundedNesting) {
  // One controller serves the three requests, so the last also shows that it still works after two
  // refusals.
  auto controller = MakeCom<TLayerFieldsConditionController>();
  // Stays empty when nothing is thrown, so the comparison below fails in that case too.
  std::string message;
  try {
    controller->GetCondition(MakeCom<TConditionEvent>(ComPtr<IUnknown>(), ComPtr<IUnknown>(Vars({})), 1).Get());
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "TLayerFieldsConditionController.GetCondition: не задан вызывающий объект (Sender)");

  // A layer whose detail is itself: nested collections deeper than the limit are refused.
  layer_ = manager_->CreateLayer(Variant("Тест.Дерево"));
  // Gives the path to a depth, each step with its dot: nestedAt(2) is "Дети.Дети.".
  auto nestedAt = [](int depth) {
    std::string prefix;
    for (int i = 0; i < depth; ++i) prefix += "Дети.";
    return prefix;
  };
  const int deep = TLayerFieldsConditionController::kMaxLinkDepth + 2;
  // The innermost collection names the ID by its full path from the top layer, as the names on
  // each level do.
  ComPtr<IVariables> vars = Vars({{"$Layer." + nestedAt(deep) + "ID", Variant(int32_t{1})}});
  // Wraps from the inside out: the collection built so far becomes the value of Дети one level
  // higher, until depth 0 gives "$Layer.Дети".
  for (int depth = deep - 1; depth >= 0; --depth)
    vars = Vars({{"$Layer." + nestedAt(depth) + "Дети", Variant(vars)}});
  // Cleared so that the message of the first request cannot stand in for this one.
  message.clear();
  try {
    controller->GetCondition(MakeCom<TConditionEvent>(ComPtr<IUnknown>(layer_), ComPtr<IUnknown>(vars), 1).Get());
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_THAT(message, ::testing::HasSubstr("слишком глубокая вложенность связанных слоев"));

  // The same nesting by hand at two levels, which is within the limit; the answer names the field
  // by its path through both links.
  vars = Vars({{"$Layer.Дети.Дети.ID", Variant(int32_t{1})}});
  vars = Vars({{"$Layer.Дети.Дети", Variant(vars)}});
  vars = Vars({{"$Layer.Дети", Variant(vars)}});
  EXPECT_EQ(controller->GetCondition(MakeCom<TConditionEvent>(ComPtr<IUnknown>(layer_), ComPtr<IUnknown>(vars), 1).Get())
                ->Text(),
            "Дети.Дети.ID = 1");
}

}  // namespace
