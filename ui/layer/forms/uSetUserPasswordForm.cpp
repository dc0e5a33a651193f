/*
 * Runs a password entry dialog whose two password edits double as its message area. SaveClick
 * either marks the form saved and closes it or writes an error text into both edits, and
 * messageShown_ then tells the other methods that the edits hold a message. A mouse press in
 * either edit, seen through an event filter, leads back to empty masked edits. The dialog class
 * shows the form modally and reports its saved flag.
 */
#include "ui/layer/forms/uSetUserPasswordForm.h"

#include <QEvent>
#include <QLineEdit>

#include "platform/controls/uControls.h"

namespace mv {

namespace {

// Windows colour values keep red in the low byte, so 128 is a half-strength red.
constexpr int kMaroon = 128;
constexpr int kWindowText = static_cast<int>(0x80000008);

// Runs `clicked` when the mouse is pressed in the watched widget.
class TClickWatcher : public QObject {
 public:
  TClickWatcher(QObject* parent, std::function<void()> clicked) : QObject(parent), clicked_(std::move(clicked)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) clicked_();
    // The press is passed on, so the click that clears a message also puts the cursor into the
    // edit.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> clicked_;
};

void SetPixelFont(TControl& control, int pixels) {
  QFont font = control.Widget()->font();
  font.setPixelSize(pixels);
  control.Widget()->setFont(font);
}

template <class Control>
Control* Place(TWinControl* form, int left, int top, int width, int height, int fontPixels) {
  auto* control = new Control(form);
  control->SetBounds(left, top, width, height);
  SetPixelFont(*control, fontPixels);
  return control;
}

void SetMasked(TEdit& edit, bool masked, int color) {
  edit.Edit()->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  QPalette palette = edit.Edit()->palette();
  palette.setColor(QPalette::Text, ColorOfWindowsValue(color));
  edit.Edit()->setPalette(palette);
}

}  // namespace

TfSetUserPassword::TfSetUserPassword() {
  SetCaption("Задать пароль пользователю");
  SetPosition(TPosition::poScreenCenter);
  // CustomizeWindowHint turns off the default title bar buttons; only the title itself is asked
  // for.
  Widget()->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Widget()->setFixedSize(290, 137);
  SetPixelFont(*this, 11);
  const std::pair<const char*, int> labels[] = {{"Пользователь", 12}, {"Пароль", 44}, {"Пароль еще раз", 76}};
  for (const auto& [caption, top] : labels)
    Place<TLabel>(this, 8, top, 116, 16, 13)->Label()->setText(caption);
  eUser = Place<TEdit>(this, 128, 8, 153, 24, 13);
  eUser->Edit()->setReadOnly(true);
  ePasswd = Place<TEdit>(this, 128, 40, 153, 24, 13);
  ePasswd2 = Place<TEdit>(this, 128, 72, 153, 24, 13);
  for (TEdit* edit : {ePasswd, ePasswd2}) {
    // The echo is "*" whatever the style would draw.
    edit->Edit()->setStyleSheet("lineedit-password-character: 42");
    SetMasked(*edit, true, kWindowText);
    // The edit is the watcher's parent, so the watcher lives as long as the edit it filters.
    edit->Edit()->installEventFilter(new TClickWatcher(edit->Edit(), [this] { ClearMessage(); }));
  }
  btnSave = Place<TButton>(this, 120, 104, 75, 25, 11);
  btnSave->SetCaption("Сохранить");
  btnSave->OnClick = [this](TControl&) { SaveClick(); };
  btnSave->SetDefault(true);
  btnCancel = Place<TButton>(this, 206, 104, 75, 25, 11);
  btnCancel->SetCaption("Отмена");
  btnCancel->OnClick = [this](TControl&) { CancelClick(); };
  btnCancel->SetCancel(true);
}

void TfSetUserPassword::SetUserName(const std::string& name) { eUser->SetText(QString::fromStdString(name)); }

std::string TfSetUserPassword::GetPassword() {
  // While a message is shown the edits hold its text, which must not be returned as a password;
  // the answer is then empty.
  std::string password = messageShown_ ? std::string() : ePasswd->Text().toStdString();
  ClearPasswords();
  return password;
}

void TfSetUserPassword::SaveClick() {
  // Both edits now hold the same non-empty message, so without this test the two checks below
  // would pass and the message would be saved as the password.
  if (messageShown_) return;
  if (ePasswd->Text() != ePasswd2->Text()) return ShowMessageInEdits("Пароли не совпадают");
  // An empty password would leave the account open to anyone.
  if (ePasswd->Text().isEmpty()) return ShowMessageInEdits("Пароль не задан");
  saved_ = true;
  SetModalResult(mrOk);
}

void TfSetUserPassword::CancelClick() {
  // The same form can be shown again after an earlier save, so the flag is taken back.
  saved_ = false;
  ClearPasswords();
  SetModalResult(mrCancel);
}

// Overwrites what was typed, so after a mismatch both entries have to be typed again.
void TfSetUserPassword::ShowMessageInEdits(const QString& text) {
  for (TEdit* edit : {ePasswd, ePasswd2}) {
    SetMasked(*edit, false, kMaroon);
    edit->SetText(text);
  }
  messageShown_ = true;
}

void TfSetUserPassword::ClearMessage() {
  // Without this return, a click into an edit would wipe a password being typed.
  if (!messageShown_) return;
  for (TEdit* edit : {ePasswd, ePasswd2}) SetMasked(*edit, true, kWindowText);
  ClearPasswords();
  messageShown_ = false;
}

void TfSetUserPassword::ClearPasswords() {
  ePasswd->Edit()->clear();
  ePasswd2->Edit()->clear();
}

// The answer is the saved flag, not the modal result. After a save the password stays in the edits
// until GetPassword takes it.
bool TSetUserPasswordDialog::ShowModal() {
  form_.ShowModal();
  // A dialog closed any other way than by saving keeps nothing of what was typed.
  if (!form_.Saved()) form_.GetPassword();
  return form_.Saved();
}

}  // namespace mv
