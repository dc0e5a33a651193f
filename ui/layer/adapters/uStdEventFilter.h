#pragma once
// The input events every control has (clicks, mouse, keys, the context menu, focus, drag and
// drop), caught from the control's widgets and handed to the standard wrapper bound to each.
// A control keeps one binding per event: binding again replaces the earlier wrapper. Mouse and
// drag events come from the control's input widget (TControl::InputWidget), keys and focus from
// the widget that holds the focus (a scrolling widget itself, not its viewport).
//
//   Click         left button released over the input widget
//   DblClick      a double click
//   MouseDown/Up  NotifyEventConnector's mouse form: button, Shift, X, Y
//   MouseMove     Shift, X, Y
//   KeyDown/Up    the virtual-key code; 0 written back swallows the key
//   KeyPress      the typed character; empty written back swallows it, another text replaces it
//   ContextPopup  X, Y; "Обработано" written back keeps the control's own menu away
//   Enter         the control takes the focus
//   DragOver      accepting a drop over the control ("Принять", true unless a listener refuses)
//   DragDrop      a drop; the control's own drop handling is skipped
//
// TStdEventsView is the base of adapters whose events are such standard events, or the
// control's own notifications (a change, a picked item) bound with the notify connector.
//
// Threads: the GUI thread.

#include <functional>
#include <span>
#include <string_view>

#include "platform/controls/uControlView.h"

namespace mv {

enum class TStdEvent {
  Click, DblClick, MouseDown, MouseUp, MouseMove, KeyDown, KeyUp, KeyPress, ContextPopup, Enter, DragOver, DragDrop
};

// Binds `wrapper` to `event` of `control`; an empty wrapper unbinds it.
void BindStdEvent(TControl& control, TStdEvent event, ComPtr<TDelegateStdEventWrapper> wrapper);

// An event of an adapter's table: a standard event, or (own) a notification of the control.
struct TViewEvent {
  std::string_view name;
  TStdEvent event = TStdEvent::Click;
  bool own = false;
};

class TStdEventsView : public ComImplements<TControlView> {
 public:
  using ComImplements::ComImplements;
  // A name of the table gets a TDelegateStdEventWrapper bound to its event; other names go to
  // TControlView.
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 protected:
  virtual std::span<const TViewEvent> Events() const = 0;
  // The control's handler an own event binds; nullptr when the control has none.
  virtual std::function<void(TControl&)>* NotifyHandler(std::string_view) { return nullptr; }
};

}  // namespace mv
