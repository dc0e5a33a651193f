#include "devtools/backups/uDeveloperInterfaceControllers.h"

#include "devtools/audit/uSysChangeLogSave.h"
#include "devtools/backups/uBackupCompare.h"
#include "devtools/backups/uBackupMerge.h"
#include "devtools/backups/uBackupRestore.h"
#include "devtools/backups/uBackupWriter.h"
#include "devtools/checks/uAppTypeChecks.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterDeveloperInterfaceControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  // Each singleton knows the name it answers to: a controller names itself in its messages.
  auto named = [](const char* name, auto controller) {
    controller->SetInternalObjectName(name);
    return controller;
  };
  registrator->RegisterInstance("Платформа.ПроверитьМаскуВДанных",
                                named("Платформа.ПроверитьМаскуВДанных", MakeCom<TCheckFieldMaskInDataController>()));
  registrator->RegisterInstance(
      "Платформа.ПрикладныеТипы.ПроверитьПоляВДанных",
      named("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных", MakeCom<TCheckAppTypeFieldController>()));
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ЗаписатьСлои", MakeCom<TBackupLayersController>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя",
                                MakeCom<TBackupLayerDataController>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.СопоставитьКопию", MakeCom<TBackupCompareController>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой",
                                MakeCom<TApplyBackupToLayer>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ВосстановитьКопию", MakeCom<TBackupRestoreController>());
  registrator->RegisterInstance(kChangeAuditControllerName, MakeCom<TSysChangeLogSave>());
}

}  // namespace mv
