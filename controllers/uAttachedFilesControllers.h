#pragma once
// The controllers of attached files, registered by name in "System.Controllers", one instance
// each, in this order:
//   "Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляСлоя" (uAttachedFilesFlag.h)
//   "Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляЗаписи" (uAttachedFilesFlag.h)
//   "Платформа.ПрикрепленныеФайлы.ПрикрепитьФайлы" (uShowLinkFiles.h)
//   "Платформа.ПрикрепленныеФайлы.Права.СформироватьПараметрыПрикрепленияФайловДляДокументов"
//     (uShowRigthForDocuments.h)
//   "Платформа.ПрикрепленныеФайлы.СкопироватьФайлыДляДокумента" (uCopyAttachFile.h)

namespace mv {

// Called once by the layers manager's construction, after the component model's factories exist.
void RegisterAttachedFilesControllers();

}  // namespace mv
