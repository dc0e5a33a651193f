#pragma once
// The exchange's folder and file dialogs, shown through the project's dialog service (a headless
// host answers them from its expected answers).
//
//   TCreateFileSelectDialog ("Платформа.ФайловаяСистема.ДиалогВыбораКаталога"): a handler of the
//       manager's "ПолучениеПараметра". Only for "ИмяПараметра" = "Путь" (any letter case): answers
//       "Результат" with the system property named by "ПутьКПараметрам" when that is set and
//       "СпрашиватьПутьЕслиЗначениеОтсутсвует" is not true; otherwise shows the folder dialog
//       (starting at the property's value, or at the folder this instance returned last) and
//       stores the choice in the property, or in the instance when no property is named. A cancel
//       raises EBaseException "Операция отменена" (method "Диалог выбора каталога"). A missing
//       "ИмяПараметра" is refused under "Диалог выбора пути".
//   TShowFileOpenDialog ("Платформа.ФайловаяСистема.ДиалогВыбораФайла"): "Мультивыбор",
//       "Заголовок", "СтартоваяДиректория", "Фильтр", "Расширение", "ПроверятьСуществование" (0 or
//       1: the file need not exist; 1 also asks before an existing one is chosen) → "Результат": the chosen file, the chosen files as comma text,
//       or the empty text after a cancel.
//
// Threads: the caller's (the host thread on screen).

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCreateFileSelectDialog : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  std::string lastFolder_;
};

class TShowFileOpenDialog : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
