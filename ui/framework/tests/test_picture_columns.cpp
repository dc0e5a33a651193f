// Picture columns over the layer "Тест.Журнал" of screendefs_fixture.sql (its text field "Запись"
// holds picture names) with a picture list of the test: the column's picture by name, the pick
// menu and its columns, a pick written into the row, and the column added to a detail's grid on
// each of its grid set-ups.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/framework/construction/uPopupMenuControllers.h"
#include "ui/framework/tests/uScreenBarsTestSupport.h"
#include "ui/framework/uPictureColumnControllers.h"
#include "ui/layer/paint/uPictureLists.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Checks picture columns from the controller call to the drawn cell: a field's text names a
// picture, the list resolves the name to an index, and the grid's model serves the image. The
// fixture registers a two-picture list, points a grid at the layer's data through a data source
// and gives it one ordinary column, so column counts in the tests start from 1. ColumnParams
// supplies the settings shared by the two controllers, one adding the column at once and the other
// when the grid's set-up event fires. Picks are simulated through a replaceable menu chooser.
class TTestPictures : public ComImplements<TBaseObject, IPictureResource> {
 public:
  explicit TTestPictures(std::vector<std::string> names) : names_(std::move(names)) {
    // One image per name, added in the same order, so the index of a name is also the index of its
    // image.
    for (size_t i = 0; i < names_.size(); ++i) images_->Add(QImage(16, 16, QImage::Format_RGB32));
  }
  int IndexOfPicture(std::string_view name) override {
    // Letter case is ignored and the first match wins; -1 stands for no such picture.
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameText(names_[i], name)) return static_cast<int>(i);
    return -1;
  }
  ComPtr<IImageList> Images() override { return images_; }
  std::vector<std::string> Names() override { return names_; }
  bool Loaded() override { return true; }

 private:
  std::vector<std::string> names_;
  ComPtr<TImageList> images_ = MakeCom<TImageList>(16, 16);
};

class PictureColumns : public ScreenBarsTest {
 protected:
  void SetUp() override {
    ScreenBarsTest::SetUp();
    // Registered under the "КоллекцииКартинок." prefix, while the controllers are given just the
    // rest of the name, "Тест\\Значки".
    ObjectFactory()->RegisterObject("КоллекцииКартинок.Тест\\Значки",
                                    ComPtr<IUnknown>(MakeCom<TTestPictures>(std::vector<std::string>{"вторая", "Первая"})));
    layer = Manager().GetSystemEntityManager()->GetEntityList("Тест.Журнал")->GetLayer();
    source.SetDataSet(layer->GetData());
    grid.SetDataSource(&source);
    grid.ColumnsInterface()->Add().fieldName = "ИД";
  }
  void TearDown() override {
    // The chooser is set outside the fixture object, so a test's lambda would stay in force for
    // later tests unless it is cleared here.
    SetPopupMenuChooser({});
    grid.SetDataSource(nullptr);
    ScreenBarsTest::TearDown();
  }
  ComPtr<IParamValues> ColumnParams(std::initializer_list<std::pair<const char*, Variant>> more) {
    // Lower case on purpose: the layer calls the field "Запись", and the added column must take
    // that spelling.
    auto params = Params({{"ПолеСНазваниемКартинки", Variant("запись")},
                          {"ПутьККартинкам", Variant("Тест\\Значки")},
                          {"Позиция", Variant(0)},
                          {"Ширина", Variant(40)}});
    // Applied after the defaults, so a caller can replace one of them, as the refusal test does
    // with the field and the path, and not just add parameters.
    for (const auto& [name, value] : more) params->Set_Value(name, value);
    return params;
  }
  void AddColumn() {
    CreateController(kAddPictureColumnControllerName)
        ->Execute(ColumnParams({{"Модель", Variant(layer)}, {"Грид", Variant(grid.ObjectHandle())}}).Get());
  }
  QVariant Picture(int row, int column) {
    QAbstractItemModel& model = *grid.View()->model();
    return model.data(model.index(row, column), Qt::DecorationRole);
  }
  void FireGridSetUp() {
    // Raises the set-up event by hand and passes the grid in it. The connecting controller is not
    // given a grid, so this is where its handler gets one.
    layer.As<IConnectionPoints>()->FireEvent(
        "ПослеНастройкиГрида", Params({{"Слой", Variant(layer)}, {"Грид", Variant(grid.ObjectHandle())}}).Get());
  }

  ComPtr<ILayer> layer;
  TDataSource source;
  TCoolGrid grid;
};

TEST(PictureMenu, AHundredPicturesMakeMenuColumnsOf38And40And22) {
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("картинка" + std::to_string(i));
  QMenu menu;
  FillPictureMenu(menu, names);
  std::vector<int> columns{0};
  for (QAction* item : menu.actions()) {
    // An item with the break property opens a new column and belongs to it, so the new count is
    // pushed before the item is counted. The breaks fall on items 38 and 78, leaving 100 - 78 =
    // 22.
    if (item->property("mvBarBreak").toBool()) columns.push_back(0);
    ++columns.back();
  }
  EXPECT_EQ(columns, (std::vector<int>{38, 40, 22}));
  EXPECT_EQ(menu.actions()[5]->text().toStdString(), "картинка5");
}

TEST_F(PictureColumns, TheColumnShowsThePictureTheFieldNamesAndAPickWritesAndPostsIt) {
  AddColumn();
  ASSERT_EQ(grid.GetActiveColumns().Count(), 2);
  // Position 0 puts the new column in front of the "ИД" column made in SetUp, which moves to index
  // 1.
  TCoolGridColumn& column = grid.GetActiveColumns().Column(0);
  EXPECT_EQ(column.FieldName(), "Запись") << "placed at \"Позиция\" 0, named as the layer names the field";
  EXPECT_EQ(column.description.editStyle, 4u);
  EXPECT_EQ(column.description.options, 263u);
  EXPECT_EQ(column.description.width, 40);
  ASSERT_TRUE(column.imageIndex);
  EXPECT_EQ(column.imageIndex(column), 1) << "\"первая\" is picture 1 whatever the letter case";
  EXPECT_TRUE(Picture(0, 0).isValid());

  // A pick writes the picture's name into the row and posts it.
  SetPopupMenuChooser([](QMenu& menu) { return menu.actions().front(); });
  EXPECT_TRUE(grid.EditButtonClick(column));
  TStaticSet& data = *layer->GetData();
  EXPECT_EQ(data.FieldByName("Запись").AsString(), "вторая");
  EXPECT_EQ(data.State(), DataSetState::Browse) << "posted at once";
  // The index is worked out from the current field text at each call, so it has gone from 1 to 0
  // without the column being touched.
  EXPECT_EQ(column.imageIndex(column), 0);

  data.Edit();
  data.FieldByName("Запись").SetAsString("нет такой");
  data.Post();
  EXPECT_EQ(column.imageIndex(column), -1) << "a text that names no picture shows none";
  EXPECT_FALSE(Picture(0, 0).isValid());

  // A null action means that the menu was closed without a choice.
  SetPopupMenuChooser([](QMenu&) { return nullptr; });
  grid.EditButtonClick(column);
  EXPECT_EQ(data.FieldByName("Запись").AsString(), "нет такой") << "a closed menu changes nothing";
}

TEST_F(PictureColumns, AnUnknownPictureListOrFieldIsRefused) {
  auto run = [&](const char* field, const char* path) {
    CreateController(kAddPictureColumnControllerName)
        ->Execute(ColumnParams({{"Модель", Variant(layer)},
                                {"Грид", Variant(grid.ObjectHandle())},
                                {"ПолеСНазваниемКартинки", Variant(field)},
                                {"ПутьККартинкам", Variant(path)}})
                      .Get());
  };
  EXPECT_NE(FailureOf([&] { run("Запись", "Тест\\Нет"); }), "no failure");
  EXPECT_NE(FailureOf([&] { run("НетПоля", "Тест\\Значки"); }), "no failure");
  // Both failures must come before the grid is changed, which leaves the single column of SetUp.
  EXPECT_EQ(grid.GetActiveColumns().Count(), 1) << "no column is added";
}

TEST_F(PictureColumns, AConnectedDetailGetsTheColumnOnEachGridSetUpOnlyForItsExactAlias) {
  auto connect = [&](const char* alias) {
    CreateController(kConnectPictureColumnControllerName)
        ->Execute(ColumnParams({{"Слой", Variant(layer)}, {"ОжидаемыйАлиасДетализации", Variant(alias)}}).Get());
  };
  connect("тест.журнал");
  FireGridSetUp();
  EXPECT_EQ(grid.GetActiveColumns().Count(), 1) << "an alias differing in letter case connects nothing";

  // The column made in SetUp plus one for each of the next two set-ups gives 3.
  connect("Тест.Журнал");
  FireGridSetUp();
  FireGridSetUp();
  EXPECT_EQ(grid.GetActiveColumns().Count(), 3) << "every set-up of the grid adds the column again";
}

}  // namespace
