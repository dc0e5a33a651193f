#include "ui/framework/uUserInterfaceRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "ui/framework/uLayoutDefs.h"

namespace mv {

void InstallUserInterfaceRegistrations() { SetRegistrationProcedure("RegisterLayerLayouts", &RegisterLayerLayouts); }

}  // namespace mv
