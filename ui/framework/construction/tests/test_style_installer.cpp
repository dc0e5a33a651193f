// The style installer over the screen fixture: what a missing style sheet or a missing child view
// leaves out, and its refusal to run as a controller.

#include <gtest/gtest.h>

#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"
#include "ui/framework/construction/uCompositeViewConstructor.h"
#include "ui/framework/construction/uViewStyleInstaller.h"

using namespace mv;
using namespace mv::testing;

namespace {

using StyleInstaller = ScreenTest;

// The children of "Тест.Экран", built without layout or styles.
ComPtr<TControlCompositeView> Children(ICompositeViewDef* def) {
  auto view = MakeCom<TControlCompositeView>(new TPanel(), true);
  MakeCom<TCompositeViewConstructor>()->BuildCompositeView(def, view.Get());
  return view;
}

TEST_F(StyleInstaller, WithoutASheetOnlyTheComponentsOwnSettingsApply) {
  auto def = CompositeViewDef("Тест.Экран");
  auto view = Children(def.Get());
  auto* grid = dynamic_cast<TCoolGrid*>(view->GetView("Грид").As<IViewControl>()->GetControl());
  const int rowHeight = grid->GetRowHeight();
  MakeCom<TViewStyleInstaller>()->InstallStyleSheet(view.Get(), def.Get(), nullptr);
  EXPECT_EQ(grid->GetRowHeight(), rowHeight);
  auto* button = dynamic_cast<TButton*>(view->GetView("Кнопка").As<IViewControl>()->GetControl());
  EXPECT_EQ(button->Caption().toStdString(), "Сохранить");
  view->Finalize();
}

TEST_F(StyleInstaller, AComponentWithoutItsChildViewIsSkipped) {
  auto def = CompositeViewDef("Тест.Экран");
  auto view = Children(def.Get());
  ComPtr<IView> button = view->GetView("Кнопка");
  view->RemoveView(button.Get());
  EXPECT_NO_THROW(MakeCom<TViewStyleInstaller>()->InstallStyleSheet(view.Get(), def.Get(), def->Get_StyleSheet().Get()));
  EXPECT_EQ(dynamic_cast<TButton*>(button.As<IViewControl>()->GetControl())->Caption().toStdString(), "");
  button->Finalize();
  view->Finalize();
}

TEST_F(StyleInstaller, ItIsNoController) {
  try {
    MakeCom<TViewStyleInstaller>()->Execute(nullptr);
    ADD_FAILURE();
  } catch (const ENotImplemented& e) {
    EXPECT_EQ(e.MethodName(), "Perform");
  }
}

}  // namespace
