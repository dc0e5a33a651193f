/*
 * Hides tool bar buttons by name and manages a grid's button for resetting filters. Each
 * controller checks its parameters, resolves views to controls through ControlOfParam and narrows
 * them to the expected class with Typed, so a wrong view fails before anything is changed.
 * TButtonResetFilter prepares the button and leaves it hidden; TButtonVisibleResetFilter then sets
 * its visibility from the state of the grid's columns at the moment it runs.
 */
#include "ui/layer/registration/uToolButtonControllers.h"

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uTransliterate.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/paint/uPictureLists.h"

namespace mv {

namespace {

// The control of the view under `name`; nullptr when the value is no view or the view has lost
// its control.
TControl* ControlOfParam(IParamValues* params, const char* name) {
  const Variant value = params->Get_Value(name);
  auto view = value.IsUnknown() ? value.AsInterface<IViewControl>() : ComPtr<IViewControl>();
  return view ? view->GetControl() : nullptr;
}

// A null control fails the cast too and raises the invalid-cast error with an empty source class
// name, so callers may pass the result of ControlOfParam unchecked.
template <class T>
T& Typed(TControl* control, const char* className) {
  auto* typed = dynamic_cast<T*>(control);
  if (!typed) RaiseInvalidCast(control ? control->ClassName() : "", className);
  return *typed;
}

// Text made only of blanks is trimmed away and does not count as a filter.
bool HasTitleFilter(TCoolGrid& grid) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i)
    if (!TrimView(columns.Column(i).filterText).empty()) return true;
  return false;
}

}  // namespace

void TUnVisibleButtons::Execute(IParamValues* params) {
  CheckRequiredParams("TUnVisibleButtons", params, {"Представление", "Имена"});
  TControl* control = ControlOfParam(params, "Представление");
  // Checked before Typed, which would otherwise report a missing control as an invalid cast.
  if (!control) throw EBaseException("TUnVisibleButtons", "Невозможно получить панель инструментов", "Execute");
  auto& bar = Typed<TToolBar>(control, "TToolBar");
  const std::vector<TControl*> buttons = bar.Controls();
  for (const std::string& name : ReadCommaList(params->Get_AsString("Имена"))) {
    const std::string componentName = TransliterateText(name);
    // Both the class and the name must match, so another kind of control that bears the same name
    // is passed over and stays visible.
    const auto found = std::ranges::find_if(buttons, [&](TControl* button) {
      return dynamic_cast<TToolBarButton*>(button) && button->Name() == componentName;
    });
    if (found != buttons.end()) (*found)->SetVisible(false);
  }
}

void TButtonResetFilter::Execute(IParamValues* params) {
  CheckRequiredParams("TButtonResetFilter", params, {"Грид", "Кнопка"});
  auto& grid = Typed<TCoolGrid>(ControlOfParam(params, "Грид"), "TCoolGrid");
  auto& button = Typed<TGridToolButton>(ControlOfParam(params, "Кнопка"), "TGridToolButton");
  auto pictures = CreateObjectAs<IPictureResource>(kGridButtonPictures);
  // An empty result is turned into an error here, before the grid or the button has been touched.
  if (!pictures) throw EClassNotSupported(kGridButtonPictures);
  grid.SetButtonImages(pictures->Images());
  button.SetImageIndex(0);
  button.SetVisible(false);
  // The layout interfaces are asked of the views themselves, not of the controls resolved above,
  // so both parameters are read again.
  auto container = params->Get_Value("Грид").AsInterface<ILayoutContainer>();
  auto control = params->Get_Value("Кнопка").AsInterface<ILayoutControl>();
  if (!container || !control) RaiseInvalidCast("IView", "ILayoutContainer");
  container->AddLayoutControl(control.Get());
  button.RefreshImage();
}

void TButtonVisibleResetFilter::Execute(IParamValues* params) {
  CheckRequiredParams("TButtonVisibleResetFilter", params, {"Грид", "Кнопка"});
  auto& grid = Typed<TCoolGrid>(ControlOfParam(params, "Грид"), "TCoolGrid");
  // Nothing is subscribed to here: the visibility reflects the filters at this call, and the
  // controller has to run again after they change.
  Typed<TGridToolButton>(ControlOfParam(params, "Кнопка"), "TGridToolButton").SetVisible(HasTitleFilter(grid));
}

}  // namespace mv
