// The balancing screen around its basis: the basis-type tabs, the cut to the user's rights, the
// rows filter handed to the next basis, and every name the screen's registration puts in place.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "amendments/balancing/qt/tests/uBalancingScreenFixture.h"
#include "amendments/balancing/qt/uBalancingRights.h"
#include "amendments/balancing/qt/uBalancingViewControllers.h"
#include "amendments/balancing/qt/uBasisRowsFilter.h"
#include "amendments/balancing/uBalancingScreenBinds.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/components/uRightSystemInfoItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uObjectHandles.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/adapters/uTabControlView.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Rights on layers as the test decides them; any login.
class TTestRights : public ComImplements<TBaseObject, IRightSystemInfoManager> {
 public:
  // The predicate is stored for as long as the object is registered, so whatever it captures by
  // reference has to outlive the last rights check.
  explicit TTestRights(std::function<bool(ILayer*)> allowed) : allowed_(std::move(allowed)) {}
  void RegisterProvider(ComPtr<IRightSystemInfoProvider>) override {}
  // Also checks the question itself: the screen must ask about changing a layer. These are EXPECT
  // checks because ASSERT cannot be used in a function that returns a value.
  bool CheckRights(const std::string& typeName, IUnknown* object, const std::string&, const std::string& operation) override {
    EXPECT_EQ(typeName, "Слой");
    EXPECT_EQ(operation, "Изменение");
    // An object that is not a layer reaches the predicate as a null pointer, so predicates have to
    // cope with null.
    return allowed_(QueryAs<ILayer>(object).Get());
  }
  // Says yes for whatever is asked, leaving the decision to the predicate in CheckRights.
  bool HasRightsDefined(const std::string&, IUnknown*) override { return true; }

 private:
  std::function<bool(ILayer*)> allowed_;
};

// A minimal user service: one fixed login, every user exists, no group does, and the lists are
// null. The rights double ignores the login, so its value has no effect on the verdicts.
class TTestUsers : public ComImplements<TBaseObject, IUserAndGroupsManager> {
 public:
  std::string GetCurrentUserLogin() override { return "planner"; }
  bool UserExists(const std::string&) override { return true; }
  bool GroupExists(const std::string&) override { return false; }
  ComPtr<IList> GetUserLogins() override { return nullptr; }
  ComPtr<IList> GetGroupNames() override { return nullptr; }
  ComPtr<IList> GetGroupUsers(const std::string&) override { return nullptr; }
  ComPtr<IList> GetUserGroups(const std::string&) override { return nullptr; }
  std::string GetUserLoginById(int32_t) override { return ""; }
  std::string GetGroupNameById(int32_t) override { return ""; }
};

// Builds the part of the screen that the controllers look up by view name: the tabs, the two level
// buttons and the general balance grid inside its own composite. Counters record the clicks and
// tab changes the controllers cause, and the manager and basis helpers come from the base fixture.
class BalancingScreen : public BasisOperations {
 protected:
  BalancingScreen() : BasisOperations(ScreenFixtureScript()) {}
  void SetUp() override {
    BasisOperations::SetUp();
    // Taken before a test can replace or unregister the services. Either may come back empty,
    // which TearDown treats as not registered.
    savedRights_ = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
    savedUsers_ = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
    form_ = new TForm();
    root_ = MakeCom<TControlCompositeView>(new TPanel(form_), false);
    tabs_ = new TTabControl(form_);
    root_->AddView("ПанельЗакладок", ComPtr<IView>(MakeCom<TTabControlView>(tabs_, false)));
    auto* bar = new TToolBar(form_);
    down_ = new TToolBarButton(bar);
    up_ = new TToolBarButton(bar);
    auto downView = MakeCom<TToolButtonView>(down_, false);
    // Counts the clicks, so a test can tell whether a controller pressed the button in code to
    // move down a level.
    downView->ConnectController("Клик", MakeController([this](IParamValues*) { ++downClicks_; }));
    root_->AddView("Кнопка_УровеньВниз", ComPtr<IView>(downView));
    root_->AddView("Кнопка_УровеньВверх", ComPtr<IView>(MakeCom<TToolButtonView>(up_, false)));
    // The grid sits one level deeper than the tabs and buttons: it is found through the composite
    // registered under the root as the balances.
    auto balances = MakeCom<TControlCompositeView>(new TPanel(form_), false);
    generalGrid_ = new TPanel(form_);
    balances->AddView("ОбщиеОстаткиГрид", ComPtr<IView>(MakeCom<TControlView>(generalGrid_, false)));
    root_->AddView("Остатки", ComPtr<IView>(balances));
    // Lets a test see whether removing tabs announced a change of the current one.
    tabs_->OnChange = [this](TTabControl&) { ++tabChanges_; };
  }
  void TearDown() override {
    // The services as they were; none was there, none answers again.
    auto restore = [](const char* name, ComPtr<IUnknown> saved) {
      // Registering an empty pointer would leave a name behind that was not there before, so that
      // case unregisters instead.
      if (saved) ObjectFactory()->RegisterObject(name, saved);
      else ObjectFactory()->UnregisterObject(name);
    };
    restore("RightSystemInfoManager", savedRights_);
    restore("UserAndGroupsManager", savedUsers_);
    // The views are released while their controls still exist; the form's widget goes after them.
    root_.Reset();
    delete form_->Widget();
    BasisOperations::TearDown();
  }
  // The parameters of the controller that fills the tabs. The view is taken from the root by name,
  // as the screen's own lookup would find it.
  ComPtr<IParamValues> TabsParams() {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("ПанельЗакладок", root_->GetView("ПанельЗакладок"));
    return params;
  }
  QStringList TabTexts() { return tabs_->TabTexts(); }

  ComPtr<IUnknown> savedRights_, savedUsers_;  // the product's services, put back after each test
  TForm* form_ = nullptr;
  ComPtr<TControlCompositeView> root_;
  TTabControl* tabs_ = nullptr;
  TToolBarButton *down_ = nullptr, *up_ = nullptr;
  TPanel* generalGrid_ = nullptr;
  int downClicks_ = 0, tabChanges_ = 0;
};

TEST_F(BalancingScreen, TheTabsAreTheBasisTypesInValueOrderOnce) {
  // Revenue is put there first, so the controller has to add expenses before it and sources after
  // it.
  tabs_->AddTab("Доходы");
  CreateController(kPrepareBalancingViewName)->Execute(TabsParams().Get());
  EXPECT_EQ(TabTexts(), (QStringList{"Расходы", "Доходы", "Источники"})) << "a tab already there is kept in its place";
  // Each tab carries its basis type as a number, which the code can use without reading the
  // caption: 0 on the first, 2 on the last.
  EXPECT_EQ(tabs_->TabObject(0), 0);
  EXPECT_EQ(tabs_->TabObject(2), 2);
  EXPECT_EQ(tabs_->TabWidth(), kBasisTabWidth);
  // A second run finds all three and must add none.
  CreateController(kPrepareBalancingViewName)->Execute(TabsParams().Get());
  EXPECT_EQ(TabTexts().size(), 3);
}

TEST_F(BalancingScreen, TheScreenKeepsTheTabsOfTheBasesTheUserMayChange) {
  // All three managers are of the same basis type; what tells them apart here is the layer each
  // one holds.
  ComPtr<ITruncBalanceManItf> expenses = Manager({}, "0"), revenue = Manager({}, "0"), sources = Manager({}, "0");
  // The bases are opened beforehand, so that GetCurrentBasis has a layer to compare in the rights
  // predicate below.
  for (const auto& manager : {expenses, revenue, sources}) Basis(manager);
  // A row gives the managers whose current basis may be changed, whether the lower expenses basis
  // may be, and the expected state of the screen afterwards.
  struct TCase {
    const char* name;
    std::set<ITruncBalanceManItf*> allowed;
    bool nextOfExpenses;
    QStringList tabs;
    bool generalBalanceShown;
    int tabChanges;
    const char* error;
  };
  // With sources alone, the tabs before it are removed and one change is announced. When just the
  // lower expenses basis is allowed, the expenses tab stays, the down button is clicked once, the
  // up button is disabled and the general balance is hidden. With no rights at all, no tab is left
  // and the controller refuses.
  const TCase cases[] = {
      {"all", {expenses.Get(), revenue.Get(), sources.Get()}, false, {"Расходы", "Доходы", "Источники"}, true, 0, ""},
      {"sources only", {sources.Get()}, false, {"Источники"}, true, 1, ""},
      {"revenue only", {revenue.Get()}, false, {"Доходы"}, true, 1, ""},
      {"the lower expenses basis", {}, true, {"Расходы"}, false, 0, ""},
      {"none", {}, false, {}, false, 0, kNoBasisRights},
  };
  ObjectFactory()->RegisterObject("UserAndGroupsManager", MakeCom<TTestUsers>());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one screen, so each starts from empty tabs, a shown grid and an enabled
    // button; otherwise the grid hidden by one case would carry over to the next.
    tabs_->SetTabTexts({});
    generalGrid_->SetVisible(true);
    up_->SetEnabled(true);
    // Zeroed after the tabs are cleared, so a change caused by that reset is not counted. Filling
    // the tabs below does count, and the first case shows it announces nothing.
    downClicks_ = tabChanges_ = 0;
    CreateController(kPrepareBalancingViewName)->Execute(TabsParams().Get());
    // The test holds no pointer to the lower basis, so the predicate recognises it by its alias.
    const std::string expensesNext = "Тест.Базис2";
    // Registered again for each case, replacing the previous one, because the predicate refers to
    // the variables of this pass.
    ObjectFactory()->RegisterObject("RightSystemInfoManager", MakeCom<TTestRights>([&](ILayer* layer) {
      for (ITruncBalanceManItf* manager : c.allowed)
        if (manager->GetCurrentBasis().Get() == layer) return true;
      // The null check comes before the alias is read, since the rights double may pass a null
      // layer.
      return c.nextOfExpenses && layer && layer->GetDescription()->Get_Alias() == expensesNext;
    }));
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Представление", ComPtr<IUnknown>(ComPtr<IView>(root_)));
    params->Set_AsItf("Расходы", ComPtr<IUnknown>(expenses));
    params->Set_AsItf("Доходы", ComPtr<IUnknown>(revenue));
    params->Set_AsItf("Источники", ComPtr<IUnknown>(sources));
    // A refusal is kept as text and compared like any other result. In the cases that expect none,
    // an unexpected exception then shows up as its message against an empty string.
    std::string error;
    try {
      CreateController(kCustomizeByRightsName)->Execute(params.Get());
    } catch (const EBaseException& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.error);
    // Checked after a refusal too: the tabs must already be gone when the controller throws.
    EXPECT_EQ(TabTexts(), c.tabs);
    EXPECT_EQ(generalGrid_->Visible(), c.generalBalanceShown);
    EXPECT_EQ(tabChanges_, c.tabChanges);
    // One click moves one level down, and the up button is disabled exactly in that case, which
    // keeps the user from returning to a basis they may not change.
    EXPECT_EQ(downClicks_, c.nextOfExpenses ? 1 : 0);
    EXPECT_EQ(up_->Enabled(), !c.nextOfExpenses);
  }
}

TEST_F(BalancingScreen, WithoutTheRightsServicesTheScreenSaysWhichIsMissing) {
  // The saved service is put back by TearDown, so the removal does not reach other tests.
  ObjectFactory()->UnregisterObject("RightSystemInfoManager");
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Представление", ComPtr<IUnknown>(ComPtr<IView>(root_)));
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "0");
  // One manager serves under all three names, since the test is about the missing service and not
  // about the bases.
  for (const char* name : {"Расходы", "Доходы", "Источники"}) params->Set_AsItf(name, ComPtr<IUnknown>(manager));
  try {
    CreateController(kCustomizeByRightsName)->Execute(params.Get());
    // Without this line the test would pass when the controller returned normally.
    ADD_FAILURE() << "no refusal";
  } catch (const EBaseException& e) {
    // The text is compared whole, so rewording the message means changing it here too.
    EXPECT_EQ(e.Message(), "Не зарегестирован классRightSystemInfoManager");
  }
}

TEST_F(BalancingScreen, TheNextBasisHoldsTheFilterItWasHandedAndReleasesTheOneItReplaces) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "0");
  ComPtr<ILayer> basis = Basis(manager);
  ComPtr<ILayer> next = Prop(manager, "СледующийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(next);
  TDataSource source;
  source.SetDataSet(basis->GetData());
  auto* grid = new TCoolGrid();
  // Nothing is selected in this grid, which is the condition for passing on the filter already
  // held.
  grid->SetDataSource(&source);
  auto gridView = MakeCom<TCoolGridView>(grid, true);
  TStaticSet keys;
  keys.AddField("КБК", FieldType::String, 20);
  keys.Open();
  // The key set has a field but no records; what matters here is who holds the filter, not which
  // lines it lets through.
  auto received = MakeCom<TFilterRecordQueryEx>("КБК=КБК", keys);
  // The handle answers whether the object is still alive without keeping it alive, which a counted
  // pointer could not do.
  const int32_t receivedHandle = received->ObjectHandle();
  HoldRowsFilter(*basis->GetData(), received.Get());
  // Drops the test's own reference, leaving the basis's data set to hold the filter.
  received.Reset();

  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Грид", ComPtr<IUnknown>(gridView));
  params->Set_AsString("МаппингКлючи", "КБК=КБК");
  params->Set_AsItf("СледующийБазис", ComPtr<IUnknown>(next));
  CreateController(kGetRowsFilterName)->Execute(params.Get());
  // Compares the objects themselves: the next basis must hold the same filter and not a copy of
  // it.
  ASSERT_EQ(RowsFilterOf(*next->GetData()), ResolveHandleAs<TFilterRecordQueryEx>(receivedHandle))
      << "without selected rows the filter from above passes down";
  EXPECT_EQ(RowsFilterOf(*next->GetData())->KeyNames(), "КБК");

  // With this flag the controller clears the data set behind the grid, here the upper basis, even
  // though the next basis is still among the parameters.
  params->Set_AsInteger("УдалитьФильтр", 1);
  CreateController(kGetRowsFilterName)->Execute(params.Get());
  EXPECT_EQ(RowsFilterOf(*basis->GetData()), nullptr);
  EXPECT_TRUE(ResolveHandle(receivedHandle)) << "the next basis still holds it";
  // Replacing the filter by null gives up the last reference, so the handle stops resolving.
  HoldRowsFilter(*next->GetData(), nullptr);
  EXPECT_FALSE(ResolveHandle(receivedHandle)) << "released by its last holder";
  gridView.Reset();
}

TEST_F(BalancingScreen, MovingOnWithLinesSelectedTheNextBasisShowsTheirLinesUntilTheFilterIsRemoved) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "0");
  ComPtr<ILayer> basis = Basis(manager);
  TStaticSet& upper = *basis->GetData();
  TDataSource source;
  source.SetDataSet(&upper);
  auto* grid = new TCoolGrid();
  grid->SetDataSource(&source);
  auto gridView = MakeCom<TCoolGridView>(grid, true);
  // Leaves exactly one line selected. A failed ASSERT in here ends the lambda and not the test
  // that called it.
  const auto select = [&](const char* line) {
    // Clears every row first, otherwise line A would still be selected when B is chosen.
    for (int row = 0; row < upper.RecordCount(); ++row) grid->SelectRow(row, false);
    ASSERT_TRUE(upper.Locate("КБК", Variant(line))) << line;
    // Record numbers start at 1 and grid rows at 0, so a line at record 2 is row 1.
    grid->SelectRow(upper.RecNo() - 1, true);
  };
  // The screen moves the manager on and hands the next basis the filter of the upper grid.
  ComPtr<ILayer> next = Prop(manager, "СледующийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(next);
  TStaticSet& lower = *next->GetData();
  // Both lines must be visible at the start, or the later count of one would prove nothing.
  ASSERT_EQ(lower.RecordCount(), 2) << "lines A and B";
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Грид", ComPtr<IUnknown>(gridView));
  params->Set_AsString("МаппингКлючи", "КБК=КБК");
  params->Set_AsItf("СледующийБазис", ComPtr<IUnknown>(next));
  // The second pass shows that a new filter replaces the old one: if the two were combined, A and
  // B together would leave no line.
  for (const char* line : {"A", "B"}) {
    SCOPED_TRACE(line);
    select(line);
    CreateController(kGetRowsFilterName)->Execute(params.Get());
    EXPECT_EQ(lower.RecordCount(), 1);
    EXPECT_TRUE(lower.Locate("КБК", Variant(line)));
    EXPECT_TRUE(lower.Filtered());
  }
  // The filter is held by the next data set, so the one whose rows were selected keeps both lines.
  EXPECT_EQ(upper.RecordCount(), 2) << "the upper basis is not narrowed";

  // Removing the filter on the lower basis's own grid shows its lines again.
  TDataSource lowerSource;
  lowerSource.SetDataSet(&lower);
  auto* lowerGrid = new TCoolGrid();
  lowerGrid->SetDataSource(&lowerSource);
  auto lowerView = MakeCom<TCoolGridView>(lowerGrid, true);
  auto remove = MakeCom<TParamValues>();
  // The grid parameter decides whose filter is removed, so this one is the lower basis's own grid,
  // unlike the upper grid used above.
  remove->Set_AsItf("Грид", ComPtr<IUnknown>(lowerView));
  remove->Set_AsString("МаппингКлючи", "КБК=КБК");
  remove->Set_AsItf("СледующийБазис", ComPtr<IUnknown>(next));
  remove->Set_AsInteger("УдалитьФильтр", 1);
  CreateController(kGetRowsFilterName)->Execute(remove.Get());
  EXPECT_EQ(RowsFilterOf(lower), nullptr);
  // Both lines are back, so removal also ends the filtering and does not merely forget the filter
  // object.
  EXPECT_EQ(lower.RecordCount(), 2);
  lowerView.Reset();
  gridView.Reset();
}

// Every controller of the balancing table's catalogue, with the start-up's registrations.
TEST_F(BalancingScreen, EveryNameOfTheCatalogueResolves) {
  // The names are matched exactly as written, odd spellings included, so a renamed controller has
  // to be changed in its registration and here together.
  static const char* const kCatalogue[] = {
       "ПодготовитьПредаствление",
       "СвязатьПредставлениеСМенеджеромТаблицы",
       "СвязатьОстаткиПоЛимитамСБазисом",
       "ПоказатьСкрытьОперации",
       "ПодготовитьСлой",
       "ПодготовитьГридБазиса",
       "ДетализироватьСумму",
       "ПоказатьСкрытьОстатки",
       "ВычислитьОбщиеОстатки",
       "ВычислитьОстаткиПоЛимитам",
       "ПодготовитьОстаткиГрид",
       "СоздатьДатаСетОбщиеОстатки",
       "ПолучитьСледующийБазис",
       "СвязатьСписокОперацийСДаннымиОпераций",
       "ГруппироватьДанныеОперацииКБазису",
       "БлокироватьКнопкуПоказаСпискаОпераций",
       "ДобавитьКнопкиОпераций",
       "УдалитьКнопкиОпераций",
       "СохранитьИзменениеБазисаВОперации",
       "СохранитьПримечаниеВОперации",
       "ВычестьДанныеОперацийИзБазиса",
       "БазисСохранитьИзменения",
       "ПоказатьСкрытьОперацииВБазисе",
       "ОперацияПлюсМинус",
       "ОперацияИдексация",
       "ОперацияИндексацияПоГодам",
       "ОперацияРаспределениеСуммПоСтрокам",
       "ОперацияВыравниваниеСуммПоДетализации",
       "СвязатьДанныеОперацииСПредставлением",
       "СвязатьДанныеОперацииСБазисом",
       "ГруппироватьДанныеОперацииВБазис",
       "ОтразитьИзменияВПредыдущемБазисе",
       "ОтразитьИзмененияБазисаВОбщихОстатках",
       "ОтразитьИзмененияБазисаВОстаткахПоЛимитам",
       "ОбработкаВставкиЗАписиВСписокОпераций",
       "БазисПолучитьИндексКартинки",
       "ПолучитьФильтрПоВыделеннымЗаписямБазиса",
       "НастроитьПредставленияСпискаОпераций",
       "ПересчитатьДанныеОперации",
       "ПоказатьФормуВводаДляИндексации",
       "СформироватьДанныеОперацииПоВыделеннымЗаписямБазисаБезДельт",
       "РазорватьСоединениеСвязиПриУдаленииОперации",
       "ОтменитьИзмененияЗаписиДанныхОперацииВБазисе",
       "АктивизироватьЛинкедПоляСумм",
       "НастроитьОбъектыИнтерфейсаПоПравам",
       "ОбновитьПолеПримечаниеВБазисе",
       "ПодключитьОбработчикиГруппировки",
       "ПринятьИзмененияБазиса"};
  // The list holds the last part of each name, and the common prefix is added here. EXPECT lets
  // the loop go on, so one run reports all the names that do not resolve.
  for (const char* name : kCatalogue)
    EXPECT_TRUE(CreateController(std::string("РеестрПоправок.ТаблицаБалансировкиПоправок.") + name)) << name;
  // These go by their full names, two of them through the constants that other code uses, so a
  // constant that drifts from its registration is caught.
  for (const char* name : {kGetRowsFilterName, kCustomizeByRightsName,
                           "РеестрПоправок.ТаблицаБалансировкиПоправок.НастроитьПредставленияСпискаОпераций"})
    EXPECT_TRUE(CreateController(name)) << name;
  auto views = ObjectFactory()->GetFactory("System.Views");
  // An ASSERT, because the loop below calls through this pointer.
  ASSERT_TRUE(views);
  // Asks whether the factory knows the view name, without creating the form.
  for (const char* name : {"TTruncTableOperationForm", "_РеестрПоправок.ТаблицаБалансировкиПоправок.ПредставлениеРедакторСпискаОпераций",
                           "РеестрПоправок.ТаблицаБалансировкиПоправок.ПредставлениеРедакторСпискаОпераций"})
    EXPECT_TRUE(views->SupportsClass(name)) << name;
  for (const char* factory : {kBasisesCursorFactoryName, kTruncBalanceManFactoryName})
    EXPECT_TRUE(ObjectFactory()->SupportsClass(factory)) << factory;
}

TEST_F(BalancingScreen, NextBasisAndTheEmptyControllersChangeNothing) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "0");
  ComPtr<ILayer> basis = Basis(manager);
  // Left empty on purpose: the two controllers must accept having no parameters, and the count
  // below shows they add none.
  auto params = MakeCom<TParamValues>();
  CreateController(kGetNextBasisName)->Execute(params.Get());
  CreateController(kEnableShowOperListName)->Execute(params.Get());
  // The same layer object must come back, so the manager has neither moved on nor reopened its
  // basis.
  EXPECT_EQ(Basis(manager).Get(), basis.Get());
  EXPECT_EQ(params->GetCount(), 0);
}

}  // namespace
