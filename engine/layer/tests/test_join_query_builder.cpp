// The join builder on a throw-away database: restrictions that name fields of other layers
// through dotted paths open the layer with one left join per path prefix, values bound.

#include <gmock/gmock.h>

#include "engine/layer/tests/uTestHandbooks.h"
#include "engine/layer/uJoinQueryBuilder.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerDetails.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"
#include "platform/orvanta/uDocConditionsItf.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Expenses point at organisations (a table of their own), organisations at regions (rows of
// the shared layer-data table).
constexpr const char* kFixture = R"(
CREATE TABLE ORGS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(80), REGION_ID INTEGER);
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, ORG_ID INTEGER, AMOUNT NUMERIC(18,2));
INSERT INTO LayerData (ID, LayerRef, STRFIELD00) VALUES (501, 9, 'Север');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00) VALUES (502, 9, 'Юг');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00) VALUES (503, 10, 'Север');
INSERT INTO ORGS VALUES (11, 'Школа', 501);
INSERT INTO ORGS VALUES (12, 'Больница', 502);
INSERT INTO ORGS VALUES (13, 'O''Brien "Ltd"', 503);
INSERT INTO EXPENSES VALUES (1, 11, 100);
INSERT INTO EXPENSES VALUES (2, 12, 200);
INSERT INTO EXPENSES VALUES (3, 11, 300);
INSERT INTO EXPENSES VALUES (4, 13, 400);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Организации', 'ORGS', 'Справочник.Организации');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Регионы', 'LayerData', 'Справочник.Регионы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, HandlerName) VALUES (72, 7, 'Организация', 'ORG_ID', 1, 1, 0, 'LayerData');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (82, 8, 'Наименование', 'NAME', 3, 4, 80);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, HandlerName) VALUES (83, 8, 'Регион', 'REGION_ID', 1, 4, 0, 'FacialAcc');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (74, 7, 'Строки', 'ID', 14, 4, 0);
UPDATE LayerFields SET ClsName = 'Бюджет.Строки' WHERE ID = 74;
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, EXPENSE_ID INTEGER, KIND INTEGER, NOTE VARCHAR(40));
INSERT INTO LINES VALUES (1, 1, 1, 'первая');
INSERT INTO LINES VALUES (2, 2, 1, 'вторая');
INSERT INTO LINES VALUES (3, 2, 2, 'первая');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (6, 'Строки', 'LINES', 'Бюджет.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (61, 6, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (62, 6, 'Расход', 'EXPENSE_ID', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (63, 6, 'Вид', 'KIND', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (64, 6, 'Текст', 'NOTE', 3, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (91, 9, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (92, 9, 'Наименование', 'STRFIELD00', 3, 4, 80);
)";

// A handbook over the layer of `alias`, keyed by its "ID" = the owner's `field`.
ComPtr<IUnknown> Handbook(const std::string& alias, const std::string& field) {
  // Both callbacks keep their own copy of the string, because the parameters are references that
  // may be gone when the handbook is asked. The prototype of the target layer is looked up when
  // the layer is asked for, not when the handbook is made.
  auto handbook = MakeCom<mv::testing::THandbookDouble<>>();
  handbook->layer = [alias] { return CreateObjectAs<ILayersManager>("TLayersManager")->GetPrototype(Variant(alias)); };
  handbook->fields = [field] {
    return std::vector<ComPtr<IHandbookField>>{MakeCom<mv::testing::THandbookFieldDouble>("ID", field, true, false)};
  };
  return handbook;
}

// The handbook handlers of this fixture: expenses look organisations up ("LayerData"),
// organisations regions ("FacialAcc").
class THandbookFactory : public ComImplements<TBaseObject, ILinkedFieldHandlerFactory> {
 public:
  // Nothing is kept here: CreateHandler below picks by name alone and does not need the entries a
  // layer registers.
  void RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>&) override {}
  ComPtr<IUnknown> CreateHandler(const std::string& name) override {
    // The names are the HandlerName values of the fixture rows: field 72 carries "LayerData" and
    // field 83 "FacialAcc". A path such as "Организация.Регион" therefore goes from expenses to
    // ORGS by the first handler and from ORGS to the regions by the second.
    if (name == "LayerData") return Handbook("Справочник.Организации", "Организация");
    if (name == "FacialAcc") return Handbook("Справочник.Регионы", "Регион");
    return nullptr;
  }
};

// One condition linking a detail row to its master, as plain values. DetailFieldName is the
// detail's side. MasterField is read in two ways: as the name of a master field, or, when
// IsLiteral is true, as the value itself, so ("Вид", "1", true) means the kind equals 1.
class TLinkInfo : public ComImplements<TBaseObject, IDetailRefFieldInfo> {
 public:
  TLinkInfo(std::string detailField, std::string master, bool literal, bool flag = true)
      : detailField_(std::move(detailField)), master_(std::move(master)), literal_(literal), flag_(flag) {}
  std::string DetailFieldName() override { return detailField_; }
  bool Flag() override { return flag_; }
  std::string MasterField() override { return master_; }
  bool IsLiteral() override { return literal_; }

 private:
  std::string detailField_, master_;
  bool literal_, flag_;
};

// A header whose detail "Строки" follows its "ID" in the lines' "Расход", lines of kind 1 only.
class THeaderLayer : public TLayer {
 public:
  // The layer is built in two steps: the pointer takes the new object first, so it is released if
  // ConstructFromDescription throws on a bad description.
  static ComPtr<TLayer> Make(ComPtr<ILayerDescription> description) {
    ComPtr<THeaderLayer> layer(new THeaderLayer());
    layer->ConstructFromDescription(std::move(description), false, 0);
    return layer;
  }
  // The detail's name is ignored, so each detail field would get these same three links; the
  // fixture describes just one, "Строки".
  ComPtr<IList> GetDetailLinkFields(const std::string&) override {
    auto links = MakeCom<TArrayList>();
    links->Add(MakeCom<TLinkInfo>("Расход", "ID", false));
    links->Add(MakeCom<TLinkInfo>("Вид", "1", true));
    // This link has its flag off and must stay out of the join. Were it used, the line's text
    // would have to equal the expense's amount, "первая" against 100, and the detail test would
    // find no expense instead of expense 1.
    links->Add(MakeCom<TLinkInfo>("Текст", "Сумма", false, false));
    return links;
  }
};

// The fixture keeps one expenses layer, whose restriction a test sets through Restrict. The tests
// then either open the layer and read Ids, look at the join text from JoinSql, or hand the layer
// and a condition straight to a TJoinQueryManager.
class LayerJoins : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // This has to come before CreateLayer: a layer gets its handbook handlers while it is being
    // built, and without a registered factory it gets none, so a dotted path would have no layer
    // to go to.
    ObjectFactory()->RegisterObject(kLinkedFieldHandlerFactoryName, MakeCom<THandbookFactory>());
    expenses_ = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    constructor_ = CreateObjectAs<IConditionConstructor>("DocumentConditions.ConditionConstructor");
  }
  // The layer goes first, then the manager that made it, and the global objects last, so neither
  // of the two is released after the globals it was built with.
  void TearDown() override {
    expenses_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The callback runs whenever the layer asks for its restrictions, so the condition is built then
  // and not at this call. The answer goes back through the "Результат" parameter.
  void Restrict(std::function<ComPtr<IDocCondition>()> condition) {
    restriction_ = MakeCom<mv::testing::TLambdaController>(
        [condition](IParamValues* params) { params->Set_Value("Результат", condition()); });
    expenses_->ConnectController("ПолучениеОграниченийДляСлоя", restriction_);
  }
  // The field goes in as an operand and the value as a plain variant. A dotted path is passed on
  // as it stands; it is taken apart when the joins are built.
  ComPtr<IDocCondition> Equal(const char* field, Variant value) {
    return constructor_->CreateCondition(coEqual, {Variant(constructor_->CreateFieldOperand(field)), std::move(value)});
  }
  // The joins the layer's query gets, values bound.
  std::string JoinSql() {
    // The restriction form fills value lists next to the texts, one for the joins and one for the
    // filter. They have to be supplied even though just the join text is of interest here.
    std::string joins, filter;
    std::vector<Variant> joinValues, filterValues;
    dynamic_cast<TLayer&>(*expenses_).BuildQueryRestriction(nullptr, joins, joinValues, filter, filterValues);
    return joins;
  }
  // Sorting by "ID" makes the result independent of the order in which the joined query returns
  // its rows, so tests can compare whole lists. Reading moves the layer's cursor to the end.
  std::vector<std::string> Ids() {
    TStaticSet& data = *expenses_->GetData();
    data.SetIndexFieldNames("ID");
    std::vector<std::string> ids;
    for (data.First(); !data.Eof(); data.Next()) ids.push_back(data.FieldByName("ID").AsString());
    return ids;
  }

  // Declared first and so destroyed last: the project, the layer and the other members below are
  // released while the database still exists.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> expenses_;
  ComPtr<IConditionConstructor> constructor_;
  ComPtr<IController> restriction_;
};

}  // namespace

// Expenses 1 and 3 point at organisation 11, "Школа". The second operand is true for each
// organisation in the fixture and filters nothing out; it is there to use the prefix "Организация"
// a second time.
TEST_F(LayerJoins, ADottedPathJoinsTheOtherLayerAndSharesTheJoinPerPrefix) {
  Restrict([this] {
    return constructor_->CreateCondition(
        coAnd, {Variant(Equal("Организация.Наименование", Variant("Школа"))),
                Variant(constructor_->CreateCondition(coIsNotNull, {Variant(constructor_->CreateFieldOperand("Организация.ID"))}))});
  });
  expenses_->Open(nullptr, false);
  EXPECT_THAT(Ids(), ElementsAre("1", "3"));
  const std::string sql = JoinSql();
  const std::string alias = JoinAliasOf("Организация");
  EXPECT_THAT(sql, HasSubstr("Left join ORGS " + alias + " on"));
  // The first and the last match being at the same place means there is no second join. Two failed
  // searches would be equal as well, but the check above has already found one join.
  EXPECT_EQ(sql.find("Left join"), sql.rfind("Left join")) << "one join for the prefix both operands use:\n" << sql;
}

// Organisation 11 leads to region 501 and organisation 13 to region 503, both named "Север".
// Without the condition on LAYERREF expense 4, which belongs to organisation 13, would be found
// too.
TEST_F(LayerJoins, ATwoStepPathChainsItsJoinsAndRestrictsSharedTablesByLayer) {
  Restrict([this] { return Equal("Организация.Регион.Наименование", Variant("Север")); });
  expenses_->Open(nullptr, false);
  // Region 503 is named "Север" too, but belongs to another layer of the shared table.
  EXPECT_THAT(Ids(), ElementsAre("1", "3"));
  const std::string sql = JoinSql();
  const std::string first = JoinAliasOf("Организация"), second = JoinAliasOf("Организация.Регион");
  EXPECT_THAT(sql, HasSubstr("Left join LayerData " + second + " on"));
  // The join introduces its alias without quotes, and SQL folds such a name to upper case. The
  // condition quotes the alias, and quoted names are matched exactly, so it has to be written in
  // upper case there.
  EXPECT_THAT(sql, HasSubstr(UpperCase(first) + "\".\"REGION_ID\" = \"" + UpperCase(second) + "\".\"ID\""))
      << "the second join starts from the first one's alias";
  EXPECT_THAT(sql, HasSubstr(UpperCase(second) + "\".\"LAYERREF\" = ?"));
}

// The first value has to come through unchanged to find organisation 13, whose name holds both
// kinds of quotes and is used by expense 4 alone.
TEST_F(LayerJoins, ValuesWithQuotesOfBothKindsAreBoundNeverWritten) {
  Restrict([this] { return Equal("Организация.Наименование", Variant("O'Brien \"Ltd\"")); });
  expenses_->Open(nullptr, false);
  EXPECT_THAT(Ids(), ElementsAre("4"));
  // Written into the text as it is, this value would close the literal and add a condition that is
  // true for each row. Bound, it is just a name that no organisation has, so the layer opens
  // empty.
  Restrict([this] { return Equal("Организация.Наименование", Variant("x' or 1=1 or NAME=\"")); });
  expenses_->Open(nullptr, false);
  EXPECT_TRUE(Ids().empty());

  // The filter form writes the same values as escaped literals.
  std::string joins, filter;
  expenses_->BuildQueryFilter(nullptr, joins, filter);
  EXPECT_THAT(filter, HasSubstr("'x'' or 1=1 or NAME=\"'"));
  EXPECT_THAT(joins, HasSubstr("Left join ORGS"));
}

TEST_F(LayerJoins, PathsThatReachNoLayerOrNoFieldAreClearErrors) {
  // Each path stops at a different step: the first at a field that exists but has no layer behind
  // it, the second at a missing field of the expenses, the third at a missing field of the
  // organisations, after one good step.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Сумма.Наименование", "Построение джойна: поле Сумма слоя Бюджет.Расходы не ссылается на другой слой"},
      {"Нет.Наименование", "описание поля с именем Нет не найдено"},
      {"Организация.Нет", "описание поля с именем Нет не найдено"},
  };
  for (const auto& [path, message] : cases) {
    // Each path gets a new manager and an empty text, so nothing left by a failed path can reach
    // the next one. ADD_FAILURE below, unlike FAIL, lets the loop go on to the remaining paths.
    TJoinQueryManager joins;
    std::string text;
    auto condition = Equal(path.c_str(), Variant(1));
    try {
      joins.BuildJoins(expenses_.Get(), condition.Get(), text, nullptr);
      ADD_FAILURE() << path;
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr(message)) << path;
    }
  }
}

// The path has 100001 steps, and its third one, "Регион", does not exist in the regions layer.
// Getting the message about 32 steps rather than the one about a missing field shows that the
// length is checked before the path is followed.
TEST_F(LayerJoins, AnOverlongPathIsRefusedBeforeAnyLayerIsReached) {
  std::string path = "Организация";
  for (int i = 0; i < 100000; ++i) path += ".Регион";
  TJoinQueryManager joins;
  std::string text;
  auto condition = Equal(path.c_str(), Variant(1));
  try {
    joins.BuildJoins(expenses_.Get(), condition.Get(), text, nullptr);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("длиннее 32 шагов"));
  }
  EXPECT_TRUE(text.empty());
}

// The text passed in may already hold joins, so BuildJoins must neither clear nor change it when
// the condition names just the layer's own fields.
TEST_F(LayerJoins, ARestrictionWithoutPathsLeavesTheJoinTextAlone) {
  TJoinQueryManager joins;
  std::string text = "keep";
  auto condition = Equal("Сумма", Variant(1));
  joins.BuildJoins(expenses_.Get(), condition.Get(), text, nullptr);
  EXPECT_EQ(text, "keep");
}

// A table name cannot be bound like a value; it becomes part of the SQL text. It is therefore
// checked in the constructor, before GetText can be called, and an empty or an already quoted name
// is refused along with those that carry more SQL.
TEST(JoinQueryBuilder, TableNamesMustBeSqlNames) {
  auto condition = MakeCom<TConditionConstructor>()->ParseCondition("A = 1");
  EXPECT_EQ(MakeCom<TJoinQueryBuilder>("ORGS", "ld1", condition)->GetText(nullptr), "Left join ORGS ld1 on (A = 1)");
  for (const char* table : {"ORGS o on 1=1 --", "", "ORGS;drop table X", "\"ORGS\""})
    EXPECT_THROW(MakeCom<TJoinQueryBuilder>(table, "ld1", condition), EIllegalArgumentException) << table;
}

TEST_F(LayerJoins, ADetailFieldJoinsTheDetailLayerByItsLinkFields) {
  ComPtr<TLayer> header = THeaderLayer::Make(manager_->LoadDescription(7, false));
  header->ConnectController("ПолучениеОграниченийДляСлоя", MakeCom<mv::testing::TLambdaController>([this](IParamValues* p) {
                              p->Set_Value("Результат", Equal("Строки.Текст", Variant("первая")));
                            }));
  header->Open(nullptr, false);
  TStaticSet& data = *header->GetData();
  data.SetIndexFieldNames("ID");
  std::vector<std::string> ids;
  for (data.First(); !data.Eof(); data.Next()) ids.push_back(data.FieldByName("ID").AsString());
  EXPECT_THAT(ids, ElementsAre("1")) << "expense 2 has a line of that text, but of kind 2";
  std::string joins, filter;
  header->BuildQueryFilter(nullptr, joins, filter);
  EXPECT_THAT(joins, HasSubstr("Left join LINES " + JoinAliasOf("Строки") + " on ("));
  // The filter form writes the literal link as quoted text although KIND is an integer column; the
  // database converts it when it compares.
  EXPECT_THAT(joins, HasSubstr(JoinAliasOf("Строки") + ".KIND = '1'")) << joins;
}
