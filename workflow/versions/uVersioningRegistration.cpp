#include "workflow/versions/uVersioningRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "workflow/versions/uSetVersionController.h"
#include "workflow/versions/uVersionLocker.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

void RegisterLayerVersions() {
  ObjectFactory()->RegisterObject(kVersionLockerName, MakeCom<TVersionLocker>().As<IUnknown>());
  RegisterVersionsHelper();
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста",
                                                        MakeCom<TSetVersionController>());
}

}  // namespace mv
