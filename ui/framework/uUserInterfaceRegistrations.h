#pragma once
// The user-interface side of the engine's registration table: the procedures of the screen units
// (view definitions with the views factory, view kinds, layouts, declared interfaces, picture
// lists, menus, tool bars, components panels, grid controllers …), installed into engine/manager's
// table under their slot names; the .cpp lists them. It also gives views their scripts'
// "Компонент", the adapter of the wrapped control (platform/orvanta/uViewComponent.h). Call once at start, before the engine
// starts; an engine started without it registers no screens.

namespace mv {

void InstallUserInterfaceRegistrations();

}  // namespace mv
