/*
 * Gives a form its Qt window: a private widget turns window events into calls of the form's
 * handlers, and the form decides placement, keys and modal results. ShowModal and closing meet in
 * loop_: ShowModal points it at a local event loop, a non-zero modal result closes the widget
 * while it is set, and closeEvent quits the loop once the close handlers agree. The casts to
 * TFormWidget hold because the constructor creates that class of widget.
 */
#include "platform/controls/uForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <utility>

#include "platform/belmaro/uLog.h"
#include "platform/controls/uStdControls.h"

namespace mv {

namespace {
constexpr QSize kWindowSize(640, 480);
}  // namespace

class TForm::TFormWidget : public QWidget {
 public:
  TFormWidget() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose, false); }
  ~TFormWidget() override {
    // Before the children go: the form (a child object) is still whole here.
    if (!owner_ || !owner_->OnDestroy) return;
    // A destructor is noexcept by default, so an exception leaving it would end the program.
    try {
      owner_->OnDestroy(*owner_);
    } catch (const std::exception& error) {
      Log::Format(LogLevel::Error, "TForm", "Ошибка при удалении формы: {}", error.what());
    }
  }
  // Guarded: a form freed while its window waits for deletion leaves events with no owner.
  QPointer<TForm> owner_;
  QEventLoop* loop_ = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (!MayClose()) return event->ignore();
    // A result set before the close stays; a modal show closed without one becomes mrCancel.
    if (owner_ && owner_->modalResult_ == mrNone && loop_) owner_->modalResult_ = mrCancel;
    if (loop_) loop_->quit();
    QWidget::closeEvent(event);
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    Notify(&TForm::OnShow);
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    Notify(&TForm::OnHide);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Notify(&TForm::OnResize);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // What the focused control leaves reaches the form.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    if (owner_ && owner_->KeyPressed(event->key(), modifiers)) return event->accept();
    QWidget::keyPressEvent(event);
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) Notify(isActiveWindow() ? &TForm::OnActivate : &TForm::OnDeactivate);
  }

 private:
  void Notify(std::function<void(TForm&)> TForm::*handler) {
    if (owner_ && (owner_.data()->*handler)) (owner_.data()->*handler)(*owner_);
  }
  // Asks the handlers; a form freed by its close handler is deleted once the event is done.
  bool MayClose() {
    if (!owner_) return true;
    bool canClose = true;
    if (owner_->OnCloseQuery) owner_->OnCloseQuery(*owner_, canClose);
    if (!canClose) return false;
    TCloseAction action = caHide;
    if (owner_->OnClose) owner_->OnClose(*owner_, action);
    if (action == caMinimize) showMinimized();
    if (action == caFree) deleteLater();
    // caNone and caMinimize refuse the close, so a modal loop keeps running. caFree accepts it but
    // deletes later, as the widget is still handling its close event.
    return action == caHide || action == caFree;
  }
};

TButton* TForm::FindButton(bool (TButton::*flag)() const) const {
  // Nested children are searched too; isVisibleTo ignores whether the form itself is shown.
  for (QPushButton* widget : Widget()->findChildren<QPushButton*>()) {
    auto* button = dynamic_cast<TButton*>(TControl::Of(widget));
    if (button && (button->*flag)() && button->Enabled() && widget->isVisibleTo(Widget())) return button;
  }
  return nullptr;
}

bool TForm::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  // The caller has stripped the keypad flag, so keypad Enter passes here while Shift+Enter does
  // not.
  if (modifiers != Qt::NoModifier) return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    TButton* button = FindButton(&TButton::Default);
    if (button) button->Click();
    return button != nullptr;
  }
  if (key != Qt::Key_Escape) return false;
  if (TButton* button = FindButton(&TButton::Cancel)) {
    button->Click();
    return true;
  }
  if (!modal_) return false;
  SetModalResult(mrCancel);
  return true;
}

TForm::TForm(TForm* owner) : TWinControl(new TFormWidget()), owner_(owner) {
  static_cast<TFormWidget*>(Widget())->owner_ = this;
  // A window, not a control: it starts at the size Qt gives a new window.
  Widget()->resize(kWindowSize);
}

QString TForm::Caption() const { return Widget()->windowTitle(); }

void TForm::SetCaption(const QString& caption) { Widget()->setWindowTitle(caption); }

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  auto* widget = static_cast<TFormWidget*>(Widget());
  // With mrOk, 1 is already stored when closeEvent runs, so ShowModal returns 1. Without a loop
  // the value is only kept.
  if (result != mrNone && widget->loop_) widget->close();
}

void TForm::Show() {
  // The position rule applies to the first show; later ones keep the place the user gave the
  // window.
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
  modal_ = true;
  // Clears modal_ on every way out, also when a handler or the runner throws.
  struct TModalEnd {
    bool& modal;
    ~TModalEnd() { modal = false; }
  } end{modal_};
  // This path does not set loop_, so a result set by the runner neither closes the window nor asks
  // the close handlers.
  if (TModalRunner runner = InstalledRunner()) {
    Show();
    runner(*this);
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    SetVisible(false);
    return modalResult_;
  }
  QEventLoop loop;
  widget->loop_ = &loop;
  // Set before the show, because Qt does not apply a modality change to a window that is already
  // visible.
  widget->setWindowModality(Qt::ApplicationModal);
  Show();
  // OnShow may already have set a result; a quit sent before exec() is lost, so waiting then would
  // not end.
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
  // Centring a window on itself would leave it about where it is, so the screen is used instead.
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
      // A 640x480 window on a 1920x1040 area at 0,0 moves to 640,280.
      QRect bounds = widget->geometry();
      bounds.moveCenter(area.center());
      widget->move(bounds.topLeft());
      break;
    }
    default:
      break;  // designed bounds, or wherever the window system puts the window
  }
}

}  // namespace mv
