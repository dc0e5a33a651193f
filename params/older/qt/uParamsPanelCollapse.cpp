/*
 * Toggles the width of a panel between a narrow strip and its former size. The view argument leads
 * to the tab control and the tab control's parent is the panel to resize; the panel's tag carries
 * the former width from one call to the next.
 */
#include "params/older/qt/uParamsPanelCollapse.h"

#include "params/newer/uParamControllerProtocol.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"

namespace mv {

namespace {

constexpr int kCollapsedWidth = 24;

template <class T>
T& ControlOfClass(TControl* control, const char* className) {
  auto* typed = dynamic_cast<T*>(control);
  // A null control also lands here, since dynamic_cast of null gives null; hence the "nil" text.
  if (!typed) RaiseInvalidCast(control ? control->ClassName() : "nil", className);
  return *typed;
}

}  // namespace

void TSetHiddenParamsViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПанельЗакладок"});
  ComPtr<IViewControl> view = InterfaceArgument<IViewControl>(params, "ПанельЗакладок", "представлением", ClassName());
  auto& tabs = ControlOfClass<TTabControl>(view->GetControl(), "TTabControl");
  auto& panel = ControlOfClass<TPanel>(tabs.Parent(), "TPanel");
  const QRect bounds = panel.BoundsRect();
  int width = kCollapsedWidth;
  // A panel 300 wide stores 300 and shrinks to 24; the next call finds 24 and sets 300 again.
  if (bounds.width() <= kCollapsedWidth) width = static_cast<int>(panel.Tag());
  else panel.SetTag(bounds.width());
  panel.SetBounds(bounds.left(), bounds.top(), width, bounds.height());
}

}  // namespace mv
