/*
 * Two controllers pass script parameters to the project's file dialogs and write the user's answer
 * back into the same parameter set. Both obtain the dialogs through one shared lookup that either
 * answers a usable interface or raises, so neither checks the service itself.
 */
#include "ui/framework/uDialogControllers.h"

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uController.h"

namespace mv {

ComPtr<IFileDialogs> ProjectFileDialogs(const std::string& className) {
  auto dialogs = QueryAs<IFileDialogs>(GetDialogService());
  if (!dialogs)
    throw EBaseException(className, "Сервис диалогов проекта не показывает диалоги выбора файлов и каталогов",
                         "Perform");
  return dialogs;
}

void TShowDirDialog::Execute(IParamValues* params) {
  // Starts empty and is passed by reference, so a dialog that leaves it untouched makes "Путь" an
  // empty text.
  std::string folder;
  ProjectFileDialogs(ClassName())->ChooseFolder(folder);
  params->Set_AsString("Путь", folder);
}

void TShowOpenFileDialog::Execute(IParamValues* params) {
  // Runs before any parameter is read, so an incomplete call fails without a dialog appearing.
  CheckRequiredParams(ClassName(), params,
                      {"РасширениеПоУмолчанию", "Фильтр", "НачальнаяДиректория", "ЗаголовокОкна",
                       "ФайлДолженСуществовать", "МножественныйВыбор"});
  TOpenFileRequest request;
  request.defaultExtension = params->Get_AsString("РасширениеПоУмолчанию");
  request.filter = params->Get_AsString("Фильтр");
  request.initialFolder = params->Get_AsString("НачальнаяДиректория");
  request.title = params->Get_AsString("ЗаголовокОкна");
  request.fileMustExist = params->Get_AsBoolean("ФайлДолженСуществовать");
  request.multiSelect = params->Get_AsBoolean("МножественныйВыбор");
  const TOpenFileAnswer answer = ProjectFileDialogs(ClassName())->OpenFiles(request);
  auto files = MakeCom<TArrayList>();
  for (const std::string& file : answer.files) files->Add(ComPtr<IUnknown>(MakeCom<TStringValue>(file)));
  params->Set_AsInteger("НомерПримененногоФильтра", answer.filterIndex);
  // front() on an empty vector is undefined, so a cancelled dialog takes the empty text instead.
  params->Set_AsString("ИмяФайла", answer.files.empty() ? std::string() : answer.files.front());
  params->Set_AsObject("СписокФайлов", ComPtr<IObject>(files));
}

}  // namespace mv
