/*
 * Answers folder and file choices by showing the host's dialogs and writing the outcome to
 * "Результат". The folder controller first tries a remembered value and turns to the dialog
 * service only when that is not enough, so a stored folder can be answered without any dialogs.
 * Its choice is remembered in a system property or in the instance, and the latter lasts only as
 * long as the same instance is used.
 */
#include "sync/uFileDialogControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Raises instead of returning nil, so callers use the result without a check.
ComPtr<IFileDialogs> FileDialogs() {
  auto dialogs = QueryAs<IFileDialogs>(GetDialogService());
  if (!dialogs) throw EClassNotSupported("IFileDialogs");
  return dialogs;
}

std::string OptionalText(IParamValues* params, const char* name) {
  return params->HasValue(name) ? params->Get_AsString(name) : std::string();
}

}  // namespace

void TCreateFileSelectDialog::Execute(IParamValues* params) {
  CheckRequiredParams("Диалог выбора пути", params, {"ИмяПараметра"});
  if (!SameText(params->Get_AsString("ИмяПараметра"), "Путь")) return;
  const bool stored = params->HasValue("ПутьКПараметрам");
  const std::string property = stored ? params->Get_AsString("ПутьКПараметрам") : std::string();
  std::string folder = stored ? SystemProperties().Get(property) : std::string();
  // A missing flag counts as false. When it is true, the stored folder is not the answer but the
  // starting point of the dialog.
  if (!folder.empty() && !OptionalBoolParam(*params, "СпрашиватьПутьЕслиЗначениеОтсутсвует", false)) {
    params->Set_AsString("Результат", folder);
    return;
  }
  if (folder.empty()) folder = lastFolder_;
  // The variable carries the starting folder in and the choice out. A cancel raises before
  // anything is written, so the remembered folder stays.
  if (!FileDialogs()->ChooseFolder(folder))
    throw EBaseException("TCreateFileSelectDialog", "Операция отменена", "Диалог выбора каталога");
  params->Set_AsString("Результат", folder);
  if (stored)
    SystemProperties().Set(property, folder);
  else
    lastFolder_ = folder;
}

void TShowFileOpenDialog::Execute(IParamValues* params) {
  TOpenFileRequest request;
  request.fileMustExist = true;
  request.multiSelect = OptionalBoolParam(*params, "Мультивыбор", false);
  request.title = OptionalText(params, "Заголовок");
  request.initialFolder = OptionalText(params, "СтартоваяДиректория");
  request.filter = OptionalText(params, "Фильтр");
  request.defaultExtension = OptionalText(params, "Расширение");
  // Absent gives -1: the file must exist. 0 drops that demand, 1 drops it and asks for
  // confirmation, and another number such as 2 acts like -1.
  const int32_t existence = OptionalIntParam(*params, "ПроверятьСуществование", -1);
  if (existence == 0 || existence == 1) request.fileMustExist = false;
  request.confirmExisting = existence == 1;
  const TOpenFileAnswer answer = FileDialogs()->OpenFiles(request);
  if (!answer.confirmed || answer.files.empty())
    params->Set_AsString("Результат", "");
  else
    params->Set_AsString("Результат", request.multiSelect ? CommaText(answer.files) : answer.files.front());
}

}  // namespace mv
