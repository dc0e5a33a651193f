#include "ui/framework/uUserInterfaceRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/layer/grouping/uAutoGroupOnGrid.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

void InstallUserInterfaceRegistrations() {
  SetRegistrationProcedure("RegisterLayerViews", &RegisterLayerViews);
  SetRegistrationProcedure("RegisterLayerLayouts", &RegisterLayerLayouts);
  SetRegistrationProcedure("RegisterAutoGroupOnGrid", &RegisterAutoGroupOnGrid);
}

}  // namespace mv
