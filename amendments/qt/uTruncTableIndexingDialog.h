#pragma once
// Adding an indexing operation to the amendments table: the user names it and gives a percentage
// per field that may be indexed.
//
//   "РеестрПоправок.ТаблицаПоправок.ДобавитьОперациюИндексации" (TAppendIndexingOperationInTruncTable):
//       "Поправки", "ОписанияОпераций", "Таблица" (layers), "ИмяПоля" (the focused column),
//       "СписокПолейИндексации" (the fields that may be indexed), "Грид" (the table's grid view).
//       Stores the operation (type 2, sub-type 2) last in the request of the column's block, with
//       one "Свойства" row per indexed field ("Имя", "Значение"), and answers "Результат" true,
//       "ЗаявкаИД" and "ОперИД". A column outside every operation, or of a request closed to new
//       operations, ends it quietly with "Результат" false. Raises "Нет выделенных записей,
//       создание операции индексации отменено" without selected lines and "Добавление операции
//       отменено: не указано имя операции." when the dialog is cancelled or left without a name.
//
// The dialog is a TForm: its modal show goes through the installed modal runner. Threads: the GUI
// thread.

#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"

namespace mv {

// "Введите имя операции и проценты индексации": the name and, per field (tab: its name, caption:
// its label), a percentage starting at "0".
class TIndexingForm : public TForm {
 public:
  explicit TIndexingForm(const std::vector<std::pair<std::string, std::string>>& fields);
  TEdit* nameEdit;  // "OpEdit"
  TParamsObjectInspector* inspector;  // "POI"
  TButton* okButton;
  TButton* cancelButton;
  // The percentages as the user left them: field name and value text, in field order.
  std::vector<std::pair<std::string, std::string>> Percentages() const;
};

class TAppendIndexingOperationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterTruncTableIndexingDialog();

}  // namespace mv
