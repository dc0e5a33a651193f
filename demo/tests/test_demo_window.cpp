// The workplace window over a demo database made for the test (db/schema.sql and db/demo.sql),
// offscreen at 1280x800: the caption band across the top, the tool bar under it, the navigator
// at the left split from the content filling the rest, the status line at the bottom; and its
// screenshot is a picture, not a blank.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <set>

#include "demo/uDemoLayerGrids.h"
#include "demo/uDemoWindow.h"
#include "demo/uDemoWorkplace.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/controls/uToolBar.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "ui/framework/uUserInterfaceRegistrations.h"

using namespace mv;

namespace {

class DemoWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::filesystem::temp_directory_path() / ("mv_demo_window_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
  void SetUp() override {
    InstallUserInterfaceRegistrations();
    options_.database = (folder_ / "budget.fdb").string();
    session_ = OpenDemoWorkplace(options_);
  }
  void TearDown() override {
    session_.manager->ReleaseUser();
    session_ = {};
    FreeGlobalVars();
  }

  static inline std::filesystem::path folder_;
  TDemoOptions options_;
  TDemoSession session_;
};

}  // namespace

TEST_F(DemoWindow, CaptionToolBarAndTheNavigatorSplitFromTheContent) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  EXPECT_EQ(window.Form().Widget()->size(), QSize(1280, 800));
  EXPECT_EQ(window.BoundsOf("Заголовок"), QRect(0, 0, 1280, 56));
  EXPECT_EQ(window.BoundsOf("ПанельИнструментов"), QRect(0, 56, 1280, 30));
  EXPECT_EQ(window.BoundsOf("ПанельКомпонентов"), QRect(0, 86, 1280, 30));
  EXPECT_EQ(window.BoundsOf("СтрокаСостояния"), QRect(0, 776, 1280, 24));
  EXPECT_EQ(window.BoundsOf("Навигатор"), QRect(0, 116, 280, 660));
  EXPECT_EQ(window.BoundsOf("Разделитель"), QRect(280, 116, 9, 660)) << "a splitter with the collapse button";
  EXPECT_EQ(window.BoundsOf("Содержание"), QRect(289, 116, 991, 660));
  EXPECT_EQ(window.BoundsOf("СписокСлоев"), QRect(1, 117, 278, 658)) << "the layers list inside the navigator's bevel";
}

namespace {

// The captions of the buttons on a bar of the window, in bar order.
std::vector<std::string> ButtonCaptions(TDemoWindow& window, const char* bar) {
  std::vector<std::string> captions;
  auto* widget = window.Form().Widget()->findChild<QWidget*>(bar);
  auto* control = widget ? dynamic_cast<TWinControl*>(TControl::Of(widget)) : nullptr;
  if (!control) return {"no bar"};
  for (TControl* child : control->Controls())
    if (auto* button = dynamic_cast<TToolBarButton*>(child)) captions.push_back(button->Caption().toStdString());
  return captions;
}

}  // namespace

TEST_F(DemoWindow, TheToolBarAndTheComponentsPanelComeFromTheMetadata) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  EXPECT_EQ(ButtonCaptions(window, "ПанельИнструментов"),
            (std::vector<std::string>{"Создать", "Открыть", "Сохранить", "Обновить", "Фильтр", "Печать"}));
  EXPECT_EQ(ButtonCaptions(window, "ПанельКомпонентов"),
            (std::vector<std::string>{"Копировать", "Вставить", "", "Итоги", "Контроль", ""}))
      << "each panel's buttons, then a separator";
}

TEST_F(DemoWindow, TheScreenshotIsA1280By800Picture) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  const QString file = QString::fromStdString((folder_ / "window.png").string());
  ASSERT_TRUE(window.SaveScreenshot(file));
  QImage image(file);
  ASSERT_EQ(image.size(), QSize(1280, 800));
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 8)
    for (int x = 0; x < image.width(); x += 8) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 4u) << "caption, navigator, content and text are drawn";
  EXPECT_NE(image.pixel(10, 10), image.pixel(640, 400)) << "the caption band differs from the content";
}

namespace {

QStringList Titles(TCoolGrid& grid) {
  QStringList titles;
  QAbstractItemModel* model = grid.View()->model();
  for (int section = 0; section < model->columnCount(); ++section)
    titles << model->headerData(section, Qt::Horizontal).toString();
  return titles;
}

int SectionOf(TCoolGrid& grid, const std::string& fieldName) {
  QAbstractItemModel* model = grid.View()->model();
  for (int section = 0; section < model->columnCount(); ++section)
    if (grid.ColumnAtSection(section)->FieldName() == fieldName) return section;
  return -1;
}

}  // namespace

TEST_F(DemoWindow, TheContentIsTheExpenseLayerInAGridWithItsQuartersBelow) {
  TDemoWindow window(*session_.manager, "tester", options_.database);
  TDemoLayerGrids& grids = window.Grids();
  const QStringList titles = Titles(grids.Lines());
  for (const char* title : {"Код БК", "Наименование", "Год", "Вид расходов", "Сумма, руб."})
    EXPECT_TRUE(titles.contains(QString::fromUtf8(title).remove("⚷ ")) ||
                titles.contains("⚷ " + QString::fromUtf8(title)))
        << title << " in " << titles.join("|").toStdString();
  QAbstractItemModel* lines = grids.Lines().View()->model();
  ASSERT_GT(lines->rowCount(), 0);
  EXPECT_FALSE(lines->data(lines->index(0, SectionOf(grids.Lines(), "НаименованиеКБК"))).toString().isEmpty())
      << "the code's name read from the handbook";
  QApplication::processEvents();
  EXPECT_EQ(grids.Quarters().View()->model()->rowCount(), 4) << "the current line's four quarters";
  grids.Lines().View()->setCurrentIndex(lines->index(1, 0));
  QApplication::processEvents();
  ASSERT_NE(grids.Quarters().GetActiveDataSet(), nullptr);
  const int64_t line = grids.LinesLayer().GetData()->FieldByName("ID").AsInteger();
  EXPECT_EQ(grids.Quarters().GetActiveDataSet()->FieldByName("Расход").AsInteger(), line);
}

TEST_F(DemoWindow, AnAmountTypedIntoTheGridIsSavedThroughTheLayer) {
  int64_t line = 0;
  {
    TDemoWindow window(*session_.manager, "tester", options_.database);
    TDemoLayerGrids& grids = window.Grids();
    window.Form().Show();
    QTableView* view = grids.Lines().View();
    const QModelIndex cell = view->model()->index(0, SectionOf(grids.Lines(), "Сумма"));
    view->setFocus();
    view->setCurrentIndex(cell);
    line = grids.LinesLayer().GetData()->FieldByName("ID").AsInteger();
    std::string refused;
    grids.Lines().OnEditError = [&](TCoolGrid&, const std::string& message) { refused = message; };
    view->edit(cell);
    QWidget* editor = view->indexWidget(cell);
    ASSERT_NE(editor, nullptr) << "an in-place editor is open";
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClicks(editor, "4321,5");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view commits the editor's text after the key
    EXPECT_EQ(refused, "");
    EXPECT_EQ(grids.LinesLayer().GetData()->FieldByName("Сумма").AsFloat(), 4321.5);
    grids.SaveButton().Click();
    EXPECT_EQ(grids.LastError(), "");
    EXPECT_FALSE(grids.LinesLayer().GetUpdatesPending());
  }
  FbConnection other = FbConnection::AttachDatabase({options_.database, "", ""});
  EXPECT_EQ(QueryValue(other, "select AMOUNT from DEMO_EXPENSES where ID = " + std::to_string(line)).AsDouble(), 4321.5);
}
