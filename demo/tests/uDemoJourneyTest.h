#pragma once

// What the journeys through the workplace window share: the fixture (the workplace on a database
// of its own, the engine's questions in message boxes), the PNGs they leave in the build folder,
// the message boxes and modal windows they answer (the boxes' captions and layout kept), the cells
// of the lines' grid they click and type into, and what a user finds on the screen: the items of
// the menu bar, the status line's panels. Only the window's own keys, buttons and menus act.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "demo/tests/uDemoSessionTest.h"
#include "demo/uDemoHostFrame.h"
#include "platform/controls/tests/uModalTestSupport.h"
#include "demo/uDemoWindow.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uQtDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/forms/tests/uFormGeometry.h"

namespace mv {

inline constexpr const char* kLinesEditor = "РедакторТаблицы";

// The workplace on a database of its own (the journeys save lines), the engine's questions in
// message boxes.
class DemoJourney : public DemoSessionTest {
 protected:
  DemoJourney() {
    databaseFile_ = "journeys.fdb";
    options_.dialogs = MakeCom<TQtDialogService>();
  }

  static void Show(TDemoWindow& window) {
    window.Window().show();
    window.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.Window()));
  }

  int64_t Count(const std::string& where = "1 = 1") {
    FbConnection db = FbConnection::AttachDatabase({options_.database, "", ""});
    return QueryValue(db, "select count(*) from DEMO_EXPENSES where " + where).AsInt64();
  }
};

inline QString Png(const char* name) {
  return QString::fromStdString((std::filesystem::path(MV_DEMO_SCREENSHOT_DIR) / name).string());
}

// The item of the window's menu bar under `menu` whose text is `item`.
inline QAction* MenuItem(QWidget& window, const QString& menu, const QString& item) {
  for (QMenuBar* bar : window.findChildren<QMenuBar*>())
    for (QAction* top : bar->actions())
      if (top->text() == menu && top->menu())
        for (QAction* action : top->menu()->actions())
          if (action->text() == item) return action;
  return nullptr;
}

// The texts of the status line's panels.
inline QStringList StatusTexts(QWidget& window) {
  QStringList texts;
  for (QWidget* shown : window.findChildren<QWidget*>(kStatusPanelName))
    if (auto* panel = dynamic_cast<TPanel*>(TControl::Of(shown))) texts << panel->Caption();
  return texts;
}

// The windows made since `before` that are still there, menus and tool tips left out, each as
// its class, name and title: a window that was closed and let go, with the dialogs it asked
// through, leaves none behind.
inline std::vector<std::string> WindowsLeftSince(const QWidgetList& before) {
  std::vector<std::string> left;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (!before.contains(widget) && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
      left.push_back(std::string(widget->metaObject()->className()) + " «" + widget->objectName().toStdString() + "» «" +
                     widget->windowTitle().toStdString() + "»");
  return left;
}

// Saves the window with `shown` (a box, a dialog) drawn over its middle.
inline void SaveWithDialog(QWidget& window, QWidget& shown, const QString& png) {
  QImage picture = window.grab().toImage();
  QPainter painter(&picture);
  const QPixmap over = shown.grab();
  painter.drawPixmap(picture.rect().center() - QPoint(over.width() / 2, over.height() / 2), over);
  painter.end();
  picture.save(png);
}

// The open message box over the window that is not modal (a failed save's), or nullptr.
inline QMessageBox* ShownMessage() {
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
  return nullptr;
}

// What a message box showed: its title, text, the captions of its buttons as the user reads them
// (sorted, the mnemonics' markers dropped) and the faults of its layout.
struct TShownBox {
  QString title, text;
  QStringList captions;
  std::vector<std::string> faults;
  int shown = 0;
};

// Answers the next modal message box with `answer` once it shows, keeping what it showed; with
// `png`, the window with the box over it is saved first.
inline void AnswerNextBox(QMessageBox::StandardButton answer, TShownBox& seen, QWidget* window = nullptr,
                          QString png = {}) {
  QTimer::singleShot(10, [=, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return AnswerNextBox(answer, seen, window, png);
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.captions.clear();
    for (QAbstractButton* button : box->buttons()) seen.captions << QString(button->text()).remove('&');
    seen.captions.sort();
    seen.faults = mv::testing::GeometryFaults(*box);
    ++seen.shown;
    if (window && !png.isEmpty()) SaveWithDialog(*window, *box, png);
    QAbstractButton* button = box->button(answer);
    if (button) button->click();
    else box->reject();
  });
}

// The section of a field's column in the lines' grid, and the row showing `shown` in it.
inline int SectionOf(TCoolGrid& grid, const std::string& fieldName) {
  for (int section = 0; section < grid.View()->model()->columnCount(); ++section)
    if (grid.ColumnAtSection(section)->FieldName() == fieldName) return section;
  return -1;
}

// What every row of the grid shows in a field's column, top to bottom.
inline QStringList ColumnTexts(TCoolGrid& grid, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  QStringList texts;
  for (int row = 0; row < model->rowCount(); ++row)
    texts << model->data(model->index(row, SectionOf(grid, fieldName))).toString();
  return texts;
}

inline int RowWhere(TCoolGrid& grid, const std::string& fieldName, const QString& shown) {
  QAbstractItemModel* model = grid.View()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->data(model->index(row, SectionOf(grid, fieldName))).toString() == shown) return row;
  return -1;
}

// A click on a cell of the grid, scrolled into sight first as the user would.
inline void ClickCell(TCoolGrid& grid, int row, const std::string& fieldName) {
  // The click brings the window back to the front (a closed drop-down may have left it inactive).
  QWidget* window = grid.View()->window();
  if (!window->isActiveWindow()) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  }
  const QModelIndex cell = grid.View()->model()->index(row, SectionOf(grid, fieldName));
  grid.View()->scrollTo(cell);
  QTest::mouseClick(grid.View()->viewport(), Qt::LeftButton, {}, grid.View()->visualRect(cell).center());
  QApplication::processEvents();
}

// Types `text` on the current cell (the first key opens its editor) and ends with Enter.
inline void TypeOnCell(TCoolGrid& grid, const QString& text) {
  QTest::keyClicks(grid.View(), text.left(1));
  QWidget* editor = grid.View()->indexWidget(grid.View()->currentIndex());
  ASSERT_TRUE(editor) << "the key opened the cell's editor";
  QWidget* typed = editor;  // a line, an up-down box; the line of an editor with a button
  if (!qobject_cast<QLineEdit*>(editor) && !qobject_cast<QAbstractSpinBox*>(editor))
    if (auto* line = editor->findChild<QLineEdit*>()) typed = line;
  QTest::keyClicks(typed, text.mid(1));
  QTest::keyClick(typed, Qt::Key_Return);
  QApplication::processEvents();
}

// Opens the pick list of the current cell with F4 (the list shown) and chooses `item` with the
// keys, as the user does.
inline void ChooseFromCellList(TCoolGrid& grid, const QString& item) {
  QTest::keyClick(grid.View(), Qt::Key_F4);
  auto* list = qobject_cast<QComboBox*>(grid.View()->indexWidget(grid.View()->currentIndex()));
  ASSERT_TRUE(list) << "F4 opens the cell's list";
  EXPECT_TRUE(list->view()->isVisible());
  const int chosen = list->findText(item);
  ASSERT_GE(chosen, 0) << item.toStdString();
  list->hidePopup();
  while (list->currentIndex() < chosen) QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  QApplication::processEvents();
}

// Stands on a line of an open year and presses Insert, as a user starts a new line; the new
// line's row.
inline int InsertLineInOpenYear(TCoolGrid& lines) {
  ClickCell(lines, RowWhere(lines, "Год", "2026"), "Сумма");
  QTest::keyClick(lines.View(), Qt::Key_Insert);
  return lines.View()->currentIndex().row();
}

// Opens the value of the newer panel's line captioned `caption` for typing, as a click on it
// does; its text line, or nullptr when the panel has no such line or it takes no text.
inline QLineEdit* EditNewerPanelLine(TDemoWindow& window, const QString& caption) {
  for (QTreeWidget* tree : window.Window().findChildren<QTreeWidget*>()) {
    const QList<QTreeWidgetItem*> found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (found.size() != 1) continue;
    const QModelIndex value = tree->indexFromItem(found.front(), 1);
    tree->setFocus();
    tree->setCurrentIndex(value);
    tree->edit(value);
    return tree->findChild<QLineEdit*>("value");
  }
  return nullptr;
}

// The value the newer panel shows on its line captioned `caption`.
inline QString NewerPanelValue(TDemoWindow& window, const QString& caption) {
  for (QTreeWidget* tree : window.Window().findChildren<QTreeWidget*>())
    for (QTreeWidgetItem* item : tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive, 0))
      return item->text(1);
  return QString();
}

// The «…» button beside an open line's text, or nullptr.
inline QToolButton* EllipsisBeside(QLineEdit& line) {
  for (QToolButton* button : line.parentWidget()->findChildren<QToolButton*>())
    if (button->text() == "…") return button;
  return nullptr;
}

using mv::testing::OnNextModal;

}  // namespace mv
