/*
 * Wraps Qt's single-line and multi-line text editors as controls. Their textChanged signals are
 * passed on to OnChange, also when code sets the text, and their property tables extend the one of
 * TControl. The memo also chooses its context menu and can hold back the Return key.
 */
#include "platform/controls/uEditControls.h"

#include <QKeyEvent>
#include <QMenu>

namespace mv {

namespace {

QString Q(const Variant& value) { return QString::fromStdString(value.AsString()); }

}  // namespace

// --- TEdit ---

TEdit::TEdit(TWinControl* parent) : TControl(new QLineEdit()) {
  SetClassName("TEdit");
  // OnChange is looked up at each signal, so it can be set or replaced after construction.
  QObject::connect(Edit(), &QLineEdit::textChanged, this, [this] {
    if (OnChange) OnChange(*this);
  });
  if (parent) SetParent(parent);
}

const TPublishedProps& TEdit::Published() const {
  // The qualified name calls the base version directly; a virtual call would come back here while
  // the table is being built.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TEdit>("Text", pkString, [](TEdit& e) { return e.Text().toStdString(); },
                  [](TEdit& e, const Variant& v) { e.SetText(Q(v)); })
      .Add<TEdit>("ReadOnly", pkBoolean, [](TEdit& e) { return e.Edit()->isReadOnly(); },
                  [](TEdit& e, const Variant& v) { e.Edit()->setReadOnly(v.AsBool()); });
  return table;
}

// --- TMemo ---

TMemo::TMemo(TWinControl* parent) : TWinControl(new QPlainTextEdit()) {
  SetClassName("TMemo");
  Editor()->setTabChangesFocus(true);
  SetScrollBars(TScrollStyle::ssNone);
  QObject::connect(Editor(), &QPlainTextEdit::textChanged, this, [this] {
    if (OnChange) OnChange(*this);
  });
  // Makes Qt emit the signal below instead of opening the editor's own menu.
  Editor()->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(Editor(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // For a scrolling widget Qt gives this position in viewport coordinates, so the viewport has
    // to map it.
    const QPoint global = Editor()->viewport()->mapToGlobal(at);
    if (PopupMenuOfHandle(popupMenu_, global)) return;
    QMenu* standard = Editor()->createStandardContextMenu(at);
    // popup returns at once and the menu belongs to the caller, so it must delete itself when
    // closed.
    standard->setAttribute(Qt::WA_DeleteOnClose);
    standard->popup(global);
  });
  if (parent) SetParent(parent);
}

void TMemo::SetScrollBars(TScrollStyle style) {
  scrollBars_ = style;
  // Each bar is either always on or always off, never shown as needed: ssHorizontal turns the
  // vertical one off.
  const bool horizontal = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
  const bool vertical = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
  Editor()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  Editor()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wrap) {
  Editor()->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Gives 0 once the handle no longer resolves, so callers do not get the handle of a menu that is
// gone.
int32_t TMemo::PopupMenu() const { return ResolveHandle(popupMenu_) ? popupMenu_ : 0; }

bool TMemo::eventFilter(QObject* watched, QEvent* event) {
  // Compared as a widget: the filter also sees the events of the editor's own destruction.
  if (watched == Widget() && event->type() == QEvent::KeyPress && !wantReturns_) {
    // Returning true keeps the key from the editor, so no line break is inserted. Key_Enter is the
    // keypad key; modifiers are not looked at, so Shift+Return is held back too.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return TWinControl::eventFilter(watched, event);
}

const TPublishedProps& TMemo::Published() const {
  // ScrollBars keeps only the two low bits of the value, so 5 is taken as 1 and the cast gets a
  // number from 0 to 3.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TMemo>("ScrollBars", pkInteger, [](TMemo& m) { return static_cast<int32_t>(m.ScrollBars()); },
                  [](TMemo& m, const Variant& v) { m.SetScrollBars(static_cast<TScrollStyle>(v.AsInt32() & 3)); })
      .Add<TMemo>("WantReturns", pkBoolean, [](TMemo& m) { return m.WantReturns(); },
                  [](TMemo& m, const Variant& v) { m.SetWantReturns(v.AsBool()); })
      .Add<TMemo>("WantTabs", pkBoolean, [](TMemo& m) { return m.WantTabs(); },
                  [](TMemo& m, const Variant& v) { m.SetWantTabs(v.AsBool()); })
      .Add<TMemo>("WordWrap", pkBoolean, [](TMemo& m) { return m.WordWrap(); },
                  [](TMemo& m, const Variant& v) { m.SetWordWrap(v.AsBool()); })
      .Add<TMemo>("Text", pkString, [](TMemo& m) { return m.Text().toStdString(); },
                  [](TMemo& m, const Variant& v) { m.SetText(Q(v)); })
      .Add<TMemo>("ReadOnly", pkBoolean, [](TMemo& m) { return m.Editor()->isReadOnly(); },
                  [](TMemo& m, const Variant& v) { m.Editor()->setReadOnly(v.AsBool()); });
  return table;
}

}  // namespace mv
