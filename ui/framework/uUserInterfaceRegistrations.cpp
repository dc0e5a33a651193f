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
#include "ui/framework/wizards/uMasterDlgRegistration.h"
#include "ui/layer/forms/uFieldTreeControllers.h"
#include "ui/layer/grouping/uAutoGroupOnGrid.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/paint/uSidePictures.h"
#include "ui/layer/registration/uLayerViewsRegistration.h"
#include "workflow/locks/uLocksRegistration.h"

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
  SetRegistrationProcedure("RegisterSidePictures", &RegisterSidePictures);
  SetRegistrationProcedure("RegisterMasterDlg", &RegisterMasterDlg);
  SetFieldTreeControllersRegistration(&RegisterFieldTreeControllers);
}

}  // namespace mv
