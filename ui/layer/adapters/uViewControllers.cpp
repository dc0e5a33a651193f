/*
 * Runs single actions on views handed in as parameters, keeping no state between calls. Each
 * Execute checks its required parameters, then reaches the view in one of two ways: through its
 * property interface, setting or reading a value by name, or through the control behind it,
 * calling that directly. A view of the wrong kind usually raises an error from the shared helpers,
 * while an action that has nothing to act on returns quietly. Only the record count writes a
 * result back into the parameters.
 */
#include "ui/layer/adapters/uViewControllers.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/controls/uTreeView.h"
#include "platform/zelmar5/qt/uBlockTree.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"

namespace mv {

namespace {

// An optional parameter passed as null or empty counts as not given. The presence test comes
// first, so the value is read only when it exists.
bool PresentAndNotNull(IParamValues* params, const char* name) {
  return params->HasValue(name) && !params->Get_Value(name).IsNullOrEmpty();
}

}  // namespace

// Works on the grid with its flat view switched off and puts the saved setting back last, once
// data, sorting, grouping and columns are gone. The editor is closed while the data is still
// attached.
void TDisconnectGridFromData::Execute(IParamValues* params) {
  CheckRequiredParams("TDisconnectGridFromData", params, {"Грид"});
  auto view = params->Get_Value("Грид").AsInterface<IViewControl>();
  auto* grid = view ? dynamic_cast<TCoolGrid*>(view->GetControl()) : nullptr;
  // A value that is no view, or a view of another control, ends the action silently here, unlike
  // ControlOfView, which raises an error.
  if (!grid) return;
  // The scope object lasts to the end of the method, so the grid stays parked until after its flat
  // view is restored.
  TFictiveParentScope parked(grid);
  const bool flat = grid->GetPlaneView();
  grid->SetPlaneView(false);
  grid->ResetPlaneView();
  grid->HideEditor();
  ViewParamAs<IObjectPropsAccessor>(params, "Грид", "IObjectPropsAccessor")->SetPropValue("Dataset", Variant(0));
  grid->SetSortedColumns({});
  grid->GroupingFields().clear();
  grid->GetActiveColumns().Clear();
  grid->SetPlaneView(flat);
}

void TGetGridRecordCount::Execute(IParamValues* params) {
  CheckRequiredParams("TGetGridRecordCount", params, {"Грид"});
  auto view = ViewParamAs<IObjectPropsAccessor>(params, "Грид", "IObjectPropsAccessor");
  // A missing handle reads as 0, and a handle that leads to no TStaticSet gives null; both report
  // -1, which keeps "no data" apart from an empty set's 0.
  auto* set = ResolveHandleAs<TStaticSet>(view->GetPropValue("Dataset").AsInt64Or(0));
  params->Set_AsInteger("ЧислоЗаписей", set ? set->RecordCount() : -1);
}

void TGridCheckModifyStatus::Execute(IParamValues* params) {
  CheckRequiredParams("TGridCheckModifyStatus", params, {"Грид"});
  TCoolGrid* grid = ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  if (!grid->OnModifyStatus) return;
  // One variable serves both calls, so the second hook call starts from whatever the first left in
  // it. The final value is not passed on.
  int status = 0;
  grid->OnModifyStatus(*grid, 0, status);
  grid->OnModifyStatus(*grid, 1, status);
}

void TToolButtonClick::Execute(IParamValues* params) {
  CheckRequiredParams("TToolButtonClick", params, {"Кнопка"});
  // Only an explicit false stops the click; an absent or null "Нажать" lets it through.
  if (PresentAndNotNull(params, "Нажать") && !params->Get_Value("Нажать").AsBool()) return;
  TToolBarButton* button = ControlOfView<TToolBarButton>(params, "Кнопка", "TToolButton");
  // The state is set before the handler runs, so the handler already sees the new value. For a
  // button of any other style "Нажата" is ignored.
  if (PresentAndNotNull(params, "Нажата") && button->Style() == TToolBarButtonStyle::tbsCheck)
    button->SetDown(params->Get_Value("Нажата").AsBool());
  // The click handler runs as on a user's click, without toggling the state set above.
  if (button->OnClick) button->OnClick(*button);
}

void TSetTextToStatusPanel::Execute(IParamValues* params) {
  CheckRequiredParams("TSetTextToStatusPanel", params, {"ПанельСтатуса", "Текст"});
  // Without a given index the text goes to panel 0. The index becomes the name of the item and the
  // text its value.
  const int panel = PresentAndNotNull(params, "ИндексПанели") ? params->Get_AsInteger("ИндексПанели") : 0;
  // Quoted, the item keeps its blanks and commas when the view reads it as comma text.
  const std::string item = NamedCommaText({{std::to_string(panel), params->Get_AsString("Текст")}});
  ViewParamAs<IObjectPropsAccessor>(params, "ПанельСтатуса", "IObjectPropsAccessor")
      ->SetPropValue("ТекстПанелей", Variant(item));
}

void TCrystalTurnOn::Execute(IParamValues* params) {
  CheckRequiredParams("TCrystalTurnOn", params, {"Кнопка"});
  // Set through the view's property, so the parameter needs only a view with that interface and no
  // particular control class.
  ViewParamAs<IObjectPropsAccessor>(params, "Кнопка", "IObjectPropsAccessor")->SetPropValue("ЕстьИзменения", Variant(true));
}

void TCrystalTurnOff::Execute(IParamValues* params) {
  CheckRequiredParams("TCrystalTurnOff", params, {"Кнопка"});
  ViewParamAs<IObjectPropsAccessor>(params, "Кнопка", "IObjectPropsAccessor")->SetPropValue("ЕстьИзменения", Variant(false));
}

void TDisconnectNavigatorFromData::Execute(IParamValues* params) {
  CheckRequiredParams("TDisconnectNavigatorFromData", params, {"Навигатор"});
  // Handle 0 stands for no dataset, as in the grid's disconnection above.
  ViewParamAs<IObjectPropsAccessor>(params, "Навигатор", "IObjectPropsAccessor")->SetPropValue("Dataset", Variant(0));
}

void TClearBlockTree::Execute(IParamValues* params) {
  CheckRequiredParams("TClearBlockTree", params, {"Блоки"});
  ControlOfView<TBlockTree>(params, "Блоки", "TBlockTree")->Clear();
}

void TClearTreeView::Execute(IParamValues* params) {
  CheckRequiredParams("TClearTreeView", params, {"Дерево"});
  ControlOfView<TTreeView>(params, "Дерево", "TTreeView")->Clear();
}

void TAddTabInTabControl::Execute(IParamValues* params) {
  CheckRequiredParams("TAddTabInTabControl", params, {"ПанельЗакладок", "ИмяЗакладки"});
  TTabControl* tabs = ControlOfView<TTabControl>(params, "ПанельЗакладок", "TTabControl");
  const QString name = QString::fromStdString(params->Get_AsString("ИмяЗакладки"));
  // Tested before "Объект" is looked at, so a repeated name leaves the existing tab and the object
  // it carries unchanged.
  if (!tabs->Parent() || tabs->IndexOfTab(name) >= 0) return;
  int32_t object = 0;
  if (PresentAndNotNull(params, "Объект")) {
    // The tab keeps the object's handle, not the object: it reads 0 once the object is gone.
    auto* owner = dynamic_cast<HandleOwner*>(params->Get_Value("Объект").AsUnknown().Get());
    // An object that owns no handle gives 0, the same as when none was passed; the tab is still
    // added.
    object = owner ? owner->ObjectHandle() : 0;
  }
  tabs->AddTab(name, object);
}

void THighLightItemTabControl::Execute(IParamValues* params) {
  CheckRequiredParams("THighLightItemTabControl", params, {"ПанельЗакладок", "Подсветка"});
  TTabControl* tabs = ControlOfView<TTabControl>(params, "ПанельЗакладок", "TTabControl");
  int tab = tabs->TabIndex();
  if (PresentAndNotNull(params, "ИндексЗакладки")) {
    const int asked = params->Get_AsInteger("ИндексЗакладки");
    // With three tabs, an asked index of 5 or -1 fails this test and the current tab is used
    // instead.
    if (asked >= 0 && asked < tabs->TabCount()) tab = asked;
  }
  tabs->HighlightTab(tab, params->Get_Value("Подсветка").AsBool());
}

}  // namespace mv
