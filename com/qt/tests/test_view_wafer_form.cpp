// The wafer's window: the form "axViewWafer" receives the interface the wafer shows, in its
// client area, and the budget button's pop-up runs the items it copies; as the view host of the
// grids inside it, it steps their detail tabs and shows the interface's properties on command.

#include <gmock/gmock.h>

#include <QApplication>
#include <QTest>

#include "com/qt/uViewWaferForm.h"
#include "platform/orvanta/uController.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "ui/layer/adapters/uCoolGridView.h"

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

namespace {

// A wafer showing "Тест.Окно", with detail tabs in its form: a grid in a table editor on the
// selector's page, as document editors from metadata hold it. The objects the properties
// controller was asked to show are kept.
class WaferHostTest : public ::testing::Test {
 protected:
  void Start(const std::string& ini) {
    ini_ = std::make_unique<mv::testing::TestIniFile>(ini);
    project_ = mv::testing::TestHostProject(db_);
    ObjectFactory()->RegisterObject("Тест.Окно", ComPtr<IUnknown>(static_cast<IUserInterface*>(shown_.Get())));
    form_ = std::make_unique<TViewWaferForm>();
    TaxViewWafer& wafer = form_->Wafer();
    wafer.Set_Project(static_cast<IRegistry*>(project_.Get()));
    Variant result;
    ASSERT_EQ(wafer.ExecAction(kInterfaceNameAction, Variant("Тест.Окно"), result), S_OK);
    ASSERT_EQ(wafer.ExecAction(2, Variant(), result), S_OK);
    ControllersFactory()->Registrator()->RegisterInstance(
        "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", mv::testing::MakeController([this](IParamValues* params) {
          shownObjects_.push_back(QueryAs<IUserInterface>(params->Get_AsItf("Объект").Get()).Get());
        }));
    tabs_ = new TTabControl(&form_->Form());
    tabs_->SetName("syelyektordyetalizacii");
    for (const char* tab : {"Кварталы", "Месяцы"}) tabs_->Tabs()->addTab(tab);
    auto* page = new TPanel(tabs_);
    auto* editor = new TPanel(page);
    editor->SetName("ryedaktortablicy");
    grid_ = new TCoolGrid(editor);
    grid_->SetName("grid");
    gridView_ = MakeCom<TCoolGridView>(grid_, false);
    form_->Form().Widget()->show();
  }
  void TearDown() override {
    if (gridView_) gridView_->Finalize();
    gridView_ = {};
    if (form_) {
      Variant result;
      form_->Wafer().ExecAction(3, Variant(), result);
    }
    form_.reset();
    project_.Reset();
    FreeGlobalVars();
    ini_.reset();
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(grid_->View(), key, modifiers);
    QApplication::processEvents();  // the grid posts to its host
  }

  TestDatabase db_;
  std::unique_ptr<mv::testing::TestIniFile> ini_;
  ComPtr<THostProject> project_;
  ComPtr<TPlacedInterface> shown_ = MakeCom<TPlacedInterface>();
  std::unique_ptr<TViewWaferForm> form_;
  TTabControl* tabs_ = nullptr;
  TCoolGrid* grid_ = nullptr;
  ComPtr<TCoolGridView> gridView_;
  std::vector<IUserInterface*> shownObjects_;
};

}  // namespace

TEST_F(WaferHostTest, AGridsTabKeysStepTheDetailSelectorAboveIt) {
  Start("[Layers]\n");
  std::vector<int> changes;
  tabs_->OnChange = [&](TTabControl& tabs) { changes.push_back(tabs.TabIndex()); };
  Keys(Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(tabs_->TabIndex(), 1);
  Keys(Qt::Key_BracketRight, Qt::ControlModifier);
  EXPECT_EQ(tabs_->TabIndex(), 1) << "no step past the last tab";
  Keys(Qt::Key_BracketLeft, Qt::ControlModifier);
  EXPECT_EQ(tabs_->TabIndex(), 0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0})) << "each step tells the selector's change handler once";
  EXPECT_TRUE(shownObjects_.empty());
}

TEST_F(WaferHostTest, TheHostCommandShowsTheInterfacesPropertiesOnlyUnderTheSwitch) {
  struct Case {
    const char* ini;
    bool shows;
  };
  for (const Case& c : {Case{"[Layers]\nInterfaceProperties=1\n", true}, Case{"[Layers]\nInterfaceProperties=0\n", false}}) {
    SCOPED_TRACE(c.ini);
    Start(c.ini);
    Keys(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shownObjects_, c.shows ? std::vector<IUserInterface*>{shown_.Get()} : std::vector<IUserInterface*>{});
    EXPECT_EQ(tabs_->TabIndex(), 0) << "the command is no tab step";
    TearDown();
    shownObjects_.clear();
  }
}
