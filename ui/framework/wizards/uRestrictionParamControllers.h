#pragma once
// The controllers that build a declared interface's newer parameter panel from metadata. They
// work on the interface's parameter model (params/newer) and never see a layer. One shared
// instance each in "System.Controllers" (registered by RegisterMasterDlg).
//
// The interface ("Представление", an IUserInterface) offers by path "МодельПараметров" (the
// model, an IConstraintParams), "Представление.Элемент[ПанельПараметров]" (the panel view) and
// "СвязьПараметров" (the IObjectsBind between them).
//
//   "Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметрВМодель" (TAddParamInModel): requires
//     "Представление", "Имя" (the caption), "Идентификатор" (the parameter's name); optional "Тип",
//     "Маска", "ТолькоЧтение", "Расширение", "Значение", "Владелец". Makes a parameter from the
//     flag prototype ("Тип" "Флаг") or the empty one, sets its value type by kind ("Целое" 1,
//     "Вещественное" 2, "Дата" 4, "Флаг" 5, else 0); a folder or file parameter becomes a handbook
//     whose "ВызватьСправочник" runs the folder or file dialog controller, a date one a list with
//     the mask "99/99/9999", a list one gets "Расширение" as its pick list. The parameter goes into
//     the model (replacing one of its name) or, with "Владелец", under that model parameter.
//   "Платформа.ПараметрыОграничений.ИнициализацияИСвязьМоделиИПредставленияПараметров"
//     (TInitConnectViewToModelParam): requires "Представление". With the panel parked on the
//     fictive form, runs "Платформа.ПараметрыОграничений.ИнициализацияПараметров"
//     ("ПараметрыОграничений" = the model), then "Платформа.Представления.СвязатьСМоделью" on the
//     same collection with "Связь", "Модель" and "Представление" (the panel) added.
//   "Платформа.ПараметрыОграничений.Параметр.ВызватьДиалогВыбораПапок"
//     (TEditButtonClickFolderController): writes "Значение", the folder chosen, empty on cancel.
//   "Платформа.ПараметрыОграничений.Параметр.ВызватьДиалогВыбораФайла"
//     (TEditButtonClickFileController): requires "Параметр"; the open-file dialog filters by the
//     parameter's context variable "МаскаФайлов"; writes "Значение", the file chosen, empty on
//     cancel.
// The dialogs are the project dialog service's (ProjectFileDialogs), so a headless run answers
// them from its script.
//
// Errors: missing parameters fail in CheckRequiredParams; a path value of the wrong kind raises
// the cast's error; an unknown "Владелец" raises EBaseException "Параметр-владелец \"<name>\" не
// найден в модели параметров"; errors of the model and of the controllers called pass through.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kAddParamInModelName = "Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметрВМодель";
inline constexpr const char* kInitConnectViewToModelParamName =
    "Платформа.ПараметрыОграничений.ИнициализацияИСвязьМоделиИПредставленияПараметров";
inline constexpr const char* kEditButtonClickFolderName = "Платформа.ПараметрыОграничений.Параметр.ВызватьДиалогВыбораПапок";
inline constexpr const char* kEditButtonClickFileName = "Платформа.ПараметрыОграничений.Параметр.ВызватьДиалогВыбораФайла";

class TAddParamInModel : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TInitConnectViewToModelParam : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TEditButtonClickFolderController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TEditButtonClickFileController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
