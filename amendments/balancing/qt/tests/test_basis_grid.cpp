// The grid of a prepared basis ("Тест.Базис1" of balancing_fixture.sql) dressed by its controller:
// the title columns hint the years' values of the sums they group and paint negative values red.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QColor>

#include "amendments/balancing/qt/uBasisGrid.h"
#include "amendments/balancing/qt/uConnectBasisGroupHandlers.h"
#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "amendments/balancing/uBasisEditSaving.h"
#include "amendments/qt/uTruncTableGrouping.h"
#include "amendments/balancing/tests/uBalancingFixture.h"
#include "amendments/balancing/uBasisGridLook.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/zelmar5/uNumberFormat.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "platform/tarvel5/uCoolTree.h"
#include "ui/layer/grouping/uGroupHelperEx.h"
#include "ui/layer/grouping/uGroupTree.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Checks the basis grid from its data set up to what the grid's model shows. This fixture binds a
// prepared basis to a grid and lets a test change data before dressing it, then reads hints and
// colours through the model. Two further fixtures group the basis by personal account, one to type
// a total into a group row and see it shared out, the other to show that a group row is not saved
// into an operation. The last test covers the cell painting rules without a grid.
class BasisGrid : public BalancingManager {
 protected:
  void SetUp() override {
    BalancingManager::SetUp();
    basis_ = Prop(Manager(), "ТекущийБазис").AsInterface<ILayer>();
    // Stops the set-up here, since everything after it works on this layer.
    ASSERT_TRUE(basis_);
    source_.SetDataSet(basis_->GetData());
    grid_ = new TCoolGrid();
    grid_->SetDataSource(&source_);
    for (const char* field : {"КБК", "Сумма", "Сумма1", "ИзменениеСуммы", "КонечнаяСумма", "СуммаUpd"}) {
      TGridColumn& column = grid_->ColumnsInterface()->Add();
      // Caption and field name are the same, which lets Section find a column by its header text.
      column.fieldName = column.caption = column.name = field;
    }
    // The columns were filled in by writing their members directly, so the grid is told about the
    // change explicitly.
    grid_->GetActiveColumns().Changed();
    view_ = MakeCom<TCoolGridView>(grid_, true);
  }
  void TearDown() override {
    // The view goes before the base fixture takes down the data beneath it.
    view_.Reset();
    BalancingManager::TearDown();
  }
  // Left to the tests instead of SetUp, so that they can prepare the data first.
  void Dress() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Грид", Variant(ComPtr<IUnknown>(view_)));
    CreateController(kPrepareBasisGridName)->Execute(params.Get());
  }
  // The model's row of a line.
  int Row(const char* line) {
    // Searches the model's first column, which is КБК because it was added first. An unknown line
    // fails the test, and the 0 returned just lets it run on.
    QAbstractItemModel& model = *grid_->View()->model();
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.data(model.index(row, 0)).toString().toStdString() == line) return row;
    ADD_FAILURE() << "no row " << line;
    return 0;
  }
  // Finds a column by its header, so the tests do not depend on the order of the columns.
  int Section(const char* field) {
    QAbstractItemModel& model = *grid_->View()->model();
    for (int section = 0; section < model.columnCount(); ++section)
      if (model.headerData(section, Qt::Horizontal).toString().toStdString() == field) return section;
    ADD_FAILURE() << "no column " << field;
    return 0;
  }

  ComPtr<ILayer> basis_;
  TDataSource source_;
  TCoolGrid* grid_ = nullptr;
  ComPtr<IUnknown> view_;
};

TEST_F(BasisGrid, TitleColumnsHintTheYearsAndPaintNegativeValuesRed) {
  TStaticSet& data = *basis_->GetData();
  ASSERT_TRUE(data.Locate("КБК", Variant("B")));
  data.Edit();
  // Line B gets a negative end sum while line A stays positive, giving one cell that must be red
  // and one that must not.
  data.FieldByName("КонечнаяСумма").SetAsFloat(-3);
  data.Post();
  Dress();
  grid_->Refresh();
  QAbstractItemModel& model = *grid_->View()->model();

  // Line A: this request's change of Сумма is 5, of Сумма1 nothing; Сумма2 has no column in the
  // grid, so its line stays empty.
  const QString hint = model.data(model.index(Row("A"), Section("ИзменениеСуммы")), Qt::ToolTipRole).toString();
  EXPECT_EQ(hint.toStdString(), FormatNumber(5, "0.00,") + "\r\n" + FormatNumber(0, "0.00,") + "\r\n");
  const QString end = model.data(model.index(Row("A"), Section("КонечнаяСумма")), Qt::ToolTipRole).toString();
  EXPECT_EQ(end.toStdString(), FormatNumber(2135, "0.00,") + "\r\n" + FormatNumber(10, "0.00,") + "\r\n");

  const QVariant red = model.data(model.index(Row("B"), Section("КонечнаяСумма")), Qt::ForegroundRole);
  // Checked before the colour is read, because a cell without a colour of its own returns an
  // invalid value.
  ASSERT_TRUE(red.isValid());
  EXPECT_EQ(red.value<QColor>(), QColor(255, 0, 0));
  const QVariant plain = model.data(model.index(Row("A"), Section("КонечнаяСумма")), Qt::ForegroundRole);
  // Accepts no colour at all or any colour but red, so the test does not fix the ordinary text
  // colour.
  EXPECT_FALSE(plain.isValid() && plain.value<QColor>() == QColor(255, 0, 0));
}

// The basis grid grouped by the personal account (lines A and B in one group) with the grouping
// handlers of the change columns connected.
class GroupedBasisGrid : public BalancingManager {
 protected:
  void SetUp() override {
    BalancingManager::SetUp();
    manager_ = Manager();
    basis_ = Prop(manager_, "ТекущийБазис").AsInterface<ILayer>();
    ASSERT_TRUE(basis_);
    source_.SetDataSet(basis_->GetData());
    grid_.SetDataSource(&source_);
    // The first element is spelled out as std::pair so that the compiler can deduce the type of
    // the list; the others are converted to it.
    for (const auto& [field, kind] : {std::pair{"КБК", ColumnTotalKind::None}, {"FacialAccCls", ColumnTotalKind::None},
                                      {"СуммаEndBefore", ColumnTotalKind::Sum}, {"СуммаUpd", ColumnTotalKind::Sum}}) {
      TGridColumn& column = grid_.ColumnsInterface()->Add();
      column.fieldName = column.caption = column.name = field;
      // The two amount columns are summed, so a group row shows the totals of its lines.
      column.totalKind = kind;
    }
    grid_.GetActiveColumns().Changed();
    // Made after the columns are in place, as it groups by one of them.
    grouping_ = MakeCom<TGroupHelperEx>(grid_);
    grouping_->SetGroupingColumns("FacialAccCls");
  }
  void TearDown() override {
    // The helper is shut down while the grid and the data set it works on still exist.
    grouping_->Finalize();
    BalancingManager::TearDown();
  }
  // Can leave the grouping manager out, for the check that the controller refuses to work without
  // it.
  ComPtr<TParamValues> Params(bool withGrouping) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Таблица", ComPtr<IUnknown>(basis_));
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager_));
    if (withGrouping) params->Set_AsItf("МенеджерГруппировки", ComPtr<IUnknown>(grouping_));
    return params;
  }
  // A line's field as stored, read past the group rows.
  double Stored(const char* line, const char* field) {
    TStaticSet& set = *basis_->GetData();
    // Goes through the record buffers instead of moving the current record, so reading a value
    // does not disturb the row being edited.
    for (RecBuf record : set.RecordBuffers()) {
      if (set.FieldByName("КБК").Sector().AsString(record) != line) continue;
      // Group rows sit in the same data set as the lines and are skipped, so a total is not taken
      // for a line's value.
      if (FictiveNode(set.FieldByName(kGroupNodeField).Sector().AsVariant(record))) continue;
      TSector sector = set.FieldByName(field).Sector();
      // An empty field counts as 0.
      return sector.IsNull(record) ? 0.0 : sector.AsFloat(record);
    }
    ADD_FAILURE() << "no line " << line;
    return -1;
  }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> basis_;
  TDataSource source_;
  TCoolGrid grid_;
  ComPtr<TGroupHelperEx> grouping_;
};

TEST_F(GroupedBasisGrid, ATotalTypedIntoAGroupRowsChangeIsSharedByTheAmountsBefore) {
  EXPECT_THROW(CreateController(kConnectBasisGroupHandlersName)->Execute(Params(false).Get()), EBaseException);
  CreateController(kConnectBasisGroupHandlersName)->Execute(Params(true).Get());
  // All three change columns must have their handler, including the two that have no column in
  // this grid.
  for (const char* column : {"СуммаUpd", "Сумма1Upd", "Сумма2Upd"})
    EXPECT_TRUE(dynamic_cast<TBalanceSumInTruncTable*>(grouping_->GetColumnController(column).Get())) << column;

  // The weights are read before anything is typed, so the expected shares rest on the original
  // amounts.
  const double weightA = Stored("A", "СуммаEndBefore"), weightB = Stored("B", "СуммаEndBefore");
  ASSERT_GT(weightA + weightB, 0);
  ASSERT_NE(weightA, weightB) << "unequal weights tell a proportional share from an even one";
  TStaticSet& set = *basis_->GetData();
  // The group row is found by its caption, column name and value, and becomes the current row of
  // the grid.
  ASSERT_TRUE(set.Locate(kGroupNoteField, Variant("FacialAccCls: 0101")));
  QAbstractItemModel& model = *grid_.View()->model();
  const int row = grid_.View()->currentIndex().row();
  ASSERT_GE(row, 0);
  int section = -1;
  for (int s = 0; s < model.columnCount(); ++s)
    if (model.headerData(s, Qt::Horizontal).toString() == "СуммаUpd") section = s;
  ASSERT_GE(section, 0);
  // Goes through the model as typing into the cell would, so the column's handler takes part.
  ASSERT_TRUE(model.setData(model.index(row, section), QString("1000")));
  // The change counts once it is posted; the check avoids a second Post if the edit has already
  // ended.
  if (set.State() != DataSetState::Browse) set.Post();
  // The total is shared in proportion to the amounts before: weights of 300 and 100 would split
  // 1,000 into 750 and 250, where an even split gives 500 each.
  EXPECT_NEAR(Stored("A", "СуммаUpd"), 1000 * weightA / (weightA + weightB), 0.01);
  EXPECT_NEAR(Stored("B", "СуммаUpd"), 1000 * weightB / (weightA + weightB), 0.01);
}

// Request 12's basis with a plus/minus operation 125 last in its list (100 on line A), grouped
// in its grid by the personal account.
class GroupedBasisEdits : public BasisOperations {
 protected:
  void SetUp() override {
    BasisOperations::SetUp();
    // Number 3 places the operation at the end of request 12's list.
    Execute("INSERT INTO TB_OPERATIONS (ID, RID, REQUEST_ID, OPTYPE, ALIAS, SHOWN, NUM, SUBTYPE, NAME_, LayerRef) "
            "VALUES (5, 125, 12, 2, 'Тест.Базис1', 1, 3, 1, 'Плюс', 3105)");
    Execute("INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (5, 125, 'A', 100, 3111)");
    // Called after the inserts and before the manager is made, so that the basis is built with the
    // new operation.
    FreshRequest();
    manager_ = Manager({}, "1");
    basis_ = Basis(manager_);
    source_.SetDataSet(basis_->GetData());
    grid_.SetDataSource(&source_);
    for (const auto& [field, kind] : {std::pair{"КБК", ColumnTotalKind::None}, {"FacialAccCls", ColumnTotalKind::None},
                                      {"СуммаUpd", ColumnTotalKind::Sum}}) {
      TGridColumn& column = grid_.ColumnsInterface()->Add();
      column.fieldName = column.caption = column.name = field;
      column.totalKind = kind;
    }
    grid_.GetActiveColumns().Changed();
    grouping_ = MakeCom<TGroupHelperEx>(grid_);
    grouping_->SetGroupingColumns("FacialAccCls");
  }
  void TearDown() override {
    // The grouping ends before the base fixture releases the data.
    grouping_->Finalize();
    BasisOperations::TearDown();
  }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> basis_;
  TDataSource source_;
  TCoolGrid grid_;
  ComPtr<TGroupHelperEx> grouping_;
};

TEST_F(GroupedBasisEdits, AGroupRowIsNotSavedIntoTheOperation) {
  TStaticSet& set = *basis_->GetData();
  ASSERT_TRUE(set.Locate(kGroupNoteField, Variant("FacialAccCls: 0101")));
  // Makes sure the current record really is a group row; on an ordinary line the test would be
  // about something else.
  ASSERT_TRUE(FictiveNode(set.FieldByName(kGroupNodeField).Value()));
  set.Edit();
  // The record is left in edit, so the controller meets a changed total that has not been posted.
  set.FieldByName("СуммаUpd").SetAsFloat(set.FieldByName("СуммаUpd").AsFloat() + 30);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager_));
  params->Set_AsItf("Базис", ComPtr<IUnknown>(basis_));
  CreateController(kSaveUpdateBasisToOperName)->Execute(params.Get());
  // Drops the typed total, so the check below sees just what the controller itself wrote.
  set.Cancel();
  // The operation still has its one row with 100 on line A; a saved group row would have added a
  // row or changed that amount.
  EXPECT_EQ(OperationRows(*OnOperation(manager_, 125)), "A:100// ");
}

TEST(BasisGridLook, ButtonFaceBehindLockedTitlesAndRedForMinus) {
  // The background depends on the lowest bit of the options: 1 leaves it alone, 0 and 2 set it.
  // The font turns red for a minus anywhere in the text, so 1-2 counts as well as -1. The value -1
  // in the expected columns means the colour was not touched.
  const struct {
    uint32_t options;
    const char* text;
    int32_t background, font;
  } cases[] = {
      {1, "10", -1, -1},
      {0, "10", static_cast<int32_t>(0x8000000F), -1},
      {1, "-1", -1, 255},
      {2, "1-2", static_cast<int32_t>(0x8000000F), 255},
  };
  for (const auto& c : cases) {
    // A fresh set of colours for each case, so nothing painted earlier can carry over.
    TCellColors colors;
    PaintBasisCell(c.options, c.text, colors);
    EXPECT_EQ(colors.background, c.background) << c.options << " " << c.text;
    EXPECT_EQ(colors.font, c.font) << c.options << " " << c.text;
  }
  // The pattern turns a sum field's name into the field behind the title: Сумма gives
  // СуммаEndBefore and Сумма1 gives Сумма1EndBefore. A column that is not a title has an empty
  // pattern.
  EXPECT_EQ(BasisTitlePattern("КонечнаяСуммаДо"), "%sEndBefore");
  EXPECT_EQ(BasisTitlePattern("Сумма"), "");
}

}  // namespace
