#pragma once
// A top-level window of the class library's kind: a caption, a position rule applied when it is
// first shown, and a modal result that ends a modal show.

#include <QString>
#include <functional>

#include "platform/controls/uControls.h"

namespace mv {

// Where a form appears when shown: as designed (its bounds), where the system puts windows
// (position, size or both), centred on the screen or the desktop, or centred on the main or the
// owner form (the screen when there is none).
enum class TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

// What closing a form does, as its close handler leaves it: nothing (the form stays open), hide
// it (the default), free it, minimise it.
enum TCloseAction : int { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

// 0 while a modal show runs; closing the window gives mrCancel.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TForm;
class TButton;

// What runs a modal show in place of waiting for the user: it acts on the shown form (presses
// its buttons, sets its modal result) and returns; the show then answers the modal result it
// left, mrCancel when none. Tests install one to drive every form the code under test shows.
using TModalRunner = std::function<void(TForm&)>;
// Installs `runner` (empty: modal shows wait for the user again); answers the previous one.
TModalRunner SetModalRunner(TModalRunner runner);

class TForm : public TWinControl {
 public:
  // A new window; `owner` is the form it is centred on for poOwnerFormCenter.
  explicit TForm(TForm* owner = nullptr);

  QString Caption() const;
  void SetCaption(const QString& caption);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  int ModalResult() const { return modalResult_; }
  // A non-zero result ends a running modal show.
  void SetModalResult(int result);

  // Places the form by its position rule and shows it.
  void Show();
  // Shows the form modally and waits until its modal result is set or it is closed (or runs the
  // installed modal runner).
  int ShowModal();
  // Whether a modal show of the form is running.
  bool Modal() const { return modal_; }

  // Keys no control of the form takes: Enter clicks the form's default button (TButton::Default),
  // Esc its cancel button (TButton::Cancel); without a cancel button Esc ends a modal show with
  // mrCancel. Only visible, enabled buttons count.
  //
  // The form's own events; one handler each, a new one replacing the earlier. Closing asks
  // OnCloseQuery first (false keeps the form open), then OnClose (caNone keeps it open; caFree
  // deletes the form later; caMinimize minimises it). OnDestroy runs while the form's window
  // goes; what it raises is logged, not passed on.
  std::function<void(TForm&)> OnShow, OnHide, OnActivate, OnDeactivate, OnResize, OnDestroy;
  std::function<void(TForm&, bool& canClose)> OnCloseQuery;
  std::function<void(TForm&, TCloseAction& action)> OnClose;

 private:
  class TFormWidget;
  void ApplyPosition();
  // A key the focused control left; answers whether the form took it.
  bool KeyPressed(int key, Qt::KeyboardModifiers modifiers);
  // The first visible, enabled button of the form with the flag set.
  TButton* FindButton(bool (TButton::*flag)() const) const;

  QPointer<TForm> owner_;
  TPosition position_ = TPosition::poDesigned;
  int modalResult_ = mrNone;
  bool placed_ = false;
  bool modal_ = false;
};

}  // namespace mv
