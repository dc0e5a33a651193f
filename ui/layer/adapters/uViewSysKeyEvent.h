#pragma once
// Moving between a screen's grids with the keyboard while a grid has the focus: showing or hiding
// the details, switching the detail tab, jumping between the main grid and the detail grid, and
// asking the view host for its own command. Controls are found by their component names (the
// transliterated metadata names the control source gives them).
//
// The host is the nearest control (the grid itself or an ancestor) that is windowed and named
// "axViewWafer" or of class "TaxViewWafer", "TLayerModalForm" or "TLayerModalFormWithResource".
// Host messages are Qt events (THostMessage) posted to the host's widget: 1025 with the step and
// the asking control's handle (the host answers it with MoveDetailSelectorTab, e.g. through
// AnswerHostMessage), 1026 with zeros (the host's own command).
//
// Every lookup that fails ends the operation silently. Threads: the GUI thread.

#include <QEvent>
#include <string>

#include "platform/controls/uControls.h"

namespace mv {

class TCoolGrid;

namespace HostMessage {
inline constexpr int TabStep = 1025;      // the user-message base plus 1
inline constexpr int HostCommand = 1026;  // the user-message base plus 2
}  // namespace HostMessage

class THostMessage : public QEvent {
 public:
  static const QEvent::Type kType;
  THostMessage(int message, int64_t wParam, int64_t lParam)
      : QEvent(kType), message(message), wParam(wParam), lParam(lParam) {}
  const int message;
  const int64_t wParam;
  const int64_t lParam;
};

TWinControl* FindViewHost(TControl* control);
// The first direct child of `parent` named `name` exactly; nullptr when `parent` is no windowed
// control or has no such child.
TControl* FindDirectChild(TControl* parent, const std::string& name);
void ToggleDetailsButton(TCoolGrid& grid);
void PostTabStep(TCoolGrid& grid, int step);
void MoveDetailSelectorTab(TControl* control, int step);
void FocusLinkedGrid(TCoolGrid& grid, int step);
void SendHostCommand(TCoolGrid& grid);

// The grid view's keys (all with Ctrl): L toggles the details, Alt+P asks the host's command,
// ";" and "'" move to the main and the detail grid, "[" and "]" step the detail tab. True when
// the key was one of them.
bool HandleViewHostKey(TCoolGrid& grid, int key, Qt::KeyboardModifiers shift);

// What a host does with a message: steps the detail tab for 1025; true when it was a host
// message.
bool AnswerHostMessage(QEvent* event);

}  // namespace mv
