#pragma once
// The registration of the layer user interface ("RegisterLayerViews" of the engine's registration
// table): one table of view kinds and one of controllers, registered in table order.
//
//  1. "System.Layouts" with the four standard layout managers.
//  2. In "System.Views" (the views factory; made here when RegisterViewDef has not made it):
//     "TForm", then per view kind K its control class
//     under its class name (where the row says so), the control under "_" + K and the adapter
//     under K; each lookup makes a new control (and adapter).
//  3. "FictiveForm" and "FictiveDataset" in the root object factory.
//  4. The controllers in "System.Controllers": one shared instance each, except the rows marked
//     per lookup, which make a new controller on every lookup.
//  5. The view resources' picture lists.
//  6. "System.WorkplaceDefs".
//  7. The forms and dialogs engine code asks the object factory for by class name
//     (RegisterLayerForms).
// A failure passes on and ends the registration (a missing "System.Controllers" raises
// EClassNotSupported).
//
// Rows are kept in the order of the registration table the screens' metadata was made for; the
// kinds and controllers whose classes are not built yet have no row until they are.
// Threads: the GUI thread, once, while the layers manager starts.

#include <functional>
#include <span>

#include "platform/orvanta/uControllerItf.h"
#include "ui/framework/construction/uViewsFactory.h"

namespace mv {

inline constexpr const char* kFictiveDatasetName = "FictiveDataset";

struct TViewKindRow {
  const char* kind;
  // The control's class name, as ClassName gives it.
  const char* controlClass;
  TControlMaker makeControl;
  // Empty while the kind's adapter is not built: only the control is registered.
  TViewMaker makeView;
  bool underClassName;
};

struct TUiControllerRow {
  const char* name;
  std::function<ComPtr<IUnknown>()> make;
  bool perLookup;
};

std::span<const TViewKindRow> LayerViewKinds();
std::span<const TUiControllerRow> LayerUiControllers();

// The row of one shared instance of Controller under `name`.
template <class Controller>
TUiControllerRow SharedUiController(const char* name) {
  return {name, [] { return ComPtr<IUnknown>(ComPtr<IController>(MakeCom<Controller>())); }, false};
}

// Registers controller rows in "System.Controllers", in their order.
void RegisterUiControllers(std::span<const TUiControllerRow> rows);

// The forms engine code reaches by class name, each a new one per lookup: the layer's modal
// window (kLayerResultViewName), the control form (kControlFormName), the password dialog
// (kSetUserPasswordFormName) and the numeric values dialog (kMultiNumericFormName).
void RegisterLayerForms();

void RegisterLayerViews();

}  // namespace mv
