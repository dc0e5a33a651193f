#pragma once
// Controllers that work with wizards (uMasterDlgItf.h) by name, one shared instance each in
// "System.Controllers" (registered by RegisterMasterDlg):
//
//   "Платформа.Мастера.СоздатьМастерПоИмени" (TMasterDlgCreate): "ИмяМастера", optional
//     "Параметры" (IParamValues, put into the wizard's bag); "Мастер" := the wizard, written also
//     (empty) when nothing made it. "Мастер с именем \"<name>\" не зарегистрирован" then.
//   "Платформа.Мастера.ПоказатьМастер" (TMasterDlgShow): "Мастер"; "МодальныйРезультат" := the
//     result of the modal show.
//   "Платформа.Мастера.ВыполнитьКоманду" (TMasterDlgCommandExec): "Мастер", "Команда":
//     "СледующийШаг", "ПредыдущийШаг", "Отмена" or "Ок" (any letter case); any other text raises
//     "Неверная команда мастера: <text>".
//   "Платформа.Мастера.НастроитьСистемныеКнопки" (TMasterDlgTuneSysBtns): "Кнопки" (a step's
//     bag), "Шаг", "Мастер" (the parameters of "ДобавлениеСистемныхКнопок"). Places the system
//     buttons the bag holds in one row (left 5, 75, 145, 215 for "<Назад", "Вперед>", "Отмена",
//     "Ок"; top 12; 70 × 25), enables them by the step's place ("<Назад" off on step 1, "Вперед>"
//     off on the last, "Ок" on only on the last) and makes a click run the command: every
//     earlier listener of the button is removed first, so running it again leaves one caller.
//   "Платформа.Мастера.ДобавитьШагМастера" (TMasterDlgAddStep): "Мастер", "Интерфейс",
//     "Номер", "Имя", optional "Помощь"; updates the step of that number (a new one is kept
//     under the name), then gives every step its system buttons.
//
// Missing parameters fail in CheckRequiredParams; values of the wrong kind fail their casts;
// errors of the wizard and of its handlers pass through. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_MASTER_DLG_CONTROLLER(Name)                        \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                     \
    void Execute(IParamValues* params) override;               \
  }

MV_MASTER_DLG_CONTROLLER(TMasterDlgCreate);
MV_MASTER_DLG_CONTROLLER(TMasterDlgShow);
MV_MASTER_DLG_CONTROLLER(TMasterDlgCommandExec);
MV_MASTER_DLG_CONTROLLER(TMasterDlgTuneSysBtns);
MV_MASTER_DLG_CONTROLLER(TMasterDlgAddStep);

#undef MV_MASTER_DLG_CONTROLLER

}  // namespace mv
