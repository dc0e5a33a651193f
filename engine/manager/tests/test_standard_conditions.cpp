// The restrictions every layer the manager builds gets, on a throw-away database: the layers of
// the shared layer-data table read only their own rows, the context values of fields restrict
// the query with bound values, documents are restricted by state and deletion marks, the fixed
// restrictions of metadata apply, and the standalone layers get their field conditions.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/uConditionDelegate.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Three document layers in LayerData; the fixed restrictions keep "Док.Б" to amounts over 10 in
// its query and over 35 in its loaded rows, and hold a broken text for "Док.В".
constexpr const char* kFixture = R"(
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00) VALUES (1, 60, 5, 'a');
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, DocStateRef) VALUES (2, 60, 20, 'b', 7);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00) VALUES (3, 61, 30, 'c');
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00) VALUES (4, 61, 3, 'd');
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, IsDeleted) VALUES (5, 61, 40, 'e', 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, BudgetRef) VALUES (6, 63, 1, 7);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, BudgetRef) VALUES (7, 63, 2, 0);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, BudgetRef) VALUES (8, 63, 3, 9);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (60, 'А', 'LayerData', 'Док.А');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (61, 'Б', 'LayerData', 'Док.Б');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (62, 'В', 'LayerData', 'Док.В');
INSERT INTO Layers (ID, Name, TableName, Alias, IsMultiBudget) VALUES (63, 'Г', 'LayerData', 'Док.Г', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (601, 60, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (602, 60, 'Сумма', 'INTFIELD00', 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (603, 60, 'Имя', 'STRFIELD00', 3, 2, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (611, 61, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (612, 61, 'Сумма', 'INTFIELD00', 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (621, 62, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (622, 62, 'Сумма', 'INTFIELD00', 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (631, 63, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (632, 63, 'Сумма', 'INTFIELD00', 1, 2);
CREATE TABLE CONST_R (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(100), KIND INTEGER, FLT VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
INSERT INTO CONST_R (ID, ALIAS, KIND, FLT) VALUES (1, 'ДОК.Б', 1, 'Сумма > 10');
INSERT INTO CONST_R (ID, ALIAS, KIND, FLT) VALUES (2, 'Док.Б', 0, 'Сумма > 35');
INSERT INTO CONST_R (ID, ALIAS, KIND, FLT) VALUES (3, 'Док.В', 1, 'Сумма >');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (70, 'Ограничения', 'CONST_R', 'Платформа.Слои.ОписаниеПостоянныхОграничений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (701, 70, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (702, 70, 'АлиасСлоя', 'ALIAS', 3, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (703, 70, 'ТипФильтра', 'KIND', 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (704, 70, 'Фильтр', 'FLT', 3, 2, 100);
)";

// Every test gets a new fixture object and with it a new database, so rows changed by one test
// cannot reach another.
class StandardConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // The multi-budget test sets these two properties outside the fixture object. Clearing them
  // here, and not at the end of that test, also covers a test that stops early, so later tests
  // start with the feature off.
  void TearDown() override {
    manager_.Reset();
    SystemProperties().Set("Платформа.ВключитьМногобюджетность", "");
    SystemProperties().Set("Платформа.ТекущийБюджет", "");
    FreeGlobalVars();
  }

  // Builds the context that a layer is opened with. A name "$Layer.<field>" carries the value to
  // restrict by, the same name with ".Ограничение" added carries the comparison to use, and
  // "$BudgetRef" carries the budget.
  static ComPtr<IVariables> Context(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto context = CoVariables::Create();
    for (const auto& [name, value] : values) context->Set(name, value);
    return context;
  }
  // Collects the IDs of the visible records only, reading each one from its record buffer, so the
  // cursor need not be moved. The IDs are sorted because the order of the query's rows is not what
  // these tests check, and ElementsAre needs a fixed one.
  static std::vector<int64_t> IDs(ILayer& layer) {
    std::vector<int64_t> ids;
    for (RecBuf record : layer.GetData()->VisibleRecords()) ids.push_back(layer.GetData()->FieldByName("ID").Sector().AsInteger(record));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Creates a new layer for each call, so the restrictions of one opening cannot carry over to the
  // next. Without a context the layer is opened with a null one.
  std::vector<int64_t> Open(const char* alias, ComPtr<IVariables> context = nullptr) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(context.Get(), false);
    return IDs(*layer);
  }
  // Returns the text of the error, or an empty string when the layer opens without one, so a
  // missing error shows up as a failed comparison of texts.
  std::string OpenError(const char* alias, ComPtr<IVariables> context = nullptr) {
    try {
      Open(alias, std::move(context));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  // Declared first and therefore destroyed last, after the project and the manager that work on
  // it.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

TEST_F(StandardConditions, LayersOfTheSharedTableReadOnlyTheirRows) {
  // Rows 1 and 2 carry LayerRef 60; the other rows of the table belong to other layers.
  EXPECT_THAT(Open("Док.А"), ElementsAre(1, 2));
  // Of the rows 3, 4 and 5 the query restriction "Сумма > 10" drops row 4 with amount 3. Row 3
  // with amount 30 stays, which shows that the "Сумма > 35" meant for loaded rows is not used
  // here. The restriction is stored under "ДОК.Б", so the alias is matched in any letter case.
  EXPECT_THAT(Open("Док.Б"), ElementsAre(3, 5)) << "under its fixed restriction for the query";

  ComPtr<ILayer> marking = manager_->CreateLayer(Variant("Док.Б"));
  // Set before Open, because the restriction has to be known when the rows are read. Row 5 is the
  // one inserted with IsDeleted 1; without this mode it was returned above.
  marking->SetDeleteMode(true);
  marking->Open(nullptr, false);
  EXPECT_THAT(IDs(*marking), ElementsAre(3)) << "a layer that deletes by marks hides the marked rows";
}

TEST_F(StandardConditions, FieldValuesRestrictTheQueryOnlyAsValues) {
  EXPECT_THAT(Open("Док.А", Context({{"$Layer.Имя", Variant("a")}})), ElementsAre(1));
  // Put into the SQL text, this value would turn into a condition that is true for every row.
  // Bound as a value it is only a name that no row has, so nothing is found.
  EXPECT_THAT(Open("Док.А", Context({{"$Layer.Имя", Variant("x' or '1'='1")}})), ElementsAre());
  // "between" splits the text at the comma into the two bounds 10 and 30. Of the amounts 5 and 20
  // only the second lies between them.
  EXPECT_THAT(Open("Док.А", Context({{"$Layer.Сумма", Variant("10,30")}, {"$Layer.Сумма.Ограничение", Variant("between")}})),
              ElementsAre(2));
  // An unknown comparison must stop the opening with a message that names it; ignoring it would
  // return unrestricted rows.
  EXPECT_THAT(OpenError("Док.А", Context({{"$Layer.Имя", Variant("a")}, {"$Layer.Имя.Ограничение", Variant("FOO")}})),
              HasSubstr("TLayerFieldsConditionController.GetFieldCondition: операция \"FOO\" не поддерживается"));
}

TEST_F(StandardConditions, DocumentsAreRestrictedByTheirState) {
  // Row 2 has DocStateRef 7 and is dropped, while row 1 was inserted without a state and stays.
  EXPECT_THAT(Open("Док.А", Context({{"$Layer.Сотояние", Variant("1")}})), ElementsAre(1))
      << "accepted documents and rows without a state";
  // The table CONST_R is created without a DocStateRef column, so a state condition added to its
  // query would make the query fail.
  EXPECT_THAT(Open("Платформа.Слои.ОписаниеПостоянныхОграничений", Context({{"$Layer.Сотояние", Variant("1")}})),
              ElementsAre(1, 2, 3))
      << "a table that keeps no documents has no state to restrict";
}

TEST_F(StandardConditions, FixedRestrictionsApplyWhereTheirKindSaysAndNameTheirLayerWhenBroken) {
  // "Сумма >" has no right-hand side. The parser's message alone would not tell which layer is
  // affected, so the alias is put in front of it.
  EXPECT_EQ(OpenError("Док.В"),
            "Ошибка в строке постоянного ограничения для слоя Док.В: неверный синтаксис: Сумма >");

  // Filtering rows already loaded asks with the flag off.
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Док.Б"));
  // The event is fired by hand with a description that holds the layer, an empty context and the
  // flag 0. The listeners leave their condition under "Результат", so it can be read only after
  // FireEvent. The layer need not be opened, because the condition is checked as text.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеОграничений",
                    ComPtr<IConditionEvent>(MakeCom<TConditionEvent>(ComPtr<IUnknown>(layer),
                                                                     ComPtr<IUnknown>(CoVariables::Create()), 0)));
  layer->Get_ConnectionPoints()->FireEvent("ПолучениеОграниченийДляСлоя", params.Get());
  // The flag 0 picks the restriction stored with KIND 0; the one with KIND 1, "Сумма > 10", must
  // not appear in the text.
  EXPECT_EQ(QueryAs<IDocCondition>(params->Get_AsItf("Результат").Get())->Text(), "Сумма > 35");
}

TEST_F(StandardConditions, StandaloneLayersGetTheirFieldConditions) {
  ComPtr<ILayer> withConditions = manager_->CreateLayerWithConditions(Variant("Док.А"));
  // Only row 2 of the layer has the amount 20. The value is passed as a number here, unlike the
  // text values above.
  withConditions->Open(Context({{"$Layer.Сумма", Variant(int32_t{20})}}).Get(), false);
  EXPECT_THAT(IDs(*withConditions), ElementsAre(2));

  ComPtr<ILayer> byDescription =
      manager_->CreateLayerByDescription(manager_->GetPrototype(Variant("Док.Б"))->GetDescription().Get());
  byDescription->Open(nullptr, false);
  // Row 4 with amount 3 is back, so "Сумма > 10" was not applied, but rows of other layers are
  // still left out. Row 5 is returned as well, since the layer was not set to delete by marks.
  EXPECT_THAT(IDs(*byDescription), ElementsAre(3, 4, 5)) << "its own rows, without the fixed restrictions";
}

TEST_F(StandardConditions, AMultiBudgetLayerReadsTheRowsOfItsBudget) {
  SystemProperties().Set("Платформа.ВключитьМногобюджетность", "1");
  // Row 6 belongs to budget 7 and row 7 has BudgetRef 0, which is returned for any budget asked
  // for in this test. Row 8 belongs to budget 9 and is left out.
  EXPECT_THAT(Open("Док.Г", Context({{"$BudgetRef", Variant(int32_t{7})}})), ElementsAre(6, 7));
  // With 9 as the current budget, -2 selects row 8 in place of row 6, and row 7 with BudgetRef 0
  // stays.
  SystemProperties().Set("Платформа.ТекущийБюджет", "9");
  EXPECT_THAT(Open("Док.Г", Context({{"$BudgetRef", Variant(int32_t{-2})}})), ElementsAre(7, 8))
      << "-2 stands for the current budget";
  // The layer is inserted without IsMultiBudget, so the budget in the context adds no condition
  // even with the feature switched on.
  EXPECT_THAT(Open("Док.А", Context({{"$BudgetRef", Variant(int32_t{7})}})), ElementsAre(1, 2))
      << "a layer that is not multi-budget has no budget";
}

}  // namespace
