#pragma once
// "Платформа.Слои.Права.ПроверитьПраваГруппНаОперации" (TCheckOperationRights): hides the
// controls of a declared user interface's form that the current user may not use.
//
// Required "Интерфейс" (a user interface whose ToString is "TDeclaredUserInterface" or
// "TUserInterface") and "Форма" (the view holding the controls). The interface's ID is the "ИД"
// of its row (by "Наименование") in "Платформа.Интерфейсы.ОписаниеИнтерфейсов". Its rows in
// "Платформа.Права.ПраваГруппНаОперации" ("ИДИнтерфейс", "ИДГруппы", "Кнопка", "Запретить") and
// "Платформа.Права.ПраваПользователейНаОперации" ("ИДИнтерфейс", "ЛогинПользователя", "Кнопка",
// "Запретить") name a control by "Кнопка": a name (a child view of the form, else the first found
// depth-first through the nested composite views) or a dotted path from the form. Each denying
// row ("Запретить" above 0) of one of the user's groups counts once against its control; then
// the user's own rows decide over the groups: a denial hides the control, a grant shows it (a
// denial among the user's rows wins over his grants). A control whose count stays above 0 gets
// "Visible" false. Controls that are not found are skipped.
//
// The login and groups of the current user are read once, for the life of the controller. Names
// and logins reach the list filters as quoted literals.
//
// Errors (EBaseException, method "CheckOperationRights"): "Нельзя вызывать этот обработчик для
// данного вида объектов: <ToString>", "Менеджер пользователей и групп не зарегистрирован в
// фабрике как сервис", "Не могу получить EntityManager", "Не найден предоставленный интерфейс
// <name>"; errors of paths and metadata layers pass on. Threads: the GUI thread.

#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kInterfaceGroupRightsLayer = "Платформа.Права.ПраваГруппНаОперации";
inline constexpr const char* kInterfaceUserRightsLayer = "Платформа.Права.ПраваПользователейНаОперации";

class TCheckOperationRights : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  void ReadCurrentUser();

  bool userRead_ = false;
  std::string login_;
  std::vector<std::string> groups_;
};

}  // namespace mv
