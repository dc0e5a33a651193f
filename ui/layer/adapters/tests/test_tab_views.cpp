/*
 * Checks that the speed button and tab control adapters carry named properties, events and
 * controller calls through to the real controls. Tests write through the property accessor or run
 * a controller, then look at the control directly, and in places also read back the listed text.
 * The tab tests share a fixture whose control already sits on a panel, because without a parent no
 * tab is added and the current object reads as null. Listeners are attached to the view by event
 * name and answer by writing into the parameters they receive.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/controls/uPanel.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uSpeedButtonView.h"
#include "ui/layer/adapters/uTabControlView.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {
namespace {

using testing::Listed;
using testing::MakeController;
using testing::Params;
using testing::Viewed;

// The pictures are solid colours in list order, so one pixel tells which index was used: with red
// and green, index 1 is green.
ComPtr<TImageList> ColouredPictures(std::initializer_list<Qt::GlobalColor> colours) {
  auto list = MakeCom<TImageList>(16, 12);
  for (Qt::GlobalColor colour : colours) {
    QImage picture(16, 12, QImage::Format_ARGB32);
    picture.fill(colour);
    list->Add(picture);
  }
  return list;
}

TEST(SpeedButtonView, ThePictureShowsOnceBothIndexAndListAreSetAndTheWidthFitsTheCaption) {
  Viewed<TSpeedButtonView, TSpeedButton> button;
  TSpeedButton& control = *button.control;
  control.SetBounds(0, 0, 40, 22);
  auto pictures = ColouredPictures({Qt::red, Qt::green});
  // The index is set before the list, so it has to be remembered while there is nothing to take a
  // picture from.
  button.Props().SetPropValue("ИндексКартинки", Variant(1));
  EXPECT_TRUE(control.Glyph().isNull());
  button.Props().SetPropValue("НаборКартинок", Variant(pictures->ObjectHandle()));
  ASSERT_FALSE(control.Glyph().isNull());
  EXPECT_EQ(control.Glyph().pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(control.Width(), 40) << "no auto size yet";

  button.Props().SetPropValue("АвтоРазмер", Variant(true));
  button.Props().SetPropValue("Подпись", Variant("Обновить"));
  // The fitted width is the caption's width, the 16 pixels of the picture's width and 5 more.
  const int fitted = control.TextWidth("Обновить") + 16 + 5;
  EXPECT_EQ(control.Width(), fitted);
  button.Props().SetPropValue("Подпись", Variant(""));
  EXPECT_EQ(control.Width(), fitted) << "an empty caption keeps the width";

  EXPECT_EQ(button.Props().GetPropValue("НаборКартинок").AsInt64(), pictures->ObjectHandle());
  EXPECT_EQ(Listed(button.Props(), "ИндексКартинки"), "1");
  EXPECT_EQ(Listed(button.Props(), "АвтоРазмер"), "True");
  button.Props().SetPropValue("Плоская", Variant(true));
  button.Props().SetPropValue("ПоложениеГлифа", Variant(2));
  EXPECT_TRUE(control.Flat());
  EXPECT_EQ(control.Layout(), TButtonLayout::blGlyphTop);

  int clicks = 0;
  button.view->ConnectController("Клик", MakeController([&](IParamValues*) { ++clicks; }));
  control.Click();
  EXPECT_EQ(clicks, 1);
}

// A tab control placed on a panel, as the controllers want it.
class TabControlViewTest : public ::testing::Test {
 protected:
  void SetUp() override { tabs.control->SetParent(host); }
  // GoogleTest calls TearDown before it destroys the fixture's members, so the panel's widget goes
  // first and `tabs` after it.
  void TearDown() override { delete host->Widget(); }
  void Add(const char* name, std::optional<Variant> object = std::nullopt) {
    auto params = Params({{"ПанельЗакладок", tabs.AsParam()}, {"ИмяЗакладки", Variant(name)}});
    // Without an object the parameter is left out altogether, not passed as null.
    if (object) params->Set_Value("Объект", *object);
    TAddTabInTabControl().Execute(params.Get());
  }
  void Highlight(bool on, std::optional<int> index = std::nullopt) {
    auto params = Params({{"ПанельЗакладок", tabs.AsParam()}, {"Подсветка", Variant(on)}});
    // With the index left out, the controller works on the current tab.
    if (index) params->Set_AsInteger("ИндексЗакладки", *index);
    THighLightItemTabControl().Execute(params.Get());
  }

  TPanel* host = new TPanel();
  Viewed<TTabControlView, TTabControl> tabs;
};

TEST_F(TabControlViewTest, AddingATabTwiceInAnyCaseAddsItOnceAndOnlyOnAPlacedControl) {
  Add("Строки");
  Add("строки");
  EXPECT_EQ(tabs.control->TabTexts(), (QStringList{"Строки"}));
  // A control without a parent is passed over silently, while a missing tab name raises an
  // exception even for a placed control.
  Viewed<TTabControlView, TTabControl> loose;
  TAddTabInTabControl().Execute(Params({{"ПанельЗакладок", loose.AsParam()}, {"ИмяЗакладки", Variant("x")}}).Get());
  EXPECT_EQ(loose.control->TabCount(), 0);
  EXPECT_THROW(TAddTabInTabControl().Execute(Params({{"ПанельЗакладок", tabs.AsParam()}}).Get()), EBaseException);
}

TEST_F(TabControlViewTest, ATabsObjectReadsZeroOnceTheObjectIsGone) {
  EXPECT_TRUE(tabs.Props().GetPropValue("ТекущийОбъект").IsNull()) << "no current tab";
  // With no current tab there is nowhere to keep the 5; the write has to pass without an
  // exception.
  tabs.Props().SetPropValue("ТекущийОбъект", Variant(5));
  auto detail = MakeCom<TImageList>(1, 1);
  // The object goes in as an interface and is read back as a handle. Once `detail` is cleared that
  // handle no longer resolves, and the property gives 0.
  Add("Детализация", Variant(ComPtr<IUnknown>(detail.As<IUnknown>())));
  Add("Пустая");
  tabs.control->SetTabIndex(0);
  const int32_t handle = detail->ObjectHandle();
  EXPECT_EQ(tabs.Props().GetPropValue("CurrentObject").AsInt64(), handle);
  EXPECT_EQ(Listed(tabs.Props(), "ТекущийОбъект"), std::to_string(handle));
  detail = nullptr;
  EXPECT_EQ(tabs.Props().GetPropValue("ТекущийОбъект").AsInt64(), 0) << "the tab never kept it alive";
  tabs.control->SetTabIndex(1);
  EXPECT_EQ(tabs.Props().GetPropValue("ТекущийОбъект").AsInt64(), 0);
  auto other = MakeCom<TImageList>(1, 1);
  tabs.Props().SetPropValue("ТекущийОбъект", Variant(other->ObjectHandle()));
  EXPECT_EQ(tabs.control->TabObject(1), other->ObjectHandle());
  // Two kinds of nothing are told apart: 0 for a current tab without a live object, null when
  // there is no current tab or the control has no parent.
  tabs.control->SetParent(nullptr);
  EXPECT_TRUE(tabs.Props().GetPropValue("ТекущийОбъект").IsNull()) << "not placed";
  EXPECT_EQ(Listed(tabs.Props(), "Закладки"), "<не указано>");
}

TEST_F(TabControlViewTest, HighlightingFallsBackToTheCurrentTabForAnIndexOutOfRange) {
  // Tabs are written as comma text, with quotes round the name that contains a space, but are
  // listed one per line without quotes.
  tabs.Props().SetPropValue("Закладки", Variant("Первая,Вторая,\"Третья закладка\""));
  EXPECT_EQ(tabs.control->TabTexts(), (QStringList{"Первая", "Вторая", "Третья закладка"}));
  EXPECT_EQ(Listed(tabs.Props(), "Закладки"), "Первая\nВторая\nТретья закладка");
  tabs.control->SetTabIndex(1);
  // Three tabs have the indexes 0 to 2, so 3 is out of range and the current tab 1 is lit. The
  // later call without an index also means tab 1 and leaves tab 0 lit.
  Highlight(true, 3);
  EXPECT_TRUE(tabs.control->TabHighlighted(1));
  Highlight(true, 0);
  EXPECT_TRUE(tabs.control->TabHighlighted(0));
  Highlight(false);
  EXPECT_FALSE(tabs.control->TabHighlighted(1));
  EXPECT_TRUE(tabs.control->TabHighlighted(0));
}

TEST_F(TabControlViewTest, StyleAndPositionFromTextsOrNumbers) {
  // The cases run in order on one control, and the listed texts checked after the loop rely on the
  // last value of each property: "закладки" for the style and 1 for the position.
  const std::tuple<const char*, Variant, int> cases[] = {
      {"Стиль", Variant("Кнопки"), static_cast<int>(TTabStyle::tsButtons)},
      {"Стиль", Variant(2), static_cast<int>(TTabStyle::tsFlatButtons)},
      {"Стиль", Variant("закладки"), static_cast<int>(TTabStyle::tsTabs)},
      {"РасположениеЗакладок", Variant("Слева"), static_cast<int>(TTabPosition::tpLeft)},
      {"РасположениеЗакладок", Variant(1), static_cast<int>(TTabPosition::tpBottom)}};
  for (const auto& [name, value, expected] : cases) {
    tabs.Props().SetPropValue(name, value);
    const int actual = std::string(name) == "Стиль" ? static_cast<int>(tabs.control->Style())
                                                    : static_cast<int>(tabs.control->TabPosition());
    EXPECT_EQ(actual, expected) << name << " " << value.AsString();
  }
  EXPECT_EQ(Listed(tabs.Props(), "РасположениеЗакладок"), "Внизу");
  EXPECT_EQ(Listed(tabs.Props(), "Стиль"), "Закладки");
  EXPECT_THROW(tabs.Props().SetPropValue("Стиль", Variant("Круглые")), std::exception);
  tabs.Props().SetPropValue("ВысотаЗакладок", Variant(30));
  EXPECT_EQ(tabs.control->TabHeight(), 30);
}

TEST_F(TabControlViewTest, TabEventsAskRefuseAndPickPictures) {
  Add("А");
  Add("Б");
  std::vector<std::string> heard;
  tabs.view->ConnectController("ЗапросНаПереключениеЗакладки", MakeController([&](IParamValues* p) {
    heard.push_back("запрос");
    p->Set_AsBoolean("РазрешитьДействие", false);
  }));
  tabs.view->ConnectController("ПереключениеЗакладки", MakeController([&](IParamValues*) { heard.push_back("смена"); }));
  // The change is made on the Qt tab bar itself. The refusal keeps tab 0 current, and "смена" is
  // absent because a refused change is not reported.
  tabs.control->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(tabs.control->TabIndex(), 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"запрос"}));

  for (int answer : {3, 5})
    tabs.view->ConnectController("ПолучениеИндексаКартинки", MakeController([answer](IParamValues* p) {
      if (p->Get_AsInteger("ИндексЗакладки") == 1) p->Set_AsInteger("ИндексКартинки", answer);
    }));
  int image = 0;
  tabs.control->OnGetImageIndex(*tabs.control, 1, image);
  EXPECT_EQ(image, 5) << "the last answer wins";
  // `image` is both input and output, so it is reset: the 5 left from tab 1 would hide whether tab
  // 0 was answered.
  image = 0;
  tabs.control->OnGetImageIndex(*tabs.control, 0, image);
  EXPECT_EQ(image, 0) << "nobody answered";

  std::vector<std::pair<int, bool>> drawn;
  tabs.view->ConnectController("ПрорисовкаЗакладки", MakeController([&](IParamValues* p) {
    EXPECT_GT(p->Get_AsInteger("Область.Право"), p->Get_AsInteger("Область.Лево"));
    drawn.emplace_back(p->Get_AsInteger("ИндексЗакладки"), p->Get_AsBoolean("ЗакладкаАктивна"));
  }));
  host->SetBounds(0, 0, 300, 200);
  tabs.control->SetBounds(0, 0, 300, 200);
  // grab() paints before it returns, so the draw events have been heard by the next line. The
  // bounds set above give the tabs an area to paint.
  host->Widget()->grab();
  EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));

  int entered = 0;
  tabs.view->ConnectController("Ввод", MakeController([&](IParamValues*) { ++entered; }));
  QFocusEvent focus(QEvent::FocusIn);
  // The focus event is sent straight to the tab bar, so the test does not depend on an active
  // window.
  QCoreApplication::sendEvent(tabs.control->Tabs(), &focus);
  EXPECT_EQ(entered, 1);
}

}  // namespace
}  // namespace mv
