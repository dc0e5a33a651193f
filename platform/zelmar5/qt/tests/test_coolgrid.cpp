/*
 * Drives a TCoolGrid through its model, view, keys and clipboard over sets the tests fill
 * themselves, and checks both what the cells show and what reaches the set. Data goes from the set
 * through a data source to the grid's model; edits come back through setData or a cell editor, and
 * the set's state, cursor and update status tell how they were taken. CoolGridTest starts with
 * three committed records and two columns, MoneyGridTest with one record, a currency field, a
 * read-only field and columns of given widths. Expected rows, totals and widths in the tests
 * follow from those starting records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QCompleter>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMessageBox>
#include <QHeaderView>
#include <QIcon>
#include <QTableView>
#include <QStandardItemModel>
#include <QPixmap>
#include <QTest>
#include <map>
#include <memory>
#include <tuple>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/qt/uCellEditors.h"
#include "platform/zelmar5/qt/uCellWidthMeter.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uCoolGridLayout.h"
#include "platform/zelmar5/qt/uCoolGridModel.h"
#include "platform/zelmar5/qt/uDBNavigator.h"
#include "platform/zelmar5/qt/uGridFooter.h"
#include "platform/zelmar5/uFieldClasses.h"
#include "platform/zelmar5/uSetBatch.h"

namespace mv {
namespace {

// A set of lines (code, amount) and a grid over it with one column per field.
class CoolGridTest : public ::testing::Test {
 protected:
  // The rows are в 30, а 10, б 20: out of order by code and by amount alike, so a sort by either
  // column changes what stands first. Committing them lets a test tell its own changes by the
  // update status.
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
    // Refused values are collected here as texts; MoneyGridTest sets no handler and gets a message
    // box instead.
    grid.OnEditError = [this](TCoolGrid&, const std::string& message) { errors.push_back(message); };
    grid.Widget()->resize(400, 300);
  }
  // The name is the field's name, so a second column over the same field must be given another if
  // a test is to tell the two apart. Changed() comes after the description is filled, so the grid
  // reads a finished column.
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

  // The grid is its widget's: the widget goes first and takes the grid with it.
  void TearDown() override { delete grid.Widget(); }

  TStaticSet set;
  TDataSource source;
  // Made with new because deleting the widget in TearDown destroys the grid; a grid held by value
  // would be destroyed a second time with the fixture. TearDown also runs before source and set
  // go.
  TCoolGrid& grid = *new TCoolGrid();
  std::vector<std::string> errors;
};

TEST_F(CoolGridTest, MovedColumnsKeepTheirHandlesAndSortMarksFollowTheSortBothWays) {
  AddColumn("Код", "Копия кода").name = "Копия";
  TCoolGridColumns& columns = grid.GetActiveColumns();
  TCoolGridColumn* amount = grid.ColumnByFieldName("Сумма");
  const int32_t handle = amount->ObjectHandle();
  // The columns stand as Код, Сумма, Копия; moving 1 to 2 gives Код, Копия, Сумма. Pointer and
  // handle must be the same afterwards, so a holder of either still reaches its column.
  columns.Move(1, 2);
  EXPECT_EQ(columns.IndexOf(amount), 2);
  EXPECT_EQ(&columns.Column(2), amount);
  EXPECT_EQ(amount->ObjectHandle(), handle);
  EXPECT_EQ(columns.Column(1).description.name, "Копия");
  // Three columns have positions 0 to 2, so 3 is the first one refused.
  EXPECT_THROW(columns.Move(0, 3), EIndexOutOfBoundsException);

  // A minus before the name asks for a descending sort, which the column shows as direction 2; 1
  // is ascending and 0 is no sort.
  grid.SetSortedColumns("-Сумма");
  EXPECT_EQ(amount->sortDirection, 2);
  EXPECT_EQ(columns.Column(0).sortDirection, 0);
  // Now the other way: the marks are set by hand and ResortColumns() makes the sort out of them.
  // Ascending by code puts а first, and its amount is 10.
  amount->sortDirection = 0;
  columns.Column(0).sortDirection = 1;
  grid.ResortColumns();
  EXPECT_EQ(grid.GetSortedColumns(), "Код");
  set.First();
  EXPECT_EQ(set.FieldByName("Сумма").AsInteger(), 10);
}

TEST_F(CoolGridTest, RowsAreTheSetsVisibleRecordsReadLive) {
  ASSERT_EQ(Model().rowCount(), 3);
  EXPECT_EQ(Cell(1, 0), "а");
  EXPECT_EQ(Cell(2, 1), "20");
  set.Last();
  set.Append();
  set.FieldByName("Код").SetAsString("г");
  set.Post();
  EXPECT_EQ(Model().rowCount(), 4);
  // Of 30, 10, 20 and the new record without an amount, just 30 and 20 pass the filter, so row 1
  // is now б.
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
  // RecNo counts from 1 and the view's rows from 0, so record 3 is row 2 and, below, row 1 is
  // record 2.
  set.SetRecNo(3);
  EXPECT_EQ(grid.View()->currentIndex().row(), 2);
  grid.View()->setCurrentIndex(Model().index(1, 1));
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(set.FieldByName("Код").AsString(), "а");
  EXPECT_EQ(Model().headerData(1, Qt::Vertical).toString(), "▶");
}

// A run of changes inside a held layout (a form reading its rows, a layer being bound) rebuilds
// the rows and fits the columns when it ends; neither that nor a change of columns loses the row.
TEST_F(CoolGridTest, AHeldLayoutFitsTheValuesAtItsEndAndColumnChangesKeepTheCurrentRow) {
  set.SetRecNo(3);
  AddColumn("Сумма", "Ещё сумма");
  EXPECT_EQ(grid.View()->currentIndex().row(), 2) << "a change of columns keeps the current cell";
  const QString wide = "ШШШШШШШШШШ";
  {
    // The guard lives until the closing brace, so both the edit and the new column fall inside the
    // hold; the widths are read after its destructor has run.
    TCoolGridLayout layout(grid);
    set.Edit();
    set.FieldByName("Код").SetAsString(wide.toStdString());
    set.Post();
    AddColumn("Код", "Код ещё раз");
  }
  const QFontMetrics cells(grid.View()->font());
  EXPECT_GE(grid.View()->horizontalHeader()->sectionSize(0), cells.horizontalAdvance(wide));
  // Two columns from SetUp, one added before the hold and one inside it.
  EXPECT_EQ(Model().columnCount(), 4);
  EXPECT_EQ(grid.View()->currentIndex().row(), 2);
}

// A long set is not measured whole at each reading: the columns fit the values of the rows about
// the visible ones, and a wide value far below leaves its column as it was.
TEST_F(CoolGridTest, ColumnsFitTheRowsAboutTheVisibleOnesNotAWholeLongSet) {
  const QString wide = "ШШШШШШШШШШШШШШШШ";
  // Shows 300 rows with the wide text in the given one and returns the width column 0 got. The
  // fixture's set is put back before `lines` is destroyed, so the source is not left on a set that
  // is gone.
  auto widthWithTheWideValueAt = [&](int wideRow) {
    TStaticSet lines;
    lines.AddField("Код", FieldType::String, 40);
    lines.Open();
    for (int row = 0; row < 300; ++row) {
      lines.Append();
      lines.FieldByName("Код").SetAsString(row == wideRow ? wide.toStdString() : "к");
      lines.Post();
    }
    lines.CommitUpdates();
    lines.First();
    source.SetDataSet(&lines);
    const int width = grid.View()->horizontalHeader()->sectionSize(0);
    source.SetDataSet(&set);
    return width;
  };
  const int wideValue = QFontMetrics(grid.View()->font()).horizontalAdvance(wide);
  // With a grid 300 pixels high, row 50 is still near enough to the visible rows to be measured
  // and row 250 is not. The exact limit is left open, so a change of it between these rows passes.
  EXPECT_GE(widthWithTheWideValueAt(50), wideValue);
  EXPECT_LT(widthWithTheWideValueAt(250), wideValue);
}

// A view that lends its item option, as it hands it to its delegate.
class TOptionLendingView : public QTableView {
 public:
  // initViewItemOption is protected in Qt's views, so a subclass is needed to get the option that
  // a view gives its delegate.
  QStyleOptionViewItem Option() const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return option;
  }
};

// The meter answers what the delegate answers: a plain text cell at most a pixel above it, every
// other cell (a check box, an icon, a font of its own, two lines, no text) exactly.
TEST(CellWidthMeter, AnswersTheDelegatesWidthForEveryKindOfCell) {
  QStandardItemModel model(0, 1);
  // These go into the model first, so that the loop below can tell plain cells from the rest by
  // row number alone.
  const std::vector<QString> plainTexts{"к", "Код бюджетной классификации", "1 234 567,89", "  с пробелами  ", "",
                                        "WWWWiiii"};
  for (const QString& text : plainTexts) model.appendRow(new QStandardItem(text));
  auto* ticked = new QStandardItem("отмечено");
  ticked->setCheckable(true);
  ticked->setCheckState(Qt::Checked);
  QFont large;
  large.setPointSize(20);
  auto* ownFont = new QStandardItem("крупно");
  ownFont->setFont(large);
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  model.appendRow({ticked});
  model.appendRow({ownFont});
  model.appendRow({new QStandardItem(QIcon(picture), "со значком")});
  model.appendRow({new QStandardItem("две\nстроки, вторая длиннее")});
  model.appendRow({new QStandardItem()});

  TOptionLendingView view;
  view.setModel(&model);
  const QStyleOptionViewItem option = view.Option();
  TCellWidthMeter meter(*view.itemDelegate(), option);
  for (int row = 0; row < model.rowCount(); ++row) {
    SCOPED_TRACE(model.item(row)->text().toStdString());
    const QModelIndex cell = model.index(row, 0);
    const int delegate = view.itemDelegate()->sizeHint(option, cell).width();
    const int measured = meter.Width(cell);
    // Rows 0 to 5 are the plain texts, which may come out one pixel wider but not narrower, or a
    // value would be cut. From row 6 on the meter must give the delegate's own width.
    if (row < static_cast<int>(plainTexts.size())) {
      EXPECT_GE(measured, delegate);
      EXPECT_LE(measured, delegate + 1);
    } else {
      EXPECT_EQ(measured, delegate);
    }
  }
}

TEST_F(CoolGridTest, EditingWritesTheFieldAndLeavingTheRowPostsIt) {
  // The cursor is on row 0 while row 1 is written: setData has to move the set to record 2 and put
  // it into edit before it assigns the value.
  ASSERT_TRUE(Model().setData(Model().index(1, 1), "15", Qt::EditRole));
  EXPECT_EQ(set.State(), DataSetState::Edit);
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(Cell(1, 1), "15");
  EXPECT_EQ(Model().headerData(1, Qt::Vertical).toString(), "✎");
  // Choosing a cell in another row is what posts the edit; nothing in the test calls Post.
  grid.View()->setCurrentIndex(Model().index(0, 1));
  EXPECT_EQ(set.State(), DataSetState::Browse);
  set.SetRecNo(2);
  EXPECT_EQ(set.FieldByName("Сумма").AsInteger(), 15);
  // The record was committed in SetUp, so a posted change makes it Modified and not Inserted.
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Modified);
}

// The user's own road: a click on a cell of a lower row, typed digits and Enter, then the same on
// another row. Entering edit mode rebuilds the rows; the cursor must stay on the typed record.
TEST_F(CoolGridTest, TypingIntoLowerRowsWritesTheRecordsTyped) {
  grid.Widget()->show();
  grid.Widget()->activateWindow();
  // Without an active window there is no focus widget for the keys to go to, so the test ends here
  // if the window does not get active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.Widget()));
  // The focus widget is asked for again at each key, because it may change from the view to the
  // cell's editor as typing starts.
  auto typeInto = [&](int row, const char* text) {
    const QRect cell = grid.View()->visualRect(Model().index(row, 1));
    QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, cell.center());
    for (const char* c = text; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  };
  // The lower row comes first, so the second call moves up while the first record has just been
  // edited. A cursor that slipped during the rebuild would put a number into the wrong record.
  typeInto(2, "55");
  typeInto(1, "44");
  grid.View()->setCurrentIndex(Model().index(0, 1));
  EXPECT_THAT(errors, ::testing::IsEmpty());
  EXPECT_EQ(set.State(), DataSetState::Browse);
  std::vector<int> amounts;
  for (set.First(); !set.Eof(); set.Next()) amounts.push_back(set.FieldByName("Сумма").AsInteger());
  // The rows keep their order: в still has 30, а went from 10 to 44 and б from 20 to 55.
  EXPECT_EQ(amounts, (std::vector<int>{30, 44, 55}));
  grid.Widget()->hide();
}

// F2 then Enter on a number cell keeps what it held: an empty cell stays empty (not 0), a value
// stays; a value the user erased empties the cell.
TEST_F(CoolGridTest, F2ThenEnterOnANumberCellKeepsItsValueOrEmptiness) {
  grid.Widget()->show();
  grid.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.Widget()));
  // The new record is left unposted and without an amount: it is the empty cell for the first
  // check, in the last row, number 3.
  set.Append();
  set.FieldByName("Код").SetAsString("г");
  const int added = Model().rowCount() - 1;
  // Opens the amount cell of a row with F2, erases its text if asked and confirms with Enter. An
  // ASSERT in a lambda leaves the lambda alone; the test itself goes on after it.
  auto f2Enter = [&](int row, bool erase) {
    grid.View()->setFocus();
    grid.View()->setCurrentIndex(Model().index(row, 1));
    QTest::keyClick(grid.View(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid.View()) << "F2 opens the cell's editor";
    if (erase) {
      QTest::keySequence(editor, QKeySequence::SelectAll);
      QTest::keyClick(editor, Qt::Key_Delete);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets events queued by closing the editor run before the caller looks at the field.
    QApplication::processEvents();
  };
  // Enter on an untouched empty editor must leave Null; writing 0 would turn "no amount" into an
  // amount.
  f2Enter(added, false);
  EXPECT_TRUE(set.FieldByName("Сумма").IsNull()) << set.FieldByName("Сумма").AsString();
  EXPECT_EQ(Cell(added, 1), "");
  f2Enter(0, false);
  set.CheckBrowseMode();
  set.First();
  EXPECT_EQ(set.FieldByName("Сумма").AsInteger(), 30);
  // The same keys with the text erased in between: here Null is the user's own choice, so the 30
  // must go.
  f2Enter(0, true);
  EXPECT_TRUE(set.FieldByName("Сумма").IsNull()) << "an erased value empties the cell";
  EXPECT_THAT(errors, ::testing::IsEmpty());
  // Drops the record still in edit, so the emptied amount is not posted.
  set.Cancel();
  grid.Widget()->hide();
}

// Answers the next modal message box with `answer` once it shows, keeping its text.
void AnswerNextBox(QMessageBox::StandardButton answer, QString& text) {
  // The timer fires inside the box's own event loop, which is how a box can be answered while the
  // key press that opened it is still waiting. Arm it before that key press. Until a box is modal
  // it arms itself again, and `text` must outlive the answer because it is held by reference.
  QTimer::singleShot(0, [answer, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return AnswerNextBox(answer, text);
    text = box->text();
    box->button(answer)->click();
  });
}

// The desktop's record keys: Insert adds a record before the current one (Esc drops it),
// Delete and Ctrl+Delete ask and delete only on Yes (in a cell's editor Delete is the editor's);
// F4 opens a cell's pick list, Alt+Down its edit button.
TEST_F(CoolGridTest, RecordKeysInsertDeleteAfterTheQuestionAndOpenTheCellsList) {
  grid.Widget()->show();
  grid.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.Widget()));
  grid.View()->setFocus();
  grid.View()->setCurrentIndex(Model().index(1, 1));
  // Insert puts the set into Insert state and shows a fourth row at once; Escape takes both back.
  QTest::keyClick(grid.View(), Qt::Key_Insert);
  EXPECT_EQ(set.State(), DataSetState::Insert);
  EXPECT_EQ(Model().rowCount(), 4);
  QTest::keyClick(grid.View(), Qt::Key_Escape);
  EXPECT_EQ(Model().rowCount(), 3);
  // The last number is the count of records left after the answer: of 3, No leaves 3 and Yes 2,
  // then without Ctrl No leaves 2 and Yes 1.
  const std::tuple<Qt::KeyboardModifiers, QMessageBox::StandardButton, int64_t> answers[] = {
      {Qt::ControlModifier, QMessageBox::No, 3},
      {Qt::ControlModifier, QMessageBox::Yes, 2},
      {Qt::NoModifier, QMessageBox::No, 2},
      {Qt::NoModifier, QMessageBox::Yes, 1},
  };
  for (const auto& [modifiers, answer, left] : answers) {
    QString asked;
    AnswerNextBox(answer, asked);
    // Does not return before the question is answered, so `asked` is filled by the next line.
    QTest::keyClick(grid.View(), Qt::Key_Delete, modifiers);
    EXPECT_EQ(asked, QString::fromUtf8("Удалить запись?"));
    EXPECT_EQ(set.RecordCount(), left);
  }
  // In a cell's editor Delete erases text: nothing is asked, the record stays.
  grid.View()->setFocus();
  grid.View()->setCurrentIndex(Model().index(0, 0));
  QTest::keyClick(grid.View(), Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(grid.View()->indexWidget(grid.View()->currentIndex()));
  ASSERT_TRUE(editor) << "F2 opens the cell's editor";
  bool asked = false;
  // Should a question come up after all, this notes it and closes it; a modal box left open would
  // hold the test for good.
  QTimer::singleShot(0, [&asked] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      asked = true;
      box->reject();
    }
  });
  // The codes are one letter long, so a single Delete at the start empties the editor.
  QTest::keyClick(editor, Qt::Key_Home);
  QTest::keyClick(editor, Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_FALSE(asked);
  EXPECT_EQ(editor->text(), "");
  EXPECT_EQ(set.RecordCount(), 1);
  QTest::keyClick(editor, Qt::Key_Escape);

  TGridColumn& code = grid.GetActiveColumns().Column(0).description;
  code.pickList = {{"а", 1}, {"б", 2}};
  // Edit style 1 gives the cell its drop-down list; style 2, set further down on the other column,
  // gives it the edit button.
  IncludeOrdinal(code.editStyle, 1);
  grid.View()->setCurrentIndex(Model().index(0, 0));
  QTest::keyClick(grid.View(), Qt::Key_F4);
  // The list is the cell's own editor, found as the widget the view has placed at that index.
  auto* list = qobject_cast<QComboBox*>(grid.View()->indexWidget(Model().index(0, 0)));
  ASSERT_TRUE(list) << "F4 opens the cell's list";
  EXPECT_TRUE(list->view()->isVisible());
  list->hidePopup();
  QTest::keyClick(list, Qt::Key_Escape);
  int clicks = 0;
  grid.GetActiveColumns().Column(1).editButton = [&](TCoolGridColumn&) { ++clicks; };
  IncludeOrdinal(grid.GetActiveColumns().Column(1).description.editStyle, 2);
  grid.View()->setFocus();
  grid.View()->setCurrentIndex(Model().index(0, 1));
  QTest::keyClick(grid.View(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(clicks, 1) << "Alt+Down presses the cell's edit button";
  set.CancelUpdates();
  grid.Widget()->hide();
}

// A column without a list of its own whose owner fills one as it drops down: each opening, by
// F4 or Alt+Down, fills it for the row the grid stands on, and the chosen item is that row's.
TEST_F(CoolGridTest, ADropDownHandlerFillsThePickListForTheRowItOpensOn) {
  grid.Widget()->show();
  grid.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.Widget()));
  TGridColumn& code = grid.GetActiveColumns().Column(0).description;
  IncludeOrdinal(code.editStyle, 1);
  int filled = 0;
  // The items carry the amount of the record the field's set stands on, so each list shows for
  // which row it was filled.
  code.dropDown = [&](TGridColumn& column, TField& field) {
    ++filled;
    const std::string amount = field.DataSet()->FieldByName("Сумма").AsString();
    column.pickList = {{"до " + amount, 1}, {"от " + amount, 2}};
  };
  // Row 1 holds 10 and row 2 holds 20. The third case goes back to row 1, where a list kept from
  // row 2 would still say 20, and chooses the other item, so the cell has to change again.
  const struct {
    int row;
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    QStringList items;
    int chosen;
  } cases[] = {
      {1, Qt::NoModifier, Qt::Key_F4, {"до 10", "от 10"}, 1},
      {2, Qt::AltModifier, Qt::Key_Down, {"до 20", "от 20"}, 0},
      {1, Qt::NoModifier, Qt::Key_F4, {"до 10", "от 10"}, 0},
  };
  for (const auto& c : cases) {
    grid.View()->setFocus();
    grid.View()->setCurrentIndex(Model().index(c.row, 0));
    QTest::keyClick(grid.View(), c.key, c.modifiers);
    auto* list = qobject_cast<QComboBox*>(grid.View()->indexWidget(Model().index(c.row, 0)));
    ASSERT_TRUE(list) << "row " << c.row << ": the key opens the list";
    EXPECT_TRUE(list->view()->isVisible());
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(items, c.items) << "row " << c.row;
    // The popup is closed first and the item set directly; Enter then takes the editor's current
    // item into the cell.
    list->hidePopup();
    list->setCurrentIndex(c.chosen);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Cell(c.row, 0), c.items[c.chosen]);
  }
  // Three openings and three fills: a list kept from an earlier opening would give fewer, a second
  // call for one opening more.
  EXPECT_EQ(filled, 3) << "filled once per opening";
  EXPECT_TRUE(errors.empty());
  set.CancelUpdates();
  grid.Widget()->hide();
}

TEST_F(CoolGridTest, ARefusedValueIsReportedAndTheCellKeepsItsValue) {
  // The field is an Integer, so the word is refused: setData answers false, one message is
  // reported and the cell still shows 30.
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
  // Qt takes a tooltip that looks like HTML for rich text, so the hint must arrive escaped. The
  // title is compared unescaped, as the header gets it for drawing.
  column.hint = [](TField&, std::string& hint) {
    hint = "<img src='a'>";
    return true;
  };
  grid.GetActiveColumns().Changed();
  EXPECT_EQ(Model().headerData(2, Qt::Horizontal).toString(), "<b>x</b>");
  const QString tip = Cell(0, 2, Qt::ToolTipRole);
  EXPECT_TRUE(tip.contains("&lt;img")) << tip.toStdString();
  EXPECT_FALSE(tip.contains("<img"));
  // The title's tooltip is its hint, one line per line; without a hint, the caption.
  const auto titleTip = [&] { return Model().headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(); };
  EXPECT_TRUE(titleTip().contains("&lt;b&gt;x&lt;/b&gt;")) << titleTip().toStdString();
  // The two lines are separated by \r\n; the \r must not be left in the tooltip, and the caption
  // shown before gives way to the hint.
  column.titleHint = "Автор: Иванов\r\nПримечание: <i>срочно</i>";
  const QString hinted = titleTip();
  EXPECT_TRUE(hinted.contains("Автор: Иванов")) << hinted.toStdString();
  EXPECT_TRUE(hinted.contains("Примечание: &lt;i&gt;срочно")) << hinted.toStdString();
  EXPECT_FALSE(hinted.contains('\r'));
  EXPECT_FALSE(hinted.contains("<b>x"));
  // Hidden columns (option 0x80) are not shown.
  IncludeOrdinal(column.options, ColumnOption::Hidden);
  grid.GetActiveColumns().Changed();
  EXPECT_EQ(Model().columnCount(), 2);
}

TEST_F(CoolGridTest, TitleClickSortsBothWaysOrHandsTheIndexToItsHandler) {
  QHeaderView* header = grid.View()->horizontalHeader();
  // The header's signal is emitted directly, with no mouse needed. The first click sorts
  // ascending, so 10 comes first; the second turns the same column round, so 30 does, and the sort
  // is written with a minus.
  Q_EMIT header->sectionClicked(1);
  EXPECT_EQ(Cell(0, 1), "10");
  Q_EMIT header->sectionClicked(1);
  EXPECT_EQ(Cell(0, 1), "30");
  EXPECT_EQ(grid.GetSortedColumns(), "-Сумма");
  std::string asked;
  // With a handler set the click hands over the column's name and leaves sorting to it: the grid's
  // own sort stays as the second click left it.
  grid.OnSortByColumns = [&](TCoolGrid&, const std::string& names) { asked = names; };
  Q_EMIT header->sectionClicked(0);
  EXPECT_EQ(asked, "Код");
  EXPECT_EQ(grid.GetSortedColumns(), "-Сумма");
}

TEST_F(CoolGridTest, NotificationsOfColumnsAndMarks) {
  std::vector<int> codes;
  grid.OnNotify = [&](TCoolGrid&, int code) { codes.push_back(code); };
  // This option makes a title click select the column, which is the first code expected below.
  IncludeOrdinal(grid.GetActiveColumns().Column(0).description.options, ColumnOption::TitleSelectable);
  Q_EMIT grid.View()->horizontalHeader()->sectionClicked(0);
  ASSERT_NE(grid.GetSelectedColumn(), nullptr);
  EXPECT_EQ(grid.GetSelectedColumn()->FieldName(), "Код");
  grid.SelectRow(2, true);
  grid.SetColumnFixed(grid.GetActiveColumns().Column(1), true);
  grid.SetColumnFilter(grid.GetActiveColumns().Column(0), "a'b");
  // One code for each of the four actions above, in the order they were made; an extra or repeated
  // notification fails the comparison as well.
  EXPECT_EQ(codes, (std::vector<int>{GridNotify::ColumnSelected, GridNotify::SelectionChanged, GridNotify::ColumnFixed,
                                     GridNotify::ColumnsFilter}));
  // The filter text a'b stands inside quotes, so its own quote is doubled.
  EXPECT_EQ(grid.GetColumnsFilter(), "Код = 'a''b'");
}

TEST_F(CoolGridTest, ForSelectionVisitsMarkedRecordsInViewOrderAndKeepsTheCursor) {
  // Marked from the bottom up on purpose: the visit below must give в before б, the order of the
  // view and not of marking.
  grid.SelectRow(2, true);
  grid.SelectRow(0, true);
  // The cursor waits on a record that is not marked and must be back there after the visit.
  set.SetRecNo(2);
  std::vector<std::string> visited;
  grid.ForSelection(true, [&](TStaticSet& s) { visited.push_back(s.FieldByName("Код").AsString()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"в", "б"}));
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(grid.SelectionCount(), 2);
  // With no marks left, ForSelection falls back to the current record, which is а.
  grid.SelectRow(0, false);
  grid.SelectRow(2, false);
  visited.clear();
  grid.ForSelection(true, [&](TStaticSet& s) { visited.push_back(s.FieldByName("Код").AsString()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"а"}));
}

TEST_F(CoolGridTest, FooterTotalsByKind) {
  TField& amount = set.FieldByName("Сумма");
  // Over 30, 10 and 20: the sum is 60, the average 60 / 3 = 20. Amounts come with a decimal comma
  // and two digits, the count as a bare number, and None gives no text.
  const std::vector<std::pair<ColumnTotalKind, std::string>> cases = {
      {ColumnTotalKind::Sum, "60,00"}, {ColumnTotalKind::Count, "3"},   {ColumnTotalKind::Avg, "20,00"},
      {ColumnTotalKind::Max, "30,00"}, {ColumnTotalKind::Min, "10,00"}, {ColumnTotalKind::None, ""}};
  for (const auto& [kind, text] : cases) EXPECT_EQ(ColumnTotalText(set, amount, kind), text) << static_cast<int>(kind);
  TCoolGridColumn& column = grid.GetActiveColumns().Column(1);
  column.description.totalKind = ColumnTotalKind::Sum;
  EXPECT_EQ(grid.FooterText(column), "60,00");
  // A caption given to the footer takes the place of the computed total.
  column.footerCaption = "итого";
  EXPECT_EQ(grid.FooterText(column), "итого");
}

TEST_F(CoolGridTest, ANodeColumnCountsTheRecordsShownWhateverItsFieldHolds) {
  // The field is added while the set is closed. Opened again, the set no longer has the records of
  // SetUp, so the count of 3 comes from those appended here.
  set.Close();
  set.AddField("Узел", FieldType::Integer);
  set.Open();
  for (int i = 0; i < 3; ++i) {
    set.Append();
    set.FieldByName("Код").SetAsString(std::string(1, static_cast<char>('a' + i)));
    set.Post();
  }
  TCoolGridColumn& node = grid.GetActiveColumns().AddFirst();
  node.description.fieldName = "Узел";
  node.description.totalKind = ColumnTotalKind::Count;
  node.summaryFormat = "Записей: %s";
  // Having a level function is what makes this a node column. Its field Узел is not filled in any
  // record, so counting filled values would give 0 instead of the 3 records shown.
  node.node.level = [](TStaticSet&) { return 0; };
  grid.GetActiveColumns().Changed();
  EXPECT_EQ(grid.FooterText(node), "Записей: 3") << "no record has a node word";
  // The total follows the filter: one record of a, b and c is left, and %s in the format takes
  // that number.
  set.SetFilter("Код = 'a'");
  set.SetFiltered(true);
  EXPECT_EQ(grid.FooterText(node), "Записей: 1");
}

TEST_F(CoolGridTest, KeysReachTheHandlerAsVirtualKeyCodes) {
  std::vector<int> keys;
  // The key comes by reference, so a handler can change it as well as read it.
  grid.OnKeyDown = [&](TCoolGrid&, int& key, Qt::KeyboardModifiers) {
    if (key != 17) keys.push_back(key);  // the Ctrl key's own press comes too
    if (key == 221) key = 0;
  };
  grid.View()->setFocus();
  QTest::keyClick(grid.View(), Qt::Key_BracketRight, Qt::ControlModifier);
  QTest::keyClick(grid.View(), Qt::Key_Semicolon, Qt::ControlModifier);
  QTest::keyClick(grid.View(), Qt::Key_L, Qt::ControlModifier);
  // These are Windows virtual key codes: 221 for the closing bracket, 186 for the semicolon and 76
  // for L, where Qt's own key values for the first two differ.
  EXPECT_EQ(keys, (std::vector<int>{221, 186, 76}));
}

TEST_F(CoolGridTest, RecordImagesAreTheSharedPictureListHeldByItsHandle) {
  auto images = MakeCom<TImageList>(12, 16);
  QImage picture(12, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  images->Add(picture);
  // The list has one picture, number 0. The handler offers 7 first, which is passed over, and then
  // 0, which is shown.
  grid.OnGetImageIndex = [](TCoolGrid&, const TCoolGrid::ImageSetter& answer) { answer({7, 0}, "подсказка"); };
  auto decoration = [&] { return qvariant_cast<QIcon>(Model().headerData(1, Qt::Vertical, Qt::DecorationRole)); };
  EXPECT_TRUE(decoration().isNull()) << "no list, no picture";
  grid.SetRecordImages(images.Get());
  // The published property carries the list's handle as a number, not a pointer.
  EXPECT_EQ(grid.Published().Find("RecordImages")->get(grid).AsInt32(), images->ObjectHandle());
  const QIcon shown = decoration();
  ASSERT_FALSE(shown.isNull()) << "an index outside the list is passed over for the next";
  // The pixel in the middle of the 12 by 16 picture, away from its edges.
  EXPECT_EQ(shown.pixmap(12, 16).toImage().pixel(6, 8), QColor(Qt::red).rgb());
  // The test lets go of its reference and the list must really be gone: the grid knows it by
  // handle and does not keep it alive.
  images = nullptr;
  EXPECT_EQ(grid.GetRecordImages(), nullptr);
  EXPECT_TRUE(decoration().isNull()) << "a list that is gone shows nothing";
}

TEST_F(CoolGridTest, NavigatorFollowsTheSetsState) {
  TDBNavigatorEx& navigator = *new TDBNavigatorEx();
  // Declared inside the test, so the navigator goes at its end, before TearDown deletes the grid
  // and before the source it listens to is destroyed.
  const std::unique_ptr<QWidget> navigatorWidget(navigator.Widget());  // takes the navigator with it
  navigator.SetDataSource(&source);
  // The set is on its first record and nothing is being edited, so there is neither a prior record
  // nor anything to post.
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Prior));
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Post));
  // The button moves the set, and the grid follows the set: navigator and grid share the source
  // and nothing else.
  navigator.BtnClick(NavButton::Last);
  EXPECT_EQ(grid.View()->currentIndex().row(), 2);
  // After Last the new record takes the fourth row, and its row header shows the sign for an
  // insert instead of the pencil or the arrow.
  navigator.BtnClick(NavButton::Insert);
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_EQ(Model().headerData(3, Qt::Vertical).toString(), "✱");
  EXPECT_TRUE(navigator.ButtonEnabled(NavButton::Post));
  navigator.BtnClick(NavButton::Cancel);
  EXPECT_EQ(Model().rowCount(), 3);
  // The argument is a set of bits, one per button number; a disabled button stays off whatever the
  // set's state allows.
  navigator.SetDisabledButtons(1u << NavButton::Delete);
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Delete));
  // The handler is asked per button and can refuse one that the state would allow.
  navigator.OnCanAction = [](TDBNavigatorEx&, int button) { return button != NavButton::Edit; };
  EXPECT_FALSE(navigator.ButtonEnabled(NavButton::Edit));
}


// Reads the codes in view order. It moves the set's cursor and leaves it at the end, so a caller
// that wants a certain record afterwards must go there itself, as the Locate below does.
std::vector<std::string> Codes(TStaticSet& set) {
  std::vector<std::string> codes;
  for (set.First(); !set.Eof(); set.Next()) codes.push_back(set.FieldByName("Код").AsString());
  return codes;
}

TEST_F(CoolGridTest, PasteAppendsARecordPerLineBetweenItsNotifications) {
  std::vector<std::string> seen;
  grid.OnNotify = [&](TCoolGrid&, int code) {
    if (code == GridNotify::BeforePaste || code == GridNotify::AfterPaste)
      seen.push_back(std::to_string(code) + ":" + std::to_string(set.RecordCount()));
  };
  // Both kinds of line end are mixed, and the text ends with one: that makes two records and no
  // empty third.
  QGuiApplication::clipboard()->setText("г\t40\r\nд\t50\n");
  grid.View()->setFocus();
  QTest::keyClick(grid.View(), Qt::Key_V, Qt::ControlModifier);
  // Code 24 comes before the first line, with 3 records in the set, and 25 after the last, with 5.
  EXPECT_EQ(seen, (std::vector<std::string>{"24:3", "25:5"}));
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"в", "а", "б", "г", "д"}));
  ASSERT_TRUE(set.Locate("Код", Variant("д")));
  EXPECT_EQ(set.FieldByName("Сумма").AsInteger(), 50);
  EXPECT_TRUE(errors.empty());

  // A refused value cancels its record, is reported and ends the paste; 25 still comes.
  seen.clear();
  // The line е goes in, ж is refused for its amount and з is not tried, so 5 records become 6.
  QGuiApplication::clipboard()->setText("е\t60\nж\tмного\nз\t70");
  grid.PasteRecords();
  EXPECT_EQ(seen, (std::vector<std::string>{"24:5", "25:6"}));
  EXPECT_EQ(Codes(set).back(), "е");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(set.State(), DataSetState::Browse);
}

TEST_F(CoolGridTest, APasteOfManyLinesIsOneBatchOfTheSet) {
  struct Heard {
    std::vector<int> begun;  // the counts announced
    int ended = 0;
    int recordsAtEnd = 0;
  } heard;
  // The two functions are called when a batch begins, with its number of lines, and when it ends.
  SetBatchOwner(set, {[&](TStaticSet&, int count) { heard.begun.push_back(count); },
                      [&](TStaticSet& records) {
                        ++heard.ended;
                        heard.recordsAtEnd = records.RecordCount();
                      }});
  int notifications = 0;
  // Without the batch each posted line would notify the listeners, some 10,000 times over.
  const int listener = set.AddNotifyListener([&](TStaticSet&, int) { ++notifications; });
  constexpr int kLines = 10'000;
  QString text;
  // Amounts are three times the line number, so the loop below can check each record against its
  // own place.
  for (int i = 0; i < kLines; ++i) text += QString("к%1\t%2\n").arg(i).arg(i * 3);
  QGuiApplication::clipboard()->setText(text);
  grid.PasteRecords();
  EXPECT_EQ(heard.begun, std::vector<int>{kLines}) << "the owner hears the whole count at once";
  EXPECT_EQ(heard.ended, 1);
  EXPECT_EQ(heard.recordsAtEnd, 3 + kLines) << "the end comes after the last line";
  EXPECT_EQ(notifications, 1) << "the grid and the other listeners hear once, at the end";
  ASSERT_EQ(set.RecordCount(), 3 + kLines);
  EXPECT_EQ(Model().rowCount(), 3 + kLines) << "the rows were read again";
  const auto& records = set.ViewRecords();
  // Mismatches are counted and checked once, so a broken paste gives one failure and not
  // thousands.
  int wrong = 0;
  for (int i = 0; i < kLines; ++i) {
    // The first three records are those of SetUp, so line i is record 3 + i. The scope makes the
    // set's fields read that record for the body of the loop.
    TRecordScope scope(set, records[static_cast<size_t>(3 + i)]);
    if (set.FieldByName("Код").AsString() != "к" + std::to_string(i) || set.FieldByName("Сумма").AsInteger() != i * 3)
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Inserted);
  EXPECT_TRUE(errors.empty());

  // A refused value ends the paste: the lines before it stay, the batch still ends once.
  QGuiApplication::clipboard()->setText("ок\t1\nплохо\tмного\nне\t2");
  grid.PasteRecords();
  // All three lines are announced though one is kept: the count is told before the values are
  // tried. The set then holds 3 + 10,000 + 1 records.
  EXPECT_EQ(heard.begun.back(), 3);
  EXPECT_EQ(heard.ended, 2);
  EXPECT_EQ(set.RecordCount(), 4 + kLines);
  EXPECT_EQ(Codes(set).back(), "ок");
  EXPECT_EQ(errors.size(), 1u);
  // The refused value must not leave the set inside a batch or with its controls disabled, or
  // later changes would no longer reach the grid.
  EXPECT_FALSE(InSetBatch(set));
  EXPECT_FALSE(set.ControlsDisabled());
  // The listener refers to a local variable while the set outlives the test body, and TearDown
  // still runs with the set alive.
  set.RemoveNotifyListener(listener);
}

TEST_F(CoolGridTest, CopiedRecordsLeaveOutColumnsMarkedSoAndPasteBack) {
  // Marked from the bottom up again; the copy comes in view order, with a tab between cells, a
  // newline between records and none at the end.
  grid.SelectRow(2, true);
  grid.SelectRow(0, true);
  grid.CopyRecords();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "в\t30\nб\t20");

  // Column option 9 keeps a column out of copies; pasted texts go to the copied columns in order.
  grid.BeginLayout();
  IncludeOrdinal(grid.GetActiveColumns().Column(0).description.options, ColumnOption::NotCopied);
  grid.EndLayout();
  grid.CopyRecords();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "30\n20");
  // With Код left out of copies, the one text of the line goes to the first copied column, Сумма,
  // and Код stays Null.
  QGuiApplication::clipboard()->setText("90");
  grid.PasteRecords();
  set.Last();
  EXPECT_TRUE(set.FieldByName("Код").IsNull());
  EXPECT_EQ(set.FieldByName("Сумма").AsInteger(), 90);

  // A read-only grid pastes nothing.
  grid.SetReadOnly(true);
  grid.PasteRecords();
  // Three records and the pasted 90 make 4; the paste into the read-only grid adds nothing.
  EXPECT_EQ(set.RecordCount(), 4);
}

TEST_F(CoolGridTest, EditDropDownItemsMatchByBeginningOrByMask) {
  TEditDropDown list;
  list.items = {"0102 - Функционирование", "0701 - Дошкольное", "0702 - Общее/среднее", "Культура - 0801"};
  struct Case {
    const char* search;
    int mode;
    int found;
  };
  // Mode 0 compares beginnings without regard to case, so "культ" finds item 3, and an empty
  // search finds the first item. Mode 2 is a mask for the whole item, where ? is one character and
  // * any run: "07?2*" fits "0702 - Общее/среднее", while "07" without a star fits none.
  const Case cases[] = {{"07", 0, 1},     {"0702", 0, 2},     {"культ", 0, 3},   {"x", 0, -1},  {"", 0, 0},
                        {"07?2*", 2, 2},  {"?1*", 2, 0},      {"*Общее/*", 2, 2}, {"07", 2, -1}, {"*0801", 2, 3}};
  for (const Case& c : cases) {
    list.searchText = c.search;
    list.matchMode = c.mode;
    EXPECT_EQ(FindEditDropDownItem(list), c.found) << c.search << " mode " << c.mode;
  }
  // The value is what stands before the first " - ", so a later dash in the name does not matter;
  // a text without the separator is taken whole.
  EXPECT_EQ(EditDropDownValue("0701 - Дошкольное - ясли"), "0701");
  EXPECT_EQ(EditDropDownValue("0701"), "0701");
}

TEST_F(CoolGridTest, TypingIntoAColumnWithAListDropsItDownAndAChoiceTakesTheValue) {
  int loads = 0;
  std::vector<std::string> texts;
  TCoolGridColumn& code = grid.GetActiveColumns().Column(0);
  // Called for each change the user types. The list object is the same from call to call, so
  // `loaded` lets the handler fetch its items once, and searchText says what to look for among
  // them.
  code.description.editChange = [&](TEditDropDown& list) {
    texts.push_back(list.text);
    if (!list.loaded) {
      ++loads;
      list.items = {"0102 - Функционирование", "0701 - Дошкольное", "0702 - Общее"};
      list.loaded = true;
    }
    list.searchText = list.text;
    if (list.selected < 0) list.selected = 0;
  };
  grid.Widget()->show();
  const QModelIndex cell = Model().index(0, 0);
  grid.View()->setCurrentIndex(cell);
  grid.View()->edit(cell);
  auto* line = qobject_cast<QLineEdit*>(grid.View()->indexWidget(cell));
  ASSERT_NE(line, nullptr);
  // Clearing the line from code does not count as typing: the texts recorded below begin with the
  // first key.
  line->clear();
  QTest::keyClicks(line, "070");
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "07", "070"}));
  EXPECT_EQ(loads, 1) << "loaded on the first keystroke only";
  auto* completer = line->findChild<QCompleter*>();
  ASSERT_NE(completer, nullptr);
  // The popup keeps all three items and moves its current one: "070" begins item 1, 0701, and not
  // item 0, 0102.
  EXPECT_EQ(completer->popup()->model()->rowCount(), 3);
  EXPECT_EQ(completer->popup()->currentIndex().row(), 1) << "the first item that matches";
  // The choice is emitted as the completer would do it; the line takes the part before the dash,
  // not the whole item.
  Q_EMIT completer->activated(QString("0702 - Общее"));
  EXPECT_EQ(line->text(), "0702");
  // QLineEdit's setText clears this flag, so taking a choice has to set it again for the line to
  // count as edited.
  EXPECT_TRUE(line->isModified());
  grid.Widget()->hide();
}

TEST_F(CoolGridTest, AReadOnlyColumnOffersItsListOnlyWhenItSaysSo) {
  TGridColumn& code = grid.GetActiveColumns().Column(0).description;
  code.readOnly = true;
  code.pickList = {{"Очистить", 0}};
  // The handler gets the field and decides what a choice does to it. Here it clears the field, so
  // the item's text is not stored as the value.
  code.pick = [](TField& field, int) { field.Clear(); };
  const QModelIndex cell = Model().index(0, 0);
  EXPECT_FALSE(Model().flags(cell) & Qt::ItemIsEditable);
  // Turns the cell's editing flag on although readOnly stays set: the column may be changed
  // through its list.
  code.listWhenReadOnly = true;
  ASSERT_TRUE(Model().flags(cell) & Qt::ItemIsEditable);
  EXPECT_TRUE(Model().setData(cell, "Очистить", Qt::EditRole));
  set.Post();
  set.First();
  EXPECT_TRUE(set.FieldByName("Код").IsNull());
}

TEST_F(CoolGridTest, ANodeColumnShowsLevelsAndSignsAndAClickTurnsTheNode) {
  // Levels by amount: 10 at the top, 20 and 30 below it; the node of "а" (10) is collapsed.
  std::map<std::string, int> states{{"в", NodeState::Leaf}, {"а", NodeState::Collapsed}, {"б", NodeState::Leaf}};
  TCoolGridColumn& code = grid.GetActiveColumns().Column(0);
  // Level 0 is the top. The record of 10 stands in row 1, so the records below it by level
  // surround it by position; each cell's look depends on its own level and state.
  code.node.level = [](TStaticSet& s) { return s.FieldByName("Сумма").AsInteger() == 10 ? 0 : 1; };
  code.node.state = [&](TStaticSet& s) { return states[s.FieldByName("Код").AsString()]; };
  code.node.changeState = [&](TStaticSet& s, int state) { states[s.FieldByName("Код").AsString()] = state; };
  grid.GetActiveColumns().Changed();
  // A leaf one level down is moved in by four spaces and has no sign; the collapsed node at the
  // top has its sign and one space.
  EXPECT_EQ(Cell(0, 0), "    в");
  EXPECT_EQ(Cell(1, 0), "▸ а");
  EXPECT_EQ(Cell(1, 0, Qt::EditRole), "а") << "the editor gets the value alone";

  grid.Widget()->show();
  const QRect signAt = grid.View()->visualRect(Model().index(1, 0));
  // Three pixels inside the left corner is on the sign; the second click, three pixels from the
  // right edge, is on the rest of the cell.
  QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, signAt.topLeft() + QPoint(3, 3));
  EXPECT_EQ(states["а"], NodeState::Expanded);
  EXPECT_EQ(Cell(1, 0), "▾ а");
  QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, signAt.topRight() + QPoint(-3, 3));
  EXPECT_EQ(states["а"], NodeState::Expanded) << "a click on the text selects, it does not turn the node";
  grid.Widget()->hide();

  // Plane view: the records flat, and nothing turns.
  grid.SetPlaneView(true);
  EXPECT_EQ(Cell(1, 0), "а");
  grid.ToggleNode(1);
  EXPECT_EQ(states["а"], NodeState::Expanded);
  grid.ResetPlaneView();
  grid.ToggleNode(1);
  EXPECT_EQ(states["а"], NodeState::Collapsed);
}

TEST_F(CoolGridTest, FixedRowsShowUnderTheRowsWhileOption28IsSet) {
  TGridFooter* band = nullptr;  // not a Q_OBJECT: found by its C++ class
  for (QWidget* child : grid.Widget()->findChildren<QWidget*>())
    if (auto* footer = dynamic_cast<TGridFooter*>(child)) band = footer;
  ASSERT_NE(band, nullptr);
  // The height of one line of the band in its own font; the sizes below are multiples of it.
  const int line = band->fontMetrics().height() + 8;
  grid.BeginLayout();
  // Two rows are given, so TotalsRows alone makes the band 2 lines high, Footer alone 1 and both
  // together 3. Until one of these options is set the band stays hidden, rows or not.
  grid.GetActiveColumns().Column(1).fixedRows = {{"60", -1, -1, true}, {"6", 255, -1, false}};
  grid.EndLayout();
  grid.Widget()->show();
  EXPECT_FALSE(band->isVisible());
  const std::vector<std::pair<uint32_t, int>> cases = {
      {1u << GridOption::TotalsRows, 2}, {1u << GridOption::Footer, 1},
      {(1u << GridOption::TotalsRows) | (1u << GridOption::Footer), 3}};
  for (const auto& [options, lines] : cases) {
    grid.SetOptions(options);
    EXPECT_TRUE(band->isVisible()) << options;
    EXPECT_EQ(band->sizeHint().height(), lines * line) << options;
  }
  // A short grid gives up its rows' room, never the band's: the totals stay readable.
  grid.Widget()->resize(400, 3 * line);
  QApplication::processEvents();
  EXPECT_EQ(band->height(), 3 * line);
  grid.SetOptions(0);
  EXPECT_FALSE(band->isVisible());
  grid.Widget()->hide();
}

TEST_F(CoolGridTest, TheSavedStateCarriesTitleSizeAndOptionsAndABadValueChangesNothing) {
  grid.SetTitleSize(31);
  // The saved number 8388609 is 2^23 + 1: Footer is bit 23 and the 1 is bit 0, an option that has
  // to survive the round trip too.
  grid.SetOptions((1u << GridOption::Footer) | 1u);
  const std::string state = grid.SaveState();
  EXPECT_THAT(state, ::testing::HasSubstr("TitleSize=31"));
  EXPECT_THAT(state, ::testing::HasSubstr("Options=8388609"));
  TCoolGrid& other = *new TCoolGrid();
  const std::unique_ptr<QWidget> otherWidget(other.Widget());  // takes the grid with it
  // A name the grid does not know is passed over, so the rest of the state still loads.
  other.LoadState(state + ",Неизвестное=1");
  EXPECT_EQ(other.GetTitleSize(), 31);
  EXPECT_EQ(other.GetOptions(), grid.GetOptions());
  EXPECT_EQ(other.SaveState(), state);
  // The good TitleSize stands before the bad Options. That the size stays 31 shows that all values
  // are read before the first one is applied.
  EXPECT_THROW(other.LoadState("TitleSize=40,Options=много"), std::exception);
  EXPECT_EQ(other.GetTitleSize(), 31) << "nothing is applied from a state with a bad value";
}

TEST_F(CoolGridTest, ColumnAndRowDrawingColoursReachTheCells) {
  grid.GetActiveColumns().Column(0).description.color = 0x00FF00;
  grid.GetActiveColumns().Changed();
  EXPECT_EQ(Model().data(Model().index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
  EXPECT_FALSE(Model().data(Model().index(0, 1), Qt::BackgroundRole).isValid());
  // While the handler runs, the set stands on the row being drawn, so the fields can be read
  // directly. The font comes as a handle and is resolved to the object to change.
  grid.OnDrawRow = [](TCoolGrid& g, TRowDrawInfo& info) {
    if (g.GetActiveDataSet()->FieldByName("Сумма").AsInteger() == 10) ResolveHandleAs<TRowFont>(info.font)->color = 255;
  };
  // Colour numbers hold red in their lowest byte, so 255 is pure red.
  EXPECT_EQ(Model().data(Model().index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0)) << "the row of 10";
  EXPECT_FALSE(Model().data(Model().index(0, 1), Qt::ForegroundRole).isValid());
}

TEST_F(CoolGridTest, ColumnsAreCopiedFromAnotherGridAndMoved) {
  // The filter text belongs to the column and the caption to its description; Assign() has to
  // bring both over.
  grid.GetActiveColumns().Column(0).filterText = "а";
  TCoolGrid& other = *new TCoolGrid();
  const std::unique_ptr<QWidget> otherWidget(other.Widget());  // takes the grid with it
  other.GetActiveColumns().Assign(grid.GetActiveColumns());
  ASSERT_EQ(other.GetActiveColumns().Count(), 2);
  EXPECT_EQ(other.GetActiveColumns().Column(1).description.caption, "Сумма, руб.");
  EXPECT_EQ(other.GetActiveColumns().Column(0).filterText, "а");
  // The copies are columns in their own right: with a shared handle, a lookup by handle could
  // reach the wrong grid's column.
  EXPECT_NE(other.GetActiveColumns().Column(0).ObjectHandle(), grid.GetActiveColumns().Column(0).ObjectHandle());
  other.GetActiveColumns().Move(1, 0);
  EXPECT_EQ(other.GetActiveColumns().Column(0).FieldName(), "Сумма");
  EXPECT_EQ(grid.GetActiveColumns().Column(0).FieldName(), "Код") << "the source keeps its order";
  EXPECT_THROW(other.GetActiveColumns().Move(0, 2), EIndexOutOfBoundsException);
}

// A grid over amounts as the layer shows them (groups of digits, two decimals), with a title
// wider than the width its column was given, in a window of its own.
class MoneyGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.AddField("Код", FieldType::String, 10);
    // The format groups the digits and shows two decimals; it concerns what is shown, while the
    // stored value keeps the digits it was given.
    set.AttachField(std::make_unique<TCurrField>("Сумма")).SetDisplayFormat(",0.00");
    set.FieldByName("Сумма").SetDisplayLabel("Сумма, руб.");
    set.AddField("ID", FieldType::Integer).SetReadOnly(true);
    set.Open();
    set.Append();
    set.FieldByName("Код").SetAsString("0101");
    set.FieldByName("Сумма").SetAsString("1234567,89");
    set.Post();
    set.CommitUpdates();
    set.First();
    // The widths 20 and 30 are too small for their titles, and 200 is far more than ИД needs, so
    // growing and keeping a given width can both be seen.
    for (auto [field, caption, width] : {std::tuple{"Код", "Код бюджетной классификации расходов", 20},
                                         std::tuple{"Сумма", "Сумма, руб.", 30}, std::tuple{"ID", "ИД", 200}}) {
      TGridColumn& column = grid.ColumnsInterface()->Add();
      column.fieldName = column.name = field;
      column.caption = caption;
      column.width = width;
      column.totalKind = ColumnTotalKind::Sum;
    }
    grid.GetActiveColumns().Changed();
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    window.setWindowTitle("Расходы");
    window.resize(800, 300);
    grid.Widget()->setParent(&window);
  }
  QAbstractItemModel& Model() { return *grid.View()->model(); }
  QModelIndex Amount() { return Model().index(0, 1); }

  QWidget window;
  TStaticSet set;
  TDataSource source;
  // Declared last and so destroyed first: before the source and the set it reads and before the
  // window that holds its widget.
  TCoolGrid grid;
};

TEST_F(MoneyGridTest, ColumnsAreAsWideAsTheirTitlesAndValuesAndNeverNarrowerThanGiven) {
  QHeaderView& header = *grid.View()->horizontalHeader();
  // Header and cells may use different fonts, so titles and values are measured each with their
  // own.
  const QFontMetrics titles(header.font()), cells(grid.View()->font());
  for (int section = 0; section < Model().columnCount(); ++section) {
    const QString title = Model().headerData(section, Qt::Horizontal).toString();
    const QString value = Model().index(0, section).data().toString();
    EXPECT_GE(header.sectionSize(section), titles.horizontalAdvance(title)) << title.toStdString();
    EXPECT_GE(header.sectionSize(section), cells.horizontalAdvance(value)) << title.toStdString();
  }
  EXPECT_GE(header.sectionSize(2), 200) << "the width a column was given is its least";
  EXPECT_EQ(grid.GetActiveColumns().Column(0).description.width, 20) << "fitting is no user's choice";
  // Both records get 981234567,89, so the total is 1962469135,78, one digit longer than either
  // amount: a width fitted to the cells alone would cut it.
  set.Edit();
  set.FieldByName("Сумма").SetAsString("981234567,89");
  set.Post();
  set.Append();
  set.FieldByName("Сумма").SetAsString("981234567,89");
  set.Post();  // the total is longer than any amount
  grid.SetOptions(grid.GetOptions() | (1u << GridOption::Footer));
  EXPECT_GE(header.sectionSize(1), cells.horizontalAdvance(QString::fromStdString(grid.FooterText(grid.GetActiveColumns().Column(1)))))
      << "the footer's total shows whole";
  TCoolGridColumn& amounts = grid.GetActiveColumns().Column(1);
  grid.BeginLayout();  // a totals layer's rows, drawn bold, as its controller fills them
  amounts.fixedRows.push_back({});
  amounts.fixedRows.back().text = "12 345 678 901 234,56";
  amounts.fixedRows.back().bold = true;
  grid.SetOptions(grid.GetOptions() | (1u << GridOption::TotalsRows));
  grid.EndLayout();
  // Bold text runs wider, so the width is checked with the bold font the row is drawn in.
  QFont bold = grid.View()->font();
  bold.setBold(true);
  EXPECT_GE(header.sectionSize(1), QFontMetrics(bold).horizontalAdvance("12 345 678 901 234,56"))
      << "a totals row shows whole";
}

// A set that closes leaves its columns as wide as they were; its next reading fits them to what it
// holds then, and a title that changed is measured again.
TEST_F(MoneyGridTest, AClosedSetKeepsItsWidthsTillItsNextReadingAndANewTitleIsMeasuredAgain) {
  QHeaderView& header = *grid.View()->horizontalHeader();
  set.Edit();
  // A value much longer than the title, so that the width comes from the value and can shrink once
  // it is gone.
  set.FieldByName("Сумма").SetAsString("98765432109876,54");
  set.Post();
  grid.Refresh();
  const int wide = header.sectionSize(1);
  ASSERT_GE(wide, QFontMetrics(grid.View()->font()).horizontalAdvance(Amount().data().toString()));
  set.Close();
  EXPECT_EQ(header.sectionSize(1), wide) << "nothing to measure while closed";
  // With no rows to measure, what is left is the title and the width the column was given, both
  // narrower than the long value.
  set.Open();  // read again: no rows now
  EXPECT_LT(header.sectionSize(1), wide);
  TGridColumn& amounts = grid.GetActiveColumns().Column(1).description;
  // Set through the description with no Changed(): Refresh() alone must notice the new caption.
  amounts.caption = "Сумма по всем годам планового периода, руб.";
  grid.Refresh();
  EXPECT_GE(header.sectionSize(1), QFontMetrics(header.font()).horizontalAdvance(QString::fromStdString(amounts.caption)));
}

TEST_F(MoneyGridTest, AmountsShowInGroupsOfDigitsAndReadBackAsTyped) {
  EXPECT_EQ(Amount().data().toString(), QString("1 234 567,89"));
  // The editor gets the digits without separators, so the user does not have to type around them.
  EXPECT_EQ(Amount().data(Qt::EditRole).toString(), QString("1234567,89")) << "edited without the groups";
  EXPECT_EQ(grid.FooterText(grid.GetActiveColumns().Column(1)), "1 234 567,89") << "the totals band alike";
  ASSERT_TRUE(Model().setData(Amount(), "7654321,01", Qt::EditRole));
  EXPECT_EQ(set.FieldByName("Сумма").AsString(), "7654321,01");
  // The groups typed by the user are accepted and dropped. The cell then shows two decimals, 50,
  // while the editor gets the number without the padding zero.
  ASSERT_TRUE(Model().setData(Amount(), "2 500 000,5", Qt::EditRole)) << "typed as it is shown";
  EXPECT_EQ(Amount().data().toString(), QString("2 500 000,50"));
  EXPECT_EQ(Amount().data(Qt::EditRole).toString(), QString("2500000,5"));
}

TEST_F(MoneyGridTest, ReadOnlyFieldsAreNotEditable) {
  EXPECT_TRUE(Model().flags(Amount()) & Qt::ItemIsEditable);
  // The column was not marked read-only here; the field's own setting is enough.
  EXPECT_FALSE(Model().flags(Model().index(0, 2)) & Qt::ItemIsEditable) << "the field is read-only";
}

TEST_F(MoneyGridTest, ARefusedValueKeepsItsEditorOpenAndIsReportedUnderTheWindowAndTheFieldLabel) {
  window.show();
  grid.View()->setFocus();
  grid.View()->setCurrentIndex(Amount());
  grid.View()->edit(Amount());
  auto* editor = qobject_cast<QLineEdit*>(grid.View()->indexWidget(Amount()));
  ASSERT_TRUE(editor);
  // The letter makes the text no number, so Enter must be refused by the field.
  editor->setText("12б");
  QTest::keyClick(editor, Qt::Key_Return);
  QMessageBox* box = nullptr;
  // The key press has returned while the box is still on screen, so the box does not block; it is
  // looked for among the grid's children.
  for (QMessageBox* shown : grid.Widget()->findChildren<QMessageBox*>())
    if (shown->isVisible()) box = shown;
  ASSERT_TRUE(box);
  // The title joins the window's title with the label "Сумма, руб.", while the message itself
  // names the field, Сумма.
  EXPECT_EQ(box->windowTitle(), QString("Расходы — Сумма, руб."));
  EXPECT_EQ(box->text(), QString("\"12б\" не является допустимым значением поля Сумма"));
  box->close();
  // The same editor object is still there with the typed text, so the user can correct it instead
  // of typing it again; the field keeps its old value.
  EXPECT_EQ(grid.View()->indexWidget(Amount()), editor) << "the cell stays in edit";
  EXPECT_EQ(editor->text(), QString("12б"));
  EXPECT_EQ(set.FieldByName("Сумма").AsString(), "1234567,89");
  // A valid text in that same editor closes it and reaches the field, so the refusal left nothing
  // stuck.
  editor->setText("12");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(grid.View()->indexWidget(Amount()), nullptr);
  EXPECT_EQ(set.FieldByName("Сумма").AsString(), "12");
}

}  // namespace
}  // namespace mv
