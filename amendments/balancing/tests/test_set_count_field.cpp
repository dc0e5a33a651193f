// Counting the rows pumped into a basis: the counter connected to the basis layer's pumping
// event sets "Count" of each pumped row to 1 and of no other, leaving no pending change, and the
// counted pump takes its counter away again, also when the pump fails.

#include <gtest/gtest.h>

#include <string>

#include "amendments/balancing/tests/uBalancingFixture.h"
#include "amendments/balancing/uPrepareTruncBalanceTable.h"
#include "amendments/balancing/uSetCountFldToBasisController.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using namespace mv::testing;

namespace {

class SetCountField : public BalancingDatabase {
 protected:
  // "Тест.Базис1" (lines A, A, B) prepared with its counter column.
  ComPtr<ILayer> PreparedBasis() {
    ComPtr<ILayer> basis = Opened("Тест.Базис1");
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("КурсорПоБазисам", ComPtr<IUnknown>(Cursor(1)));
    params->Set_AsItf("Таблица", ComPtr<IUnknown>(basis));
    params->Set_AsString("ПоляСумм", "Сумма=Сумма");
    CreateController(kPrepareBalanceTableName)->Execute(params.Get());
    return basis;
  }

  // Rows of the basis's fields: line `line` with the given count.
  static void AddRow(TStaticSet& rows, const char* line, int count) {
    rows.Append();
    rows.FieldByName("КБК").SetAsString(line);
    rows.FieldByName("Count").SetAsInteger(count);
    rows.Post();
  }

  static std::string Counts(TStaticSet& data) {
    std::string out;
    for (RecBuf row : data.RecordBuffers())
      out += data.SectorByName("КБК").AsString(row) + ":" + data.SectorByName("Count").AsString(row) + " ";
    return out;
  }

  static int32_t PumpListeners(ILayer& layer) {
    ComPtr<IControllerDelegate> delegate = layer.Get_ConnectionPoints()->FindDelegate("ЗакачкаЗаписи");
    return delegate ? delegate->ListenerCount() : 0;
  }
};

TEST_F(SetCountField, OnlyThePumpedRowsCountOnceAndStayUnchanged) {
  ComPtr<ILayer> basis = PreparedBasis();
  TStaticSet& data = *basis->GetData();
  data.SetFiltered(false);
  data.GroupData(nullptr, "Count=4;$updatestatus=0");  // the rows there were count four
  ASSERT_TRUE(data.Locate("КБК", Variant("B")));
  TStaticSet rows;
  rows.AssignFields(data);
  for (int i = 0; i < rows.FieldCount(); ++i) rows.Fields(i).SetReadOnly(false);
  rows.Open();
  AddRow(rows, "C", 7);
  AddRow(rows, "D", 0);

  basis->ConnectController("ЗакачкаЗаписи", MakeCom<TSetCountFldToBasisController>());
  data.PumpData(rows, UpdateStatus::Unmodified);
  EXPECT_EQ(Counts(data), "A:4 A:4 B:4 C:1 D:1 ");
  EXPECT_FALSE(data.UpdatesPending());
  EXPECT_EQ(data.FieldByName("КБК").AsString(), "B") << "the current row stays where it was";
}

TEST_F(SetCountField, TheCountedPumpTakesItsCounterAwayHoweverItEnds) {
  ComPtr<ILayer> basis = PreparedBasis();
  EXPECT_EQ(Counts(*basis->GetData()), "A:1 A:1 B:1 ") << "the preparation counts every restored row once";
  EXPECT_EQ(PumpListeners(*basis), 0);

  // A layer without the counter column: the counter fails on the first pumped row.
  ComPtr<ILayer> plain = Opened("Тест.Базис1");
  TStaticSet rows;
  rows.AssignFields(*plain->GetData());
  rows.Open();
  rows.Append();
  rows.FieldByName("КБК").SetAsString("C");
  rows.Post();
  EXPECT_THROW(PumpCountedRows(*plain, rows), EBaseException);
  EXPECT_EQ(PumpListeners(*plain), 0);
}

}  // namespace
