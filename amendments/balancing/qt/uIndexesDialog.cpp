/*
 * Asks for three whole numbers in a modal dialog and stores them as named property rows of the
 * current operation. The controller checks its parameter and hands the list to
 * ShowIndexInputDialog, which shows the form, converts the texts and then writes them through
 * WriteProperty. Leaving the dialog without OK raises an exception, so a caller's later steps do
 * not run.
 */
#include "amendments/balancing/qt/uIndexesDialog.h"

#include <memory>
#include <string>
#include <vector>

#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/controls/uOwnedForm.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kName = "TShowIndexesFormController";
// The order matches indexEdits: the first edit goes to "Индекс", the second to "Индекс1", the
// third to "Индекс2".
constexpr const char* kIndexNames[] = {"Индекс", "Индекс1", "Индекс2"};

// Looking the row up by name first makes a repeated input change the existing row instead of
// adding a duplicate.
void WriteProperty(TStaticSet& properties, const char* name, int64_t value) {
  if (properties.Locate("Имя", Variant(name))) {
    properties.Edit();
  } else {
    properties.Append();
    properties.FieldByName("Имя").SetAsString(name);
  }
  properties.FieldByName("Значение").SetAsInteger(value);
  properties.Post();
}

}  // namespace

TIndexesForm::TIndexesForm() {
  SetCaption("Заполение имени операции");
  SetPosition(TPosition::poScreenCenter);
  Widget()->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Widget()->setFixedSize(200, 67);
  // With a height of 21 the edits end at 21, 44 and 66, just inside the form's 67 pixels.
  const int tops[] = {0, 23, 45};
  for (int i = 0; i < 3; ++i) {
    indexEdits[i] = new TEdit(this);
    indexEdits[i]->SetName(std::string("Edit") + std::to_string(i + 1));
    indexEdits[i]->SetBounds(0, tops[i], 60, 21);
  }
  okButton = new TButton(this);
  okButton->SetBounds(80, 8, 75, 25);
  okButton->SetCaption("OK");
  okButton->SetModalResult(mrOk);
  okButton->OnClick = [this](TControl&) { SetModalResult(mrOk); };
  okButton->SetDefault(true);
  cancelButton = new TButton(this);
  cancelButton->SetBounds(80, 34, 75, 25);
  cancelButton->SetCaption("Cancel");
  cancelButton->SetModalResult(mrCancel);
  cancelButton->OnClick = [this](TControl&) { SetModalResult(mrCancel); };
  cancelButton->SetCancel(true);
}

void ShowIndexInputDialog(ILayer& operations) {
  auto form = MakeOwnedForm<TIndexesForm>();
  // Closing the window by its title button counts as a refusal too, since only mrOk passes.
  if (form->ShowModal() != mrOk) {
    operations.GetData()->CancelUpdates();
    throw EBaseException(kName, kIndexesCancelled);
  }
  // Every text is read before anything is written, so a wrong one leaves the properties as they were.
  std::vector<int64_t> values;
  for (TEdit* edit : form->indexEdits) values.push_back(WholeNumberOf(kName, Trim(edit->Text().toStdString())));
  TStaticSet& properties = *operations.GetDetail("Свойства", false, false)->GetData();
  for (size_t i = 0; i < values.size(); ++i) WriteProperty(properties, kIndexNames[i], values[i]);
}

void TShowIndexesFormController::Execute(IParamValues* params) {
  CheckRequiredParams(kName, params, {"СписокОпераций"});
  ShowIndexInputDialog(*RequiredLayerParam(kName, params, "СписокОпераций"));
}

}  // namespace mv
