#pragma once
// The operation buttons of the balancing table: one tool button per operation subtype
// ("ПодТипыОпераций": "Код", "Name", "Порядок", "Обработчик", "ОбработчикДанных", "КартинкаИмя").
//
// "РеестрПоправок.ТаблицаБалансировкиПоправок.ДобавитьКнопкиОпераций" (TAddOpersButtonsController):
//   "Модель" (ITruncBalanceManItf), "Представление" (a composite view over the tool bar),
//   "ПанельКнопок" (a view; its control is aligned right), "ПодТипыОпераций", "ПутьККартинкам" (the
//   collection is "КоллекцииКартинок." + the path), "Кэш" (the manager's object cache). In "Порядок"
//   order each subtype gets a button "button" + "Код" with "Name" as its hint, placed in the area
//   "ОбластьКнопок" and clicked through a TReDirectButtonClickController. The first button appends
//   the collection's images to the bar's list and the cache keeps their number under
//   "КолКартинокДляКнопокОпераций"; each button shows its "КартинкаИмя" from that block.
// "РеестрПоправок.ТаблицаБалансировкиПоправок.УдалитьКнопкиОпераций" (TDeleteOpersButtonsController):
//   "Представление", "ПодТипыОпераций", "Кэш"; takes the buttons off the view, its layout and the bar,
//   and the cached number of images off the end of the bar's list (none when the cache lacks it).
//
// A click (TReDirectButtonClickController) appends an operation of its subtype to the manager's
// operations list: refused with "Невозможно добавить операцию в утвержденной поправке" when the
// list takes no insertion; the name from AskBasisOperationName ("Введите имя операции" for an empty
// one, nothing at all when the dialog was cancelled); then TAddOperationController, the subtype's
// handler (its "Рез" false reverts the new operation) and, accepted, its data handler. A failure
// of those steps reverts the new operation and is raised again as it was. What a click raises is
// shown to the user (the bar stays usable).
//
// Threads: the GUI thread. Errors: CheckRequiredParams's, "Не удалось получить интерфейс
// ILayoutControl от toolButtonView", a picture collection the factory cannot give, the parameters'
// kind errors.

#include <string>

#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uEditControls.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

inline constexpr const char* kAddOpersButtonsName = "РеестрПоправок.ТаблицаБалансировкиПоправок.ДобавитьКнопкиОпераций";
inline constexpr const char* kDeleteOpersButtonsName = "РеестрПоправок.ТаблицаБалансировкиПоправок.УдалитьКнопкиОпераций";
inline constexpr const char* kButtonImagesCountName = "КолКартинокДляКнопокОпераций";
inline constexpr const char* kOperationNameCancelled = "@%#$?";
inline constexpr const char* kApprovedAmendmentRefusal = "Невозможно добавить операцию в утвержденной поправке";

// The dialog that asks an operation's name: an edit, "OK" (default) and "Cancel".
class TBasisOperationNameForm : public TForm {
 public:
  TBasisOperationNameForm();
  TEdit* nameEdit;
  TButton* okButton;
  TButton* cancelButton;
};

// The name of a new operation of subtype `code`: for code 1 "Операция Плюс/Минус " and the current
// date and time; otherwise what the dialog "Заполнение имени операции" answers, or
// kOperationNameCancelled when it was not confirmed. The dialog goes through the modal runner.
std::string AskBasisOperationName(int32_t code);

class TReDirectButtonClickController : public ComImplements<TBaseObject, IController> {
 public:
  TReDirectButtonClickController(ComPtr<ITruncBalanceManItf> manager, ComPtr<IView> view, int32_t code,
                                 std::string dataHandler, std::string handler);
  void Execute(IParamValues* params) override;

 private:
  // Runs the append and the handlers; answers whether an operation was appended.
  void AppendOperation(IParamValues& call, bool& appended);

  ComPtr<ITruncBalanceManItf> manager_;
  std::string handler_;
  std::string dataHandler_;
  int32_t code_;
  ComPtr<IView> view_;
};

class TAddOpersButtonsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteOpersButtonsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
