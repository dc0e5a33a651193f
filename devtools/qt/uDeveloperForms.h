#pragma once
// The developer forms in the object factory: "TfControlsListForm" (IControlsListForm, the
// interface controls inspector) and "TfPropView" (IPropViewForm, the object inspector), which the
// user-interface controllers open, and the class browser window of
// "Платформа.Разработка.ПоказатьДеревоЗарегистрированныхКлассов". The screens' variant of the slot
// "RegisterIDEControllers" registers them beside the developers' controllers. GUI thread.

namespace mv {

void RegisterDeveloperForms();
// RegisterIDEControllers, then RegisterDeveloperForms.
void RegisterIDEControllersWithScreens();

}  // namespace mv
