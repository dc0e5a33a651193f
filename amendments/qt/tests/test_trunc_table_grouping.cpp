// The amendments table in a grid grouped by "Сумма1" (A 1000 and A2 3000 share 500, B stands
// alone): amounts typed into a group row of an operation column are shared out over the group's
// lines by their base sums, percentages are written into every line, and the totals layer's rows
// are drawn bold, the filtered total also highlighted.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QFont>

#include "amendments/qt/uTruncTableGrouping.h"
#include "amendments/tests/uTruncTableFixture.h"
#include "platform/controls/uControls.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/grouping/uGroupHelperEx.h"
#include "ui/layer/grouping/uGroupTree.h"
#include "ui/layer/grouping/uSetValueInFictiveRecord.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr const char* kConnect = "РеестрПоправок.ТаблицаПоправок.ПодключитьОбработчикиГруппировки";

class TruncTableGrouping : public TruncTable {
 protected:
  // Line A2 must be stored before the table is opened, and the columns must be prepared and the
  // operations applied before the grid is given the data. Grouping comes last, when the grid
  // already has its columns.
  void SetUp() override {
    TruncTable::SetUp();
    Execute("INSERT INTO TT_LINES (ID, KBK, SUM0, SUM1, LayerRef) VALUES (3, 'A2', 3000, 500, 2801)");
    table_ = Opened("Тест.Строки");
    table_->GetData()->SetIndexFieldNames("КБК");
    Prepare();
    Apply();
    source_.SetDataSet(table_->GetData());
    grid_.SetDataSource(&source_);
    // Caption and name equal the field name, and Section() depends on that. The percentage column
    // Сумма_opd_102 has no total, since adding up percentages says nothing about the group.
    for (const auto& [field, kind] : {std::pair{"КБК", ColumnTotalKind::None}, {"Сумма1", ColumnTotalKind::None},
                                      {"Сумма", ColumnTotalKind::Sum}, {"Сумма_opd_101", ColumnTotalKind::Sum},
                                      {"_op_sumСумма_101", ColumnTotalKind::Sum}, {"Сумма_opd_102", ColumnTotalKind::None}}) {
      TGridColumn& column = grid_.ColumnsInterface()->Add();
      column.fieldName = column.caption = column.name = field;
      column.totalKind = kind;
    }
    // The columns were changed directly, so the grid is told before the grouping manager is built
    // on it.
    grid_.GetActiveColumns().Changed();
    manager_ = MakeCom<TGroupHelperEx>(grid_);
    manager_->SetGroupingColumns("Сумма1");
  }
  // The grouping is ended while the table and the rest of the base fixture still exist; the base
  // class takes those down afterwards.
  void TearDown() override {
    manager_->Finalize();
    TruncTable::TearDown();
  }
  // Every parameter is valid except, if a test chooses so, the list of sum fields. Execute throws
  // on a refused list, and the exception passes through to the test.
  void Connect(const char* sums = "Сумма") {
    CreateController(kConnect)->Execute(Params({{"Поправки", Layer(requests_)},
                                                {"Таблица", Layer(table_)},
                                                {"ОписанияОпераций", Layer(bindings_)},
                                                {"МенеджерГруппировки", Variant(ComPtr<IUnknown>(manager_))},
                                                {"ПоляСумм", Variant(sums)}})
                                            .Get());
  }
  // Types into the cell of the group row of the lines whose "Сумма1" is 500, then leaves the row.
  void TypeIntoGroupRow(const std::string& field, const char* text) {
    TStaticSet& set = *table_->GetData();
    // The group row is found by the text it shows, and Locate makes it the current record. The
    // grid's current index then gives the row in the model.
    ASSERT_TRUE(set.Locate(kGroupNoteField, Variant("Сумма1: 500,00")));
    QAbstractItemModel& model = *grid_.View()->model();
    const int row = grid_.View()->currentIndex().row();
    // A failed ASSERT leaves only this helper, not the calling test, so the comparisons after it
    // still run and may fail as well.
    ASSERT_GE(row, 0);
    // Writing through the model takes the path of a user's edit, including the controller
    // connected to the column.
    ASSERT_TRUE(model.setData(model.index(row, Section(field)), QString::fromStdString(text)));
    // An edit can leave the set in an editing state, and posting completes it as leaving the row
    // would. If the set is already browsing there is nothing to post.
    if (set.State() != DataSetState::Browse) set.Post();
  }
  // Searches by header text, because the position of a column in the model need not be its
  // position in the list from SetUp. An unknown name is reported as a failure, and -1 gives an
  // invalid index.
  int Section(const std::string& field) {
    QAbstractItemModel& model = *grid_.View()->model();
    for (int section = 0; section < model.columnCount(); ++section)
      if (model.headerData(section, Qt::Horizontal).toString().toStdString() == field) return section;
    ADD_FAILURE() << "no column " << field;
    return -1;
  }
  // The value of a line's field as stored, read past the grouping's rows.
  std::string Stored(const char* line, const std::string& field) {
    TStaticSet& set = *table_->GetData();
    // Reads the record buffers directly, so neither the current record nor the grouping is
    // disturbed between two edits.
    for (RecBuf record : set.RecordBuffers()) {
      if (set.FieldByName("КБК").Sector().AsString(record) != line) continue;
      // Group rows lie among the same buffers as the lines and are recognised by their node. One
      // of them could otherwise be taken for the line.
      if (FictiveNode(set.FieldByName(kGroupNodeField).Sector().AsVariant(record))) continue;
      TSector sector = set.FieldByName(field).Sector();
      // An absent value is returned as an empty text, distinct from a stored zero, which would
      // read "0".
      return sector.IsNull(record) ? "" : sector.AsString(record);
    }
    ADD_FAILURE() << "no line " << line;
    return "?";
  }

  TDataSource source_;
  TCoolGrid grid_;
  // Declared after the grid that it refers to, so it is released before the grid is destroyed.
  ComPtr<TGroupHelperEx> manager_;
};

// Operation 102 is the percentage: its amounts are copied into the lines, but its results are sums
// and are shared out like any others. Two sum fields are connected, to show that each gets
// handlers for its own operations.
TEST_F(TruncTableGrouping, EveryOperationColumnGetsTheHandlerOfItsType) {
  Connect("Сумма,Сумма1");
  const struct {
    const char* column;
    bool spreads;  // TBalanceSumInTruncTable, else TSetValueInFictiveRecord
  } cases[] = {
      {"Сумма_opd_101", true},     {"_op_sumСумма_101", true},  {"Сумма_opd_102", false},
      {"_op_sumСумма_102", true},  {"Сумма1_opd_201", true},    {"_op_sumСумма1_201", true},
  };
  for (const auto& c : cases) {
    // ASSERT rather than EXPECT, because the casts below would make little sense for a column
    // without a controller.
    ComPtr<IController> controller = manager_->GetColumnController(c.column);
    ASSERT_TRUE(controller) << c.column;
    if (c.spreads) EXPECT_TRUE(dynamic_cast<TBalanceSumInTruncTable*>(controller.Get())) << c.column;
    else EXPECT_TRUE(dynamic_cast<TSetValueInFictiveRecord*>(controller.Get())) << c.column;
  }
  EXPECT_FALSE(manager_->GetColumnController("Сумма")) << "the table's own sums keep the default";
}

TEST_F(TruncTableGrouping, AmountsTypedIntoAGroupRowAreSharedByTheBaseSums) {
  Connect();
  // 400 added to a group whose base sums are 1000 and 3000.
  TypeIntoGroupRow("Сумма_opd_101", "400");
  // Line A has 1000 of the group's 4000, so it gets 400 * 1000 / 4000 = 100, and A2 gets the
  // remaining 300. The result of A then becomes 1000 + 100 = 1100.
  EXPECT_EQ(Stored("A", "Сумма_opd_101"), "100");
  EXPECT_EQ(Stored("A2", "Сумма_opd_101"), "300");
  EXPECT_EQ(Stored("A", "_op_sumСумма_101"), "1100") << "the chain follows";
  EXPECT_EQ(Stored("B", "Сумма_opd_101"), "") << "the other group is left alone";

  // A result total of 8000 is shared in the same proportion.
  TypeIntoGroupRow("_op_sumСумма_101", "8000");
  // The shares are again one quarter and three quarters: 2000 and 6000 of 8000.
  EXPECT_EQ(Stored("A", "_op_sumСумма_101"), "2000");
  EXPECT_EQ(Stored("A2", "_op_sumСумма_101"), "6000");

  // A percentage is the same for every line of the group.
  TypeIntoGroupRow("Сумма_opd_102", "110");
  EXPECT_EQ(Stored("A", "Сумма_opd_102"), "110");
  EXPECT_EQ(Stored("A2", "Сумма_opd_102"), "110");

  // An empty text clears the column in the group's lines.
  TypeIntoGroupRow("Сумма_opd_101", "");
  // The lines end up with no amount at all, not with zero.
  EXPECT_EQ(Stored("A", "Сумма_opd_101"), "");
  EXPECT_EQ(Stored("A2", "Сумма_opd_101"), "");
}

TEST_F(TruncTableGrouping, WrongParametersAreRefused) {
  // Only the table is given, so the other required parameters are missing.
  EXPECT_THROW(CreateController(kConnect)->Execute(Params({{"Таблица", Layer(table_)}}).Get()), EBaseException);
  // All parameters are present, but the grouping manager is a number instead of an object, which
  // is a different kind of error from a missing one.
  EXPECT_THROW(CreateController(kConnect)->Execute(Params({{"Поправки", Layer(requests_)},
                                                           {"Таблица", Layer(table_)},
                                                           {"ОписанияОпераций", Layer(bindings_)},
                                                           {"МенеджерГруппировки", Variant(5)},
                                                           {"ПоляСумм", Variant("Сумма")}})
                                                   .Get()),
               EIllegalArgumentException);
  // A text that is not a plain list of field names is refused as an illegal argument, whereas the
  // well-formed but unknown name in the next check raises the general exception.
  EXPECT_THROW(Connect("Сумма' or 1=1"), EIllegalArgumentException);
  EXPECT_THROW(Connect("Нет"), EBaseException) << "a sum field without generated columns";
  // The handler is created directly, without Connect, and run with the new text alone, to show
  // that it checks its own parameters.
  auto balance = MakeCom<TBalanceSumInTruncTable>(grid_, table_, "Сумма");
  EXPECT_THROW(balance->Execute(Params({{"НовоеЗначениеТекст", Variant("1")}}).Get()), EBaseException);
}

// The totals layer of a screen: one row per kind of total.
using TruncTableTotals = TruncTable;
// Covers both conditions separately: bold depends on the cell having a value, and the highlight
// also on the row being of kind 2.
TEST_F(TruncTableTotals, CellsWithAValueAreBoldAndTheFilteredTotalIsHighlighted) {
  TStaticSet totals;
  totals.AddField("_total_type", FieldType::Integer);
  totals.AddField("Сумма", FieldType::Float);
  totals.Open();
  // The third row repeats kind 2 without an amount. It separates the two conditions, since its
  // kind alone must bring neither bold nor colour.
  for (const auto& [kind, amount] : {std::pair{1, Variant(100.0)}, {2, Variant(50.0)}, {2, Variant()}}) {
    totals.Append();
    totals.FieldByName("_total_type").SetAsInteger(kind);
    totals.FieldByName("Сумма").SetValue(amount);
    totals.Post();
  }
  TDataSource source;
  // The set and its source are declared before the view, so they are still alive when the view is
  // released at the end of the test.
  source.SetDataSet(&totals);
  auto* grid = new TCoolGrid();
  grid->SetDataSource(&source);
  TGridColumn& column = grid->ColumnsInterface()->Add();
  column.fieldName = column.caption = "Сумма";
  grid->GetActiveColumns().Changed();
  auto view = MakeCom<TCoolGridView>(grid, true);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(ComPtr<IUnknown>(view)));
  CreateController("РеестрПоправок.ТаблицаПоправок.УстановитьПодсветкуИтогов")->Execute(params.Get());

  QAbstractItemModel& model = *grid->View()->model();
  // The expected colour is derived from the same named colour at run time, so the test does not
  // depend on the colours of the desktop it runs on.
  const QColor highlight = ColorOfWindowsValue(ColorValueOfText("clHighlight"));
  const struct {
    int row;
    bool bold, highlighted;
  } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const QVariant font = model.data(model.index(c.row, 0), Qt::FontRole);
    // The model may return nothing for a role, and an invalid value counts as not bold here. The
    // background below is treated the same way.
    EXPECT_EQ(font.isValid() && font.value<QFont>().bold(), c.bold);
    const QVariant background = model.data(model.index(c.row, 0), Qt::BackgroundRole);
    EXPECT_EQ(background.isValid() && background.value<QColor>() == highlight, c.highlighted);
  }
}

}  // namespace
