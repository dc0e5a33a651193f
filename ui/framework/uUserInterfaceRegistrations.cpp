/*
 * Connects the screen units to the engine's registration table. InstallUserInterfaceRegistrations
 * stores procedure addresses under slot names and calls none of the procedures itself. Two hooks
 * have setters of their own instead of a named slot: the field tree controllers and the maker of a
 * view's script component, which is ControlAdapterOfView.
 */
#include "ui/framework/uUserInterfaceRegistrations.h"

#include "engine/components/uProjectUtils.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "platform/orvanta/uViewComponent.h"
#include "platform/tarvel5/qt/uControlAdapter.h"
#include "ui/controls/uControlView.h"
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

namespace {

// A view's "Компонент" for scripts: the adapter of the control it wraps.
ComPtr<IDispatch> ControlAdapterOfView(IView& view) {
  // A view that wraps no control, or whose wrapper has no control at the moment, gives an empty
  // pointer. The project server is asked for only once a control is known to exist.
  auto wrapped = QueryAs<IViewControl>(&view);
  TControl* control = wrapped ? wrapped->GetControl() : nullptr;
  return control ? GetControlAdapter(GetProjectServer().Get(), control, 0) : ComPtr<IDispatch>();
}

}  // namespace

void InstallUserInterfaceRegistrations() {
  // This slot takes the variant that brings the screens' views factory. RegisterViewDef from
  // uViewDefs.cpp has the slot's own name but registers a plain factory without screens, so the
  // two must not be swapped.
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
  // Here too the slot name and the procedure name differ: the on-screen variant fills the general
  // slot.
  SetRegistrationProcedure("RegisterComponentsPanels", &RegisterComponentsPanelsOnScreen);
  SetRegistrationProcedure("RegisterAutoGroupOnGrid", &RegisterAutoGroupOnGrid);
  SetRegistrationProcedure("RegisterSidePictures", &RegisterSidePictures);
  SetRegistrationProcedure("RegisterMasterDlg", &RegisterMasterDlg);
  SetFieldTreeControllersRegistration(&RegisterFieldTreeControllers);
  SetViewComponentMaker(&ControlAdapterOfView);
}

}  // namespace mv
