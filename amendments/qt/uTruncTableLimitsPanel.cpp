/*
 * Adds a grid of remaining limits with a show button and a refresh button to the amendments
 * table's view, and takes them off again. Adding creates each control, wraps it in a view
 * registered under a fixed name, places it in a layout area and connects the buttons' clicks.
 * Removing finds the views by those same names, undoes the steps and deletes the widgets last. The
 * views do not own their controls, so removal has to collect the widgets while the views still
 * give access to them.
 */
#include "amendments/qt/uTruncTableLimitsPanel.h"

#include <QPointer>
#include <string>
#include <vector>

#include "amendments/uTruncTableLimits.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/controls/uLayoutControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uLayoutItf.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/framework/uAreaLayoutManager.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"

namespace mv {

namespace {

constexpr const char* kAddPanel = "TAddLimitsGridController";
constexpr const char* kGridView = "CoolGridLimits";
constexpr const char* kShowButton = "buttonLimits";
constexpr const char* kRefreshButton = "buttonRefresh";
constexpr const char* kGridArea = "ОстаткиОбласть";
constexpr const char* kButtonsArea = "ОбластьКнопок";

// The table's view as the panel uses it.
struct TPanelHost {
  // HostOf guarantees the composite and the control. The container may be null, so its users check
  // it.
  ComPtr<ICompositeView> composite;
  ComPtr<ILayoutContainer> container;
  TControl* control = nullptr;
};

// Asks one object for three interfaces. A missing layout container is accepted; a missing
// composite or control raises an error.
TPanelHost HostOf(IParamValues* params) {
  TPanelHost host;
  host.composite = QueryAs<ICompositeView>(params->Get_AsItf("Представление"));
  host.container = QueryAs<ILayoutContainer>(params->Get_AsItf("Представление"));
  auto control = QueryAs<IViewControl>(params->Get_AsItf("Представление"));
  host.control = control ? control->GetControl() : nullptr;
  if (!host.composite || !host.control)
    throw EIllegalArgumentException(kAddPanel, std::string(kAddPanel) + ".Perform: в Представление требуется представление");
  return host;
}

// Under an area layout manager the control is handed to the manager alone; under another manager
// the container takes it as well; without a manager the container alone does. With no container
// the view stays unplaced, but a view that is no layout control is still an error.
void Place(TPanelHost& host, IView& view, const char* area, const char* failure) {
  auto layout = QueryAs<ILayoutControl>(&view);
  if (!layout) throw EBaseException(kAddPanel, failure, "Perform");
  ComPtr<ILayoutManager> manager = host.container ? host.container->Get_LayoutManager() : nullptr;
  if (host.container && !QueryAs<IAreaLayoutManager>(manager)) host.container->AddLayoutControl(layout.Get());
  if (manager) manager->AddLayoutControl(layout.Get(), area);
}

// The counterpart of Place, leaving the manager before the container. A view without a layout
// control is passed over instead of raising, so that the rest of the panel can still be removed.
void Unplace(TPanelHost& host, IView& view) {
  auto layout = QueryAs<ILayoutControl>(&view);
  if (!layout || !host.container) return;
  if (ComPtr<ILayoutManager> manager = host.container->Get_LayoutManager()) manager->RemoveLayoutControl(layout.Get());
  host.container->RemoveLayoutControl(layout.Get());
}

ComPtr<TToolButtonView> AddButton(TPanelHost& host, const char* name, TToolBarButtonStyle style, const char* hint,
                                  int image) {
  // The host may itself be a tool bar, and the button is then created on it. Otherwise the bar is
  // null and the button is given the host's window control as its parent.
  auto* bar = dynamic_cast<TToolBar*>(host.control);
  auto* button = new TToolBarButton(bar);
  if (!bar) button->SetParent(dynamic_cast<TWinControl*>(host.control));
  button->SetStyle(style);
  button->SetHint(QString::fromUtf8(hint));
  button->SetImageIndex(image);
  button->SetName(name);
  auto view = MakeCom<TToolButtonView>(button, false);
  // The name given here is the one RemovePanelView later looks the button up by.
  host.composite->AddView(name, ComPtr<IView>(view));
  Place(host, *view, kButtonsArea, "Не удалось получить интерфейс ILayoutControl от toolButtonView");
  return view;
}

// The widget of a view, kept to be deleted once the view is let go: the panel's views do not own
// their controls, and a control taken off the table's view would stay behind as a window.
QPointer<QWidget> WidgetOf(IView& view) {
  // The guarded pointer turns null if the widget is destroyed in the meantime, and deleting null
  // does nothing, so a widget is not deleted twice.
  auto control = QueryAs<IViewControl>(&view);
  return control && control->GetControl() ? control->GetControl()->Widget() : nullptr;
}

// Removes the child view `name` with the first "Клик" listener of class Listener; answers the
// view's widget.
template <class Listener>
QPointer<QWidget> RemovePanelView(TPanelHost& host, const char* name) {
  // This reference keeps the view alive after the composite drops it, as the layout removal and
  // the widget lookup below still need it. A button that was never added gives null, so removing
  // an absent panel does no harm.
  ComPtr<IView> view = host.composite->GetView(name);
  if (!view) return nullptr;
  if (auto evented = QueryAs<IEventedObject>(view.Get()))
    if (ComPtr<IConnectionPoints> points = evented->Get_ConnectionPoints())
      if (ComPtr<IControllerDelegate> click = points->FindDelegate("Клик"))
        for (const DelegateListener& listener : click->Listeners())
          if (dynamic_cast<Listener*>(listener.controller.Get())) {
            // The loop ends straight after the disconnect, because the list being walked may have
            // changed with it.
            evented->DisconnectController("Клик", listener.controller.Get());
            break;
          }
  host.composite->RemoveView(view.Get());
  Unplace(host, *view);
  return WidgetOf(*view);
}

void ReleaseReference(IParamValues& reference, const char* name) {
  // The object is held before the parameter is cleared, since the parameter may be its last owner.
  // It is finalized after that, so the parameter set never offers a finalized object. A parameter
  // that holds no such object is just set to null.
  ComPtr<IObject> held = QueryAs<IObject>(reference.Get_AsItf(name));
  reference.Set_Value(name, Variant::Null());
  if (held) held->Finalize();
}

}  // namespace

// The state is read from the height of the grid's parent and not kept in a flag: below 2 counts as
// hidden. From height 0 a click restores kLimitsPanelHeight, and the next click brings it back to
// 0. A grid or button of another class, or a grid without a parent, makes the click do nothing.
void TShowHideLimitsGridController::Execute(IParamValues*) {
  auto* grid = dynamic_cast<TCoolGrid*>(grid_->GetControl());
  auto* button = dynamic_cast<TToolBarButton*>(button_->GetControl());
  if (!grid || !button || !grid->Parent()) return;
  TWinControl& parent = *grid->Parent();
  if (parent.Height() < 2) {
    parent.SetBounds(parent.Left(), parent.Top(), parent.Width(), kLimitsPanelHeight);
    // The grid's own width is set again on opening; its position and height are kept.
    grid->SetBounds(grid->Left(), grid->Top(), kLimitsGridWidth, grid->Height());
    button->SetImageIndex(0);
  } else {
    parent.SetBounds(parent.Left(), parent.Top(), parent.Width(), 0);
    button->SetImageIndex(2);
  }
}

// All layers are resolved before the first control is created, so a missing or wrong parameter
// leaves the table's view unchanged.
void TAddLimitsGridController::Execute(IParamValues* params) {
  CheckRequiredParams(kAddPanel, params, {"Представление", "Поправки", "Таблица", "ОбщиеОстатки", "Операции"});
  TPanelHost host = HostOf(params);
  ComPtr<ILayer> requests = RequiredLayerParam(kAddPanel, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(kAddPanel, params, "Таблица");
  ComPtr<ILayer> limits = RequiredLayerParam(kAddPanel, params, "ОбщиеОстатки");
  ComPtr<ILayer> operations = RequiredLayerParam(kAddPanel, params, "Операции");
  auto* grid = new TCoolGrid(dynamic_cast<TWinControl*>(host.control));
  auto gridView = MakeCom<TCoolGridView>(grid, false);
  host.composite->AddView(kGridView, ComPtr<IView>(gridView));
  Place(host, *gridView, kGridArea, "Не удалось получить интерфейс ILayoutControl от cgLimitsView");
  // Hands the grid view back to the caller. Removal later clears a value of the same name in the
  // reference set it is given.
  params->Set_Value("ОстаткиГрид", Variant(ComPtr<IUnknown>(ComPtr<IView>(gridView))));
  // Image 2 is the one the click handler shows for a hidden panel. The handler is given the
  // button's own view while the button's connection keeps the handler, so the two would hold on to
  // each other without the disconnect.
  ComPtr<TToolButtonView> showButton =
      AddButton(host, kShowButton, TToolBarButtonStyle::tbsCheck, "показать/скрыть остатки", 2);
  // The button's own connection keeps the controller; removing the panel disconnects it.
  showButton->ConnectController(
      "Клик", MakeCom<TShowHideLimitsGridController>(ComPtr<IViewControl>(gridView), ComPtr<IViewControl>(showButton)));
  // After this method returns, the manager is reached through the refresh button's controller, so
  // it lives as long as that connection.
  auto manager = MakeCom<TTruncTableLimitManager>(table, requests, limits, operations);
  AddButton(host, kRefreshButton, TToolBarButtonStyle::tbsButton, "обновить остатки", 1)
      ->ConnectController("Клик", MakeCom<TCalcGeneralLimitsController>(ComPtr<ITruncTableLimitManager>(manager)));
}

void TDeleteLimitsGridController::Execute(IParamValues* params) {
  CheckRequiredParams("TDeleteLimitsGridController", params, {"Представление", "СсылкаНаИнтерфейс"});
  // The reference set may turn out to be of another kind; its two values are then left alone and
  // the panel is still removed.
  TPanelHost host = HostOf(params);
  auto reference = QueryAs<IParamValues>(params->Get_AsItf("СсылкаНаИнтерфейс"));
  // The listener class tells each button's own controller from others connected to the same click.
  // The widgets are gathered here and deleted at the end, once the views and the references are
  // released.
  std::vector<QPointer<QWidget>> removed = {RemovePanelView<TShowHideLimitsGridController>(host, kShowButton),
                                            RemovePanelView<TCalcGeneralLimitsController>(host, kRefreshButton)};
  // The panel connects no click controller to the grid, so its view is removed without the
  // listener search.
  if (ComPtr<IView> grid = host.composite->GetView(kGridView)) {
    host.composite->RemoveView(grid.Get());
    Unplace(host, *grid);
    removed.push_back(WidgetOf(*grid));
  }
  if (reference) {
    // The link to the limits is let go before the grid view, and both while the grid's widget
    // still exists.
    ReleaseReference(*reference, "СвязьОбщиеОстатки");
    ReleaseReference(*reference, "ОстаткиГрид");
  }
  // The views are let go: their controls go now, with whatever their handlers hold.
  for (const QPointer<QWidget>& widget : removed) delete widget.data();
}

// One instance of each controller serves all calls, so neither keeps anything about a panel:
// removal finds its parts through the view it is given.
void RegisterTruncTableLimitsPanel() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ДобавитьГрилПоОстаткам", MakeCom<TAddLimitsGridController>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.УдалитьОбщиеОстатки", MakeCom<TDeleteLimitsGridController>());
}

}  // namespace mv
