/*
 * Opens and collapses vertical split panes around a view by simulating a mouse click on the button
 * of the pane's bar. Both entry points take the view's control, walk up its parents for panes
 * whose button points the wanted way, and finish in ClickCollapseButton. One weighs the height of
 * a table's rows against the control's height and may click several panes, nearest first. The
 * other clicks at most one pane, the outermost.
 */
#include "ui/layer/registration/uSplitPaneControllers.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uControlView.h"
#include "ui/framework/uSplitPane.h"

namespace mv {

namespace {

constexpr int kLowDetailHeight = 120;
constexpr int kOpenedPaneHeight = 180;
constexpr int kEditorMargin = 65;

TControl* ControlOfView(IUnknown* view, const char* message, const char* method) {
  auto control = QueryAs<IViewControl>(view);
  if (!control) throw EBaseException("TCollapseParentSplitsIfNeeded", message, method);
  return control->GetControl();
}

// The vertical split panes holding `control`, nearest first, whose button points `way`.
std::vector<TSplitPane*> VerticalPanesAbove(TControl* control, TSplitButtonType way) {
  std::vector<TSplitPane*> panes;
  // The walk begins at `control` itself, so a control that is a matching pane comes first in the
  // result.
  for (TControl* at = control; at; at = at->Parent())
    if (auto* pane = dynamic_cast<TSplitPane*>(at))
      if (pane->Kind() == TSplitPane::VerticalKind() && pane->Splitter().SplitButton().Vector() == way)
        panes.push_back(pane);
  return panes;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  // On release the left button is still the one that changed but is no longer held, so the set of
  // pressed buttons is empty.
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

void ClickCollapseButton(TSplitPane& pane) {
  TSplitPanel& bar = pane.Splitter();
  TSplitButton& button = bar.SplitButton();
  // The button's centre in the bar's coordinates, since the bar's widget receives the events: Left
  // 100 and Width 50 give x = 125.
  const QPoint at(button.Left() + button.Width() / 2, button.Top() + button.Height() / 2);
  SendMouse(bar.Widget(), QEvent::MouseButtonPress, at);
  SendMouse(bar.Widget(), QEvent::MouseButtonRelease, at);
}

void OpenCollapsedItemsIfPossible(IView* view) {
  TControl* control = ControlOfView(view, "Не удалось получить интерфейс IViewControl у представления",
                                    "OpenCollapsedItemsIfPossible");
  auto owner = QueryAs<ICompositeView>(view);
  auto editor = owner ? QueryAs<ICompositeView>(owner->GetView("РедакторТаблицы").Get()) : ComPtr<ICompositeView>();
  auto gridView = editor ? QueryAs<IViewControl>(editor->GetView("Грид").Get()) : ComPtr<IViewControl>();
  auto* grid = gridView ? dynamic_cast<TCoolGrid*>(gridView->GetControl()) : nullptr;
  if (!grid) return;
  TStaticSet* data = grid->GetActiveDataSet();
  // A grid without a data set counts as having no rows, which leaves the whole height as room.
  const int rowsHeight = (data ? data->RecordCount() : 0) * grid->GetRowHeight();
  const int height = control->Height();
  if (rowsHeight + 40 >= height + 20) return;
  // Only whole steps count: height 600 with 10 rows of 20 leaves 600 - 200 - 65 = 335, and 335 /
  // 180 gives 1 pane.
  const int room = (height - rowsHeight - kEditorMargin) / kOpenedPaneHeight;
  // This also protects the cast to size_t below: a negative count would become huge and every pane
  // found would be clicked.
  if (room <= 0) return;
  std::vector<TSplitPane*> panes = VerticalPanesAbove(control, TSplitButtonType::sbtBottom);
  panes.resize(std::min(panes.size(), static_cast<size_t>(room)));
  for (TSplitPane* pane : panes) ClickCollapseButton(*pane);
}

void TCollapseParentSplitsIfNeeded::Execute(IParamValues* params) {
  CheckRequiredParams("TCollapseParentSplitsIfNeeded", params, {"ПредставлениеДетали"});
  const Variant detail = params->Get_Value("ПредставлениеДетали");
  if (detail.IsNullOrEmpty()) return;
  TControl* control = ControlOfView(detail.AsUnknown().Get(),
                                    "Не удалось получить интерфейс IViewControl у представления детали", "Perform");
  if (control->Height() >= kLowDetailHeight) return;
  // Starting from the parent leaves out the detail's own control, even when that is a split pane
  // itself.
  std::vector<TSplitPane*> panes = VerticalPanesAbove(control->Parent(), TSplitButtonType::sbtTop);
  if (!panes.empty()) ClickCollapseButton(*panes.back());
}

}  // namespace mv
