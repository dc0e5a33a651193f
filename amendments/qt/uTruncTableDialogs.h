#pragma once
// The dialogs of the amendments table, built in code; a cancellation is an exception whose message
// the caller shows.
//
//   "РеестрПоправок.ТаблицаПоправок.ИнициализироватьДиалогДобавлениеПоправки"
//       (TInitFormAppendModificationInTruncTable): no parameters. Asks for a new request ("Создание
//       заявки": its reason, its first operation's name, its personal account as "###.##.###.#")
//       and writes "ЛСЗаявки" (the account code, checked against "Платформа.СправочникЛицевыхСчетов"),
//       "СписокПоправок" ("2": one addition), "ИмяПоправки" and "ИмяОперации". Raises "Создание
//       заявки отменено." when not confirmed, "Создание заявки отменено: не указано имя
//       заявки."/"… имя операции." for an empty name, "Лицевой счет с кодом <code> отсутствует в
//       справочнике" for an unknown account; "ЛСЗаявки" and "СписокПоправок" are written before the
//       names are checked.
//   "РеестрПоправок.ТаблицаПоправок.ЗапроситьПодтверждениеДействийПользователей"
//       (TRequestUserAgreementController): "Таблица". With pending changes in the table asks
//       whether to go on and loses them ("Результат" true) or raises "Сохраните данные и повторите
//       прерванную операцию."; without them shows and writes nothing.
// RegisterTruncTableDialogs also makes the operation-name dialog the asker of the command that
// adds an operation.
//
// Every window is a TForm: its modal show goes through the installed modal runner
// (SetModalRunner), which is how tests answer it. Threads: the GUI thread.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kAccountMask = "###.##.###.#";
inline constexpr const char* kAccountTemplate = "000.00.000.0";

// The account code a masked text writes: the dots dropped, blanks read as zeros. Anything but
// digits left raises EIllegalArgumentException "Лицевой счет заявки: "<text>" не является целым
// числом".
int64_t AccountCodeOfMaskText(const std::string& text);

// "Создание заявки".
class TAppendModificationForm : public TForm {
 public:
  TAppendModificationForm();
  TEdit* reasonEdit;     // "ZaEdit"
  TEdit* operationEdit;  // "OpEdit"
  TEdit* accountEdit;    // "facEdit", masked
  TButton* chooseButton;  // "...": the accounts handbook
  TButton* okButton;
  TButton* cancelButton;
};

// "Введите имя операции".
class TOperationNameForm : public TForm {
 public:
  TOperationNameForm();
  TEdit* nameEdit;  // "OpEdit"
  TButton* okButton;
  TButton* cancelButton;
};

// "  Внимание!": unsaved data will be lost.
class TUserAgreementForm : public TForm {
 public:
  TUserAgreementForm();
  TButton* okButton;
  TButton* cancelButton;
};

// Shows the operation-name dialog: the name, or the cancellation of adding an operation.
std::string AskOperationName();

class TInitFormAppendModificationInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  // The accounts handbook, created and opened on first need, then kept.
  ILayer& Accounts();
  void CheckAccountCode(int64_t code);
  void ChooseAccount(TEdit& accountEdit);
  ComPtr<ILayer> accounts_;
};

class TRequestUserAgreementController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterTruncTableDialogs();

}  // namespace mv
