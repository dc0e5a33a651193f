#pragma once
<<<<<<< HEAD
// The user-interface side of the engine's registration table: the procedures of the screen units
// (view kinds, layouts, declared interfaces, picture lists, tool bars, menus, grid controllers …),
// installed into engine/manager's table under their slot names; the .cpp lists them. Call once at
=======
// The user-interface side of the engine's registration table: the procedures of the screen
// units built so far, installed into engine/manager's table by name: "RegisterViewDef" (the view
// definitions with the views factory that builds composite views, uViewsFactory.h),
// "RegisterLayerViews" (the layer user interface's view kinds, layout managers and controllers,
// ui/layer/registration/uLayerViewsRegistration.h), "RegisterLayerLayouts" and "RegisterMenuDef"
// (menus from metadata, uPopupMenuFactory.h). Call once at
>>>>>>> views
// start, before the engine starts; an engine started without it registers no screens.

namespace mv {

void InstallUserInterfaceRegistrations();

}  // namespace mv
