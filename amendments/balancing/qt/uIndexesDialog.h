#pragma once
// Asking the indexes of an operation: "РеестрПоправок.ТаблицаБалансировкиПоправок.ПоказатьФормуВводаДляИндексации"
// (TShowIndexesFormController), parameter "СписокОпераций" (required: the operations list, on the
// operation). The dialog "Заполение имени операции" has three edits and OK / Cancel. Confirmed,
// the current operation's properties ("Свойства") get the rows "Индекс", "Индекс1" and "Индекс2"
// with the whole numbers typed (a row of that "Имя" is changed, else one is added). Not confirmed,
// the operations list's pending changes are dropped and it raises kIndexesCancelled.
//
// The dialog is a TForm: its modal show goes through the installed modal runner. Threads: the GUI
// thread. Errors: CheckRequiredParams's; kIndexesCancelled; a text that is no whole number
// (nothing is written then).

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

struct ILayer;

inline constexpr const char* kShowIndexesFormName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ПоказатьФормуВводаДляИндексации";
inline constexpr const char* kIndexesCancelled = "Индексы  не былии введены, создание операции отменено";

class TIndexesForm : public TForm {
 public:
  TIndexesForm();
  TEdit* indexEdits[3];
  TButton* okButton;
  TButton* cancelButton;
};

// Shows the dialog and writes what it answers into the list's current operation, as above.
void ShowIndexInputDialog(ILayer& operations);

class TShowIndexesFormController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
