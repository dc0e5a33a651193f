/*
 * Puts one ready-made object per name into the registrator of the controllers factory, so callers
 * can run an attached-files operation knowing its name alone.
 */
#include "controllers/uAttachedFilesControllers.h"

#include "controllers/uAttachedFilesFlag.h"
#include "controllers/uCopyAttachFile.h"
#include "controllers/uShowLinkFiles.h"
#include "controllers/uShowRigthForDocuments.h"
#include "platform/orvanta/uController.h"

namespace mv {

// The names are lookup keys: a changed letter cuts off whoever asks by the old name. The two flag
// controllers hold no fields, so one shared instance of each can serve different layers in turn.
void RegisterAttachedFilesControllers() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляСлоя",
                                ComPtr<IController>(MakeCom<TSetAttachedFilesValueForLayer>()));
  registrator->RegisterInstance("Платформа.ПрикрепленныеФайлы.ВычислитьЗначениеПоляЕстьФайлыДляЗаписи",
                                ComPtr<IController>(MakeCom<TSetAttachedFilesValueForRecord>()));
  registrator->RegisterInstance("Платформа.ПрикрепленныеФайлы.ПрикрепитьФайлы", ComPtr<IController>(MakeCom<TShowLinkFiles>()));
  registrator->RegisterInstance(
      "Платформа.ПрикрепленныеФайлы.Права.СформироватьПараметрыПрикрепленияФайловДляДокументов",
      ComPtr<IController>(MakeCom<TShowRigthForDocuments>()));
  registrator->RegisterInstance("Платформа.ПрикрепленныеФайлы.СкопироватьФайлыДляДокумента",
                                ComPtr<IController>(MakeCom<TCopyAttachFile>()));
}

}  // namespace mv
