#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QTableView>
#include <QTest>
#include <memory>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDBNavigator.h"
#include "platform/zelmar5/qt/uGridFooter.h"

namespace mv {
namespace {

// A set of lines (code, amount) and a grid over it with one column per field.
class CoolGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.AddField("Код", FieldType::String, 10);
    set.AddField("Сумма", FieldType::Integer);
    set.Open();
    for (auto [code, amount] : std::vector<std::pair<const char*, int>>{{"в", 30}, {"а", 10}, {"б", 20}}) {
      set.Append();
      set.FieldByName("Код").SetAsString(code);
      set.FieldByName("Сумма").SetAsInteger(amount);
      set.Post();
    }
    set.CommitUpdates();
    set.First();
    AddColumn("Код", "Код");
    AddColumn("Сумма", "Сумма, руб.");
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    grid.OnEditError = [this](TCoolGrid&, const std::string& message) { errors.push_back(message); };
    grid.Widget()->resize(400, 300);
  }
  TGridColumn& AddColumn(const std::string& field, const std::string& caption) {
    TGridColumn& column = grid.ColumnsInterface()->Add();
    column.fieldName = field;
    column.caption = caption;
    column.name = field;
    grid.GetActiveColumns().Changed();
    return column;
  }
  QAbstractItemModel& Model() { return *grid.View()->model(); }
  QString Cell(int row, int column, int role = Qt::DisplayRole) {
    return Model().data(Model().index(row, column), role).toString();
  }

  TStaticSet set;
  TDataSource source;
  TCoolGrid grid;
  std::vector<std::string> errors;
};

TEST_F(CoolGridTest, RowsAreTheSetsVisibleRecordsReadLive) {
  ASSERT_EQ(Model().rowCount(), 3);
  EXPECT_EQ(Cell(1, 0), "а");
  EXPECT_EQ(Cell(2, 1), "20");
  set.Last();
  set.Append();
  set.FieldByName("Код").SetAsString("г");
  set.Post();
  EXPECT_EQ(Model().rowCount(), 4);
  set.SetFilter("Сумма > 15");
  set.SetFiltered(true);
  ASSERT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Cell(1, 0), "б");
  // A set that goes away leaves an empty grid, not a dangling one.
  auto temporary = std::make_unique<TStaticSet>();
  temporary->AddField("Код", FieldType::String, 10);
  temporary->Open();
  source.SetDataSet(temporary.get());
  temporary.reset();
  EXPECT_EQ(grid.GetActiveDataSet(), nullptr);
  EXPECT_EQ(Model().rowCount(), 0);
}

TEST_F(CoolGridTest, CursorAndCurrentRowFollowEachOther) {
  set.SetRecNo(3);
  EXPECT_EQ(grid.View()->currentIndex().row(), 2);
  grid.View()->setCurrentIndex(Model().index(1, 1));
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(set.FieldByName("Код").AsString(), "а");
  EXPECT_EQ(Model().headerData(1, Qt::Vertical).toString(), "▶");
}

TEST_F(CoolGridTest, EditingWritesTheFieldAndLeavingTheRowPostsIt) {
  ASSERT_TRUE(Model().setData(Model().index(1, 1), "15", Qt::EditRole));
  EXPECT_EQ(set.State(), DataSetState::Edit);
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(Cell(1, 1), "15");
  EXPECT_EQ(Model().headerData(1, Qt::Vertical).toString(), "✎");
  grid.View()->setCurrentIndex(Model().index(0, 1));
  EXPECT_EQ(set.State(), DataSetState::Browse);
  set.SetRecNo(2);
  EXPECT_EQ(set.FieldByName("Сумма").AsInteger(), 15);
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Modified);
}

TEST_F(CoolGridTest, ARefusedValueIsReportedAndTheCellKeepsItsValue) {
  EXPECT_FALSE(Model().setData(Model().index(0, 1), "много", Qt::EditRole));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(Cell(0, 1), "30");
  // A read-only column (or grid) offers no editor at all.
  grid.GetActiveColumns().Column(1).description.readOnly = true;
  EXPECT_FALSE(Model().flags(Model().index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(Model().setData(Model().index(0, 1), "5", Qt::EditRole));
}

TEST_F(CoolGridTest, TitlesAndHintsShowMetadataTextsAsWritten) {
  TGridColumn& column = AddColumn("Код", "<b>x</b>");
  column.hint = [](TField&, std::string& hint) {
    hint = "<img src='a'>";
    return true;
  };
  grid.GetActiveColumns().Changed();
  EXPECT_EQ(Model().headerData(2, Qt::Horizontal).toString(), "<b>x</b>");
  const QString tip = Cell(0, 2, Qt::ToolTipRole);
  EXPECT_TRUE(tip.contains("&lt;img")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("<img"));
  // Hidden columns (option 0x80) are not shown.
  IncludeOrdinal(column.options, ColumnOption::Hidden);
  grid.GetActiveColumns().Changed();
  EXPECT_EQ(Model().columnCount(), 2);
}

TEST_F(CoolGridTest, TitleClickSortsBothWaysOrHandsTheIndexToItsHandler) {
  QHeaderView* header = grid.View()->horizontalHeader();
  Q_EMIT header->sectionClicked(1);
  EXPECT_EQ(Cell(0, 1), "10");
  Q_EMIT header->sectionClicked(1);
  EXPECT_EQ(Cell(0, 1), "30");
  EXPECT_EQ(grid.GetSortedColumns(), "-Сумма");
  std::string asked;
  grid.OnSortByColumns = [&](TCoolGrid&, const std::string& names) { asked = names; };
  Q_EMIT header->sectionClicked(0);
  EXPECT_EQ(asked, "Код");
  EXPECT_EQ(grid.GetSortedColumns(), "-Сумма");
}

TEST_F(CoolGridTest, NotificationsOfColumnsAndMarks) {
  std::vector<int> codes;
  grid.OnNotify = [&](TCoolGrid&, int code) { codes.push_back(code); };
  IncludeOrdinal(grid.GetActiveColumns().Column(0).description.options, ColumnOption::TitleSelectable);
  Q_EMIT grid.View()->horizontalHeader()->sectionClicked(0);
  ASSERT_NE(grid.GetSelectedColumn(), nullptr);
  EXPECT_EQ(grid.GetSelectedColumn()->FieldName(), "Код");
  grid.SelectRow(2, true);
  grid.SetColumnFixed(grid.GetActiveColumns().Column(1), true);
  grid.SetColumnFilter(grid.GetActiveColumns().Column(0), "a'b");
  EXPECT_EQ(codes, (std::vector<int>{GridNotify::ColumnSelected, GridNotify::SelectionChanged, GridNotify::ColumnFixed,
                                     GridNotify::ColumnsFilter}));
  EXPECT_EQ(grid.GetColumnsFilter(), "Код = 'a''b'");
}

TEST_F(CoolGridTest, ForSelectionVisitsMarkedRecordsInViewOrderAndKeepsTheCursor) {
  grid.SelectRow(2, true);
  grid.SelectRow(0, true);
  set.SetRecNo(2);
  std::vector<std::string> visited;
  grid.ForSelection(true, [&](TStaticSet& s) { visited.push_back(s.FieldByName("Код").AsString()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"в", "б"}));
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(grid.SelectionCount(), 2);
  grid.SelectRow(0, false);
  grid.SelectRow(2, false);
  visited.clear();
  grid.ForSelection(true, [&](TStaticSet& s) { visited.push_back(s.FieldByName("Код").AsString()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"а"}));
}

TEST_F(CoolGridTest, FooterTotalsByKind) {
  TField& amount = set.FieldByName("Сумма");
  const std::vector<std::pair<ColumnTotalKind, std::string>> cases = {
      {ColumnTotalKind::Sum, "60,00"}, {ColumnTotalKind::Count, "3"},   {ColumnTotalKind::Avg, "20,00"},
      {ColumnTotalKind::Max, "30,00"}, {ColumnTotalKind::Min, "10,00"}, {ColumnTotalKind::None, ""}};
  for (const auto& [kind, text] : cases) EXPECT_EQ(ColumnTotalText(set, amount, kind), text) << static_cast<int>(kind);
  TCoolGridColumn& column = grid.GetActiveColumns().Column(1);
  column.description.totalKind = ColumnTotalKind::Sum;
  EXPECT_EQ(grid.FooterText(column), "60,00");
  column.footerCaption = "итого";
  EXPECT_EQ(grid.FooterText(column), "итого");
}

TEST_F(CoolGridTest, KeysReachTheHandlerAsVirtualKeyCodes) {
  std::vector<int> keys;
  grid.OnKeyDown = [&](TCoolGrid&, int& key, Qt::KeyboardModifiers) {
    if (key != 17) keys.push_back(key);  // the Ctrl key's own press comes too
    if (key == 221) key = 0;
  };
  grid.View()->setFocus();
  QTest::keyClick(grid.View(), Qt::Key_BracketRight, Qt::ControlModifier);
  QTest::keyClick(grid.View(), Qt::Key_Semicolon, Qt::ControlModifier);
  QTest::keyClick(grid.View(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(keys, (std::vector<int>{221, 186, 76}));
}

TEST_F(CoolGridTest, RecordImagesAreTheSharedPictureListHeldByItsHandle) {
  auto images = MakeCom<TImageList>(12, 16);
  QImage picture(12, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  images->Add(picture);
  grid.OnGetImageIndex = [](TCoolGrid&, const TCoolGrid::ImageSetter& answer) { answer({7, 0}, "подсказка"); };
  auto decoration = [&] { return qvariant_cast<QIcon>(Model().headerData(1, Qt::Vertical, Qt::DecorationRole)); };
  EXPECT_TRUE(decoration().isNull()) << "no list, no picture";
  grid.SetRecordImages(images.Get());
  EXPECT_EQ(grid.Published().Find("RecordImages")->get(grid).AsInt32(), images->ObjectHandle());
  const QIcon shown = decoration();
  ASSERT_FALSE(shown.isNull()) << "an index outside the list is passed over for the next";
  EXPECT_EQ(shown.pixmap(12, 16).toImage().pixel(6, 8), QColor(Qt::red).rgb());
  images = nullptr;
  EXPECT_EQ(grid.GetRecordImages(), nullptr);
  EXPECT_TRUE(decoration().isNull()) << "a list that is gone shows nothing";
}

TEST_F(CoolGridTest, NavigatorFollowsTheSetsState) {
  TDBNavigatorEx navigator;
  navigator.SetDataSource(&source);
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Prior));
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Post));
  navigator.BtnClick(NavButton::Last);
  EXPECT_EQ(grid.View()->currentIndex().row(), 2);
  navigator.BtnClick(NavButton::Insert);
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_EQ(Model().headerData(3, Qt::Vertical).toString(), "✱");
  EXPECT_TRUE(navigator.ButtonEnabled(NavButton::Post));
  navigator.BtnClick(NavButton::Cancel);
  EXPECT_EQ(Model().rowCount(), 3);
  navigator.SetDisabledButtons(1u << NavButton::Delete);
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Delete));
  navigator.OnCanAction = [](TDBNavigatorEx&, int button) { return button != NavButton::Edit; };
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Edit));
}

}  // namespace
}  // namespace mv
