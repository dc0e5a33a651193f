#include "ui/framework/uUserInterfaceRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "ui/framework/construction/uViewsFactory.h"
#include "ui/framework/uColumnContextMenu.h"
#include "ui/framework/uComponentsPanelsControllers.h"
#include "ui/framework/uCoolGridControllers.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uPictureColumnControllers.h"
#include "ui/framework/uPopupMenuFactory.h"
#include "ui/framework/uToolBars.h"
#include "ui/framework/uUserInterfaceControllers.h"
#include "ui/framework/uUserInterfacesFactory.h"
#include "ui/layer/grouping/uAutoGroupOnGrid.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

void InstallUserInterfaceRegistrations() {
  SetRegistrationProcedure("RegisterViewDef", &RegisterViewDefWithViews);
  SetRegistrationProcedure("RegisterLayerViews", &RegisterLayerViews);
  SetRegistrationProcedure("RegisterLayerLayouts", &RegisterLayerLayouts);
  SetRegistrationProcedure("RegisterUserInterfacesDef", &RegisterUserInterfacesDef);
  SetRegistrationProcedure("RegisterUserInterfacesStd", &RegisterUserInterfacesStd);
  SetRegistrationProcedure("RegisterMenuDef", &RegisterMenuDef);
  SetRegistrationProcedure("RegisterCoolGridControllers", &RegisterCoolGridControllers);
  SetRegistrationProcedure("RegisterPictureColumns", &RegisterPictureColumns);
  SetRegistrationProcedure("RegisterColCtxtMenu", &RegisterColCtxtMenu);
  SetRegistrationProcedure("RegisterPicturesListFactory", &RegisterPicturesListFactory);
  SetRegistrationProcedure("RegisterToolBarDef", &RegisterToolBarDef);
  SetRegistrationProcedure("RegisterComponentsPanels", &RegisterComponentsPanelsOnScreen);
  SetRegistrationProcedure("RegisterAutoGroupOnGrid", &RegisterAutoGroupOnGrid);
}

}  // namespace mv
