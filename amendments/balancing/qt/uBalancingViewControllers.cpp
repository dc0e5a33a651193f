/*
 * Builds the basis-type tabs of the balancing screen, connects the screen to the manager of the
 * chosen tab, and shows or hides its panes. The first two steps are linked by the number stored in
 * each tab: TPrepareTruncBalanceViewController writes it from the enumeration and
 * TConnectViewToTruncBalMan reads it to pick the model, so the tabs have to be prepared before
 * connecting. The other two controllers apply a tool button's state to the controls.
 */
#include "amendments/balancing/qt/uBalancingViewControllers.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "ui/layer/adapters/uViewControllers.h"
#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uEnumStore.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/framework/uSplitPane.h"
#include "ui/framework/uSplitPanel.h"
#include "ui/layer/forms/uTruncTableOperationForm.h"

namespace mv {

namespace {

constexpr const char* kManagerByBasisType[] = {"Расходы", "Доходы", "Источники"};
// Passed on when the screen has them; the required ones are kConnectViewParams.
constexpr const char* kOptionalBinds[] = {"АспектГруппировки", "СвязьОбщиеОстаткиСБазисом", "СвязьОстаткиПоЛимитамСБазисом"};

bool ButtonDown(IParamValues* params) {
  return (*ControlOfView<TToolBarButton>(params, "Кнопка", "TToolButton")).Down();
}

// Whether the collapse button of the pane points the way that opening (`show`) would press it:
// showing presses a button pointing up or left, hiding one pointing down or right.
bool PressWanted(TSplitButtonType vector, bool show) {
  if (show) return vector == TSplitButtonType::sbtTop || vector == TSplitButtonType::sbtLeft;
  return vector == TSplitButtonType::sbtBottom || vector == TSplitButtonType::sbtRight;
}

// Sends the bar the mouse events of a click at the centre of its button: Left 100 and Width 9 give
// x = 104.5. sendEvent delivers at once, so events on the stack are enough. The release names no
// held buttons, since by then none is down.
void PressAndRelease(TSplitPanel& bar) {
  TSplitButton& button = bar.SplitButton();
  const QPointF at(button.Left() + button.Width() / 2.0, button.Top() + button.Height() / 2.0);
  const QPointF global = bar.Widget()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar.Widget(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar.Widget(), &release);
}

}  // namespace

void OpenOrCollapseSplitPaneOf(TControl& control, bool show) {
  TControl* parent = control.Parent();
  // The grandparent is tried first, for a control on a panel inside the pane; a control placed
  // straight in the pane is found by the second cast. Without a parent both casts give null and
  // nothing happens.
  auto* pane = dynamic_cast<TSplitPane*>(parent ? parent->Parent() : nullptr);
  if (!pane) pane = dynamic_cast<TSplitPane*>(parent);
  if (!pane) return;
  TSplitPanel& bar = pane->Splitter();
  if (PressWanted(bar.SplitButton().Vector(), show)) PressAndRelease(bar);
}

void TPrepareTruncBalanceViewController::Execute(IParamValues* params) {
  CheckRequiredParams(kPrepareBalancingViewName, params, {"ПанельЗакладок"});
  auto& tabs = (*ControlOfView<TTabControl>(params, "ПанельЗакладок", "TTabControl"));
  std::unique_ptr<TStaticSet> values =
      RequiredLayersManager(kPrepareBalancingViewName)->GetEnumStore().GetEnumValuesByName(kBasisTypeEnumeration);
  // The loop counts positions in this order, so it must be set before First.
  values->SetIndexFieldNames("Val");
  int position = 0;
  for (values->First(); !values->Eof(); values->Next(), ++position) {
    const QString text = QString::fromStdString(values->FieldByName("Name").AsString());
    // A tab already there keeps its data, but position still moves on, so its value keeps its
    // place in the count.
    if (tabs.IndexOfTab(text) >= 0) continue;
    const int tab = tabs.AddTab(text);
    // With an unrelated tab X present, the first value moves to 0 and the second to 1, leaving X
    // behind them. The min matters when two values share a text: position then runs ahead of the
    // number of tabs, and the last index is taken.
    tabs.Tabs()->moveTab(tab, std::min(position, tabs.TabCount() - 1));
    // A number, not an object's handle.
    tabs.Tabs()->setTabData(std::min(position, tabs.TabCount() - 1), static_cast<qlonglong>(values->FieldByName("Val").AsInteger()));
  }
  tabs.SetTabSize(kBasisTabWidth, tabs.TabHeight());
}

void TConnectViewToTruncBalMan::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectViewToManagerName, params,
                      {"ПанельЗакладок", "Расходы", "Доходы", "Источники", "Связь", "Представление", "СвязьБазис",
                       "СвязьСпискаОпераций", "СвязьДанныеОперации", "СвязьДанныеОперацийСБазисом", "Операции",
                       "СвязьМодельСоСписком", "ПодТипыОпераций", "СхемаБоковыхКартинок"});
  auto& tabs = (*ControlOfView<TTabControl>(params, "ПанельЗакладок", "TTabControl"));
  // The stored number decides, not the tab's place: with the expenses tab removed, the revenue tab
  // stands at 0 but still holds 1 and so gives "Доходы".
  const int32_t basisType = tabs.TabObject(tabs.TabIndex());
  const char* model = basisType >= 0 && basisType < 3 ? kManagerByBasisType[basisType] : kManagerByBasisType[0];
  auto bind = SupportsOrRaise<IObjectsBind>(params->Get_AsItf("Связь").Get(), "IObjectsBind");
  bind->Set_Obj("Модель", SupportsOrRaise<IObject>(params->Get_AsItf(model).Get(), "IObject"));
  // The tab panel has already served to choose the model and "Связь" is the bind itself, so
  // neither goes in. All three managers do, besides the one set as "Модель".
  for (const char* name : kConnectViewParams)
    if (std::string_view(name) != "ПанельЗакладок" && std::string_view(name) != "Связь")
      bind->Set_Obj(name, SupportsOrRaise<IObject>(params->Get_AsItf(name).Get(), "IObject"));
  for (const char* name : kOptionalBinds)
    if (params->HasValue(name) && !params->Get_Value(name).IsNullOrEmpty())
      bind->Set_Obj(name, SupportsOrRaise<IObject>(params->Get_AsItf(name).Get(), "IObject"));
  bind->Connect();
}

void TShowOpersListController::Execute(IParamValues* params) {
  CheckRequiredParams(kShowOpersListName, params, {"Кнопка", "СписокОпераций", "ДанныеОпераций"});
  const bool shown = ButtonDown(params);
  auto& form = (*ControlOfView<TTruncTableOperationForm>(params, "СписокОпераций", "TTruncTableOperationForm"));
  TControl& data = (*ControlOfView<TControl>(params, "ДанныеОпераций", "TControl"));
  form.SetVisible(shown);
  if (TControl* panel = data.Parent()) panel->SetVisible(shown);
  OpenOrCollapseSplitPaneOf(data, shown);
  OpenOrCollapseSplitPaneOf(form, shown);
}

void TShowHiddenBalanceTableController::Execute(IParamValues* params) {
  CheckRequiredParams(kShowBalancesName, params, {"Кнопка", "Представление"});
  // The view follows the button's state instead of toggling, so a second run with the same state
  // changes nothing.
  const bool shown = ButtonDown(params);
  (*ControlOfView<TControl>(params, "Представление", "TControl")).SetVisible(shown);
}

}  // namespace mv
