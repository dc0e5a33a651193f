/*
 * Puts the screen controllers into the controllers factory under their platform names, one
 * function for the state controllers and one for the user locks. InstallStateScreens only hands
 * over the two function pointers; the factory is touched when those functions are run.
 */
#include "workflow/states/qt/uStateScreens.h"

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "workflow/states/qt/uStateButtons.h"
#include "workflow/states/qt/uStateDisplay.h"
#include "workflow/states/qt/uUserLocksScreen.h"
#include "workflow/states/uStateControllers.h"
#include "workflow/states/uUserLocks.h"

namespace mv {

namespace {

// The lambda ignores its parameters and makes a new T each time it is called, so members of T are
// not shared between lookups.
template <class T>
void RegisterPerLookup(IClassRegistrator& registrator, const char* name) {
  registrator.RegisterClass(name, [](IParamValues*) -> ComPtr<IUnknown> { return ComPtr<IUnknown>(MakeCom<T>()); });
}

}  // namespace

void RegisterStateScreenControllers() {
  auto controllers = ControllersFactory()->Registrator();
  // One shared object can serve the lookups of this name because the class has no fields: each
  // Execute works from its parameters alone.
  controllers->RegisterInstance("Платформа.Состояния.ДобавитьКнопкиСостояний", MakeCom<TAddStateButtonsController>());
  controllers->RegisterInstance("Платформа.Состояния.ПолучитьИндексКартинки", MakeCom<TGetImageIndexController>());
  controllers->RegisterInstance("Платформа.Состояния.ПолучитьМетаданныеБоковыхКартинок", MakeCom<TAddSidePicturesMetaData>());
  // This class keeps its lookup set of states in a member, so a shared instance would mix the
  // workflows of different grids.
  RegisterPerLookup<TAddDereferenceStateFldControllers>(*controllers, "Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию");
}

void RegisterUserLockScreenControllers() {
  auto controllers = ControllersFactory()->Registrator();
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.ДобавитьМетаданныеБоковыхКартинок",
                                MakeCom<TUserLocksSidePictures>());
  RegisterPerLookup<TAddPopupMenuElementController>(*controllers, "Платформа.ПользовательскиеБлокировки.НастроитьГрид");
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.ПодключитьКартинкиКДетализации",
                                MakeCom<TConnectImagesToDetail>());
  controllers->RegisterInstance("Платформа.ПользовательскиеБлокировки.ПолучитьИндексКартинкиБлокировки",
                                MakeCom<TGetLockImageIndex>());
}

void InstallStateScreens() {
  SetStateScreenControllersRegistration(&RegisterStateScreenControllers);
  SetUserLocksScreenRegistration(&RegisterUserLockScreenControllers);
}

}  // namespace mv
