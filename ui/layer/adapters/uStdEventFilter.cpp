/*
 * Catches Qt events on a control's widgets and passes them to the delegate wrappers that
 * controllers listen through. TStdEventsView looks a requested name up in the table from Events,
 * creates a wrapper and either binds it with BindStdEvent or puts it into the control's own
 * handler. TStdEventFilter keeps bound wrappers in slots indexed by TStdEvent; its eventFilter
 * calls the matching one, and a true return keeps the event from the widget. Listeners' answers
 * come back through reference arguments such as the key code or the typed text.
 */
#include "ui/layer/adapters/uStdEventFilter.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <array>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/qt/uVirtualKeys.h"

namespace mv {

namespace {

// DragDrop must stay the last enumerator: 11 + 1 gives the 12 slots of wrappers_, and one added
// after it would index past the array.
constexpr int kEventCount = static_cast<int>(TStdEvent::DragDrop) + 1;

// Climbs from the widget that started the drag to the nearest one belonging to a control. The
// result is null when the drag began in another application, as Qt then reports no source widget.
TControl* DragSource(const QDropEvent& drop) {
  auto* widget = qobject_cast<QWidget*>(drop.source());
  for (; widget; widget = widget->parentWidget())
    if (TControl* control = TControl::Of(widget)) return control;
  return nullptr;
}

class TStdEventFilter : public QObject {
 public:
  explicit TStdEventFilter(TControl& control) : QObject(&control), control_(control) {
    mouseTarget_ = control.InputWidget();
    // A scroll area takes keys itself and mouse input in its viewport, so two widgets are watched;
    // for other controls both pointers name one widget and the filter is installed once.
    keyTarget_ = qobject_cast<QAbstractScrollArea*>(control.Widget()) ? control.Widget() : mouseTarget_.data();
    mouseTarget_->installEventFilter(this);
    if (keyTarget_ != mouseTarget_) keyTarget_->installEventFilter(this);
  }

  void Bind(TStdEvent event, ComPtr<TDelegateStdEventWrapper> wrapper) {
    wrappers_[static_cast<int>(event)] = std::move(wrapper);
    // Qt sends drag events only to widgets that accept drops.
    if (event == TStdEvent::DragOver || event == TStdEvent::DragDrop) mouseTarget_->setAcceptDrops(true);
  }

  // With a single watched widget both handlers may see the event, but they switch on different
  // event types, so it is not handled twice.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == mouseTarget_ && MouseEvent(event)) return true;
    if (watched == keyTarget_ && KeyEvent(event)) return true;
    return false;
  }

 private:
  TDelegateStdEventWrapper* Of(TStdEvent event) const { return wrappers_[static_cast<int>(event)].Get(); }

  // True when the event is consumed.
  bool MouseEvent(QEvent* event) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (auto* w = Of(press ? TStdEvent::MouseDown : TStdEvent::MouseUp))
          w->MouseEventConnector(&control_, mouse->button(), mouse->modifiers(), mouse->position().toPoint());
        auto* click = Of(TStdEvent::Click);
        // The click follows MouseUp and needs the release inside the widget: a left press dragged
        // off the edge and let go there gives MouseUp alone.
        if (!press && click && mouse->button() == Qt::LeftButton &&
            mouseTarget_->rect().contains(mouse->position().toPoint()))
          click->NotifyEventConnector(&control_);
        return false;
      }
      case QEvent::MouseButtonDblClick:
        if (auto* w = Of(TStdEvent::DblClick)) w->NotifyEventConnector(&control_);
        return false;
      case QEvent::MouseMove:
        if (auto* w = Of(TStdEvent::MouseMove)) {
          auto* mouse = static_cast<QMouseEvent*>(event);
          w->MouseMoveEventConnector(&control_, mouse->modifiers(), mouse->position().toPoint());
        }
        return false;
      case QEvent::ContextMenu: {
        auto* w = Of(TStdEvent::ContextPopup);
        if (!w) return false;
        bool handled = false;
        w->ContextPopupEventConnector(&control_, static_cast<QContextMenuEvent*>(event)->pos(), handled);
        return handled;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: return DragOver(static_cast<QDragMoveEvent*>(event), event->type() == QEvent::DragEnter);
      case QEvent::Drop: {
        auto* w = Of(TStdEvent::DragDrop);
        if (!w) return false;
        auto* drop = static_cast<QDropEvent*>(event);
        w->DragDropEventConnector(&control_, DragSource(*drop), drop->position().toPoint());
        drop->acceptProposedAction();
        return true;
      }
      default: return false;
    }
  }

  // Listeners get 0 on entry and 2 on later moves. Returning true in both outcomes keeps the
  // widget from overruling their answer.
  bool DragOver(QDragMoveEvent* drag, bool entering) {
    auto* w = Of(TStdEvent::DragOver);
    if (!w) return false;
    bool accept = true;
    w->DragOverEventConnector(&control_, DragSource(*drag), drag->position().toPoint(), entering ? 0 : 2, accept);
    if (accept) drag->acceptProposedAction();
    else drag->ignore();
    return true;
  }

  bool KeyEvent(QEvent* event) {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto* w = Of(TStdEvent::KeyDown)) {
          int code = VirtualKeyOfQtKey(key->key());
          // A key mapped to 0 skips KeyDown, because a 0 found after the call is read as a
          // listener swallowing the key. Swallowing also prevents KeyPress; a different nonzero
          // code written back has no effect here.
          if (code != 0) {
            w->KeyEventConnector(&control_, code, key->modifiers());
            if (code == 0) return true;
          }
        }
        return KeyPress(key);
      }
      case QEvent::KeyRelease:
        if (auto* w = Of(TStdEvent::KeyUp)) {
          auto* key = static_cast<QKeyEvent*>(event);
          int code = VirtualKeyOfQtKey(key->key());
          if (code != 0) {
            w->KeyEventConnector(&control_, code, key->modifiers());
            if (code == 0) return true;
          }
        }
        return false;
      case QEvent::FocusIn:
        if (auto* w = Of(TStdEvent::Enter)) w->NotifyEventConnector(&control_);
        return false;
      default: return false;
    }
  }

  // A typed character the listeners swallow or replace never reaches the widget as typed.
  bool KeyPress(QKeyEvent* key) {
    auto* w = Of(TStdEvent::KeyPress);
    // Keys without text, such as arrows, give no character event. replacing_ is set while the
    // substitute below passes through this same filter, so it is not offered to the listeners
    // again.
    if (!w || key->text().isEmpty() || replacing_) return false;
    QString text = key->text();
    w->KeyPressEventConnector(&control_, text);
    if (text == key->text()) return false;
    if (!text.isEmpty()) {
      QKeyEvent replaced(QEvent::KeyPress, 0, key->modifiers(), text);
      replacing_ = true;
      // If "a" becomes "b", the widget receives "b" here and the original event is consumed.
      // sendEvent delivers before it returns, so the flag can be cleared on the next line.
      QCoreApplication::sendEvent(keyTarget_, &replaced);
      replacing_ = false;
    }
    return true;
  }

  TControl& control_;
  QPointer<QWidget> mouseTarget_, keyTarget_;
  std::array<ComPtr<TDelegateStdEventWrapper>, kEventCount> wrappers_;
  bool replacing_ = false;
};

}  // namespace

void BindStdEvent(TControl& control, TStdEvent event, ComPtr<TDelegateStdEventWrapper> wrapper) {
  auto* filter = control.findChild<TStdEventFilter*>(QString(), Qt::FindDirectChildrenOnly);
  if (!filter) filter = new TStdEventFilter(control);
  filter->Bind(event, std::move(wrapper));
}


ComPtr<IControllerDelegate> TStdEventsView::CreateDelegateForEvent(const std::string& eventName) {
  std::span<const TViewEvent> events = Events();
  for (const TViewEvent& event : events) {
    if (!SameText(event.name, eventName)) continue;
    // The name comes from the table, not from the caller's spelling. Once bound, the filter or the
    // control's handler shares ownership of the wrapper with the caller.
    auto wrapper = MakeCom<TDelegateStdEventWrapper>(std::string(event.name));
    if (!event.own) {
      BindStdEvent(*RequireControl(), event.event, wrapper);
    } else if (std::function<void(TControl&)>* handler = NotifyHandler(event.name)) {
      *handler = [w = wrapper](TControl& sender) { w->NotifyEventConnector(&sender); };
    }
    return wrapper;
  }
  return TControlView::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TStdEventsView::EnumConnectionPoints() {
  std::vector<std::string_view> names;
  for (const TViewEvent& event : Events()) names.push_back(event.name);
  return AppendEventNames(TControlView::EnumConnectionPoints(), names);
}

}  // namespace mv
