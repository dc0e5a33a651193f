#include "workflow/versions/uVersioningRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "engine/fields/uLayerChecker.h"
#include "workflow/versions/uMultiVersionsCalcController.h"
#include "workflow/versions/uRegLayerInVersioning.h"
#include "workflow/versions/uSetVersionController.h"
#include "workflow/versions/uVersionWiring.h"
#include "workflow/versions/uVersionLocker.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

void RegisterLayerVersions() {
  ObjectFactory()->RegisterObject(kVersionLockerName, MakeCom<TVersionLocker>().As<IUnknown>());
  RegisterVersionsHelper();
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста",
                                MakeCom<TSetVersionController>());
  registrator->RegisterInstance("Платформа.Версионность.ВычислитьДанныеСлояДляНесколькихВерсий",
                                MakeCom<TMultiVersionsCalcController>());
  registrator->RegisterInstance("Платформа.Версионность.ЗарегистрироватьСлойВВерсионности",
                                MakeCom<TRegLayerInVersioning>(std::string()));
  SetControlWorkCopyConnector(&ConnectVersionControllersToLayer);
}

}  // namespace mv
