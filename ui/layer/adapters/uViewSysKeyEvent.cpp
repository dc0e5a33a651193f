/*
 * Turns Ctrl key combinations pressed in a grid into focus moves and tab switches.
 * HandleViewHostKey picks the action: toggling the details and jumping between grids happen at
 * once, while a tab step or the host's command is posted as an event to the nearest host. When the
 * host passes that event to AnswerHostMessage, a tab step ends in MoveDetailSelectorTab. Controls
 * are found by walking up a fixed number of parents and down by exact name, so these functions
 * depend on how the screen is nested.
 */
#include "ui/layer/adapters/uViewSysKeyEvent.h"

#include <QCoreApplication>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uVirtualKeys.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"

namespace mv {

// Qt hands out a number no other registered event uses, so comparing with it is enough to
// recognise these events.
const QEvent::Type THostMessage::kType = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

constexpr const char* kToolPanel = "panyeltminstrymyentov";
constexpr const char* kDetailsButton = "knopka_pokazdyetalizacii";
constexpr const char* kDetailSelector = "syelyektordyetalizacii";
constexpr const char* kDetailsPanel = "panyeltmdyetalizacij";
constexpr const char* kMainPanel = "glavnayapanyeltm";
constexpr const char* kTableEditor = "ryedaktortablicy";
constexpr const char* kGrid = "grid";

// The windowed test comes first because FindViewHost casts an accepted control to TWinControl
// without a further check.
bool IsHost(TControl* control) {
  if (!control || !control->IsWindowed()) return false;
  const std::string& type = control->ClassName();
  return control->Name() == "axViewWafer" || type == "TaxViewWafer" || type == "TLayerModalForm" ||
         type == "TLayerModalFormWithResource";
}

// Level 0 is the control itself; if the parents run out before the count does, the result is null.
TControl* Ancestor(TControl* control, int levels) {
  for (int i = 0; i < levels && control; ++i) control = control->Parent();
  return control;
}

// Null and windowless controls give null, so calls can be nested without checks in between.
TControl* FirstChild(TControl* control) {
  auto* windowed = control && control->IsWindowed() ? static_cast<TWinControl*>(control) : nullptr;
  if (!windowed) return nullptr;
  const auto children = windowed->Controls();
  return children.empty() ? nullptr : children.front();
}

void Focus(TControl* control) {
  if (!control) return;
  // A grid takes the keyboard in its inner view, not in its outer widget.
  if (auto* grid = dynamic_cast<TCoolGrid*>(control)) grid->View()->setFocus();
  else control->Widget()->setFocus();
}

// The grid of a table editor (or of the control itself when it has no editor).
void FocusGridIn(TControl* place) {
  TControl* editor = FindDirectChild(place, kTableEditor);
  Focus(FindDirectChild(editor ? editor : place, kGrid));
}

// The detail selector among the control's second to fourth ancestors: the first of them with
// the selector's name, else (when `strict` is off) the fourth.
TControl* DetailSelector(TControl* control, bool strict) {
  for (int level = 2; level <= 4; ++level) {
    TControl* ancestor = Ancestor(control, level);
    if (ancestor && ancestor->Name() == kDetailSelector) return ancestor;
  }
  return strict ? nullptr : Ancestor(control, 4);
}

void PostToHost(TCoolGrid& grid, int message, int64_t wParam, int64_t lParam) {
  // Qt's event queue owns the posted event and deletes it after delivery, so it must be created
  // with new and not deleted here. Without a host, none is created.
  if (TWinControl* host = FindViewHost(&grid))
    QCoreApplication::postEvent(host->Widget(), new THostMessage(message, wParam, lParam));
}

}  // namespace

TWinControl* FindViewHost(TControl* control) {
  for (TControl* up = control; up; up = up->Parent())
    if (IsHost(up)) return static_cast<TWinControl*>(up);
  return nullptr;
}

TControl* FindDirectChild(TControl* parent, const std::string& name) {
  auto* windowed = parent && parent->IsWindowed() ? static_cast<TWinControl*>(parent) : nullptr;
  return windowed ? windowed->FindChild(name) : nullptr;
}

void ToggleDetailsButton(TCoolGrid& grid) {
  // Looks for the button in the tool panel beside the grid. A failed step passes null along, so
  // the one test below covers every missing piece.
  auto* button = dynamic_cast<TToolBarButton*>(FindDirectChild(FindDirectChild(grid.Parent(), kToolPanel), kDetailsButton));
  if (!button || !button->Enabled() || !button->Visible()) return;
  // The state flips before the handler runs, so the handler sees the new one. It is read again
  // afterwards, so the focus follows whatever state the handler left.
  button->SetDown(!button->Down());
  if (button->OnClick) button->OnClick(*button);
  if (button->Down()) FocusLinkedGrid(grid, +1);
  else Focus(&grid);
}

// Sends the grid's handle rather than a pointer, since the grid may be destroyed before the event
// is delivered.
void PostTabStep(TCoolGrid& grid, int step) { PostToHost(grid, HostMessage::TabStep, step, grid.ObjectHandle()); }

void SendHostCommand(TCoolGrid& grid) { PostToHost(grid, HostMessage::HostCommand, 0, 0); }

void MoveDetailSelectorTab(TControl* control, int step) {
  auto* selector = dynamic_cast<TTabControl*>(DetailSelector(control, true));
  // The exact class name is required, so a class derived from TTabControl is turned away despite
  // passing the cast.
  if (!selector || selector->ClassName() != "TTabControl") return;
  const int index = selector->TabIndex() + step;
  // Steps do not wrap round: from tab 0, a step of -1 gives -1 and nothing happens.
  if (index < 0 || index >= selector->TabCount()) return;
  // The focus leaves the grid before OnChanging is asked, so it rests on the selector even when
  // the change is refused.
  selector->Widget()->setFocus();
  bool allow = true;
  if (selector->OnChanging) selector->OnChanging(*selector, allow);
  if (!allow) return;
  selector->SetTabIndex(index);
  if (selector->OnChange) selector->OnChange(*selector);
  selector->Widget()->setFocus();
  selector->Widget()->update();
  // Looked up after OnChange, so it reflects the children as the handler left them. The grid is
  // sought on the page itself, then in the page's first child.
  TControl* page = FirstChild(selector);
  if (!page || !page->IsWindowed()) return;
  if (TControl* own = FindDirectChild(page, kGrid)) return Focus(own);
  Focus(FindDirectChild(FirstChild(page), kGrid));
}

// Only the sign of the step counts. Backwards, it climbs to the detail selector, or to the grid's
// fourth ancestor if none has that name, then four levels more and down two first children to the
// table editor. Forwards, it goes down by name from the grid's second ancestor into the details
// page.
void FocusLinkedGrid(TCoolGrid& grid, int step) {
  if (step < 0) {
    TControl* main = FirstChild(FirstChild(Ancestor(DetailSelector(&grid, false), 4)));
    Focus(FindDirectChild(FindDirectChild(main, kTableEditor), kGrid));
    return;
  }
  TControl* page = FirstChild(FindDirectChild(FindDirectChild(Ancestor(&grid, 2), kDetailsPanel), kDetailSelector));
  if (!page) return;
  if (TControl* mainPanel = FindDirectChild(page, kMainPanel)) return FocusGridIn(mainPanel);
  FocusGridIn(page);
}

// True means the key was recognised, even if the action then found nothing to do. Pressing Ctrl by
// itself is not taken, and neither is Ctrl+P without Alt, so the caller can still handle them.
bool HandleViewHostKey(TCoolGrid& grid, int key, Qt::KeyboardModifiers shift) {
  if (key == VirtualKey::Control || !(shift & Qt::ControlModifier)) return false;
  switch (key) {
    case VirtualKey::L: ToggleDetailsButton(grid); return true;
    case VirtualKey::P:
      if (!(shift & Qt::AltModifier)) return false;
      SendHostCommand(grid);
      return true;
    case VirtualKey::Semicolon: FocusLinkedGrid(grid, -1); return true;
    case VirtualKey::Apostrophe: FocusLinkedGrid(grid, +1); return true;
    case VirtualKey::BracketLeft: PostTabStep(grid, -1); return true;
    case VirtualKey::BracketRight: PostTabStep(grid, +1); return true;
    default: return false;
  }
}

bool AnswerHostMessage(QEvent* event) {
  // The type has to be tested before the cast below, which trusts it.
  if (event->type() != THostMessage::kType) return false;
  auto* message = static_cast<THostMessage*>(event);
  // The handle is resolved only now; if its control is gone, the null passes through the ancestor
  // search and nothing is switched. The other host message gets no action here but still returns
  // true.
  if (message->message == HostMessage::TabStep)
    MoveDetailSelectorTab(ResolveHandleAs<TControl>(message->lParam), static_cast<int>(message->wParam));
  return true;
}

}  // namespace mv
