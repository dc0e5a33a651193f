// The style installer over the screen fixture: what a missing style sheet or a missing child view
// leaves out, and its refusal to run as a controller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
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

// A style value the control does not take (a number beyond its property's range) is reported
// naming the style, the setting and the value, and left out: the control keeps what it had, the
// other settings and the other controls are set, and the screen is built.
TEST_F(StyleInstaller, ASettingTheControlDoesNotTakeIsReportedNamingItsStyleAndLeftOut) {
  std::vector<std::string> warnings;
  ControllersFactory()->Registrator()->RegisterInstance(
      kShowWarningController,
      MakeController([&warnings](IParamValues* p) { warnings.push_back(p->Get_AsString("Текст")); }));
  Execute("update S_SETTINGS set F3 = '99999999999999999999' where ID = 2");
  auto def = CompositeViewDef("Тест.Экран");
  auto view = Children(def.Get());
  auto* grid = dynamic_cast<TCoolGrid*>(view->GetView("Грид").As<IViewControl>()->GetControl());
  const int titleHeight = grid->GetTitleSize();
  EXPECT_NO_THROW(MakeCom<TViewStyleInstaller>()->InstallStyleSheet(view.Get(), def.Get(), def->Get_StyleSheet().Get()));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Стиль \"Платформа.Представления.Грид\", настройка \"Размеры.ВысотаЗаголовков\" = "
                                      "\"99999999999999999999\" не применена: "))
      << warnings[0];
  EXPECT_EQ(grid->GetTitleSize(), titleHeight);
  EXPECT_EQ(grid->GetRowHeight(), 31) << "the other settings of the styles";
  EXPECT_EQ(dynamic_cast<TButton*>(view->GetView("Кнопка").As<IViewControl>()->GetControl())->Caption().toStdString(),
            "Сохранить")
      << "the other controls";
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
