// The builders of a document editor's detail pieces over layer_controllers_fixture.sql (the
// documents with the details "Строки", "Платежи" and the hidden "Журнал"): detail blocks and tabs,
// the current detail by ID, the visualizer's refusals, and the name filter of
// development lists.

#include <gtest/gtest.h>

#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/qt/uBlockTree.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/uSplitPane.h"
#include "ui/layer/registration/tests/uLayerControllersTestSupport.h"
#include "ui/layer/registration/uInterfaceBlockControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Adds a tab panel to the layer fixture and runs the controllers by their registered names.
// tabList steers which details get tabs: empty leaves the choice to the controller, a comma list
// names them, and "-" asks for none. changes counts the switches the panel reports, which tells a
// silent refill from one that listeners notice.
class DetailControllers : public LayerControllersTest {
 protected:
  void SetUp() override {
    // Goes first because the form and the layer used below come from the base fixture.
    LayerControllersTest::SetUp();
    tabsView = CreateObjectAs<IView>("Платформа.Представления.ПанельЗакладок");
    tabs = dynamic_cast<TTabControl*>(tabsView.As<IViewControl>()->GetControl());
    // The panel needs a parent window, for the controller leaves one without it unfilled;
    // ATabControlOnNoWindowIsLeftAlone takes this parent away again.
    tabs->SetParent(&Form());
    tabs->OnChange = [this](TTabControl&) { ++changes; };
    // The layer's tab list: what "СозданиеЗакладокДетализации" answers ("" leaves every detail).
    layer->Get_ConnectionPoints()->ConnectController(
        "СозданиеЗакладокДетализации", MakeController([this](IParamValues* params) {
          // tabList is read at each call, so a test can change it between two fills without
          // connecting another handler.
          if (!tabList.empty()) params->Set_AsString("ИменаДеталей", tabList);
        }));
  }
  void TearDown() override {
    // The panel is finalized while the base fixture's form and layer still stand.
    tabsView->Finalize();
    tabsView.Reset();
    LayerControllersTest::TearDown();
  }
  // Creating fills the tabs, updating fits them to the current list, and with neither flag they
  // are cleared. The parameters come back because the controller writes its answer,
  // "ИДДетализации", into them.
  ComPtr<IParamValues> FillTabs(bool create, bool update) {
    return Run("Платформа.Интерфейсы.РедакторДокументов.Слои.ЗаполнитьТабыДетализаций",
               Params({{"ПанельЗакладок", Variant(tabsView)}, {"Слой", Variant(layer)}, {"Создать", Variant(create)},
                       {"Представление", Variant(view)}, {"Обновление", Variant(update)}}));
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> captions;
    for (const QString& text : tabs->TabTexts()) captions.push_back(text.toStdString());
    return captions;
  }
  // The detail layer, or Null when the ID asks for none; an unknown ID raises, which FailureOf
  // turns into text for the test.
  Variant DetailByID(const Variant& id) {
    return Run("Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьТекущуюДетальПоИД",
               Params({{"Модель", Variant(layer)}, {"ИДДетализации", id}}))
        ->Get_Value("Детализация");
  }

  ComPtr<IView> tabsView;
  // Borrowed from tabsView for direct checks; not to be used once TearDown has finalized the view.
  TTabControl* tabs = nullptr;
  int changes = 0;
  std::string tabList;
};

TEST_F(DetailControllers, CreatedTabsShowTheVisibleDetailsAndTheFirstBecomesCurrentOnce) {
  FillTabs(true, false);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Строки документа", "Платежи"}));
  EXPECT_EQ(tabs->TabIndex(), 0);
  // Two tabs were added but only one change is reported, so listeners load the first detail once
  // and not again for each tab.
  EXPECT_EQ(changes, 1);
  FillTabs(true, false);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Строки документа", "Платежи"})) << "a caption shown is not added twice";
}

// A screen reads the current tab's detail through the tab view, and asks for that detail by it.
TEST_F(DetailControllers, TheTabViewsCurrentObjectIsTheCurrentTabsDetailField) {
  FillTabs(true, false);
  auto props = tabsView.As<IObjectPropsAccessor>();
  // 20004 is the field ID of "Строки" and 20005 that of "Платежи", in the order of their tabs.
  for (const auto& [tab, fieldID] : {std::pair{0, 20004}, std::pair{1, 20005}}) {
    tabs->SetTabIndex(tab);
    const Variant current = props->GetPropValue("ТекущийОбъект");
    EXPECT_EQ(current.AsInt32(), fieldID) << "tab " << tab;
    // The property's value is passed on untouched, so the tab view and the controller must agree
    // on the kind of ID.
    const Variant detail = DetailByID(current);
    ASSERT_FALSE(detail.IsNull());
    // Compares object addresses: the detail must hang on the very layer under test, not on another
    // opening of it.
    EXPECT_EQ(QueryAs<ILayer>(detail.AsUnknown().Get())->GetCaption().Get(), layer.Get()) << "the header's detail";
  }
}

TEST_F(DetailControllers, DroppingTheCurrentTabWritesTheDetailKeptNearestBeforeIt) {
  FillTabs(true, false);
  tabs->SetTabIndex(1);
  // Zeroed after the switch to tab 1, so that only what the update itself causes is counted.
  changes = 0;
  // Drops "Платежи", the current tab, and keeps "Строки" before it. The update must therefore
  // answer 20004 and move to tab 0, not to "Журнал", which now stands at the old index 1.
  tabList = "Строки,Журнал";
  auto answer = FillTabs(false, true);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Строки документа", "Журнал"})) << "a listed hidden detail shows";
  EXPECT_EQ(answer->Get_AsInteger("ИДДетализации"), 20004);
  EXPECT_EQ(tabs->TabIndex(), 0);
  EXPECT_EQ(changes, 1);

  // Keeping the current tab writes nothing and fires nothing.
  changes = 0;
  // "Строки" is current and still listed, so the name is absent from the answer altogether; a
  // caller can take its presence as the sign of a move.
  EXPECT_FALSE(FillTabs(false, true)->HasValue("ИДДетализации"));
  EXPECT_EQ(changes, 0);
}

// Tells two ways of clearing apart: a list of "-" empties the panel silently, while a call with
// neither flag empties it and reports one change.
TEST_F(DetailControllers, NoTabsAtAllAndNeitherCreatingNorUpdating) {
  FillTabs(true, false);
  changes = 0;
  tabList = "-";
  FillTabs(true, false);
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(changes, 0) << "\"-\" clears without a change";
  tabList.clear();
  // Fills the panel again so that the next call has something to clear; the count is zeroed
  // afterwards because this fill may report a change too.
  FillTabs(true, false);
  changes = 0;
  FillTabs(false, false);
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(changes, 1);
}

TEST_F(DetailControllers, ATabControlOnNoWindowIsLeftAlone) {
  tabs->SetParent(nullptr);
  // The panel is still empty at this point, so no captions and no changes mean that the request to
  // create was ignored.
  FillTabs(true, false);
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(changes, 0);
}

// Unlike the tabs, the block tree takes hidden details as well, hence three blocks with "Журнал"
// (20006) as the last.
TEST_F(DetailControllers, DetailBlocksListEveryDetailAndSelectTheFirst) {
  auto blocksView = CreateObjectAs<IView>("Платформа.Представления.ДеревоБлоков");
  auto* tree = dynamic_cast<TBlockTree*>(blocksView.As<IViewControl>()->GetControl());
  auto fill = [&](bool create) {
    Run("Платформа.Интерфейсы.РедакторДокументов.Слои.ЗаполнитьСписокДетализаций",
        Params({{"ДеревоБлоков", Variant(blocksView)}, {"Слой", Variant(layer)}, {"Создать", Variant(create)}}));
  };
  fill(true);
  ASSERT_EQ(tree->Count(), 3) << "hidden details too";
  EXPECT_EQ(tree->Block(2).id, 20006);
  EXPECT_EQ(tree->Selected(), &tree->Block(0));
  // The block travels as its object handle, and the controller must get from it to the detail's
  // layer.
  auto detail = Run("Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьТекущуюДеталь",
                    Params({{"Модель", Variant(layer)}, {"Блок", Variant(tree->Block(0).ObjectHandle())}}));
  EXPECT_TRUE(detail->Get_Value("Детализация").AsInterface<ILayer>());
  // Without "Создать" the tree is emptied, the selected block included.
  fill(false);
  EXPECT_EQ(tree->Count(), 0);
  // TearDown finalizes only the tab panel, so a view made inside a test is finalized by that test.
  blocksView->Finalize();
}

TEST_F(DetailControllers, TheCurrentDetailByID) {
  // Puts the header on the document whose two lines are counted below; the detail follows the
  // header's current record.
  GoTo(1);
  EXPECT_TRUE(DetailByID(Variant(0)).IsNull()) << "no ID: no detail";
  ComPtr<ILayer> lines = DetailByID(Variant(20004)).AsInterface<ILayer>();
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->GetData()->RecordCount(), 2) << "the lines of the current document";
  EXPECT_NE(FailureOf([&] { DetailByID(Variant(999)); }).find("Не найдена детализация слоя: ИД=999"), std::string::npos);
}

// The same unregistered view name is used twice. Without a link name the complaint is about the
// link, and only with one is it about the view, so the link name is checked first.
TEST_F(DetailControllers, VisualizersRefuseWhatIsNotThere) {
  auto visualize = [&](std::initializer_list<std::pair<const char*, Variant>> names) {
    auto params = Params({{"Модель", Variant(layer)}});
    for (const auto& [name, value] : names) params->Set_Value(name, value);
    return FailureOf([&] { Run("Платформа.Слои.СоздатьВизуализаторСлоя", params); });
  };
  EXPECT_NE(visualize({{"ИмяПредставления", Variant("Тест.Вид")}}).find("не определено имя связи модели с визуализатором"),
            std::string::npos);
  EXPECT_NE(visualize({{"ИмяПредставления", Variant("Тест.Вид")}, {"ИмяСвязи", Variant("Тест.Связь")}})
                .find("Представление с именем \"Тест.Вид\" не зарегистрировано"),
            std::string::npos);
  // A null model is no error: both results are set to Null.
  auto none = Run("Платформа.Слои.СоздатьВизуализаторСлоя", Params({{"Модель", Variant::Null()}}));
  EXPECT_TRUE(none->Get_Value("Представление").IsNull());
  EXPECT_TRUE(none->Get_Value("Связь").IsNull());

}

// The answer depends on the tab current at the time of the call: the alias of "Платежи" is refused
// on tab 0 and accepted once tab 1 is chosen.
TEST_F(DetailControllers, TheCurrentTabIsCheckedAgainstTheHeadersDetailClass) {
  FillTabs(true, false);
  auto check = [&](const char* alias) {
    return Run("Платформа.Интерфейсы.РедакторДокументов.Слои.ПолучитьСлойТекущейДетали",
               Params({{"Объект", Variant(tabs->ObjectHandle())}, {"АлиасСлоя", Variant(alias)},
                       {"АлиасСлояЗаголовка", Variant("Тест.Документы")}}))
        ->Get_Value("РезультатКонтроля")
        .AsBool();
  };
  EXPECT_TRUE(check("Тест.Документы.Строки"));
  EXPECT_FALSE(check("Тест.Документы.Платежи"));
  tabs->SetTabIndex(1);
  EXPECT_TRUE(check("Тест.Документы.Платежи"));
}

TEST_F(DetailControllers, TheDetailViewEventRisesToTheHeaderOnlyWithAView) {
  GoTo(1);
  ComPtr<ILayer> lines = layer->GetDetail("Строки", false, false);
  int raised = 0;
  // The handler sits on the header while the controller is given the detail, so a count above 0
  // means the event climbed from one to the other.
  layer->Get_ConnectionPoints()->ConnectController("СозданиеПредставленияДетализации",
                                                   MakeController([&](IParamValues*) { ++raised; }));
  auto fire = [&](const Variant& detail, const Variant& shown) {
    Run("Платформа.Интерфейсы.РедакторДокументов.Слои.ВызватьСобытиеСозданиеДетализации",
        Params({{"Детализация", detail}, {"Представление", shown}, {"Связь", Variant::Null()}}));
  };
  fire(Variant::Null(), Variant(view));
  fire(Variant(lines), Variant::Null());
  // The header layer stands in for the detail here: it has no header of its own, so there is
  // nowhere to raise the event.
  fire(Variant(layer), Variant(view));
  EXPECT_EQ(raised, 0) << "no detail, no view, or a layer without a header";
  fire(Variant(lines), Variant(view));
  EXPECT_EQ(raised, 1);
}

TEST_F(DetailControllers, TheDetailButtonShowsTheHintAndPictureOfItsState) {
  auto buttonView = CreateObjectAs<IView>("Платформа.Представления.ПанельИнструментов.Кнопка");
  auto* button = dynamic_cast<TToolBarButton*>(buttonView.As<IViewControl>()->GetControl());
  button->SetImageIndex(7);
  // Both hints are given on each run, so the one shown tells which state of the button was read; a
  // raised button stands for the header, a pressed one for the detail. The picture index is given
  // just for the state under test.
  auto set = [&](std::initializer_list<std::pair<const char*, Variant>> pictures) {
    auto params = Params({{"ХинтЗаголовка", Variant("К документу")}, {"ХинтДетали", Variant("К строкам")},
                          {"Кнопка", Variant(buttonView)}});
    for (const auto& [name, value] : pictures) params->Set_Value(name, value);
    Run("Платформа.Интерфейсы.РедакторДокументов.НастроитьКнопкуДетализации", params);
  };
  set({{"ИндексКартинкиЗаголовка", Variant(-1)}});
  EXPECT_EQ(button->Hint().toStdString(), "К документу");
  EXPECT_EQ(button->ImageIndex(), 7) << "-1 keeps the picture";
  button->SetDown(true);
  set({{"ИндексКартинкиДетализации", Variant(3)}});
  EXPECT_EQ(button->Hint().toStdString(), "К строкам");
  EXPECT_EQ(button->ImageIndex(), 3);
  buttonView->Finalize();
}

// The limit is 120 pixels of detail height: 120 changes nothing and 119 collapses one pane. Both
// panes stand above the detail, so the check on the inner one proves that the outermost is chosen.
TEST_F(DetailControllers, ALowDetailCollapsesTheOutermostPaneAboveIt) {
  // form > outer pane (top panel | inner pane) > inner pane (top panel | the detail), both with
  // their buttons pointing up (a click turns a button round).
  Form().SetBounds(0, 0, 400, 600);
  auto detail = CreateObjectAs<IView>("Платформа.Представления.Панель");
  auto* detailPanel = static_cast<TWinControl*>(detail.As<IViewControl>()->GetControl());
  auto* inner = new TSplitPane(nullptr, TSplitPane::VerticalKind(), new TPanel(), detailPanel);
  auto* outer = new TSplitPane(&Form(), TSplitPane::VerticalKind(), new TPanel(), inner);
  outer->SetBounds(0, 0, 400, 600);
  for (TSplitPane* pane : {inner, outer}) {
    pane->SetMainPane(1);
    pane->SetKind(TSplitPane::VerticalKind());
    pane->Splitter().SplitButton().SetVisible(true);
    // The direction of the button is the only sign of a collapse read below, so the starting
    // direction has to be certain.
    ASSERT_EQ(pane->Splitter().SplitButton().Vector(), TSplitButtonType::sbtTop);
  }
  // The detail keeps the height it is given, whatever room its pane leaves.
  detailPanel->SetAlign(TAlign::alNone);
  // Changes the height alone and then runs the controller, as a layout pass that left the detail
  // that high would.
  auto collapse = [&](int height) {
    detailPanel->SetBounds(detailPanel->Left(), detailPanel->Top(), detailPanel->Width(), height);
    Run("Платформа.Интерфейсы.РедакторДокументов.СкрытьДетализацииВерхнегоУровняЕслиНужно",
        Params({{"ПредставлениеДетали", Variant(detail)}}));
  };
  collapse(120);
  EXPECT_EQ(outer->Splitter().SplitButton().Vector(), TSplitButtonType::sbtTop) << "120 pixels leave every pane";
  collapse(119);
  EXPECT_EQ(outer->Splitter().SplitButton().Vector(), TSplitButtonType::sbtBottom) << "the outermost pane collapsed";
  EXPECT_EQ(inner->Splitter().SplitButton().Vector(), TSplitButtonType::sbtTop);
  // No detail view must pass quietly; an exception here would fail the test.
  Run("Платформа.Интерфейсы.РедакторДокументов.СкрытьДетализацииВерхнегоУровняЕслиНужно",
      Params({{"ПредставлениеДетали", Variant::Null()}}));
}

// "Петля" leads back to "Бюджет", so a walk that did not notice this would never end. The expected
// pairs hold caption and depth: "Бюджет" at 0, "Расходы" under it at 1, "Петля" at 2.
TEST_F(DetailControllers, TheInterfaceTreeFollowsItsHeadsAndEndsALoop) {
  ComPtr<ILayer> place = OpenLayer("Тест.РабочиеМеста");
  auto blocksView = CreateObjectAs<IView>("Платформа.Представления.ДеревоБлоков");
  auto* tree = dynamic_cast<TBlockTree*>(blocksView.As<IViewControl>()->GetControl());
  Run("Платформа.Интерфейсы.РабочиеМеста.ЗаполнитьБлоки",
      Params({{"Модель", Variant(place)}, {"Селектор", Variant(blocksView)}}));
  std::vector<std::pair<std::string, int>> blocks;
  for (int i = 0; i < tree->Count(); ++i) blocks.emplace_back(tree->Block(i).caption.toStdString(), tree->Block(i).level);
  EXPECT_EQ(blocks, (std::vector<std::pair<std::string, int>>{{"Отчёты", 0}, {"Бюджет", 0}, {"Расходы", 1}, {"Петля", 2}}))
      << "by position under each head; the loop back to \"Бюджет\" ends";
  EXPECT_TRUE(tree->Block(1).collapsed);
  // Block 2 is captioned "Расходы", while the controller must answer the interface's name,
  // "Тест.Расходы".
  auto name = Run("Платформа.Интерфейсы.РабочиеМеста.ПолучитьИмяТекущегоИнтерфейса",
                  Params({{"Модель", Variant(place)}, {"Блок", Variant(tree->Block(2).ObjectHandle())}}));
  EXPECT_EQ(name->Get_AsString("ИмяИнтерфейса"), "Тест.Расходы");
  blocksView->Finalize();
}

TEST_F(DetailControllers, TheNameFilterTakesTheTypedTextAsALiteral) {
  TStaticSet& data = *layer->GetData();
  // The count has to be read while the filter is on; it is switched off again so that each case
  // starts from the unfiltered records.
  auto matches = [&](const std::string& typed) {
    data.SetFilter(NameSpaceFilterText("Номер", typed));
    data.SetFiltered(true);
    const int count = data.RecordCount();
    data.SetFiltered(false);
    return count;
  };
  const struct {
    const char* typed;
    // The last three would change the condition if their quote closed the literal: the "or" parts
    // would then match any number. A count of 0 shows the quote is sought as a plain character,
    // and a lone quote must not break the filter either.
    int count;
  } cases[] = {{"Д", 4}, {"-1", 1}, {"Д\"4", 1}, {"x' or Номер like '*", 0}, {"*') or (1=1", 0}, {"'", 0}};
  for (const auto& c : cases) EXPECT_EQ(matches(c.typed), c.count) << c.typed;
}

}  // namespace
