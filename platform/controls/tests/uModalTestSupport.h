#pragma once

// Answering modal windows from a test: the window's opener runs its own modal loop, so the test
// acts from a timer that fires inside that loop.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace mv::testing {

// Runs `act` on the next modal window once it shows over `under` (the one modal before it, or
// none) and `ready` says it is settled (a window that fills itself while pumping events is polled
// from the outside instead of being waited for inside its own loading). A window `act` leaves open
// (an assertion returned early) is closed, so a failing test ends instead of waiting forever.
inline void OnNextModal(std::function<void(QWidget&)> act, QWidget* under = nullptr,
                        std::function<bool(QWidget&)> ready = {}) {
  QTimer::singleShot(10, [act = std::move(act), under, ready = std::move(ready)]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == under || !modal->isVisible() || (ready && !ready(*modal)))
      return OnNextModal(std::move(act), under, std::move(ready));
    QPointer<QWidget> shown(modal);
    act(*modal);
    if (!shown || !shown->isVisible()) return;
    if (auto* dialog = qobject_cast<QDialog*>(shown.data())) dialog->reject();
    else shown->close();
  });
}

}  // namespace mv::testing
