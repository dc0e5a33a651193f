#include "devtools/backups/uDeveloperInterfaceControllers.h"

#include "devtools/backups/uBackupCompare.h"
#include "devtools/backups/uBackupMerge.h"
#include "devtools/backups/uBackupRestore.h"
#include "devtools/backups/uBackupWriter.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterDeveloperInterfaceControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ЗаписатьСлои", MakeCom<TBackupLayersController>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя",
                                MakeCom<TBackupLayerDataController>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.СопоставитьКопию", MakeCom<TBackupCompareController>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой",
                                MakeCom<TApplyBackupToLayer>());
  registrator->RegisterInstance("Платформа.РезервноеКопирование.ВосстановитьКопию", MakeCom<TBackupRestoreController>());
}

}  // namespace mv
