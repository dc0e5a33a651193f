/*
 * Pairs controller names with functions that create their instances and publishes them through the
 * controllers factory. Registration walks the table in its order: it makes an instance, gives it
 * the name of its row and hands both to the registrator. The table is a constant built on first
 * use, so reading it creates no controllers; they come into being when a row's maker is called.
 */
#include "devtools/backups/uDeveloperInterfaceControllers.h"

#include "devtools/audit/uComponentsChanges.h"
#include "devtools/audit/uSysChangeLogSave.h"
#include "devtools/backups/uBackupCompare.h"
#include "devtools/backups/uBackupLayerControllers.h"
#include "devtools/backups/uBackupMerge.h"
#include "devtools/backups/uBackupRestore.h"
#include "devtools/backups/uBackupWriter.h"
#include "devtools/checks/uAppTypeChecks.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

template <class T>
ComPtr<IUnknown> Make() {
  // Returning IUnknown gives the instantiations one signature, so their addresses fit the row's
  // `make` pointer whatever the class.
  return MakeCom<T>();
}

}  // namespace

const std::vector<TDeveloperControllerRow>& DeveloperInterfaceControllerRows() {
  static const std::vector<TDeveloperControllerRow> rows{
      {"Платформа.ПроверитьМаскуВДанных", &Make<TCheckFieldMaskInDataController>},
      {"Платформа.ПрикладныеТипы.ПроверитьПоляВДанных", &Make<TCheckAppTypeFieldController>},
      {"Платформа.РезервноеКопирование.ЗаписатьСлои", &Make<TBackupLayersController>},
      {"Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя", &Make<TBackupLayerDataController>},
      {"Платформа.РезервноеКопирование.ЗаменитьСлойНаБэкап", &Make<TBackupLayerReplaceController>},
      {"Платформа.РезервноеКопирование.СопоставитьКопию", &Make<TBackupCompareController>},
      {"Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой", &Make<TApplyBackupToLayer>},
      {"Платформа.РезервноеКопирование.ВосстановитьКопию", &Make<TBackupRestoreController>},
      {"Платформа.РезервноеКопирование.СоздатьСлой", &Make<TBackupLayerCreateController>},
      {kComponentsChangesControllerName, &Make<TOpenComponentsChanges>},
      {kChangeAuditControllerName, &Make<TSysChangeLogSave>},
  };
  return rows;
}

void RegisterDeveloperInterfaceControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  for (const TDeveloperControllerRow& row : DeveloperInterfaceControllerRows()) {
    // The instance is named before it is registered, so the registrator receives it complete; one
    // that does not offer IObject is registered all the same.
    ComPtr<IUnknown> instance = row.make();
    // A controller names itself in its messages by the name it answers to.
    if (auto object = QueryAs<IObject>(instance.Get())) object->SetInternalObjectName(row.name);
    registrator->RegisterInstance(row.name, instance);
  }
}

}  // namespace mv
