#pragma once
// Text controls: the one-line edit (TEdit) and the multi-line editor (TMemo). Texts are plain.
// OnChange runs on every change of the text, typed or set.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

#include "platform/controls/uControls.h"

namespace mv {

class TEdit : public TControl {
 public:
  explicit TEdit(TWinControl* parent = nullptr);
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget()); }
  QString Text() const { return Edit()->text(); }
  void SetText(const QString& text) { Edit()->setText(text); }
  // Adds "Text" and "ReadOnly".
  const TPublishedProps& Published() const override;

  std::function<void(TControl&)> OnChange;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TWinControl {
 public:
  explicit TMemo(TWinControl* parent = nullptr);
  QPlainTextEdit* Editor() const { return static_cast<QPlainTextEdit*>(Widget()); }
  // The lines joined by line breaks; setting replaces every line.
  QString Text() const { return Editor()->toPlainText(); }
  void SetText(const QString& text) { Editor()->setPlainText(text); }
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle style);
  // Off: Enter does not break the line (it is left to the form).
  bool WantReturns() const { return wantReturns_; }
  void SetWantReturns(bool want) { wantReturns_ = want; }
  // Off: Tab moves the focus instead of typing a tab.
  bool WantTabs() const { return !Editor()->tabChangesFocus(); }
  void SetWantTabs(bool want) { Editor()->setTabChangesFocus(!want); }
  bool WordWrap() const { return Editor()->lineWrapMode() != QPlainTextEdit::NoWrap; }
  void SetWordWrap(bool wrap);
  // The popup menu's object handle (a control whose widget is a menu; 0 none, or once it is
  // gone). A context-menu request pops it up; without one the editor's own menu (undo, copy, paste) shows.
  int32_t PopupMenu() const;
  void SetPopupMenu(int32_t handle) { popupMenu_ = handle; }
  // Adds "ScrollBars" (a TScrollStyle ordinal), "WantReturns", "WantTabs", "WordWrap", "Text",
  // "ReadOnly".
  const TPublishedProps& Published() const override;

  std::function<void(TControl&)> OnChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TScrollStyle scrollBars_ = TScrollStyle::ssNone;
  bool wantReturns_ = true;
  int32_t popupMenu_ = 0;
};

}  // namespace mv
