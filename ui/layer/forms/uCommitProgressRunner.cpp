#include "ui/layer/forms/uCommitProgressRunner.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "engine/layer/uCommitProgressChannel.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/forms/uLayerCommitProgressForm.h"

namespace mv {

namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

QWidget* OwningWidget(QObject* object) {
  for (QObject* owner = object->parent(); owner; owner = owner->parent())
    if (owner->isWidgetType()) return static_cast<QWidget*>(owner);
  return nullptr;
}

// Keeps the GUI thread away from the engine while the worker saves: the windows open as the save
// began, modal ones too (the form whose save it is may well be one), take no input and do not
// paint themselves. Each shows, over its controls, the picture it had as the save began, so that
// it still repaints (uncovered, moved) without reading what the worker writes. Windows that open
// during the save (its progress, the engine's questions) run as usual.
class TSaveEventGuard : public QObject {
 public:
  TSaveEventGuard() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      auto* picture = new QLabel(window);
      picture->setPixmap(window->grab());
      picture->setGeometry(window->rect());
      picture->show();
      picture->raise();
      pictures_.emplace_back(picture);
    }
    qApp->installEventFilter(this);
  }
  ~TSaveEventGuard() override {
    qApp->removeEventFilter(this);
    for (const QPointer<QLabel>& picture : pictures_) delete picture.data();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) window->update();
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (!IsUserInput(type) && type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::Timer)
      return false;
    auto* widget = qobject_cast<QWidget*>(target);
    // A timer of an object a widget owns (a control's QTimer) may read the engine as well. A tick
    // held back is not lost for a single-shot QTimer: it stays active and fires once the save
    // returned.
    if (!widget && type == QEvent::Timer) widget = OwningWidget(target);
    if (!widget) return false;
    QWidget* window = widget->window();
    if (!IsFrozen(window)) return false;
    // A window's update paints its picture; its controls under the picture do not paint.
    if (type == QEvent::UpdateRequest) return widget != window;
    if (type == QEvent::Paint) return !IsPicture(widget);
    return true;
  }

 private:
  // A window is frozen when it holds a picture.
  bool IsFrozen(const QWidget* window) const {
    return std::any_of(pictures_.begin(), pictures_.end(), [window](const QPointer<QLabel>& picture) {
      return picture && picture->parentWidget() == window;
    });
  }
  bool IsPicture(const QWidget* widget) const {
    return std::any_of(pictures_.begin(), pictures_.end(),
                       [widget](const QPointer<QLabel>& picture) { return picture.data() == widget; });
  }

  std::vector<QPointer<QLabel>> pictures_;
};

// The GUI side of the worker's root saves: each channel waits for the delay, then gets its window
// unless its save ended meanwhile.
class TGuiCommitProgressHost : public ICommitProgressHost {
 public:
  explicit TGuiCommitProgressHost(QObject& gui) : gui_(&gui) {}

  void Attach(std::shared_ptr<TCommitProgressChannel> channel) override {
    QPointer<QObject> gui = gui_;
    QMetaObject::invokeMethod(
        gui_, [this, gui, channel] { if (gui) Wait(channel); }, Qt::QueuedConnection);
  }

  // Once the saves ended, their windows show the last records and the end at once, rather than
  // at their next poll.
  void ShowEnds() {
    for (const QPointer<TfrmLayerCommitProgress>& window : windows_)
      if (window) window->TakeRecords();
  }

 private:
  void Wait(const std::shared_ptr<TCommitProgressChannel>& channel) {
    const auto delay = CommitProgressDelay();
    QTimer::singleShot(static_cast<int>(delay.count()), gui_, [this, channel] {
      if (channel->Ended()) return;  // the save ended within the wait: no window
      windows_.emplace_back(new TfrmLayerCommitProgress(channel));
    });
  }

  QObject* gui_;
  // GUI thread only.
  std::vector<QPointer<TfrmLayerCommitProgress>> windows_;
};

}  // namespace

void RunWithCommitProgress(const std::function<void()>& save) {
  if (!qApp || QThread::currentThread() != qApp->thread()) {
    save();
    return;
  }
  QObject gui;
  TGuiCommitProgressHost host(gui);
  QEventLoop loop;
  std::exception_ptr failure;
  {
    TSaveEventGuard guard;
    std::thread worker([&] {
      {
        TCommitProgressHostScope bound(host);
        try {
          save();
        } catch (...) {
          failure = std::current_exception();
        }
      }
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
  }
  TDataSource::DeliverHeldNotifications();
  host.ShowEnds();
  if (failure) std::rethrow_exception(failure);
}

void CommitLayerWithProgress(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  data.CheckBrowseMode();
  data.DisableControls();
  try {
    RunWithCommitProgress([&layer] { layer.CommitUpdates(false); });
  } catch (...) {
    data.EnableControls();
    throw;
  }
  data.EnableControls();
}

}  // namespace mv
