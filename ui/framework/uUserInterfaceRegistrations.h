#pragma once
// The user-interface side of the engine's registration table: the procedures of the screen
// units built so far, installed into engine/manager's table by name: "RegisterLayerViews" (the
// layer user interface's view kinds, layout managers and controllers,
// ui/layer/registration/uLayerViewsRegistration.h), "RegisterLayerLayouts" and "RegisterAutoGroupOnGrid"
// (grid grouping, ui/layer/grouping/uAutoGroupOnGrid.h). Call once at
// start, before the engine starts; an engine started without it registers no screens.

namespace mv {

void InstallUserInterfaceRegistrations();

}  // namespace mv
