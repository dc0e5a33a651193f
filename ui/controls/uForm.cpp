/*
 * Runs a form as a top-level Qt window, shown either freely or modally. A modal run ends through
 * the modal result: setting one closes the window, the close event quits the local event loop, and
 * ShowModal returns the result. An installed runner takes the place of that loop.
 */
#include "ui/controls/uForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QScreen>
#include <utility>

namespace mv {

class TForm::TFormWidget : public QWidget {
 public:
  TFormWidget() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose, false); }
  TForm* owner_ = nullptr;
  QEventLoop* loop_ = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Closing the box without a choice counts as cancel, but only in a modal loop; a result
    // already set is kept.
    if (owner_ && owner_->modalResult_ == mrNone && loop_) owner_->modalResult_ = mrCancel;
    if (loop_) loop_->quit();
    QWidget::closeEvent(event);
  }
};

TForm::TForm(TForm* owner) : TWinControl(new TFormWidget()), owner_(owner) {
  static_cast<TFormWidget*>(Widget())->owner_ = this;
}

QString TForm::Caption() const { return Widget()->windowTitle(); }

void TForm::SetCaption(const QString& caption) { Widget()->setWindowTitle(caption); }

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  auto* widget = static_cast<TFormWidget*>(Widget());
  if (result != mrNone && widget->loop_) widget->close();
}

void TForm::Show() {
  // Positioned on the first show only, so a form shown again stays where it was last moved.
  if (!placed_) ApplyPosition();
  placed_ = true;
  SetVisible(true);
  Widget()->show();
}

namespace {
TModalRunner& InstalledRunner() {
  static TModalRunner runner;
  return runner;
}
}  // namespace

TModalRunner SetModalRunner(TModalRunner runner) { return std::exchange(InstalledRunner(), std::move(runner)); }

int TForm::ShowModal() {
  auto* widget = static_cast<TFormWidget*>(Widget());
  modalResult_ = mrNone;
  // On this path loop_ stays null, so SetModalResult records the result without closing the
  // window, and the runner itself decides when to return.
  if (TModalRunner runner = InstalledRunner()) {
    Show();
    runner(*this);
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    SetVisible(false);
    return modalResult_;
  }
  QEventLoop loop;
  widget->loop_ = &loop;
  widget->setWindowModality(Qt::ApplicationModal);
  Show();
  // A result set while showing has already quit the loop, and quit() before exec() has no effect,
  // so exec() would go on waiting.
  if (modalResult_ == mrNone) loop.exec();
  widget->loop_ = nullptr;
  SetVisible(false);
  widget->setWindowModality(Qt::NonModal);
  return modalResult_;
}

void TForm::ApplyPosition() {
  QWidget* widget = Widget();
  QWidget* centre = nullptr;
  if (position_ == TPosition::poOwnerFormCenter && owner_) centre = owner_->Widget();
  if (position_ == TPosition::poMainFormCenter) centre = QApplication::activeWindow();
  if (centre == widget) centre = nullptr;
  QRect area;
  if (centre)
    area = centre->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = position_ == TPosition::poDesktopCenter ? screen->virtualGeometry() : screen->availableGeometry();
  switch (position_) {
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      QRect bounds = widget->geometry();
      // A 400x300 window on a 1920x1080 area at 0,0 lands at 760,390.
      bounds.moveCenter(area.center());
      widget->move(bounds.topLeft());
      break;
    }
    default:
      break;  // designed bounds, or wherever the window system puts the window
  }
}

}  // namespace mv
