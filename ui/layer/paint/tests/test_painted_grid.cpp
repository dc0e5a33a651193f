// A cell background written through the layer's painter is what the grid draws.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTableView>

#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "ui/layer/paint/uLayerPainter.h"
#include "ui/layer/uLayerGridLink.h"

using namespace mv;

// Paints one cell of a shown grid, grabs the viewport as an image and compares pixels of the
// painted and the unpainted record.
TEST(PaintedGrid, TheGridDrawsTheBackgroundThePainterHolds) {
  TestDatabase db(std::string(mv::testing::kDocumentLinesLayers) +
                  "INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (1, 70, 2025, 1);"
                  "INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (2, 70, 2026, 1);");
  {
    auto project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    RegisterLayerPainter();
    ComPtr<ILayer> layer = manager->CreateLayer(Variant("Док"));
    layer->Open(nullptr, false);
    auto painter = QueryAs<ILayerPainter>(layer->GetPainter().Get());
    auto props = painter->PropsNew();
    // The low byte of the number is red, so 255 must come out as QColor(255, 0, 0).
    props->Set_BgColor(255);  // red

    TCoolGrid grid;
    grid.Widget()->resize(500, 200);
    {
      // The link lives in its own block and is destroyed before the grid it refers to and before
      // the layer is released.
      TLayerGridLink link(grid);
      link.SetLayer(layer);
      grid.Widget()->show();
      // Lets Qt handle the pending show and layout events, so that visualRect below has real cell
      // positions.
      QApplication::processEvents();
      QTableView& view = *grid.View();
      QAbstractItemModel& model = *view.model();
      // The first column the layer shows.
      const int section = 0;
      ASSERT_TRUE(grid.ColumnAtSection(section));
      painter->Write(2, grid.ColumnAtSection(section)->FieldName(), props.Get());
      ASSERT_TRUE(layer->GetData()->Locate("ID", Variant(2)));
      // RecNo counts from 1 and model rows from 0, so record number 2 is row 1. It must be read
      // before First moves the position.
      const int row = layer->GetData()->RecNo() - 1;
      layer->GetData()->First();
      const QRect cell = view.visualRect(model.index(row, section));
      const QImage image = view.viewport()->grab().toImage();
      const QColor pixel = image.pixelColor(cell.left() + 3, cell.center().y());
      EXPECT_EQ(pixel, QColor(255, 0, 0)) << pixel.name().toStdString();
      // With two records the other row is 1 or 0, whichever order the layer gives them.
      const QRect other = view.visualRect(model.index(row == 0 ? 1 : 0, section));
      EXPECT_NE(image.pixelColor(other.left() + 3, other.center().y()), QColor(255, 0, 0)) << "the other record";
      grid.Widget()->hide();
    }
    layer.Reset();
    manager.Reset();
    FreeGlobalVars();
  }
}
