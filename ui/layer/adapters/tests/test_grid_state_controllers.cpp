// The grid-state controllers keep a layer grid's columns per user and owner in the settings
// registry; the tool-bar picture controller takes a picture list of the registry.

#include <gtest/gtest.h>

#include <QBuffer>

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uGridStateControllers.h"
#include "ui/layer/adapters/tests/uViewTestSupport.h"
#include "ui/layer/forms/tests/uLayerFormsFixture.h"

namespace mv {
namespace {

// Puts a view over the grid of the fixture's layer form, so that controllers can be run by their
// registered names as a script would run them. Results are read from the grid's columns or
// straight from the registry.
class GridStateControllersTest : public testing::LayerFormsTest {
 protected:
  // The inherited view_ is used here, so the base class must have built the form in its
  // constructor and not later.
  GridStateControllersTest() : gridView_(MakeCom<TControlView>(view_->cgLayerView, false)) {}
  // The layer is passed on each run because its alias and its current owner path choose the
  // registry value and the line in it. An empty branch puts the value directly under the user's
  // node.
  void Run(const char* controller, const ComPtr<ILayer>& layer, const char* branch = "Гриды") {
    CreateController(controller)->Execute(testing::Params({{"Грид", Variant(ComPtr<IView>(gridView_))},
                                                           {"Слой", Variant(ComPtr<IUnknown>(layer))},
                                                           {"ВеткаРеестра", Variant(branch)}})
                                              .Get());
  }
  // The result is dereferenced unchecked, so the field must be among the grid's columns.
  TCoolGridColumn& Column(const char* field) { return *view_->cgLayerView->ColumnByFieldName(field); }
  // Joins the field names of the first three columns at most, which is enough to see a moved one.
  std::string Order() {
    std::string order;
    TCoolGridColumns& columns = view_->cgLayerView->GetActiveColumns();
    for (int32_t i = 0; i < columns.Count() && i < 3; ++i) order += (i ? "," : "") + columns.Column(i).FieldName();
    return order;
  }
  // Reads a value below the current login's node. A missing node gives a text of its own, so a
  // failed comparison shows that nothing was stored.
  std::string Stored(const std::string& path) {
    ComPtr<IRegistryNode> node = Registry("Бюджет\\Пользователи\\" + OperatingSystemLoginNode() + "\\" + path);
    return node ? node->Value().AsString() : "<нет>";
  }

  ComPtr<TControlView> gridView_;
};

TEST_F(GridStateControllersTest, EachOwnerOfALayerKeepsItsOwnLineAndResetRemovesOnlyItsOwn) {
  // The alias is split at its point: "Бюджет.Доходы" under the branch "Гриды" is stored as the
  // value "Доходы" of the node "Гриды\Бюджет".
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  Column("Код").description.width = 120;
  Run("Платформа.Представления.Грид.СохранитьСостояние", layer);
  // A second owner of the same layer saves another width into the same registry value: 120 belongs
  // to the empty owner and 140 to this one.
  layer->SetOwnerPath("Бюджет.Документы");
  Column("Код").description.width = 140;
  Run("Платформа.Представления.Грид.СохранитьСостояние", layer);
  const std::string stored = Stored("Гриды\\Бюджет\\Доходы");
  // Finding the text at position 0 means the value starts with it. The line of the empty owner
  // begins with "@=", and the other owner's line follows after a line break with its path between
  // the two signs.
  EXPECT_EQ(stored.rfind("@=\\=Группировка:,", 0), 0u) << stored;
  EXPECT_NE(stored.find("\r\n@Бюджет.Документы=\\=Группировка:,"), std::string::npos) << stored;

  // Loading follows the owner path set at that moment, so switching it brings back 120 and then
  // 140 from one stored value.
  layer->SetOwnerPath("");
  Run("Платформа.Представления.Грид.ЗагрузитьСостояние", layer);
  EXPECT_EQ(Column("Код").description.width, 120);
  layer->SetOwnerPath("Бюджет.Документы");
  Run("Платформа.Представления.Грид.ЗагрузитьСостояние", layer);
  EXPECT_EQ(Column("Код").description.width, 140);

  // The column is moved so that the reset has an order to restore as well as a width.
  view_->cgLayerView->GetActiveColumns().Move(0, 2);
  // The owner is still "Бюджет.Документы", so only that line may go. The grid returns to the
  // layer's description, with a width of 65 for this column.
  Run("Платформа.Представления.Грид.СброситьСостояние", layer);
  EXPECT_EQ(Order(), "Сумма,Код,ID") << "the description's order";
  EXPECT_EQ(Column("Код").description.width, 65);
  const std::string left = Stored("Гриды\\Бюджет\\Доходы");
  EXPECT_EQ(left.find("@Бюджет.Документы="), std::string::npos);
  EXPECT_EQ(left.rfind("@=", 0), 0u) << "the layer's own line stays";
}

TEST_F(GridStateControllersTest, AliasWithoutAPointIsAValueOfTheBranchAndNothingStoredChangesNothing) {
  ComPtr<ILayer> layer = Open("Коды");
  view_->SetLayer(layer, 0);
  Column("Код").description.width = 150;
  // Nothing is stored yet, so loading must keep the width of 150 and not fall back to the
  // description's.
  Run("Платформа.Представления.Грид.ЗагрузитьСостояние", layer, "");
  EXPECT_EQ(Column("Код").description.width, 150);
  Run("Платформа.Представления.Грид.СохранитьСостояние", layer, "");
  EXPECT_EQ(Stored("Коды").rfind("@=", 0), 0u);
  // The split is at the last point: the earlier parts extend the path as nodes, and the last one,
  // "В", becomes the value's name.
  EXPECT_EQ(SplitSettingsPath("У\\Гриды", "А.Б.В"), (std::pair<std::string, std::string>{"У\\Гриды\\А\\Б", "В"}));
}

TEST_F(GridStateControllersTest, ToolBarTakesThePicturesOfARegistryPictureList) {
  // Real picture bytes are made in memory, because the controller has to decode what it finds in
  // the registry.
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  for (const char* name : {"Первая", "Вторая"}) {
    ComPtr<IRegistryNode> node = project_->Root()->CreateNode(std::string("Бюджет\\Картинки\\Панель\\") + name);
    // The value type is set before the value, so that the node takes the picture as bytes and not
    // as text.
    node->SetValueType(rvtBytes);
    node->SetValue(Variant(bytes.toStdString()));
  }
  auto barView = MakeCom<TControlView>(view_->tbLayerView, false);
  CreateController("Платформа.Представления.ПанельИнструментов.ЗагрузитьКартинки")
      ->Execute(testing::Params({{"ПутьВРеестре", Variant("Бюджет\\Картинки\\Панель")},
                                 {"ПанельИнструментов", Variant(ComPtr<IView>(barView))}})
                    .Get());
  // Stops here if no list was assigned, since the next line dereferences it. One picture is
  // expected for each of the two nodes.
  ASSERT_TRUE(view_->tbLayerView->Images());
  EXPECT_EQ(view_->tbLayerView->Images()->Count(), 2);
  // A grid is no tool bar.
  EXPECT_NE(testing::MessageOf([&] {
              CreateController("Платформа.Представления.ПанельИнструментов.ЗагрузитьКартинки")
                  ->Execute(testing::Params({{"ПутьВРеестре", Variant("Бюджет\\Картинки\\Панель")},
                                             {"ПанельИнструментов", Variant(ComPtr<IView>(gridView_))}})
                                .Get());
            }),
            "");
}

}  // namespace
}  // namespace mv
