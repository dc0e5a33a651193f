#include "ui/framework/uUserInterfaceRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "ui/framework/construction/uViewsFactory.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uUserInterfaceControllers.h"
#include "ui/framework/uUserInterfacesFactory.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/framework/uPopupMenuFactory.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

void InstallUserInterfaceRegistrations() {
  SetRegistrationProcedure("RegisterViewDef", &RegisterViewDefWithViews);
  SetRegistrationProcedure("RegisterLayerViews", &RegisterLayerViews);
  SetRegistrationProcedure("RegisterLayerLayouts", &RegisterLayerLayouts);
  SetRegistrationProcedure("RegisterUserInterfacesDef", &RegisterUserInterfacesDef);
  SetRegistrationProcedure("RegisterUserInterfacesStd", &RegisterUserInterfacesStd);
  SetRegistrationProcedure("RegisterPicturesListFactory", &RegisterPicturesListFactory);
  SetRegistrationProcedure("RegisterMenuDef", &RegisterMenuDef);
}

}  // namespace mv
