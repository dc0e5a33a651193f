// The workplace window over a demo database made for the test (db/schema.sql and db/demo.sql),
// offscreen at 1280x800: the caption band across the top, the tool bar under it, the navigator
// at the left split from the content filling the rest, the status line at the bottom; and its
// screenshot is a picture, not a blank.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <set>

#include "demo/uDemoWindow.h"
#include "demo/uDemoWorkplace.h"
#include "platform/belmaro/uObjectFactory.h"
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
  EXPECT_EQ(window.BoundsOf("СтрокаСостояния"), QRect(0, 776, 1280, 24));
  EXPECT_EQ(window.BoundsOf("Навигатор"), QRect(0, 86, 280, 690));
  EXPECT_EQ(window.BoundsOf("Разделитель"), QRect(280, 86, 9, 690)) << "a splitter with the collapse button";
  EXPECT_EQ(window.BoundsOf("Содержание"), QRect(289, 86, 991, 690));
  EXPECT_EQ(window.BoundsOf("СписокСлоев"), QRect(1, 87, 278, 688)) << "the layers list inside the navigator's bevel";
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
