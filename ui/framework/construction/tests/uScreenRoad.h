#pragma once
// The road by which the view framework's composite-view factory builds a composite view from its
// definition: a borderless panel view, its child views, its layout, its properties and its style
// sheet, the panel on "FictiveForm" meanwhile; a failed build finalizes the view. Tests and the
// screen benchmark build the fixture's screens through it.

#include "engine/components/uMetadataRowFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "ui/controls/uControlView.h"
#include "ui/controls/uPanel.h"
#include "ui/framework/construction/uCompositeViewConstructor.h"
#include "ui/controls/uFictiveForm.h"
#include "ui/framework/construction/uViewStyleInstaller.h"
#include "ui/framework/uViewDefs.h"

namespace mv::testing {

inline ComPtr<ICompositeViewDef> CompositeViewDef(const std::string& name) {
  ComPtr<IUnknown> row;
  SystemEntityManager("test", "CompositeViewDef")
      ->GetEntityList(kViewDefsLayer)
      ->FindByKeyFields("ИмяПредставления", Variant(name), ICompositeViewDef::IID, row);
  return QueryAs<ICompositeViewDef>(row);
}

// The composite view of the definition, built offscreen.
inline ComPtr<TControlCompositeView> BuildScreen(ICompositeViewDef* def) {
  auto* panel = new TPanel();
  panel->SetBevelInner(TBevelCut::bvNone);
  panel->SetBevelOuter(TBevelCut::bvNone);
  auto view = MakeCom<TControlCompositeView>(panel, true);
  try {
    MakeCom<TCompositeViewConstructor>()->BuildCompositeView(def, view.Get());
    TFictiveParentScope parked(panel);
    ComPtr<ILayoutStyle> layout = def->Get_Layout();
    if (!layout) throw EBaseException("test", "Не задана раскладка для составного представления: " + def->Get_Name());
    MakeCom<TViewLayoutConstructor>()->SetViewLayout(layout.Get(), view.Get());
    auto installer = MakeCom<TViewStyleInstaller>();
    installer->InstallViewProperties(view.Get(), def);
    installer->InstallStyleSheet(view.Get(), def, def->Get_StyleSheet().Get());
  } catch (...) {
    view->Finalize();
    throw;
  }
  return view;
}

}  // namespace mv::testing
