// The journey through the menu «Сервис» to the forms of the metadata editor library: the demo
// registered the library in its class registry at start, the item opens the layer handbook by
// class ID through the host's server loader, and the handbook lists the demo's layers. The
// journeys leave PNGs of the windows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QInputDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <set>

#include "demo/tests/uDemoJourneyTest.h"
#include "metaeditors/qt/uAxEnums.h"
#include "metaeditors/qt/uAxLayerHandBook.h"
#include "metaeditors/qt/uAxLayers.h"
#include "devtools/qt/fFormulaGetIn.h"
#include "platform/controls/uToolBar.h"
#include "platform/host/uClassRegistry.h"

using namespace mv;

namespace {

// The layers editor the menu «Сервис» opened as the window's only form; nullptr when none did.
TaxLayers* OpenLayersEditor(TDemoWindow& window) {
  MenuItem(window.Window(), "С&ервис", kLayersEditorItem)->trigger();
  QApplication::processEvents();
  if (window.Frame().OpenedForms().size() != 1u) return nullptr;
  return dynamic_cast<TaxLayers*>(window.Frame().OpenedForms()[0].Get());
}

}  // namespace

TEST_F(DemoJourney, TheServiceMenuOpensTheLayerHandBookWithTheDemosLayers) {
  EXPECT_TRUE(ReadClassEntry(*HostClassRegistry(), CLSID_TaxLayerHandBook)) << "registered at start";
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", kLayerHandBookItem);
  ASSERT_TRUE(item);
  item->trigger();
  QApplication::processEvents();

  ASSERT_EQ(window.Frame().OpenedForms().size(), 1u);
  auto* handbook = dynamic_cast<TaxLayerHandBook*>(window.Frame().OpenedForms()[0].Get());
  ASSERT_NE(handbook, nullptr);
  EXPECT_TRUE(handbook->Window()->isVisible());
  QAbstractItemModel* layers = handbook->cgDetail().View()->model();
  ASSERT_GT(layers->rowCount(), 0) << "the layers of the first type, the demo's";
  QStringList names;
  for (int row = 0; row < layers->rowCount(); ++row) names << layers->data(layers->index(row, SectionOf(handbook->cgDetail(), "NAME"))).toString();
  EXPECT_TRUE(names.contains("Расходы бюджета")) << names.join(", ").toStdString();
  EXPECT_TRUE(handbook->Window()->grab().save(Png("journey_layer_handbook.png")));

  MenuItem(window.Window(), "С&ервис", kEnumsItem)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(window.Frame().OpenedForms().size(), 2u);
  auto* enums = dynamic_cast<TaxEnums*>(window.Frame().OpenedForms()[1].Get());
  ASSERT_NE(enums, nullptr);
  EXPECT_GT(enums->ssCaption().RecordCount(), 0) << "the demo's enumerations";
}

TEST_F(DemoJourney, TheServiceMenuOpensTheLayersEditorOverTheDemosLayers) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  QAction* item = MenuItem(window.Window(), "С&ервис", kLayersEditorItem);
  ASSERT_TRUE(item);
  item->trigger();
  QApplication::processEvents();

  ASSERT_EQ(window.Frame().OpenedForms().size(), 1u);
  auto* editor = dynamic_cast<TaxLayers*>(window.Frame().OpenedForms()[0].Get());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Window()->isVisible());
  QAbstractItemModel* layers = editor->cgCaptions().View()->model();
  QStringList names;
  for (int row = 0; row < layers->rowCount(); ++row) names << layers->data(layers->index(row, SectionOf(editor->cgCaptions(), "NAME"))).toString();
  EXPECT_TRUE(names.contains("Расходы бюджета")) << names.join(", ").toStdString();
  EXPECT_GT(editor->ssDetail().RecordCount(), 0) << "the fields of the first layer";
  // At the window's width the command bar wraps: every command is whole and visible in it.
  TToolBar& bar = editor->tbMain();
  auto commandRows = [&bar] {
    std::set<int> rows;
    const QRect area(QPoint(0, 0), bar.Widget()->size());
    for (TControl* command : bar.Controls()) {
      EXPECT_TRUE(command->Widget()->isVisible()) << command->Name();
      EXPECT_TRUE(area.contains(command->BoundsRect())) << command->Name() << " cut off";
      rows.insert(command->Top());
    }
    return rows.size();
  };
  EXPECT_GT(commandRows(), 1u) << "the layers editor's commands are wider than its window";
  EXPECT_EQ(editor->MainPage().Top(), bar.Top() + bar.Height()) << "the pages start below the bar's rows";
  EXPECT_TRUE(editor->Window()->grab().save(Png("journey_layers_editor.png")));
  editor->Window()->resize(2400, 640);
  QApplication::processEvents();
  EXPECT_EQ(commandRows(), 1u) << "wide enough for one row";
  EXPECT_EQ(editor->MainPage().Top(), bar.Top() + bar.Height());
}

// The layer type's ellipsis (F4) in the layers editor shows the library's layer handbook as a
// dialog through the host's modal-form service; the type chosen there and confirmed with OK is
// the layer's new type. The journey leaves a PNG of the editor with the dialog over it.
TEST_F(DemoJourney, TheLayersEditorChoosesALayerTypeInTheLayerHandBookDialog) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TaxLayers* editor = OpenLayersEditor(window);
  ASSERT_NE(editor, nullptr);
  TCoolGrid& layers = editor->cgCaptions();
  const int row = RowWhere(layers, "NAME", "Расходы бюджета");
  ASSERT_GE(row, 0);
  ClickCell(layers, row, "LAYERTYPE");

  QString caption;
  std::vector<std::string> faults;
  SetModalRunner([&](TForm& dialog) {
    caption = dialog.Caption();
    faults = mv::testing::GeometryFaults(*dialog.Widget());
    SaveWithDialog(*editor->Window(), *dialog.Widget(), Png("journey_layers_editor_type_dialog.png"));
    QWidget* handbook = dialog.Widget()->findChild<QWidget*>("cgCaptions");
    ASSERT_TRUE(handbook);
    auto* types = dynamic_cast<TCoolGrid*>(TControl::Of(handbook));
    ASSERT_TRUE(types);
    const int type = RowWhere(*types, "NAME", "Бюджетные слои");
    ASSERT_GE(type, 0) << ColumnTexts(*types, "NAME").join(", ").toStdString();
    ClickCell(*types, type, "NAME");
    QTest::mouseClick(dialog.Widget()->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
  });
  QTest::keyClick(layers.View(), Qt::Key_F4);
  SetModalRunner(nullptr);
  EXPECT_EQ(caption, "Выбор типа слоя");
  EXPECT_THAT(faults, ::testing::IsEmpty());
  EXPECT_EQ(editor->ssCaption().FieldByName("LAYERTYPE").AsInteger(), 2000000);
  EXPECT_EQ(editor->ssCaption().FieldByName("LayerTypeName").AsString(), "Бюджетные слои");
  editor->CancelAll();
}

// The layers editor's command "ВзятьИз" opens the GetFrom builder on the current field; its
// "..." chooses the source layer in the layer handbook dialog, and the builder then offers that
// layer's fields and fills its grids from them; saving adds the fields the rows name to the
// layer's fields. The journey leaves a PNG of the editor with the builder over it.
TEST_F(DemoJourney, TheLayersEditorsGetFromBuilderFillsItsGridsFromTheChosenSourceLayer) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  Show(window);
  TaxLayers* editor = OpenLayersEditor(window);
  ASSERT_NE(editor, nullptr);
  const int row = RowWhere(editor->cgCaptions(), "NAME", "Расходы бюджета");
  ASSERT_GE(row, 0);
  ClickCell(editor->cgCaptions(), row, "NAME");
  TToolBarButton* getFrom = nullptr;
  for (TControl* command : editor->tbMain().Controls())
    if (auto* button = dynamic_cast<TToolBarButton*>(command); button && button->Caption() == "ВзятьИз") getFrom = button;
  ASSERT_TRUE(getFrom);

  QString handbookCaption;
  QStringList offered;
  int keys = 0, destinations = 0;
  std::vector<std::string> faults;
  bool shown = false;
  SetModalRunner([&](TForm& dialog) {
    handbookCaption = dialog.Caption();
    QWidget* grid = dialog.Widget()->findChild<QWidget*>("cgDetail");
    ASSERT_TRUE(grid);
    auto* layers = dynamic_cast<TCoolGrid*>(TControl::Of(grid));
    ASSERT_TRUE(layers);
    const int source = RowWhere(*layers, "NAME", "Коды бюджетной классификации");
    ASSERT_GE(source, 0) << ColumnTexts(*layers, "NAME").join(", ").toStdString();
    ClickCell(*layers, source, "NAME");
    QTest::mouseClick(dialog.Widget()->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
  });
  QTimer::singleShot(10, [&] {
    auto* builder = dynamic_cast<devtools::TfFormulaGetIn*>(QApplication::activeModalWidget());
    ASSERT_NE(builder, nullptr);
    shown = true;
    QTest::mouseClick(builder->findChild<QPushButton*>("ebSourceLayer"), Qt::LeftButton);
    EXPECT_EQ(builder->SourceLayer().text(), "Справочник.КБК");
    for (const std::string& name : builder->SourcePickList()) offered << QString::fromStdString(name);
    QTest::mouseClick(&builder->AutoKeys(), Qt::LeftButton);
    QTest::mouseClick(&builder->AutoDest(), Qt::LeftButton);
    keys = builder->Keys().rowCount();
    destinations = builder->DestFields().rowCount();
    faults = mv::testing::GeometryFaults(*builder);
    SaveWithDialog(*editor->Window(), *builder, Png("journey_layers_editor_getfrom.png"));
    // Saving adds the filled rows' fields, unnamed yet, under the prefix asked for.
    QTimer::singleShot(10, [] {
      auto* prefix = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(prefix, nullptr);
      prefix->setTextValue("Спр");
      prefix->accept();
    });
    for (QPushButton* button : builder->findChildren<QPushButton*>())
      if (button->text() == "Сохранить") QTest::mouseClick(button, Qt::LeftButton);
  });
  QTest::mouseClick(getFrom->Widget(), Qt::LeftButton);
  SetModalRunner(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_EQ(handbookCaption, "Выбор слоя");
  EXPECT_FALSE(offered.isEmpty()) << "the handbook layer's fields";
  EXPECT_EQ(offered, (QStringList{"Код", "Наименование"}));
  EXPECT_EQ(keys, 1) << "the code";
  EXPECT_EQ(destinations, 1) << "the name";
  EXPECT_THAT(faults, ::testing::IsEmpty());
  TStaticSet& fields = editor->ssDetail();
  ASSERT_TRUE(fields.Locate("FIELDNAME", Variant("СпрНаименование")));
  EXPECT_EQ(fields.FieldByName("DBNAME").AsString(), "STRFIELD01");
  EXPECT_EQ(fields.FieldByName("DISPLAYLABEL").AsString(), "Наименование");
  EXPECT_EQ(fields.FieldByName("FORMULA").AsString(), "ВзятьИз(\"Справочник.КБК\",\"Наименование\",\"СпрКод=Код\",нет)");
  ASSERT_TRUE(fields.Locate("FIELDNAME", Variant("СпрКод")));
  EXPECT_EQ(fields.FieldByName("FIELDROLE").AsInteger(), 1);
  editor->CancelAll();
}
