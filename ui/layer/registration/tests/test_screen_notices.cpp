// Alerts kept per context, the reset-filter button's visibility, tool buttons hidden by name, the
// check list window and the button editor's comma list in step with its checks.

#include <gtest/gtest.h>

#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uTransliterate.h"
#include "platform/zelmar5/qt/uButtonEdit.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/adapters/uDataControlViews.h"
#include "ui/layer/adapters/uListViews.h"
#include "ui/layer/registration/uAlertControllers.h"
#include "ui/layer/registration/uCheckListControllers.h"
#include "ui/layer/paint/uPictureLists.h"
#include "ui/layer/registration/uToolButtonControllers.h"

namespace mv {
namespace {

using testing::MessageOf;
using testing::Params;
using testing::Viewed;

// The alert controllers registered as the UI registration table does; the store goes with them.
class Alerts : public ::testing::Test {
 protected:
  // The store is a member of the fixture, and gtest builds a new fixture for each test, so texts
  // saved in one test are not seen in the next. Unregistering it in TearDown leaves the name free
  // for the test that needs the store to be missing.
  void SetUp() override { ControllersFactory()->Registrator()->RegisterInstance(kShowAlertName, ComPtr<IUnknown>(show_)); }
  void TearDown() override { ControllersFactory()->UnregisterClass(kShowAlertName); }

  // Each call uses a new controller object, so whatever a later read finds must have been kept by
  // the registered store and not by the controller that saved it.
  void Save(const std::string& text, const std::string& context, const std::string& source, bool once) {
    TSaveAlertController().Execute(Params({{"Текст", Variant(text)},
                                           {"Контекст", Variant(context)},
                                           {"Источник", Variant(source)},
                                           {"БезДублирования", Variant(once)}})
                                       .Get());
  }
  // Parameters left out of `values` are really absent, not empty, which lets the tests reach the
  // controller's defaults.
  std::string Read(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = Params(values);
    TGetAlertController().Execute(params.Get());
    return params->Get_AsString("Результат");
  }

  ComPtr<IController> show_ = ComPtr<IController>(MakeCom<TShowAlertController>());
};

TEST_F(Alerts, WithoutDuplicatesATextIsKeptOncePerSourceIgnoringCase) {
  Save("Запись заблокирована", "К", "Слой", true);
  Save("ЗАПИСЬ заблокирована", "к", "СЛОЙ", true);
  // Reading with "Сбросить" false leaves the entry in place for the steps below. Then "Грид" adds
  // a second entry because its source differs, and the last save adds a third because it skips the
  // duplicate check, so the next read joins three texts and removes them.
  EXPECT_EQ(Read({{"Контекст", Variant("К")}, {"Сбросить", Variant(false)}}), "Запись заблокирована");
  Save("Запись заблокирована", "К", "Грид", true);
  Save("Запись заблокирована", "К", "Грид", false);
  EXPECT_EQ(Read({{"Контекст", Variant("К")}}), "Запись заблокирована\n\rЗапись заблокирована\n\rЗапись заблокирована")
      << "two sources give two entries; with duplicates allowed the third stays";
  EXPECT_EQ(Read({{"Контекст", Variant("К")}}), "") << "read with the default flush";
}

TEST_F(Alerts, TheEmptyContextIsDefaultForSavingReadingAndFlushing) {
  Save("первый", "", "", false);
  Save("второй", "Default", "", false);
  EXPECT_EQ(Read({{"Контекст", Variant("")}, {"Сбросить", Variant(false)}}), "первый\n\rвторой");
  // This read would flush by default, but a context that isn't there returns before anything is
  // erased, so the two texts under "Default" are still found by the next read.
  EXPECT_EQ(Read({{"Контекст", Variant("Неизвестный")}}), "");
  EXPECT_EQ(Read({}), "первый\n\rвторой") << "an unknown context flushed nothing";
  EXPECT_EQ(Read({}), "") << "\"Сбросить\" is true when absent";

  Save("третий", "", "", false);
  TFlushAlertController().Execute(Params({{"Контекст", Variant("")}}).Get());
  EXPECT_EQ(Read({}), "") << "a flush of the empty context removes Default";
}

// Runs without the fixture, so nothing is registered under the show controller's name. The error
// must carry that name, so that its reader can tell which registration is lacking.
TEST(AlertsWithoutTheStore, ReadingRaisesThatTheControllerIsMissing) {
  EXPECT_NE(MessageOf([] { TGetAlertController().Execute(Params({}).Get()); }).find(kShowAlertName), std::string::npos);
}

TEST(ResetFilterButton, ShowsOnlyWhileATitleFilterIsSet) {
  Viewed<TCoolGridView, TCoolGrid> grid;
  Viewed<TGridToolButtonView, TGridToolButton> button;
  for (const char* field : {"A", "B"}) grid.control->GetActiveColumns().Add().fieldName = field;
  auto params = Params({{"Грид", grid.AsParam()}, {"Кнопка", button.AsParam()}});
  // The order matters: a filter of blanks counts as none, and the last empty one follows a set
  // filter, so it checks that a shown button is hidden again.
  const std::pair<const char*, bool> cases[] = {{"", false}, {"  ", false}, {"'x'", true}, {"", false}};
  for (const auto& [filter, shown] : cases) {
    // Only one of the two columns gets the filter; the other stays empty and must not decide the
    // result.
    grid.control->GetActiveColumns().Column(1).filterText = filter;
    TButtonVisibleResetFilter().Execute(params.Get());
    EXPECT_EQ(button.control->Visible(), shown) << "filter \"" << filter << "\"";
  }
  // A button's view passed as the grid must raise an error and not be ignored.
  auto wrong = Params({{"Грид", button.AsParam()}, {"Кнопка", button.AsParam()}});
  EXPECT_NE(MessageOf([&] { TButtonVisibleResetFilter().Execute(wrong.Get()); }), "");
}

// The grid's picture list, as the picture lists would give it.
class TGridPictures : public ComImplements<TBaseObject, IPictureResource> {
 public:
  TGridPictures() {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    images_->Add(picture);
  }
  // Gives 0 for whatever name is asked, the index of the single picture added above; the test
  // below expects that index on the button.
  int IndexOfPicture(std::string_view) override { return 0; }
  ComPtr<IImageList> Images() override { return images_; }
  std::vector<std::string> Names() override { return {"Фильтр"}; }
  bool Loaded() override { return true; }

 private:
  ComPtr<TImageList> images_ = MakeCom<TImageList>(16, 16);
};

TEST(ResetFilterButton, IsPreparedHiddenWithTheGridsPicturesAndLaidOutWithTheGrid) {
  Viewed<TCoolGridView, TCoolGrid> grid;
  Viewed<TGridToolButtonView, TGridToolButton> button;
  auto pictures = MakeCom<TGridPictures>();
  ObjectFactory()->RegisterObject(kGridButtonPictures, ComPtr<IUnknown>(ComPtr<IPictureResource>(pictures)));
  TButtonResetFilter().Execute(Params({{"Грид", grid.AsParam()}, {"Кнопка", button.AsParam()}}).Get());
  // The pictures are registered only while the controller runs. The checks below therefore show
  // that the grid has kept the image list and that the button already has its icon.
  ObjectFactory()->UnregisterObject(kGridButtonPictures);
  EXPECT_EQ(grid.control->GetButtonImages(), static_cast<IImageList*>(pictures->Images().Get()));
  EXPECT_EQ(button.control->ImageIndex(), 0);
  EXPECT_FALSE(button.control->Button()->icon().isNull());
  EXPECT_FALSE(button.control->Visible());
  EXPECT_EQ(button.control->Parent(), grid.control) << "laid out with the grid";
}

TEST(UnVisibleButtons, HidesTheFirstButtonOfEachTransliteratedName) {
  Viewed<TToolBarView, TToolBar> bar;
  // Layouts name controls with the transliteration of their metadata names.
  auto button = [&](const char* name) {
    auto* made = new TToolBarButton(bar.control);
    made->SetName(TransliterateText(name));
    return made;
  };
  // Two buttons get the same name on purpose. The controller receives the untransliterated names,
  // so it has to transliterate them before it can match these buttons.
  TToolBarButton* save = button("Сохранить");
  TToolBarButton* twin = button("Сохранить");
  TToolBarButton* other = button("Отменить");
  // "НетТакой" matches no button and is passed over without an error.
  TUnVisibleButtons().Execute(Params({{"Представление", bar.AsParam()}, {"Имена", Variant("Сохранить,НетТакой")}}).Get());
  EXPECT_FALSE(save->Visible());
  EXPECT_TRUE(twin->Visible()) << "only the first button of a name";
  EXPECT_TRUE(other->Visible());

  // A number is not a view, so the call raises even though the list of names is empty.
  auto noView = Params({{"Представление", Variant(1)}, {"Имена", Variant("")}});
  EXPECT_EQ(MessageOf([&] { TUnVisibleButtons().Execute(noView.Get()); }), "Невозможно получить панель инструментов");
}

TEST(CheckList, ItemsSplitAtCommasOnlyAndTakeTheirSizeAndColour) {
  Viewed<TCheckBoxListView, TCheckListBox> list;
  // Spaces do not split an item, and "$" within one becomes a space: "цена$за штуку" is shown as
  // "цена за штуку".
  TCreateCheckListController().Execute(Params({{"Строки", Variant("Первая строка,цена$за штуку,третья")},
                                               {"ОкноСпискаЧек", list.AsParam()},
                                               {"Ширина", Variant(120)},
                                               {"Цвет", Variant("clMaroon")}})
                                           .Get());
  EXPECT_EQ(list.control->Items().Texts(), QStringList({"Первая строка", "цена за штуку", "третья"}));
  EXPECT_EQ(list.control->Width(), 120);
  // The colour name is turned into its number: 128 is 0x80, with red in the lowest byte.
  EXPECT_EQ(list.Props().GetPropValue("Color").AsInt32(), 128);
}

TEST(ButtonEditChecks, TheIndexedItemTogglesInTheEditorsCommaList) {
  TButtonEdit edit;
  TStringList items;
  for (const char* item : {"01", "0102", "Два слова"}) items.Add(item);
  auto at = [&](int index) {
    return Params({{"Объект", Variant(edit.ObjectHandle())},
                   {"Список", Variant(items.ObjectHandle())},
                   {"Индекс", Variant(index)},
                   {"Состояние", Variant(1)}});
  };
  // "Состояние" is 1 in each step, yet the third and fourth remove their item, so the editor's own
  // list decides the direction. The item with a space is quoted, which keeps it one element of the
  // comma list.
  const std::pair<int, const char*> steps[] = {{1, "0102"}, {2, "0102,\"Два слова\""}, {1, "\"Два слова\""}, {2, ""}};
  for (const auto& [index, text] : steps) {
    TBtnEditSetCheckStateListController().Execute(at(index).Get());
    EXPECT_EQ(edit.Text().toStdString(), text) << "toggling item " << index;
  }
  edit.SetText("0102");
  auto asked = at(0);
  // Removed so that a value found afterwards can only come from the controller.
  asked->RemoveValue("Состояние");
  TBtnEditGetCheckStateListController().Execute(asked.Get());
  // Item 0 is "01", which is no element of the editor's list, but it is found inside "0102" and so
  // is reported as checked.
  EXPECT_EQ(asked->Get_AsInteger("Состояние"), 1) << "a part of a longer item counts";
  auto absent = at(2);
  absent->RemoveValue("Состояние");
  TBtnEditGetCheckStateListController().Execute(absent.Get());
  // An unchecked item leaves the parameter unset instead of writing 0, so callers must test for
  // its presence.
  EXPECT_FALSE(absent->HasValue("Состояние"));
  // The list has items 0 to 2, so index 3 must raise.
  EXPECT_NE(MessageOf([&] { TBtnEditSetCheckStateListController().Execute(at(3).Get()); }), "");
}

}  // namespace
}  // namespace mv
