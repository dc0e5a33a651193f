/*
 * Drives the view adapters of buttons, status bars, tool bars and the navigator by property name
 * and checks what arrives at the controls behind them. A test makes a Viewed pair, writes through
 * Props() under a Russian or an English name, then asks the control itself or reads the property
 * back. Controllers are run with Execute over a parameter set that carries the view as an IView,
 * and events are heard by controllers connected to the view under the event's name. Datasets and
 * picture lists travel as integer handles, with 0 for none, while a grid travels as its view.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/adapters/uDataControlViews.h"
#include "ui/layer/adapters/uViewControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"

namespace mv {
namespace {

using testing::Listed;
using testing::MakeController;
using testing::Params;
using testing::Viewed;

TEST(ButtonViews, ModalResultFromRussianTextsListedInLatin) {
  Viewed<TButtonView, TButton> button;
  // The two letters are Cyrillic here, while the listing below and the refused write at the end
  // have the Latin pair. They look the same on screen, so retyping either literal in the other
  // alphabet breaks the test.
  button.Props().SetPropValue("МодальныйРезультат", Variant("ОК"));
  EXPECT_EQ(button.control->ModalResult(), 1);
  EXPECT_EQ(Listed(button.Props(), "МодальныйРезультат"), "OK");
  EXPECT_EQ(button.Props().GetPropValue("ModalResult").AsInt32(), 1);
  // The language of the property name and that of the value are independent: the English name
  // takes the Russian text and gives 7.
  button.Props().SetPropValue("ModalResult", Variant("Нет"));
  EXPECT_EQ(button.control->ModalResult(), 7);
  EXPECT_THROW(button.Props().SetPropValue("МодальныйРезультат", Variant("OK")), EBaseException);
  // A refused text must leave the earlier result in place, so 7 is expected again after the throw.
  EXPECT_EQ(button.control->ModalResult(), 7);
}

TEST(ButtonViews, StatusPanelsMergeTheirTextsAndKeepTextsWithBlanksWhole) {
  Viewed<TStatusBarView, TStatusBar> bar;
  // The count comes as text and is converted; a text that is no number raises, as the last write
  // to this property shows.
  bar.Props().SetPropValue("ЧислоПанелей", Variant("5"));
  bar.Props().SetPropValue("ТекстПанелей", Variant("1=a"));
  // Texts are merged by panel index, not replaced as a whole. Index 1 already has an entry, so "a"
  // becomes "c" in its old place, and 0 and 4 are added behind it. That is why the list reads 1,
  // 0, 4 and not in numeric order.
  bar.Props().SetPropValue("ТекстПанелей", Variant("0=b,1=c,4=e"));
  EXPECT_EQ(bar.Props().GetPropValue("PanelsText").AsString(), "1=c,0=b,4=e");
  // Shrinking from five panels to three leaves the text of panel 1 alone; the entry for index 4 no
  // longer has a panel to show it.
  bar.Props().SetPropValue("ЧислоПанелей", Variant("3"));
  ASSERT_EQ(bar.control->PanelCount(), 3);
  EXPECT_EQ(bar.control->PanelText(1), "c");
  bar.Props().SetPropValue("РазмерыПанелей", Variant("2=120"));
  EXPECT_EQ(bar.control->PanelWidth(2), 120);
  EXPECT_THROW(bar.Props().SetPropValue("ЧислоПанелей", Variant("много")), EBaseException);

  // No panel index is given, so the text goes to panel 0. It holds blanks and a comma, which the
  // comma-separated property would take as separators; the controller has to deliver it in one
  // piece.
  TSetTextToStatusPanel().Execute(
      Params({{"ПанельСтатуса", Variant(ComPtr<IView>(bar.view))}, {"Текст", Variant("Сохранено 5 записей, всё")}})
          .Get());
  EXPECT_EQ(bar.control->PanelText(0), "Сохранено 5 записей, всё");
  // With index 2 the text lands on the third panel, and its quotation marks must survive instead
  // of being read as quoting.
  TSetTextToStatusPanel().Execute(Params({{"ПанельСтатуса", Variant(ComPtr<IView>(bar.view))},
                                          {"Текст", Variant("\"в кавычках\"")},
                                          {"ИндексПанели", Variant(2)}})
                                      .Get());
  EXPECT_EQ(bar.control->PanelText(2), "\"в кавычках\"");
  // A call without the status bar raises rather than doing nothing.
  EXPECT_THROW(TSetTextToStatusPanel().Execute(Params({{"Текст", Variant("x")}}).Get()), EBaseException);
}

TEST(ButtonViews, ToolBarBordersAndNavigatorButtonsFromCommaText) {
  Viewed<TToolBarView, TToolBar> bar;
  // The expected values are bit masks: top and left together give ebTop | ebLeft. Letter case does
  // not matter, and the comma is what separates names. Without it "вверху слева" matches no border
  // and gives 0 without raising.
  const std::pair<const char*, int> borders[] = {
      {"справа", ebRight}, {"Вверху,Слева", ebTop | ebLeft}, {"", 0}, {"вверху слева", 0}};
  for (const auto& [text, expected] : borders) {
    bar.Props().SetPropValue("ВнутренниеБордюры", Variant(text));
    EXPECT_EQ(bar.control->EdgeBorders(), expected) << text;
  }
  // The word is not accepted as a boolean, whereas the text "1" is, as the next test shows for the
  // same property.
  EXPECT_THROW(bar.Props().SetPropValue("АвтоРазмер", Variant("да")), EBaseException);

  Viewed<TDBNavigatorView, TDBNavigatorEx> navigator;
  navigator.Props().SetPropValue("Кнопки", Variant("вначало,вконец,Обновление"));
  // The visible buttons are a bit set with one bit per button, shifted by the button's enum value,
  // so the three names give exactly three bits.
  EXPECT_EQ(navigator.control->VisibleButtons(), (1u << NavButton::First) | (1u << NavButton::Last) | (1u << NavButton::Refresh));
  // Declared after the navigator and therefore destroyed before it; the disconnect controller
  // below has already detached the set by then.
  TStaticSet set;
  set.AddField("A", FieldType::Integer);
  set.Open();
  navigator.Props().SetPropValue("Dataset", Variant(set.ObjectHandle()));
  EXPECT_EQ(navigator.Props().GetPropValue("Dataset").AsInt32(), set.ObjectHandle());
  TDisconnectNavigatorFromData().Execute(Params({{"Навигатор", Variant(ComPtr<IView>(navigator.view))}}).Get());
  EXPECT_EQ(navigator.Props().GetPropValue("Dataset").AsInt32(), 0);
}

TEST(ButtonViews, EveryToolBarAndToolButtonNameReachesTheBarAndItsButtons) {
  Viewed<TToolBarView, TToolBar> bar;
  // Booleans and numbers share one table because the loop compares both sides as text.
  const std::pair<const char*, Variant> barValues[] = {
      {"ПлоскиеКнопки", Variant(false)},        {"ШиринаКнопок", Variant(31)},       {"ВЛинию", Variant(true)},
      {"ПоказыватьПодписиКнопок", Variant(true)}, {"ПоказыватьПодсказки", Variant(false)}, {"ButtonHeight", Variant(27)}};
  for (const auto& [name, value] : barValues) {
    bar.Props().SetPropValue(name, value);
    EXPECT_EQ(bar.Props().GetPropValue(name).AsString(), value.AsString()) << name;
  }
  // The round trip above would also pass if the view merely remembered the values, so the control
  // is asked directly too.
  EXPECT_EQ(bar.control->ButtonWidth(), 31);
  EXPECT_EQ(bar.control->ButtonHeight(), 27);
  EXPECT_TRUE(bar.control->List());
  EXPECT_FALSE(bar.control->ShowHint());
  bar.Props().SetPropValue("АвтоРазмер", Variant("1"));
  EXPECT_TRUE(bar.control->AutoSize());
  bar.Props().SetPropValue("СтильВнутреннихБордюров", Variant("выпуклый"));
  EXPECT_EQ(bar.control->EdgeInner(), TEdgeStyle::esRaised);
  // Setting the inner edge style must not touch the outer one.
  EXPECT_EQ(bar.control->EdgeOuter(), TEdgeStyle::esNone);

  Viewed<TToolButtonView, TToolBarButton> button;
  button.Props().SetPropValue("СтильКнопки", Variant(static_cast<int32_t>(TToolBarButtonStyle::tbsCheck)));
  button.Props().SetPropValue("Нажата", Variant(true));
  button.Props().SetPropValue("ИндексКартинки", Variant(4));
  button.Props().SetPropValue("Caption", Variant("Печать"));
  EXPECT_EQ(button.control->Style(), TToolBarButtonStyle::tbsCheck);
  EXPECT_TRUE(button.control->Down());
  EXPECT_EQ(button.Props().GetPropValue("ИндексКартинки").AsInt32(), 4);
  EXPECT_EQ(button.Props().GetPropValue("Caption").AsString(), "Печать");
}

TEST(ButtonViews, TheBarsPicturesTravelAsTheListsHandleAndAStaleOneRaises) {
  Viewed<TToolBarView, TToolBar> bar;
  auto pictures = MakeCom<TImageList>(16, 16);
  bar.Props().SetPropValue("КартинкиДляКнопок", Variant(pictures->ObjectHandle()));
  EXPECT_EQ(bar.control->Images(), pictures.Get());
  EXPECT_EQ(bar.Props().GetPropValue("Images").AsInt32(), pictures->ObjectHandle());
  bar.Props().SetPropValue("КартинкиДляКнопок", Variant(0));
  EXPECT_EQ(bar.control->Images(), nullptr);
  // The handle has to be read while the list still lives. Dropping the reference then leaves a
  // number that names no object, and writing it must raise, unlike 0, which clears the pictures.
  const int32_t stale = pictures->ObjectHandle();
  pictures = nullptr;
  EXPECT_THROW(bar.Props().SetPropValue("КартинкиДляКнопок", Variant(stale)), EBaseException);
  EXPECT_EQ(bar.control->Images(), nullptr);
}

TEST(ButtonViews, ACheckToolButtonFiresBeforeClickAfterAndTheControllerPressesIt) {
  Viewed<TToolButtonView, TToolBarButton> button;
  std::vector<std::string> fired;
  // One recorder serves three events. It adds "+" or "-" for the pressed state when the event
  // carries one, so the click, which carries none, is recorded by its bare name.
  for (const char* event : {"ДоПереключенияСостояния", "Клик", "ПослеПереключенияСостояния"})
    button.view->ConnectController(event, MakeController([&fired, event](IParamValues* p) {
      fired.push_back(std::string(event) +
                      (p->HasValue("Состояние.Нажата") ? (p->Get_AsBoolean("Состояние.Нажата") ? "+" : "-") : ""));
    }));
  button.control->SetStyle(TToolBarButtonStyle::tbsCheck);
  button.control->Click();
  // The event before the switch still sees the old state and the one after it sees the new, so an
  // unpressed check button gives "-", then the click, then "+".
  EXPECT_EQ(fired, (std::vector<std::string>{"ДоПереключенияСостояния-", "Клик", "ПослеПереключенияСостояния+"}));
  fired.clear();
  // Runs the click controller on the button with extra parameters, so the cases below differ only
  // in what they add.
  auto press = [&](std::initializer_list<std::pair<const char*, Variant>> extra) {
    auto params = Params({{"Кнопка", Variant(ComPtr<IView>(button.view))}});
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    TToolButtonClick().Execute(params.Get());
  };
  // An explicit false means no press at all, so not one event is fired.
  press({{"Нажать", Variant(false)}});
  EXPECT_TRUE(fired.empty());
  // Null counts as not given, so the press goes ahead. The button was down after the first click;
  // it ends up released, and the three events are fired once, not twice.
  press({{"Нажать", Variant::Null()}, {"Нажата", Variant(false)}});
  EXPECT_FALSE(button.control->Down());
  EXPECT_EQ(fired.size(), 3u);
  // A plain button has no state to switch: the requested one is ignored and the click comes alone,
  // without the before and after events.
  button.control->SetStyle(TToolBarButtonStyle::tbsButton);
  fired.clear();
  press({{"Нажата", Variant(true)}});
  EXPECT_FALSE(button.control->Down()) << "only a check button takes the state";
  EXPECT_EQ(fired, (std::vector<std::string>{"Клик"}));
}

TEST(ButtonViews, CrystalsLightTheGridToolButtonAndCountsNeedADataset) {
  Viewed<TGridToolButtonView, TGridToolButton> button;
  TCrystalTurnOn().Execute(Params({{"Кнопка", Variant(ComPtr<IView>(button.view))}}).Get());
  EXPECT_TRUE(button.Props().GetPropValue("ЕстьИзменения").AsBool());
  EXPECT_TRUE(button.control->UpdatesPending());
  TCrystalTurnOff().Execute(Params({{"Кнопка", Variant(ComPtr<IView>(button.view))}}).Get());
  EXPECT_FALSE(button.control->UpdatesPending());
  std::vector<bool> failures;
  button.view->ConnectController("ПослеСохраненияДанных",
                                 MakeController([&](IParamValues* p) { failures.push_back(p->Get_AsBoolean("ФлагСбоя")); }));
  // The empty handler receives the error of the failing save, so the test can go on to look at the
  // event's flag.
  button.control->OnError = [](TGridToolButton&, const std::string&) {};
  button.control->OnSave = [](TGridToolButton&) { throw std::runtime_error("отказ"); };
  button.control->Click();
  // Without a save handler the click still fires the event and reports no failure, which gives the
  // second, false entry.
  button.control->OnSave = nullptr;
  button.control->Click();
  EXPECT_EQ(failures, (std::vector<bool>{true, false}));

  Viewed<TCoolGridView, TCoolGrid> grid;
  auto params = Params({{"Грид", Variant(ComPtr<IView>(grid.view))}});
  TGetGridRecordCount().Execute(params.Get());
  // A grid with no dataset answers -1, which keeps it apart from an empty set with 0 records.
  EXPECT_EQ(params->Get_AsInteger("ЧислоЗаписей"), -1);
  // The property takes the grid's view, but the button must end up holding the grid control behind
  // it.
  button.Props().SetPropValue("Грид", Variant(ComPtr<IView>(grid.view)));
  EXPECT_EQ(button.control->Grid(), grid.control);
}

}  // namespace
}  // namespace mv
