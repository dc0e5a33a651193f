// Keeping the basis in step with an operation data row while it is entered: inserted rows,
// edited amounts and keys, hidden operations and a call while another change runs.

#include <gtest/gtest.h>

#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "amendments/balancing/uGroupDataOperToBasis.h"
#include "engine/manager/uObjectCache.h"

using namespace mv;
using namespace mv::testing;

namespace {

class OperationDataGrouping : public BasisOperations {
 protected:
  // The base fixture is set up first, then the manager, then the basis taken from it. The data
  // rows come last, as a detail of the list standing on operation 121.
  void SetUp() override {
    BasisOperations::SetUp();
    manager_ = Manager({}, "1");
    basis_ = Basis(manager_);
    list_ = OnOperation(manager_, 121);
    data_ = list_->GetDetail("ОписаниеОперации", false, false);
  }
  // Runs the controller on the data row being entered, then posts it.
  void GroupAndPost() {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Базис", ComPtr<IUnknown>(basis_));
    params->Set_AsItf("ДанныеОперации", ComPtr<IUnknown>(data_));
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager_));
    // No amounts are passed: the controller has to take them from the pending row of data_, so it
    // runs before Post ends the entry.
    CreateController(kGroupDataOperToBasisName)->Execute(params.Get());
    data_->GetData()->Post();
  }
  void Insert(const char* line, double amount) {
    TStaticSet& rows = *data_->GetData();
    rows.Append();
    rows.FieldByName("КБК").SetAsString(line);
    rows.FieldByName("Сумма").SetAsFloat(amount);
    GroupAndPost();
  }
  void EditLineA(const char* line, double amount) {
    TStaticSet& rows = *data_->GetData();
    // ASSERT_TRUE leaves only this helper, not the calling test; without a row of line A nothing
    // is edited and the caller's own checks still run.
    ASSERT_TRUE(rows.Locate("КБК", Variant("A")));
    rows.Edit();
    rows.FieldByName("КБК").SetAsString(line);
    rows.FieldByName("Сумма").SetAsFloat(amount);
    GroupAndPost();
  }
  std::string Count(const char* line) { return Cell(*basis_, line, "Count"); }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> basis_, list_, data_;
};

TEST_F(OperationDataGrouping, AnInsertedRowAddsToItsLineOrMakesOne) {
  // Read before the insert, because the test relies on the count growing by one and not on how
  // many rows the line starts with.
  const std::string countA = Count("A");
  Insert("A", 7);
  // Line A starts at 50, so the inserted 7 makes 57. Line D further down is not in the basis yet
  // and gets a row of its own, with a count of 1 and the inserted flag set.
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "57");
  EXPECT_EQ(Count("A"), std::to_string(std::stoi(countA) + 1));
  const int rows = basis_->GetData()->RecordCount();
  Insert("D", 4);
  EXPECT_EQ(basis_->GetData()->RecordCount(), rows + 1);
  EXPECT_EQ(Cell(*basis_, "D", "СуммаUpd"), "4");
  EXPECT_EQ(Count("D"), "1");
  EXPECT_EQ(Cell(*basis_, "D", "ЗаписьВставлена"), "1");
  // The mark must be off again after a finished call; if it stayed on, the next call would be
  // taken for a nested one and change nothing.
  EXPECT_FALSE(Prop(manager_, "Кэш").AsInterface<IObjectCache>()->Get(kEditingMark).AsBool());
}

TEST_F(OperationDataGrouping, AnEditedRowMovesItsAmounts) {
  // The row held 50, so line A changes by 80 - 50 = 30 and ends at 80. The next edit changes key
  // and amount together: A loses the old 80 and B gains the new 30.
  EditLineA("A", 80);
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "80") << "the amount alone: changed by new - old";
  EditLineA("B", 30);
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "0") << "the old line loses the old amount";
  EXPECT_EQ(Cell(*basis_, "B", "СуммаUpd"), "30") << "the new line receives the row";
}

TEST_F(OperationDataGrouping, HiddenOperationsAndNestedCallsChangeNothing) {
  {
    TStaticSet& operations = *list_->GetData();
    operations.Edit();
    // With 0 the operation is hidden: the row inserted below is still posted to the data, but its
    // 7 does not reach the basis and A stays at 50.
    operations.FieldByName("Показать_Скрыть").SetAsInteger(0);
    operations.Post();
  }
  Insert("A", 7);
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "50");
  {
    TStaticSet& operations = *list_->GetData();
    operations.Edit();
    operations.FieldByName("Показать_Скрыть").SetAsInteger(1);
    operations.Post();
  }
  auto cache = Prop(manager_, "Кэш").AsInterface<IObjectCache>();
  // The mark is set by hand to imitate a change in progress. The operation is visible again by
  // now, so only the mark can keep the 7 out of the basis.
  cache->Put(kEditingMark, Variant(true), false);
  Insert("A", 7);
  EXPECT_EQ(Cell(*basis_, "A", "СуммаUpd"), "50") << "a change of the table itself is not grouped again";
  // A nested call must not clear a mark it did not set, or the outer change would lose its
  // protection halfway.
  EXPECT_TRUE(cache->Get(kEditingMark).AsBool()) << "the running change keeps its mark";
}

}  // namespace
