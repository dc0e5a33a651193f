#pragma once

// Journeys through the workplace window as a planner makes them, offscreen: the workplace on a
// database of its own (the journeys save lines), the engine's questions in message boxes, and
// what a user finds on the screen: the items of the menu bar, the status line's panels, the
// modal window that comes up. Each journey leaves a PNG in the build folder.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "demo/tests/uDemoSessionTest.h"
#include "demo/uDemoHostFrame.h"
#include "demo/uDemoWindow.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uQtDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv {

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

// Saves the window with `dialog` drawn over its centre, as the user sees a modal window.
inline void SaveWithDialog(QWidget& window, QWidget& dialog, const QString& png) {
  QImage picture = window.grab().toImage();
  QPainter painter(&picture);
  const QPixmap shown = dialog.grab();
  painter.drawPixmap(picture.rect().center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
  painter.end();
  picture.save(png);
}

// Runs `act` on the next modal window once it shows over `under` (the one modal before it, or
// none): the modal loop of whatever opened it runs meanwhile.
inline void OnNextModal(std::function<void(QWidget&)> act, QWidget* under = nullptr) {
  QTimer::singleShot(10, [act = std::move(act), under]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == under || !modal->isVisible()) return OnNextModal(std::move(act), under);
    act(*modal);
  });
}

}  // namespace mv
