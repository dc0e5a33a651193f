#pragma once
// Composite views built from their definitions ("Платформа.Представления.ОписаниеПредставлений"
// rows of "Вид" 1), by name, through the views factory "System.Views" (uViewsFactory.h).
//
// BuildView (Def): a borderless panel without parent wrapped in a composite view adapter (the
// result), then, in this order: the child views of the components (uCompositeViewConstructor.h);
// with the panel parked on "FictiveForm": the layout, the definition's property defaults, its
// style sheet and the components' own settings (uViewStyleInstaller.h), the initialisation
// pipeline (run once, with a new empty parameter collection, only when it has steps) and the
// set-up of the view from its own definition (delegates). The panel is without parent again
// however the build ends. A failure after the child views finalises the result and passes on;
// a child view that cannot be made fails before the panel is parked.
//
// TCompositeViewFactory builds a new view on every request (nothing is cached):
//   CreateObject                 ECreateObjectNotSupported with the name
//   CreateObjectGetItf           the view as the interface asked for; EClassNotSupported with the
//                                name when no composite definition has that name (any letter
//                                case) or the view does not answer the interface
//   SupportsClass                whether a composite definition has that name
//
// Errors: "Не задана раскладка для составного представления: <view name>" (EBaseException) for a
// definition without layout; those of the constructors, the installer and the pipeline pass on.
// Threads: the GUI thread.

#include "platform/controls/uControlView.h"
#include "ui/framework/uViewDefsItf.h"

namespace mv {

ComPtr<TControlCompositeView> BuildView(ICompositeViewDef* def);

class TCompositeViewFactory : public ComImplements<TBaseObject, IObjectFactory> {
 public:
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  bool SupportsClass(const std::string& name) override;
};

}  // namespace mv
