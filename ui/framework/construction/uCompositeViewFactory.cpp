/*
 * Builds a composite view in two stages and offers it through the object factory interface.
 * BuildView first fills a new panel with child views, then parks the panel and lets CompleteView
 * apply what needs a parent. The factory finds the definition by name, calls BuildView and checks
 * the interface asked for. It keeps no state, so two requests for one name give two separate
 * views.
 */
#include "ui/framework/construction/uCompositeViewFactory.h"

#include "engine/components/uPipeline2.h"
#include "engine/components/uPropValueParser.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uFictiveForm.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/construction/uCompositeViewConstructor.h"
#include "ui/framework/construction/uViewStyleInstaller.h"
#include "ui/framework/uViewDefs.h"

namespace mv {

namespace {

// What follows the child views: it needs the panel on a window and, failing, the view finalised.
void CompleteView(TControlCompositeView& view, ICompositeViewDef& def) {
  ComPtr<ILayoutStyle> layout = def.Get_Layout();
  // Checked before anything is applied, so a definition without a layout fails with no style or
  // pipeline step run.
  if (!layout)
    throw EBaseException("TCompositeViewFactory", "Не задана раскладка для составного представления: " + def.Get_Name(),
                         "BuildView");
  MakeCom<TViewLayoutConstructor>()->SetViewLayout(layout.Get(), &view);
  auto installer = MakeCom<TViewStyleInstaller>();
  installer->InstallViewProperties(&view, &def);
  installer->InstallStyleSheet(&view, &def, def.Get_StyleSheet().Get());
  ComPtr<IList> steps = def.Get_InitPipeline();
  if (steps && steps->Size() > 0) MakeCom<TPipeline2>(steps.Get(), ComPtr<IObject>(static_cast<IView*>(&view)))->Execute(MakeCom<TParamValues>().Get());
  SetupComponentFromDef(nullptr, static_cast<IView*>(&view), def.AsComponentDef().Get());
}

}  // namespace

ComPtr<TControlCompositeView> BuildView(ICompositeViewDef* def) {
  auto* panel = new TPanel();
  panel->SetBevelOuter(TBevelCut::bvNone);
  panel->SetBevelInner(TBevelCut::bvNone);
  auto view = MakeCom<TControlCompositeView>(panel, true);
  MakeCom<TCompositeViewConstructor>()->BuildCompositeView(def, view.Get());
  // Declared outside the try block so that the panel is still parked while the handler below
  // finalises the view; inside it, the scope would end before the handler runs.
  TFictiveParentScope parked(panel);
  try {
    CompleteView(*view, *def);
  } catch (...) {
    view->Finalize();
    throw;
  }
  return view;
}

ComPtr<IUnknown> TCompositeViewFactory::CreateObject(const std::string& name) { throw ECreateObjectNotSupported(name); }

bool TCompositeViewFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                               IParamValues*) {
  object = {};
  auto def = FindViewDef(name).As<ICompositeViewDef>();
  if (!def) throw EClassNotSupported(name);
  ComPtr<TControlCompositeView> view = BuildView(def.Get());
  // The interface can be checked only on a built view, so a view that does not answer it is
  // finalised before the error.
  if (!Supports(view.Get(), iid)) {
    view->Finalize();
    throw EClassNotSupported(name);
  }
  object = view;
  return true;
}

bool TCompositeViewFactory::SupportsClass(const std::string& name) {
  return static_cast<bool>(FindViewDef(name).As<ICompositeViewDef>());
}

}  // namespace mv
