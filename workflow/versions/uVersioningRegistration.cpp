/*
 * Wires layer versioning into the platform at startup: objects and controllers go into the
 * factories, and callbacks go to the layer checker, a connection slot and the layer cache. Only
 * registration is done here; the callbacks are passed as function pointers for those parts to call
 * later.
 */
#include "workflow/versions/uVersioningRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "engine/fields/uLayerChecker.h"
#include "engine/manager/uLayerCache.h"
#include "engine/manager/uLayerConnectionSlots.h"
#include "workflow/versions/uLayerDataVersion.h"
#include "workflow/versions/uMultiVersionsCalcController.h"
#include "workflow/versions/uRegLayerInVersioning.h"
#include "workflow/versions/uSetVersionController.h"
#include "workflow/versions/uVersionWiring.h"
#include "workflow/versions/uVersionLocker.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

namespace {

// Fits the connecting function, which takes a pointer, to the slot's signature. The context is not
// used, so a layer connected through the slot is treated the same as a working copy connected by
// the checker.
void ConnectVersionControllers(ILayer& layer, const TLayerConnectionContext&) { ConnectVersionControllersToLayer(&layer); }

}  // namespace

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
  SetLayerConnection("ConnectVersionControllers", &ConnectVersionControllers);
  // Two data versions of a layer are two sets of rows: in the new mode the version a request
  // leaves unsaid is settled before the cache keys its copy.
  SetCachedDataVersionSettler({&UseNewVersioning, &FillLayerDataVersion});
}

}  // namespace mv
