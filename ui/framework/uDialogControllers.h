#pragma once
// Controllers that ask the user for a folder or for files through the project's dialog service
// (its IFileDialogs side), so a headless run answers them from its script.
//
// "Платформа.Интерфейсы.ПоказатьДиалогВыбораКаталога" (TShowDirDialog): no parameters; writes
// "Путь", the folder the dialog holds when it closes: the chosen one, or the starting folder
// (empty) when the user cancelled.
//
// "Платформа.Интерфейсы.ПоказатьДиалогВыбораФайлов" (TShowOpenFileDialog): requires
// "РасширениеПоУмолчанию", "Фильтр", "НачальнаяДиректория", "ЗаголовокОкна" (texts),
// "ФайлДолженСуществовать", "МножественныйВыбор" (Booleans); writes "НомерПримененногоФильтра"
// (from 1), "ИмяФайла" (the first file chosen, empty when cancelled) and "СписокФайлов" (a new
// list of the chosen files as string values). Whether the user confirmed is not reported.
//
// Errors: a missing required parameter raises EIllegalArgumentException before any dialog; a
// dialog service without file dialogs raises EBaseException "Сервис диалогов проекта не
// показывает диалоги выбора файлов и каталогов" (method "Perform").

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kShowDirDialogName = "Платформа.Интерфейсы.ПоказатьДиалогВыбораКаталога";
inline constexpr const char* kShowOpenFileDialogName = "Платформа.Интерфейсы.ПоказатьДиалогВыбораФайлов";

// The file dialogs of the project's dialog service; raises the error above, with `className` as
// sender, when the service has none.
ComPtr<IFileDialogs> ProjectFileDialogs(const std::string& className);

class TShowDirDialog : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TShowOpenFileDialog : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
