// The wafer's window: the form "axViewWafer" receives the interface the wafer shows, in its
// client area, and the budget button's pop-up runs the items it copies.

#include <gmock/gmock.h>

#include "com/qt/uViewWaferForm.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Remembers where it was installed.
class TPlacedInterface : public ComImplements<TBaseObject, IUserInterface> {
 public:
  ComPtr<IUnknown> GetView() override { return {}; }
  Variant GetProperty(const std::string&) override { return Variant(false); }
  void SetProperty(const std::string&, const Variant&) override {}
  void InstallInForm(int64_t handle, int32_t align) override {
    formHandle = handle;
    alignment = align;
  }
  void Install(ILayoutContainer*, const std::string&) override {}
  void Uninstall(ILayoutContainer*) override { formHandle = 0; }
  int32_t ShowModal(const std::string&) override { return 0; }
  void NotifyContentChanged() override {}
  void AddParams(IParamValues*) override {}
  int64_t formHandle = 0;
  int32_t alignment = 0;
};

}  // namespace

TEST(ViewWaferForm, TheWaferShowsItsInterfaceInTheFormsClientArea) {
  TestDatabase db;
  auto project = mv::testing::TestHostProject(db);
  auto shown = MakeCom<TPlacedInterface>();
  ObjectFactory()->RegisterObject("Тест.Окно", ComPtr<IUnknown>(static_cast<IUserInterface*>(shown.Get())));
  {
    TViewWaferForm form;
    EXPECT_EQ(form.Form().Widget()->objectName().toStdString(), "axViewWafer");
    TaxViewWafer& wafer = form.Wafer();
    wafer.Set_Project(static_cast<IRegistry*>(project.Get()));
    Variant result;
    ASSERT_EQ(wafer.ExecAction(kInterfaceNameAction, Variant("Тест.Окно"), result), S_OK);
    ASSERT_EQ(wafer.ExecAction(2, Variant(), result), S_OK);
    EXPECT_EQ(shown->formHandle, form.Form().ObjectHandle());
    EXPECT_EQ(shown->alignment, 5) << "client alignment";
    ASSERT_EQ(wafer.ExecAction(3, Variant(), result), S_OK);
    EXPECT_EQ(shown->formHandle, 0) << "done takes the interface out of the form";
  }
  project.Reset();
  FreeGlobalVars();
}

TEST(ViewWaferForm, TheBudgetPopupCopiesTheItemsAndRunsThem) {
  TMenuItem budgets("Текущий бюджет");
  std::vector<std::string> clicked;
  for (const char* caption : {"Областной", "Городской"}) {
    TMenuItem& item = budgets.Add(caption);
    item.radioItem = true;
    item.onClick = [&clicked, caption] { clicked.push_back(caption); };
  }
  budgets.Children()[0]->checked = true;
  budgets.Children()[1]->enabled = false;
  QMenu menu;
  TViewWaferForm::FillMenu(menu, budgets);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  EXPECT_FALSE(menu.actions()[1]->isEnabled());
  menu.actions()[0]->trigger();
  EXPECT_EQ(clicked, std::vector<std::string>{"Областной"});
}
