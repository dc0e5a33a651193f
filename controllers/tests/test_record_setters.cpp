// The new-record and data setters of the layer controller library on a throw-away database: an
// amendment document whose operations are its detail of kind 2 (the layer's system fields of a
// new operation), and the budget lines of uBudgetLinesFixture.h.

#include "controllers/tests/uBudgetLinesFixture.h"
#include "controllers/uNewRecordSetters.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"

using namespace mv;
using mv::testing::BudgetLinesTest;
using ::testing::HasSubstr;

namespace {

// Amendment 1 (state 3) with operation 11 (state 7).
const char* const kAmendments[] = {
    "insert into Layers (ID, Name, TableName, Alias) values (80, 'Поправки', 'LayerData', 'Поправки')",
    "insert into Layers (ID, Name, TableName, Alias) values (81, 'Операции', 'LayerData', 'Поправки.Операции')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (801, 80, 'ID', 'ID', 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (802, 80, 'DocStateRef', 'DocStateRef', 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType)"
    " values (803, 80, 'Операции', 14, 4, 'Поправки.Операции', 'Документ=ID', 2)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (811, 81, 'ID', 'ID', 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (812, 81, 'Документ', 'INTFIELD01', 1, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (813, 81, 'DocStateRef', 'DocStateRef', 1, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (814, 81, 'ТипОперации', 'INTFIELD02', 1, 2)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)"
    " values (815, 81, 'ТипОперации_Имя', 'STRFIELD01', 3, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (816, 81, 'НачальноеСостояние', 'INTFIELD03', 1, 2)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)"
    " values (817, 81, 'Автор', 'STRFIELD02', 3, 2, 100)",
    "insert into LayerData (ID, LayerRef, DocStateRef) values (1, 80, 3)",
    "insert into LayerData (ID, LayerRef, INTFIELD01, DocStateRef) values (11, 81, 1, 7)",
};

// Adds the amendment layers 80 and 81 to the database of the budget-line fixture. The tests place
// a layer on a record, hand it to a controller as a named parameter and then read the same layer
// again. The field setters work on the current record, so the position must be right before a
// controller runs.
class RecordSetters : public BudgetLinesTest {
 protected:
  void SetUp() override {
    BudgetLinesTest::SetUp();
    for (const char* sql : kAmendments) Execute(sql);
    // The layers were written by plain SQL behind the manager, so its cache has to be refreshed
    // before OpenLayer can find them by alias.
    manager_->RefreshCache();
  }
  // The fields the operation got, as "type|name|state|author".
  static std::string OperationFields(ILayer& operations) {
    TStaticSet& data = *operations.GetData();
    return data.FieldByName("ТипОперации").AsString() + "|" + data.FieldByName("ТипОперации_Имя").AsString() + "|" +
           data.FieldByName("НачальноеСостояние").AsString() + "|" + data.FieldByName("Автор").AsString();
  }
  void FillNewOperation(ComPtr<ILayer> operations) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("СлойОпераций", operations);
    Run("РеестрПоправок.ПоправкиКЗакону.ЗаполнитьСистемныеПоляНовойОперации", params.Get());
  }
};

TEST_F(RecordSetters, ANewOperationTakesItsStateFromTheHeaderAndItsAuthorFromTheConnection) {
  ComPtr<ILayer> header = OpenLayer("Поправки");
  // Amendment 1 carries state 3 and its operation 11 carries state 7, so the number in the result
  // tells which record the state was taken from.
  ASSERT_TRUE(header->GetData()->Locate("ID", Variant(1)));
  ComPtr<ILayer> operations = header->GetDetail("Операции", false, false);
  operations->GetData()->Append();
  FillNewOperation(operations);
  EXPECT_EQ(OperationFields(*operations), "2|Поправки  (плюс/минус)|3|ivanov");
  EXPECT_EQ(operations->GetData()->State(), DataSetState::Insert) << "the new record stays being inserted";

  // Opened by its alias the layer has no header. Record 11 still refers to amendment 1 through
  // Документ, yet 7 is expected and not 3, so the reference alone does not count as a header.
  ComPtr<ILayer> standalone = OpenLayer("Поправки.Операции");
  ASSERT_TRUE(standalone->GetData()->Locate("ID", Variant(11)));
  FillNewOperation(standalone);
  EXPECT_EQ(OperationFields(*standalone), "2|Поправки  (плюс/минус)|7|ivanov") << "without a header: its own state";
  EXPECT_EQ(standalone->GetData()->State(), DataSetState::Browse) << "a browsing record is edited and posted";
}

TEST_F(RecordSetters, TheCreationDateIsSetOnlyWhenEmpty) {
  auto params = MakeCom<TParamValues>();
  Run("Платформа.Слои.ПроставитьДатуСозданияВНовойЗаписи", params.Get());  // without a layer: nothing
  // One params object serves both runs: it refers to the same layer the test moves, so GoToLine is
  // enough to point the controller at another record.
  params->Set_Value("Слой", lines_);
  GoToLine(1);
  Run("Платформа.Слои.ПроставитьДатуСозданияВНовойЗаписи", params.Get());
  // The field holds a date as a whole number in year, month, day order, like 20200101 below, so
  // today's date is brought into that form for the comparison.
  EXPECT_EQ(Lines().FieldByName("ДатаСоздания").AsInteger(), DateEx(Today()));
  GoToLine(2);
  Lines().Edit();
  Lines().FieldByName("ДатаСоздания").SetAsInteger(20200101);
  Lines().Post();
  Run("Платформа.Слои.ПроставитьДатуСозданияВНовойЗаписи", params.Get());
  EXPECT_EQ(Lines().FieldByName("ДатаСоздания").AsInteger(), 20200101);
}

TEST_F(RecordSetters, ARestrictionBecomesTheFilterOfTheData) {
  auto restrictions = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines_);
  params->Set_Value("ПараметрыОграничений", Variant(ComPtr<IUnknown>(restrictions)));
  // params keeps a reference to restrictions, so a condition set later is seen by the next call
  // without passing it again.
  auto filter = [&] { Run("Платформа.УстановитьФильтрСлояПоОграничению", params.Get()); };
  filter();
  EXPECT_FALSE(Lines().Filtered()) << "no condition";
  restrictions->Set("Condition", Variant(ComPtr<IUnknown>(MakeCom<TConditionConstructor>()->ParseCondition("Сумма > 15"))));
  filter();
  EXPECT_TRUE(Lines().Filtered());
  // The sums of the five lines are 10, 20, 30, 40 and 10, as the doubled values in the
  // recalculation test show, so three of them exceed 15.
  EXPECT_EQ(Lines().RecordCount(), 3);
  restrictions->Set("Condition", Variant(ComPtr<IUnknown>(MakeCom<TConditionConstructor>()->ParseCondition("1 = 1"))));
  // This filter is put on by hand so that the next run has something to lose. Had the text
  // condition been used, the filter would be about 100 and not 15.
  Lines().SetFilter("Сумма < 15");
  restrictions->Set("Condition", Variant("Сумма > 100"));
  filter();
  EXPECT_EQ(Lines().Filter(), "Сумма < 15") << "a text is no condition object";
}

TEST_F(RecordSetters, AMultiLineDetailSelectsNoFieldsForCalculation) {
  ComPtr<ILayer> header = OpenLayer("Поправки");
  ASSERT_TRUE(header->GetData()->Locate("ID", Variant(1)));
  auto lockCalc = [](ComPtr<ILayer> layer) {
    // The list starts out filled, so an emptied list shows that the controller acted and an
    // unchanged one that it left the layer alone.
    layer->GetContextParams()->Set("СписокПолейДляВыборки", Variant("Сумма"));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", layer);
    Run("Платформа.Слои.МногострочныеСлои.ЗапретитьВычисления", params.Get());
    return layer->GetContextParams()->Get("СписокПолейДляВыборки").AsString();
  };
  EXPECT_EQ(lockCalc(header->GetDetail("Операции", false, false)), "") << "a detail of aggregation type 2";
  // This is the same layer 81 as in the check above; only the way it was opened differs. The rule
  // hangs on the header's field 803 and not on the layer itself.
  EXPECT_EQ(lockCalc(OpenLayer("Поправки.Операции")), "Сумма") << "no header";
  Execute("update LayerFields set AggregationType = 1 where ID = 803");
  manager_->RefreshCache();
  header = OpenLayer("Поправки");
  ASSERT_TRUE(header->GetData()->Locate("ID", Variant(1)));
  EXPECT_EQ(lockCalc(header->GetDetail("Операции", false, false)), "Сумма") << "another aggregation type";
}

// On the workplace server a quoted formula makes an expression field.
TEST_F(RecordSetters, ExpressionFieldsAreRecalculatedInEveryRecord) {
  Execute("update LayerFields set Formula1 = '\"Сумма * 2\"' where ID = 717");
  SystemProperties().Set("ТипСистемы", "СерверУРМ");
  // The formula and the server type are both in place before the cache is refreshed and the lines
  // are opened again, so that the expression field is built from them.
  manager_->RefreshCache();
  OpenLines();
  // Every record gets a wrong 1 straight in its field buffer, without Edit and Post, so the
  // correct values afterwards can only come from the recalculation.
  for (RecBuf record : Lines().RecordBuffers()) Lines().FieldByName("Двойная").Sector().SetInteger(record, 1);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", lines_);
  Run("Платформа.Слои.ПересчитатьВычислимыеПоля", params.Get());
  std::vector<int64_t> doubled;
  for (Lines().First(); !Lines().Eof(); Lines().Next()) doubled.push_back(Lines().FieldByName("Двойная").AsInteger());
  EXPECT_THAT(doubled, ::testing::ElementsAre(20, 40, 60, 80, 20));
  GoToLine(2);
  Lines().Edit();
  // 21 is posted to the data set only and not saved to the database: rereading the lines would
  // bring back 20 and give 40 instead of 42.
  Lines().FieldByName("Сумма").SetAsInteger(21);
  Lines().Post();
  params->Set_Value("ПересоздатьВычПоля", true);
  Run("Платформа.Слои.ПересчитатьВычислимыеПоля", params.Get());
  EXPECT_EQ(Lines().RecordCount(), 5) << "the rows stay";
  GoToLine(2);
  EXPECT_EQ(Lines().FieldByName("Сумма").AsInteger(), 21) << "unsaved changes too";
  EXPECT_EQ(Lines().FieldByName("Двойная").AsInteger(), 42) << "by the handlers made again";
  // The property is reached through a free function and not through the fixture, so it is cleared
  // here to keep the server type from carrying over into later tests.
  SystemProperties().Set("ТипСистемы", "");
}

TEST_F(RecordSetters, RecalculationNeedsTheLayersData) {
  auto params = MakeCom<TParamValues>();
  EXPECT_EQ(FailureOf([&] { Run("Платформа.Слои.ПересчитатьВычислимыеПоля", params.Get()); }),
            "TLayerRecalcFieldsController.Perform: в Layer.Data требуется TStaticSet");
}

}  // namespace
