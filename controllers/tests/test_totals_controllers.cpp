// Totals rows on a throw-away database: expenses "Тест.Расходы" with two summed money fields
// (Сумма, type 4, and Резерв, type 23 and empty everywhere), a kind, and the node word of a
// grouped grid ("_AutoGroupData"), whose one group row (fictive) carries 1000.

#include "controllers/tests/uBudgetLinesFixture.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/tarvel5/uCoolTree.h"

using namespace mv;
using mv::testing::BudgetLinesTest;

namespace {

// Records 1 to 3 sum to 10 + 20 + 30 = 60, and the two of kind 'a' to 10 + 30 = 40. No insert sets
// SPARE, so each of its sums runs over nulls alone. The function name stands once as 'sum' and
// once as 'SUM', so both spellings have to work.
const char* const kExpensesFixture[] = {
    "create table EXPENSES_T (ID integer not null primary key, AMOUNT double precision, SPARE double precision,"
    " KIND varchar(10), GROUP_NODE integer, LayerRef integer, NaturalKey varchar(255), ControlResult integer,"
    " ControlMessage varchar(255))",
    "insert into EXPENSES_T (ID, AMOUNT, KIND) values (1, 10, 'a')",
    "insert into EXPENSES_T (ID, AMOUNT, KIND) values (2, 20, 'b')",
    "insert into EXPENSES_T (ID, AMOUNT, KIND) values (3, 30, 'a')",
    "insert into Layers (ID, Name, TableName, Alias) values (750, 'Расходы', 'EXPENSES_T', 'Тест.Расходы')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (751, 750, 'ID', 'ID', 1, 0, 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, AggregateFunc)"
    " values (752, 750, 'Сумма', 'AMOUNT', 4, 2, 2, 'sum')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, AggregateFunc)"
    " values (753, 750, 'Резерв', 'SPARE', 23, 2, 3, 'SUM')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (754, 750, 'Вид', 'KIND', 3, 2, 4, 10)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (755, 750, '_AutoGroupData', 'GROUP_NODE', 1, 2, 5)",
};

class Totals : public BudgetLinesTest {
 protected:
  // The base SetUp comes first, since it logs in and has already used the manager to open the
  // lines layer. The cache is therefore refreshed once layer 750 is written and before its alias
  // is looked up.
  void SetUp() override {
    BudgetLinesTest::SetUp();
    for (const char* sql : kExpensesFixture) Execute(sql);
    // The group row is of kind 'a', so it passes the test's filter too. Were it counted, the
    // totals would read 1060 and 1040 instead of 60 and 40.
    Execute("insert into EXPENSES_T (ID, AMOUNT, KIND, GROUP_NODE) values (9, 1000, 'a', " +
            std::to_string(kNodeFictive | 0x10003) + ")");
    manager_->RefreshCache();
    expenses_ = OpenLayer("Тест.Расходы");
    // Created but not opened here: the preparing controller called next gets it together with the
    // opened expenses layer, and the first test then finds its data active.
    totals_ = manager_->CreateLayer(Variant("Тест.Расходы"));
    Call("Платформа.Слои.РасчетИтогов.ПодготовитьСлойИтогов");
  }
  // Both layers go before the base class takes down what they were made from.
  void TearDown() override {
    expenses_.Reset();
    totals_.Reset();
    BudgetLinesTest::TearDown();
  }
  void Call(const char* name, std::initializer_list<std::pair<const char*, Variant>> values = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", expenses_);
    params->Set_Value("СлойИтогов", totals_);
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    Run(name, params.Get());
  }
  // The types add up: 1 asks for the total of all rows, 2 for that of the filtered rows, 3 for
  // both.
  void Compute(int types) { Call("Платформа.Слои.РасчетИтогов.ВычислитьСтрокиИтогов", {{"ТипыИтогов", Variant(types)}}); }
  void Adjust(bool cancel) {
    Call("Платформа.Слои.РасчетИтогов.ОбновитьСтрокиИтоговНаИзменениеЗаписи", {{"ОменаИзменений", Variant(cancel)}});
  }
  // The total rows in the order the set shows them, as "kind:Сумма/Резерв".
  std::string Rows() {
    // Walks the set itself, so its cursor is left at the end.
    TStaticSet& totals = *totals_->GetData();
    std::string text;
    for (totals.First(); !totals.Eof(); totals.Next())
      text += (text.empty() ? "" : " ") + totals.FieldByName("_total_type").AsString() + ":" +
              totals.FieldByName("Сумма").AsString() + "/" +
              (totals.FieldByName("Резерв").IsNull() ? "null" : totals.FieldByName("Резерв").AsString());
    return text;
  }
  // With id 0 it neither moves nor calls Edit, but writes into the record the caller has just
  // appended. With post false the record stays in its edit state, and the caller must post it.
  void SetAmount(int id, double amount, bool post = true) {
    TStaticSet& data = *expenses_->GetData();
    if (id) {
      ASSERT_TRUE(data.Locate("ID", Variant(id)));
      data.Edit();
    }
    data.FieldByName("Сумма").SetAsFloat(amount);
    if (post) data.Post();
  }

  ComPtr<ILayer> expenses_;
  ComPtr<ILayer> totals_;
};

TEST_F(Totals, TheTotalsLayerIsShapedAfterTheLayerAndCannotBeEdited) {
  TStaticSet& totals = *totals_->GetData();
  ASSERT_TRUE(totals.Active());
  ASSERT_TRUE(totals.FindField("_total_type"));
  EXPECT_TRUE(totals.FindField("Сумма"));
  EXPECT_EQ(totals_->GetCustomizer()->GetEditMode(), 0);
  EXPECT_TRUE(totals_->GetLayerOptions() & LayerOptions::NoLinkedFields);
}

TEST_F(Totals, KindsOfTotalsOverAllAndFilteredRowsLeaveGroupRowsOut) {
  TStaticSet& data = *expenses_->GetData();
  data.SetFilter("Вид = \"a\"");
  data.SetFiltered(true);
  // Leaves the cursor away from the first record, so that a computation that moves it and doesn't
  // return is noticed.
  ASSERT_TRUE(data.Locate("ID", Variant(3)));
  Compute(3);
  EXPECT_EQ(Rows(), "1:60/0 2:40/0") << "kind 1 first by the index; null sums are 0; the group row counts nowhere";
  EXPECT_EQ(data.Filter(), "Вид = \"a\"");
  EXPECT_TRUE(data.Filtered());
  EXPECT_FALSE(data.OnFilterRecord()) << "the layer's own callback is back";
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 3) << "the current record is back";
  // Records 1, 3 and 9: the group row is missing from the totals but still visible in the layer.
  EXPECT_EQ(data.RecordCount(), 3);

  data.SetFiltered(false);
  // A new computation replaces the former total rows, so the row of kind 2 from the call above is
  // gone.
  Compute(3);
  EXPECT_EQ(Rows(), "1:60/0") << "no filter on: no kind 2";
  Compute(2);
  EXPECT_EQ(Rows(), "");
}

TEST_F(Totals, AnEditMovesTheTotalsAndItsCancelMovesThemBack) {
  Compute(1);
  // The record is already posted when the totals move: 15 - 10 adds 5 to 60.
  SetAmount(1, 15);
  Adjust(false);
  EXPECT_EQ(Rows(), "1:65/0");
  Adjust(true);
  EXPECT_EQ(Rows(), "1:60/0");
}

TEST_F(Totals, ARecordEditedTwiceOrInsertedCountsOnceAndCancelsOut) {
  Compute(1);
  // The steps are 10 to 15 to 20, so the total must grow by 10. Adding each amount's distance from
  // the first value would give 60 + 5 + 10 = 75.
  for (double amount : {15.0, 20.0}) {
    SetAmount(1, amount, false);
    Adjust(false);  // while the record is being edited
    expenses_->GetData()->Post();
  }
  EXPECT_EQ(Rows(), "1:70/0");
  Adjust(true);
  EXPECT_EQ(Rows(), "1:60/0");

  // Record 1 still holds 20 although its change was cancelled in the totals. The sums expected
  // below start from 60, so they follow the adjustments and aren't computed anew from the records.
  expenses_->GetData()->Append();
  SetAmount(0, 5, false);
  Adjust(false);
  expenses_->GetData()->Post();
  EXPECT_EQ(Rows(), "1:65/0");
  Adjust(true);
  EXPECT_EQ(Rows(), "1:60/0") << "a cancelled insert takes its values back";
}

}  // namespace
