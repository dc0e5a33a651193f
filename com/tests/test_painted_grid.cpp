// What the layer's painter holds is what the grid draws: backgrounds and font faces written in
// C++ and by scripts through the painter's automation face, and the snapshot a cancel returns to.

#include <gmock/gmock.h>

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTableView>

#include "com/uClassFactories.h"
#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "ui/layer/paint/uLayerPainter.h"
#include "ui/layer/uLayerGridLink.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Colour integers keep red in the low byte: 255 is 0x0000FF and draws as QColor(255, 0, 0), while
// 16711680 is 255 * 65536, or 0xFF0000, and draws as QColor(0, 0, 255).
constexpr int32_t kRed = 255;
constexpr int32_t kBlue = 16711680;

class PaintedGrid : public ::testing::Test {
 protected:
  // One database serves the whole suite, so whatever a test stores there is seen by the tests
  // after it. Layer 70 gets exactly two records, 1 and 2: one to paint and one to compare with.
  static void SetUpTestSuite() {
    // The scripts include the library's "CoreBase", which its loading registers.
    const std::span<const TServerClass> classes = ServerClasses();
    ASSERT_TRUE(std::any_of(classes.begin(), classes.end(), [](const TServerClass& c) { return c.name == "CoreBase"; }));
    db_ = std::make_unique<TestDatabase>(
        std::string(mv::testing::kDocumentLinesLayers) +
        "INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (1, 70, 2025, 1);"
        "INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (2, 70, 2026, 1);");
  }
  static void TearDownTestSuite() { db_.reset(); }

  // Builds the chain from project to drawn cell: the manager comes from the project, the layer
  // from the manager, and the link joins layer and grid. The painter is registered before the
  // layer is created.
  void SetUp() override {
    THostProjectOptions options;
    options.connection = db_->Settings();
    options.login = "tester";
    // The path must match the one RunScript puts in its include line, otherwise the scripts would
    // not find the module.
    options.nativeModules = {{"\\Библиотеки\\CoreBase.lib", "CoreBase"}};
    project_ = MakeCom<THostProject>(std::move(options));
    // The database outlives a single test, so the user is registered only while the table is
    // empty.
    if (QueryValue(db_->Connection(), "select count(*) from DBUsers").AsInt32() == 0) mv::testing::RegisterTestUser(*db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    RegisterLayerPainter();
    layer_ = manager_->CreateLayer(Variant("Док"));
    layer_->Open(nullptr, false);
    grid_ = new TCoolGrid();
    grid_->Widget()->resize(500, 200);
    link_ = std::make_unique<TLayerGridLink>(*grid_);
    link_->SetLayer(layer_);
    grid_->Widget()->show();
    // Lets Qt handle the pending show and layout events before a test asks for cell rectangles or
    // grabs pixels.
    QApplication::processEvents();
    // Field() dereferences this column, so a grid without one has to stop the test here.
    ASSERT_TRUE(grid_->ColumnAtSection(0));
  }

  void TearDown() override {
    grid_->Widget()->hide();
    // The link was built on the grid and is dropped while the grid still exists.
    link_.reset();
    delete grid_->Widget();  // the grid lives as long as its widget
    // The executor keeps the last run's arguments (layers holding the manager and the project).
    QueryAs<IABLScriptExecutor>(static_cast<IRegistry*>(project_.Get()))->Reset();
    // The references go in the reverse of the order in which SetUp took them, and the global
    // variables are freed once they are gone.
    layer_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  ComPtr<ILayerPainter> Painter() { return QueryAs<ILayerPainter>(layer_->GetPainter().Get()); }
  // The field of the grid's first column: the cells these tests paint.
  std::string Field() { return grid_->ColumnAtSection(0)->FieldName(); }

  // Finds the grid row through the layer's cursor: Locate moves to the record, and its one-based
  // RecNo becomes a zero-based row, so RecNo 2 gives row 1. The cursor ends on the first record,
  // not where it stood before the call. An unknown ID is reported, but the function still returns
  // an index.
  QModelIndex CellOf(int64_t id) {
    TStaticSet& data = *layer_->GetData();
    EXPECT_TRUE(data.Locate("ID", Variant(id)));
    const int row = data.RecNo() - 1;
    data.First();
    return grid_->View()->model()->index(row, 0);
  }
  // A pixel near the left edge of the record's first cell, as the grid draws it now.
  QColor Pixel(int64_t id) {
    QTableView& view = *grid_->View();
    // visualRect answers in viewport coordinates, which is why the viewport is grabbed and not the
    // whole view.
    const QRect cell = view.visualRect(CellOf(id));
    return view.viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.center().y());
  }

  // Runs `routine` after the include of "CoreBase" with the layer and the painted field as its
  // arguments.
  Variant RunScript(const std::string& routine, ComPtr<ILayer> layer = {}) {
    // The reset clears what the previous run left in the executor. An empty `layer` stands for the
    // fixture's own, but the field name comes from the fixture's grid in either case.
    auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project_.Get()));
    executor->Reset();
    executor->SetScriptText("включить \"\\Библиотеки\\CoreBase.lib\";\n" + routine);
    // The order follows the parameter list of the scripts: first Слой, then Поле.
    std::vector<Variant> args{Variant(ComPtr<IUnknown>(layer ? layer : layer_)), Variant(Field())};
    executor->SetParams(Variant::MakeArray(args));
    executor->Run(armNormal);
    return executor->GetResult();
  }

  // Static because SetUpTestSuite makes it once; the members below are rebuilt for each test.
  static inline std::unique_ptr<TestDatabase> db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
  TCoolGrid* grid_ = nullptr;
  std::unique_ptr<TLayerGridLink> link_;
};

// Paints the background of record `Запись` through the layer's "Painter" property.
std::string PaintScript(int64_t record, int32_t color) {
  // Both numbers are pasted in as decimal text: PaintScript(2, 255) contains "Св.BgColor := 255;"
  // and "Рис.Write(2, Поле, Св);". The routine is declared to return a string, so callers convert
  // its result with AsInt32.
  return "П(Слой: вариант; Поле: строка): строка;\n"
         "переменные Рис: вариант; Св: вариант;\n"
         "начало\n"
         "  Рис := ПолучитьСвойствоОбъекта(Слой, \"Painter\");\n"
         "  Св := Рис.PropsNew;\n"
         "  Св.BgColor := " + std::to_string(color) + ";\n"
         "  Рис.Write(" + std::to_string(record) + ", Поле, Св);\n"
         "  Рис.Read(" + std::to_string(record) + ", Поле, Св);\n"
         "  Результат := Св.BgColor;\n"
         "конец.";
}

}  // namespace

TEST_F(PaintedGrid, TheGridDrawsTheBackgroundThePainterHolds) {
  auto props = Painter()->PropsNew();
  props->Set_BgColor(kRed);
  // Setting the colour changes only the properties object; Write hands it to the painter for this
  // record and field.
  Painter()->Write(2, Field(), props.Get());
  EXPECT_EQ(Pixel(2), QColor(255, 0, 0)) << Pixel(2).name().toStdString();
  EXPECT_NE(Pixel(1), QColor(255, 0, 0)) << "the other record";
}

TEST_F(PaintedGrid, TheGridDrawsTheFontFacesThePainterHolds) {
  const QFont own = grid_->View()->font();
  struct Case {
    const char* face;
    const char* options;
    QString family;
    bool bold, italic, underline, strikeOut;
  };
  // All cases write to the same cell in turn, so each also shows that nothing remains of the one
  // before. The second expects the grid's own family after DejaVu Serif, and the third expects no
  // underline or strike-out after the second set both. The option list is given with and without a
  // space after the comma.
  const Case cases[] = {
      {"DejaVu Serif", "fsBold,fsItalic", "DejaVu Serif", true, true, false, false},
      {"", "fsUnderline, fsStrikeOut", own.family(), false, false, true, true},
      {"DejaVu Sans Mono", "", "DejaVu Sans Mono", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " / " + c.options);
    auto props = Painter()->PropsNew();
    // Both parts start out cleared, and the two lines below set only what the case names, so an
    // empty string means "not set" and not an empty value.
    props->Clear(PaintMask::TextFont | PaintMask::TextOptions);
    if (*c.face) props->Set_TextFont(c.face);
    if (*c.options) props->Set_TextOptions(c.options);
    Painter()->Write(1, Field(), props.Get());
    const QVariant data = grid_->View()->model()->data(CellOf(1), Qt::FontRole);
    // Without this check, a variant of another type would turn into a default QFont and the
    // comparisons would test that.
    ASSERT_TRUE(data.canConvert<QFont>());
    const QFont font = data.value<QFont>();
    EXPECT_EQ(font.family(), c.family);
    EXPECT_EQ(font.bold(), c.bold);
    EXPECT_EQ(font.italic(), c.italic);
    EXPECT_EQ(font.underline(), c.underline);
    EXPECT_EQ(font.strikeOut(), c.strikeOut);
  }
  EXPECT_FALSE(grid_->View()->model()->data(CellOf(2), Qt::FontRole).isValid()) << "an unpainted cell keeps the grid's font";
}

TEST_F(PaintedGrid, AScriptPaintsThroughTheLayersPainterAndACancelReturnsToTheSnapshot) {
  EXPECT_EQ(RunScript(PaintScript(2, kRed)).AsInt32(), kRed) << "the script reads back what it wrote";
  EXPECT_EQ(Pixel(2), QColor(255, 0, 0)) << Pixel(2).name().toStdString();

  // The snapshot is taken after the red write and before the blue one, so red is what the rollback
  // has to bring back.
  Painter()->StartUpdates();
  RunScript(PaintScript(2, kBlue));
  EXPECT_EQ(Pixel(2), QColor(0, 0, 255)) << "colours are blue-green-red integers";

  // A cancel of the layer's changes takes the painter back to its snapshot.
  TStaticSet& data = *layer_->GetData();
  // Gives the layer a posted change of its own, so that Rollback has data to cancel along with the
  // paint.
  data.First();
  data.Edit();
  data.FieldByName("Год").SetAsInteger(2030);
  data.Post();
  layer_->Rollback(false);
  EXPECT_EQ(Pixel(2), QColor(255, 0, 0)) << Pixel(2).name().toStdString();
}

TEST_F(PaintedGrid, AScriptSeeksTheCurrentRecordAndIsRefusedOnAnEmptyLayer) {
  const std::string seek =
      "П(Слой: вариант; Поле: строка): строка;\n"
      "переменные Рис: вариант;\n"
      "начало\n"
      "  Рис := ПолучитьСвойствоОбъекта(Слой, \"Painter\");\n"
      "  Результат := Рис.Seek(0, Поле) + \"/\" + Рис.Seek(0, Поле);\n"
      "конец.";
  // Both seeks are in one expression on the same cell: the first finds no row and answers False,
  // the second finds the row and answers True.
  EXPECT_EQ(RunScript(seek).AsString(), "False/True") << "the cell's row is made by the first seek";

  // A second layer of the same kind, opened without records, so the script has no current record
  // to seek.
  ComPtr<ILayer> empty = manager_->CreateLayer(Variant("Док"));
  empty->OpenEmpty();
  try {
    RunScript(seek, empty);
    ADD_FAILURE() << "a seek on a layer without records must fail";
  } catch (const EAblRuntimeError& error) {
    EXPECT_THAT(error.what(), HasSubstr("TLayerPainter::Seek. Нет записей в слое"));
  }
  // The executor still holds the failed run's arguments, among them the empty layer; resetting it
  // here lets that layer go when the test ends.
  QueryAs<IABLScriptExecutor>(static_cast<IRegistry*>(project_.Get()))->Reset();
}
