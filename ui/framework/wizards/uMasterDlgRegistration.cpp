/*
 * Makes the wizard feature reachable by name: the list classes first, then the factory that reads
 * rows through them, then the controllers. The controllers are created together in a local table
 * and handed to the registrator in table order.
 */
#include "ui/framework/wizards/uMasterDlgRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/wizards/uLayerMasterControllers.h"
#include "ui/framework/wizards/uMasterDlgControllers.h"
#include "ui/framework/wizards/uMasterDlgDefs.h"
#include "ui/framework/wizards/uMasterDlgFactory.h"
#include "ui/framework/wizards/uRestrictionParamControllers.h"

namespace mv {

void RegisterMasterDlg() {
  RegisterMasterDlgDefLists();
  ObjectFactory()->RegisterFactory(kMasterDlgFactoryName, MakeCom<TMasterDlgFactory>(), "Мастера");
  // The last four names are shared constants. The folder and file ones are also used by the
  // parameter kinds table, which creates those controllers by name, so both sides must keep using
  // the same constant.
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.Мастера.СоздатьМастерПоИмени", MakeCom<TMasterDlgCreate>()},
      {"Платформа.Мастера.ПоказатьМастер", MakeCom<TMasterDlgShow>()},
      {"Платформа.Мастера.ВыполнитьКоманду", MakeCom<TMasterDlgCommandExec>()},
      {"Платформа.Мастера.НастроитьСистемныеКнопки", MakeCom<TMasterDlgTuneSysBtns>()},
      {"Платформа.Мастера.ДобавитьШагМастера", MakeCom<TMasterDlgAddStep>()},
      {"Платформа.Мастера.МастерПредставленияСлоя.РазделениеОписанияПолей", MakeCom<TSplitFieldsDef>()},
      {"Платформа.Мастера.МастерПредставленияСлоя.ПостроитьПредставлениеПоПолям", MakeCom<TBuildViewByFields>()},
      {"Платформа.Мастера.МастерПредставленияСлоя.СоздатьМастерСлоя", MakeCom<TBuildLayerMaster>()},
      {"Платформа.Мастера.МастерПредставленияСлоя.СохранитьЗначенияПолей", MakeCom<TSaveFieldsValue>()},
      {"Платформа.Мастера.МастерПредставленияСлоя.ВосстановитьЗначенияПолей", MakeCom<TRestoreFieldsValue>()},
      {"Платформа.Мастера.МастерПредставленияСлоя.ПоказатьМастерРедактированияСлоя", MakeCom<TShowMasterMenu>()},
      {kAddParamInModelName, MakeCom<TAddParamInModel>()},
      {kInitConnectViewToModelParamName, MakeCom<TInitConnectViewToModelParam>()},
      {kEditButtonClickFolderName, MakeCom<TEditButtonClickFolderController>()},
      {kEditButtonClickFileName, MakeCom<TEditButtonClickFileController>()},
  };
  auto controllers = ControllersFactory()->Registrator();
  // Each name gets one instance that serves all its calls, so a controller added here must keep
  // per-call data in its parameters; a field would carry over from one call to the next.
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
}

}  // namespace mv
