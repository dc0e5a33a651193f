/*
 * Runs a layer view as a modal dialog and returns the button result. ShowLayer builds the window,
 * buttons and view on each call, binds the layer, waits for the user and unbinds before the window
 * is destroyed; ShowModal is the same with no view options.
 */
#include "ui/layer/forms/uLayerResultForm.h"

#include <memory>

#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv {

namespace {

TButton* ModalButton(TWinControl* parent, const char* name, const char* caption, int result, int left) {
  auto* button = new TButton(parent);
  button->SetName(name);
  button->SetCaption(QString::fromUtf8(caption));
  button->SetModalResult(result);
  // Enter triggers the OK button and Escape the cancel button.
  button->SetDefault(result == mrOk);
  button->SetCancel(result == mrCancel);
  button->SetBounds(left, 8, 75, 25);
  return button;
}

}  // namespace

int32_t TLayerResultForm::ShowModal(const std::string& caption, ILayer* layer, bool singleRecord) {
  return ShowLayer(caption, layer, 0, singleRecord);
}

int32_t TLayerResultForm::ShowLayer(const std::string& caption, ILayer* layer, uint8_t options, bool singleRecord) {
  auto* shown = new TForm();
  std::unique_ptr<QWidget> window(shown->Widget());  // the form and its controls die with it
  shown->SetCaption(QString::fromStdString(caption));
  shown->SetPosition(TPosition::poScreenCenter);
  shown->SetBounds(0, 0, 900, 420);
  auto* buttons = new TPanel(shown);
  buttons->SetName("pButtons");
  buttons->SetBevelOuter(TBevelCut::bvNone);
  buttons->SetAlign(TAlign::alBottom);
  buttons->SetBounds(0, 0, 900, 41);
  // Each button carries its own result, so one handler serves both by copying it to the form.
  for (TButton* button : {ModalButton(buttons, "bbOk", "OK", mrOk, 8), ModalButton(buttons, "bbCancel", "Отмена", mrCancel, 88)})
    button->OnClick = [shown](TControl& clicked) { shown->SetModalResult(static_cast<TButton&>(clicked).ModalResult()); };
  auto* view = new TfLayerView();
  view->PlaceOn(shown);
  view->SetLayer(ComPtr<ILayer>(layer), options);
  if (singleRecord) {
    view->cgLayerView->SetSingleRecordView(true);
    // The mode was set on the grid directly, so the toolbar button has to be brought in line.
    view->gtbRotation->SyncWithGrid();
  }
  int32_t result = mrCancel;
  try {
    result = shown->ShowModal();
  } catch (...) {
    // The layer is released on this path too, while the view still exists, before the exception
    // goes on to the caller.
    view->SetLayer(nullptr, 0);
    throw;
  }
  view->SetLayer(nullptr, 0);
  return result;
}

}  // namespace mv
