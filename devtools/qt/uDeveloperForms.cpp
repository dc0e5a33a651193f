/*
 * Registers factory functions that make a new form object on each call, and hands the class
 * browser over as a plain function instead of a class.
 */
#include "devtools/qt/uDeveloperForms.h"

#include "devtools/ide/uIDEControllers.h"
#include "devtools/qt/fClassFactoriesTree.h"
#include "devtools/qt/fControlsList.h"
#include "devtools/qt/fPropertyView.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

void RegisterDeveloperForms() {
  ComPtr<IClassRegistrator> registrator = ObjectFactory()->Registrator();
  registrator->RegisterClass(kControlsListFormName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<IControlsListForm>(MakeCom<devtools::TControlsListFormObject>()));
  });
  registrator->RegisterClass(kPropViewFormName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<IPropViewForm>(MakeCom<devtools::TPropViewFormObject>()));
  });
  SetClassFactoriesMapShower(&devtools::ShowClassFactoriesMap);
}

// Registers the controllers first and their windows second.
void RegisterIDEControllersWithScreens() {
  RegisterIDEControllers();
  RegisterDeveloperForms();
}

}  // namespace mv
