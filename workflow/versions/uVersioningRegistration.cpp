#include "workflow/versions/uVersioningRegistration.h"

#include "platform/belmaro/uObjectFactory.h"
#include "workflow/versions/uVersionLocker.h"
#include "workflow/versions/uVersionsHelper.h"

namespace mv {

void RegisterLayerVersions() {
  ObjectFactory()->RegisterObject(kVersionLockerName, MakeCom<TVersionLocker>().As<IUnknown>());
  RegisterVersionsHelper();
}

}  // namespace mv
