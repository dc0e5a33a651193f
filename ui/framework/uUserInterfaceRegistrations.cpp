#include "ui/framework/uUserInterfaceRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "ui/framework/uDialogControllers.h"
#include "ui/framework/uLayoutDefs.h"
#include "ui/framework/uViewResources.h"

namespace mv {

namespace {

// The part of the screens' registration built so far: the file and folder dialog controllers
// and the shared picture lists.
void RegisterLayerViews() {
  RegisterDialogControllers();
  RegisterViewResources();
}

}  // namespace

void InstallUserInterfaceRegistrations() {
  SetRegistrationProcedure("RegisterLayerViews", &RegisterLayerViews);
  SetRegistrationProcedure("RegisterLayerLayouts", &RegisterLayerLayouts);
}

}  // namespace mv
