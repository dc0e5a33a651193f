/*
 * Publishes the lock subsystem under its names: the metadata lists, the two factories, the
 * controllers and the helper object. RegisterLocks does this in one pass and finishes with an
 * optional callback for further controllers, which has to be set beforehand.
 */
#include "workflow/locks/uLocksRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uCanModifyFieldController.h"
#include "workflow/locks/uColumnEditorControllers.h"
#include "workflow/locks/uDetailLockAspect.h"
#include "workflow/locks/uLayerLockPreparation.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockFactories.h"
#include "workflow/locks/uLockMetaData.h"
#include "workflow/locks/uLockSchema.h"
#include "workflow/locks/uLocksHelper.h"
#include "workflow/locks/uNaturalKeyLock.h"
#include "workflow/locks/uRecordLockControllers.h"

namespace mv {

namespace {
// Null until a callback is set; RegisterLocks then skips that step.
void (*fieldTreeRegistration)() = nullptr;
}  // namespace

// Only stores the pointer. A later call replaces the earlier one, and a call made after
// RegisterLocks has no effect unless that runs again.
void SetFieldTreeControllersRegistration(void (*registration)()) { fieldTreeRegistration = registration; }

void RegisterLocks() {
  RegisterLockMetaLists();
  // The schema factory may come first, since a schema looks up kLocksFactoryName when it is built,
  // not here.
  ObjectFactory()->RegisterFactory(kLockSchemasFactoryName, MakeCom<TLockSchemaFactory>(), "Блокировки");
  ObjectFactory()->RegisterFactory(kLocksFactoryName, MakeCom<TLockFactory>(), "ОписанияБлокировок");
  auto controllers = ControllersFactory()->Registrator();
  // One object is created per name and registered as an instance, so anything kept in its fields
  // would be shared by the handlers that use it. Handler connections refer to controllers by name,
  // and an unknown name makes building the lock fail, so renaming an entry breaks the metadata
  // that mentions it.
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.Блокировки.ПодготовкаСлоя", MakeCom<TAfterCustomizeLayerController>()},
      {"Платформа.Блокировки.ОбработкаМодификацииПоля", MakeCom<TCanModifyFieldController>()},
      {"Платформа.Блокировки.ОбработкаВставкиЗаписи", MakeCom<TCanInsertRecordsController>()},
      {"Платформа.Блокировки.ОбработкаУдаленияЗаписи", MakeCom<TCanDeleteRecordsController>()},
      {"Платформа.Блокировки.ОбновлениеБлокировокПоИзменению", MakeCom<TFieldChangeController>()},
      {"Платформа.Блокировки.КонтроллерНаСозданиеДетализации", MakeCom<TOnCreateDetailController>()},
      {"Платформа.Блокировки.СоздатьПутьДляСвязи", MakeCom<TCreatePathForBind>()},
      {"Платформа.Блокировки.ДобавитьКнопкуНаКолонку", MakeCom<TAddEllipsisForColumn>()},
      {"Платформа.Интерфейсы.ДеревоПолей.ВызватьКонтроллерПоказаДереваАтрибутов", MakeCom<TCallEditorController>()},
      {"Платформа.Блокировки.КонтроллерВсегдаДа", MakeCom<TAlwaysYesController>()},
      {"Платформа.Блокировки.КонтроллерВсегдаНет", MakeCom<TAlwaysNoController>()},
      {"Платформа.Блокировки.ПослеПоста", MakeCom<TAfterPostController>()},
      {"Платформа.Блокировки.КонтроллерДляИзмененияЗаписей", MakeCom<TForModifyRecordsLockController>()},
      {kCreateNaturalKeyLockController, MakeCom<TCreateLockForNaturalKey>()},
      {"Платформа.Блокировки.ДобавитьБлокировкуНатуральногоКлючаСлоя", MakeCom<TAddLockForNaturalKey>()},
  };
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
  // One shared helper is enough because TLocksHelper has no fields.
  ObjectFactory()->RegisterObject(kLocksHelperName, MakeCom<TLocksHelper>());
  // Runs last, so the callback finds the factories, controllers and helper already registered.
  if (fieldTreeRegistration) fieldTreeRegistration();
}

}  // namespace mv
