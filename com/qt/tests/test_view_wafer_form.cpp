// The wafer's window: the wafer the library's factory makes gets it once the screens run; the
// form "axViewWafer" receives the interface the wafer shows, in its client area, and the budget
// button's pop-up runs the items it copies, a budget chosen there becoming current and a failing
// choice shown to the user; as the view host of the grids inside it, it steps their detail tabs
// and shows the interface's properties on command.

#include <gmock/gmock.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "com/qt/uViewWaferForm.h"
#include "com/uClassFactories.h"
#include "com/uMarvestaStartup.h"
#include "platform/orvanta/uController.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/zelmar5/uQueryManager.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Remembers where it was installed; asked for its unsaved changes, it fails with `failure` when
// that is set.
class TPlacedInterface : public ComImplements<TBaseObject, IUserInterface> {
 public:
  ComPtr<IUnknown> GetView() override { return {}; }
  // The name asked for is ignored: every property reads as false, or raises the text in `failure`
  // once a test has set one. Setting and clearing `failure` is thus the whole switch between an
  // interface that answers and one that breaks.
  Variant GetProperty(const std::string&) override {
    if (!failure.empty()) throw EBaseException("TPlacedInterface", failure);
    return Variant(false);
  }
  void SetProperty(const std::string&, const Variant&) override {}
  // Nothing is placed anywhere; the handle and alignment are only kept, so a test can compare them
  // with the form that should have received the interface.
  void InstallInForm(int64_t handle, int32_t align) override {
    formHandle = handle;
    alignment = align;
  }
  void Install(ILayoutContainer*, const std::string&) override {}
  // Zero in formHandle stands for "in no form". The alignment is left as the last install set it,
  // so only the handle tells whether the interface is installed.
  void Uninstall(ILayoutContainer*) override { formHandle = 0; }
  int32_t ShowModal(const std::string&) override { return 0; }
  void NotifyContentChanged() override {}
  void AddParams(IParamValues*) override {}
  int64_t formHandle = 0;
  int32_t alignment = 0;
  std::string failure;
};

// A wafer as a host gets it: from the library's class factory "ViewWafer", in a process where
// the product started with screens, which gives wafers their windows.
ComPtr<TaxViewWafer> WaferFromTheLibrary() {
  // This runs for each wafer a test makes, so the start-up is repeated within one process. It has
  // to come before the class is looked up by its GUID and a wafer is made from it.
  StartMarvesta();
  const TServerClass* waferClass = FindServerClass(GuidLiteral("{12F5694B-B347-4D5E-B25E-138C2A673534}"));
  void* out = nullptr;
  CheckHResult(MakeClassFactory(*waferClass)->CreateInstance(nullptr, IHostItem::IID, &out));
  // CreateInstance hands over a reference that is already counted, so Attach takes it without
  // adding another; a plain ComPtr here would leak the wafer. The cast from void* must name the
  // interface that was asked for, as another type could point into the wrong part of the object.
  auto item = ComPtr<IHostItem>::Attach(static_cast<IHostItem*>(out));
  // The cast goes from the host's interface to the implementing class, and the new ComPtr holds
  // its own reference, since `item` releases its one on return. An object of another class gives
  // an empty pointer, which the first test checks for.
  return ComPtr<TaxViewWafer>(dynamic_cast<TaxViewWafer*>(item.Get()));
}

}  // namespace

TEST(ViewWaferForm, TheLibrarysWaferShowsItsInterfaceInItsWindowsClientArea) {
  TestDatabase db;
  auto project = mv::testing::TestHostProject(db);
  auto shown = MakeCom<TPlacedInterface>();
  ObjectFactory()->RegisterObject("Тест.Окно", ComPtr<IUnknown>(static_cast<IUserInterface*>(shown.Get())));
  {
    // The wafer lives in an inner scope, so it and its window are gone before the project is
    // dropped and the globals are freed.
    ComPtr<TaxViewWafer> made = WaferFromTheLibrary();
    ASSERT_TRUE(made);
    TViewWaferForm& form = ViewWaferFormOf(*made);
    EXPECT_EQ(form.Form().Widget()->objectName().toStdString(), "axViewWafer");
    TaxViewWafer& wafer = form.Wafer();
    EXPECT_EQ(&wafer, made.Get());
    // The project is set first and the interface named next; naming it installs nothing yet.
    // Action 2 then leads to InstallInForm and action 3 to Uninstall, which the handle kept by
    // `shown` makes visible.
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

// FillMenu is static and needs neither wafer nor window, so the copying is tested on a bare menu
// tree. The actions point back at the items, so `budgets` has to outlive the use of `menu`.
TEST(ViewWaferForm, TheBudgetPopupCopiesTheItemsAndRunsThem) {
  TMenuItem budgets("Текущий бюджет");
  std::vector<std::string> clicked;
  for (const char* caption : {"Областной", "Городской"}) {
    TMenuItem& item = budgets.Add(caption);
    item.radioItem = true;
    // `caption` is captured as a pointer, which stays good after the loop because it points at a
    // string literal.
    item.onClick = [&clicked, caption] { clicked.push_back(caption); };
  }
  // The states are set before FillMenu, which copies them once; a later change to an item would
  // not show in a menu that is already filled.
  budgets.Children()[0]->checked = true;
  budgets.Children()[1]->enabled = false;
  QMenu menu;
  TViewWaferForm::FillMenu(menu, budgets);
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  EXPECT_FALSE(menu.actions()[1]->isEnabled());
  // Triggering the copy must reach the original item's handler, and only that of the first item,
  // so exactly one caption is recorded.
  menu.actions()[0]->trigger();
  EXPECT_EQ(clicked, std::vector<std::string>{"Областной"});
}

namespace {

// A wafer showing "Тест.Окно", with detail tabs in its form: a grid in a table editor on the
// selector's page, as document editors from metadata hold it. The objects the properties
// controller was asked to show are kept.
class WaferHostTest : public ::testing::Test {
 protected:
  // The set-up is a method with an argument, not SetUp, because each test brings its own ini text,
  // and the file has to exist before the project and the wafer are made. An ASSERT that fails here
  // leaves only this method, not the test that called it.
  void Start(const std::string& ini) {
    ini_ = std::make_unique<mv::testing::TestIniFile>(ini);
    project_ = mv::testing::TestHostProject(db_);
    ObjectFactory()->RegisterObject("Тест.Окно", ComPtr<IUnknown>(static_cast<IUserInterface*>(shown_.Get())));
    wafer_ = WaferFromTheLibrary();
    form_ = &ViewWaferFormOf(*wafer_);
    TaxViewWafer& wafer = *wafer_;
    wafer.Set_Project(static_cast<IRegistry*>(project_.Get()));
    Variant result;
    ASSERT_EQ(wafer.ExecAction(kInterfaceNameAction, Variant("Тест.Окно"), result), S_OK);
    ASSERT_EQ(wafer.ExecAction(2, Variant(), result), S_OK);
    // Takes the place of the controller that would show an object's properties. It captures the
    // fixture, so it may run only while the fixture lives.
    ControllersFactory()->Registrator()->RegisterInstance(
        "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", mv::testing::MakeController([this](IParamValues* params) {
          // Only the address is kept, without a reference; the tests compare it with shown_, which
          // holds the object itself.
          shownObjects_.push_back(QueryAs<IUserInterface>(params->Get_AsItf("Объект").Get()).Get());
        }));
    // The controls nest as form, selector, page, editor, grid. A tab step posted by the grid
    // therefore has to find its selector several parents up, not in its direct parent.
    tabs_ = new TTabControl(&form_->Form());
    tabs_->SetName("syelyektordyetalizacii");
    // Two tabs make 1 the last index, which is the limit the key test runs into.
    for (const char* tab : {"Кварталы", "Месяцы"}) tabs_->Tabs()->addTab(tab);
    auto* page = new TPanel(tabs_);
    auto* editor = new TPanel(page);
    editor->SetName("ryedaktortablicy");
    grid_ = new TCoolGrid(editor);
    grid_->SetName("grid");
    gridView_ = MakeCom<TCoolGridView>(grid_, false);
    form_->Form().Widget()->show();
  }
  // Must work after a Start that stopped halfway and when called twice, as the switch test calls
  // it by hand and the framework calls it again. The null checks on the view and the wafer make
  // the second run do nothing for them.
  void TearDown() override {
    if (gridView_) gridView_->Finalize();
    gridView_ = {};
    if (wafer_) {
      Variant result;
      // The interface is taken out of the form while the wafer, its window and the project still
      // exist; the result is of no interest here.
      wafer_->ExecAction(3, Variant(), result);
    }
    // The form belongs to the wafer, so the bare pointer is cleared before the wafer is released.
    form_ = nullptr;
    wafer_.Reset();
    project_.Reset();
    FreeGlobalVars();
    ini_.reset();
  }
  // The key goes to the grid's inner view, as a user's key would, and the grid's message then has
  // to reach the form's event filter. Without draining the event queue the expectations would run
  // before the message is answered.
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(grid_->View(), key, modifiers);
    QApplication::processEvents();  // the grid posts to its host
  }

  // Members are destroyed in reverse order, so the database declared first outlives whatever else
  // the fixture still holds.
  TestDatabase db_;
  std::unique_ptr<mv::testing::TestIniFile> ini_;
  ComPtr<THostProject> project_;
  ComPtr<TPlacedInterface> shown_ = MakeCom<TPlacedInterface>();
  ComPtr<TaxViewWafer> wafer_;
  TViewWaferForm* form_ = nullptr;
  TTabControl* tabs_ = nullptr;
  TCoolGrid* grid_ = nullptr;
  ComPtr<TCoolGridView> gridView_;
  std::vector<IUserInterface*> shownObjects_;
};

}  // namespace

TEST_F(WaferHostTest, AGridsTabKeysStepTheDetailSelectorAboveIt) {
  Start("[Layers]\n");
  std::vector<int> changes;
  // Connected after Start, so building the tabs adds nothing to the list. The index goes 0, 1, 1,
  // 0 over the three keys, and the blocked second step leaves no entry.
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
    // The switch is given in the ini file before the project exists, so each case builds the whole
    // fixture anew instead of changing a running one.
    Start(c.ini);
    Keys(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    // With the switch at 1 the list holds exactly the interface the wafer shows; with 0 the same
    // keys leave it empty.
    EXPECT_EQ(shownObjects_, c.shows ? std::vector<IUserInterface*>{shown_.Get()} : std::vector<IUserInterface*>{});
    EXPECT_EQ(tabs_->TabIndex(), 0) << "the command is no tab step";
    TearDown();
    // TearDown does not empty this list; left as it is, the object shown in the first case would
    // make the second one fail.
    shownObjects_.clear();
  }
}

namespace {

// Three budgets the user "tester" sees all of: the database's current one ("Областной", which
// the wafer knows as 0) and two cities.
constexpr const char* kBudgetsFixture = R"(
CREATE TABLE BUDGETS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), CURRENTBUDGET INTEGER, BUDGETLEVEL INTEGER);
INSERT INTO BUDGETS VALUES (1, 'Областной', 1, 1);
INSERT INTO BUDGETS VALUES (2, 'Город А', 0, 2);
INSERT INTO BUDGETS VALUES (3, 'Город Б', 0, 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Бюджеты', 'BUDGETS', 'Платформа.СправочникБюджетов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (501, 500, 'Name', 'NAME', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (502, 500, 'CURRENTBUDGET', 'CURRENTBUDGET', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (503, 500, 'BUDGETLEVEL', 'BUDGETLEVEL', 1, 2, 3, 0);
)";

// The library's wafer, in multi-budget mode, showing "Тест.Окно" in its window.
class WaferWithBudgets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project gets the headless dialog service, so an error box opens no window and its text
    // can be read back through ShownTexts.
    project_ = mv::testing::TestHostProject(db_, "tester", ComPtr<IDialogService>(dialogs_));
    auto database = MakeCom<TQueryManager>(db_.Settings());
    // The three rows depend on each other: the user is the "tester" the project runs as, the right
    // is for the budgets, and the last row joins user 1 to right 1.
    database->Execute("insert into DBUsers (ID, UserName) values (1, 'tester')", {});
    database->Execute("insert into DBRights (ID, RightKindRef, ObjectKindRef, Name) values (1, 13000000, 4, 'Бюджеты')", {});
    database->Execute("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef) values (100, 1, 1, 4, 0)", {});
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // The mode is switched on before the wafer is made and shown, as the budget button and its
    // menu are expected from the start of the test.
    SystemProperties().Set("Платформа.ВключитьМногобюджетность", "1");
    ObjectFactory()->RegisterObject("Тест.Окно", ComPtr<IUnknown>(static_cast<IUserInterface*>(shown_.Get())));
    wafer_ = WaferFromTheLibrary();
    wafer_->Set_Project(static_cast<IRegistry*>(project_.Get()));
    Variant result;
    ASSERT_EQ(wafer_->ExecAction(kInterfaceNameAction, Variant("Тест.Окно"), result), S_OK);
    ASSERT_EQ(wafer_->ExecAction(2, Variant(), result), S_OK);
    ViewWaferFormOf(*wafer_).Form().Widget()->show();
  }
  void TearDown() override {
    Variant result;
    wafer_->ExecAction(3, Variant(), result);
    wafer_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  // Presses "Бюджет" and clicks the item `caption` in the pop-up it shows; false when the pop-up
  // showed no such item (it is closed then).
  bool Choose(const QString& caption) {
    bool clicked = false;
    int ticks = 0;
    // The button's pop-up blocks in its own event loop until it closes, so code after Click(0)
    // cannot press an item. A timer ticks inside that loop and does the clicking.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // Ticks are counted only while no pop-up is open. At 10 ms each the 200th gives up, after
      // about two seconds.
      if (!menu && ++ticks < 200) return;
      // Stopped before the click, because the item's handler may run events itself and a further
      // tick would then click a second time.
      watch.stop();
      if (!menu) return;
      for (QAction* action : menu->actions())
        if (action->text() == caption && action->isVisible()) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
          // Says that the item was found and clicked, not that the choice succeeded; a choice that
          // fails in the wafer also gives true.
          clicked = true;
          return;
        }
      // Without an item to click the pop-up has to be closed from here, or Click(0) would never
      // return.
      menu->close();
    });
    watch.start(10);
    wafer_->Buttons()->Click(0);
    return clicked;
  }
  // Looks the item up afresh in the wafer's menu on each call, so the check marks read are the
  // present ones. An unknown caption raises an error instead of giving a null to dereference.
  TMenuItem& Budget(const std::string& caption) {
    for (const auto& item : wafer_->LayersMenuItem("Текущий бюджет")->Children())
      if (item->caption == caption) return *item;
    throw EBaseException("WaferWithBudgets", "Нет бюджета " + caption);
  }
  // The texts add up over the whole test, so a count that stays at 1 means that no second error
  // was shown.
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> texts;
    for (const TDialogRequest& shown : dialogs_->ShownMessages()) texts.push_back(shown.text);
    return texts;
  }

  TestDatabase db_{kBudgetsFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TPlacedInterface> shown_ = MakeCom<TPlacedInterface>();
  ComPtr<TaxViewWafer> wafer_;
};

}  // namespace

TEST_F(WaferWithBudgets, ABudgetChosenFromThePopupBecomesCurrentAndAFailingChoiceIsShown) {
  ASSERT_EQ(wafer_->Buttons()->Count(), 1) << "the budget button; no messenger";
  EXPECT_EQ(wafer_->Buttons()->Button(0).caption, "Областной");
  EXPECT_EQ(GetCurrentBudget(), 0) << "the database's current budget to begin with";
  EXPECT_TRUE(Budget("Областной").checked);

  ASSERT_TRUE(Choose("Город Б"));
  // A city is known by the ID of its row, here 3, whereas the database's current budget is 0
  // although its row has ID 1. The system property holds the same number as text.
  EXPECT_EQ(GetCurrentBudget(), 3);
  EXPECT_EQ(SystemProperties().Get("Платформа.ТекущийБюджет"), "3");
  EXPECT_TRUE(Budget("Город Б").checked);
  EXPECT_FALSE(Budget("Областной").checked);

  // From here the interface raises on any property read. The wafer asks it before it switches
  // budgets, so the error has to come before anything is changed.
  shown_->failure = "интерфейс не ответил";
  bool chosen = false;
  EXPECT_NO_THROW(chosen = Choose("Город А")) << "the error stays in the window";
  EXPECT_TRUE(chosen);
  EXPECT_THAT(ShownTexts(), ElementsAre(HasSubstr("интерфейс не ответил")));
  EXPECT_EQ(GetCurrentBudget(), 3) << "the failed choice changed nothing";
  EXPECT_TRUE(Budget("Город Б").checked);

  shown_->failure.clear();
  // The same item as in the failed attempt, so the only difference is that the interface answers
  // again; row 2 becomes current.
  ASSERT_TRUE(Choose("Город А")) << "the wafer goes on after the error";
  EXPECT_EQ(GetCurrentBudget(), 2);
  EXPECT_TRUE(Budget("Город А").checked);
  EXPECT_EQ(ShownTexts().size(), 1u);
}
