// One pop-up menu for every column of a grid: the controller by its registered name, the menu
// popping up over a column's cells, and the values it refuses or passes over.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QHeaderView>

#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/tests/uScreenBarsTestSupport.h"
#include "ui/framework/uColumnContextMenu.h"
#include "ui/framework/uMenuView.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Gives a test a grid of two columns and a separate pop-up menu, both reached through views as the
// controller receives them. A test calls Run to hand the menu to the columns, then checks the
// columns' pointers or sends a right click.
class ColumnContextMenu : public ScreenBarsTest {
 protected:
  void SetUp() override {
    ScreenBarsTest::SetUp();
    for (const char* field : {"ID", "Код"}) grid().ColumnsInterface()->Add().fieldName = field;
    grid().Widget()->resize(300, 200);
  }
  void TearDown() override {
    // Finalizes whatever views the members hold at that moment. A test that finalizes one itself
    // must put a new view in its place first.
    gridView->Finalize();
    menuView->Finalize();
    ScreenBarsTest::TearDown();
  }

  // The cast to a reference throws std::bad_cast when the view holds another kind of control, so a
  // wrong set-up shows at once.
  TCoolGrid& grid() { return dynamic_cast<TCoolGrid&>(*gridView->GetControl()); }
  QMenu& menu() { return dynamic_cast<TPopupMenuControl&>(*menuView->GetControl()).Menu(); }
  void Run(const Variant& gridValue, const Variant& menuValue) {
    CreateController(kColumnContextMenuControllerName)->Execute(Params({{"Грид", gridValue}, {"Меню", menuValue}}).Get());
  }
  std::vector<QMenu*> ColumnMenus() {
    std::vector<QMenu*> menus;
    TCoolGridColumns& columns = grid().GetActiveColumns();
    for (int32_t i = 0; i < columns.Count(); ++i) menus.push_back(columns.Column(i).popupMenu.data());
    return menus;
  }
  // A right click over the cells of the grid's section.
  void RightClickOver(int section) {
    // The event goes to the viewport, so its position is in viewport coordinates. The point lies 2
    // pixels inside the section: one starting at x = 100 is clicked at (102, 2).
    QWidget* cells = grid().View()->viewport();
    const QPoint at(grid().View()->horizontalHeader()->sectionViewportPosition(section) + 2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
    // sendEvent returns after the event is handled, so callers can test the menu's visibility
    // straight away. It does not take the event over, which may therefore live on the stack.
    QApplication::sendEvent(cells, &event);
  }

  ComPtr<TCoolGridView> gridView = MakeCom<TCoolGridView>(new TCoolGrid(), true);
  ComPtr<TMenuView> menuView = MakeCom<TMenuView>(new TPopupMenuControl(), true);
};

TEST_F(ColumnContextMenu, EveryColumnGetsTheMenuAndARightClickOverItsCellsPopsItUp) {
  RightClickOver(1);
  EXPECT_FALSE(menu().isVisible()) << "no menu before the controller ran";

  Run(Variant(ComPtr<IView>(gridView)), Variant(ComPtr<IView>(menuView)));
  EXPECT_THAT(ColumnMenus(), ::testing::Each(&menu()));
  RightClickOver(1);
  EXPECT_TRUE(menu().isVisible());
  // Without hiding it here, the last check would see the menu left over from this click.
  menu().hide();

  grid().ColumnsInterface()->Add().fieldName = "Сумма";
  EXPECT_EQ(ColumnMenus().back(), nullptr) << "a column added later has no menu";
  RightClickOver(2);
  EXPECT_FALSE(menu().isVisible());
}

TEST_F(ColumnContextMenu, AMenuThatIsGoneLeavesTheColumnsWithoutOne) {
  Run(Variant(ComPtr<IView>(gridView)), Variant(ComPtr<IView>(menuView)));
  menuView->Finalize();
  // The fresh view gives TearDown something to finalize. The columns are not given its menu, so
  // they must read null.
  menuView = MakeCom<TMenuView>(new TPopupMenuControl(), true);
  EXPECT_THAT(ColumnMenus(), ::testing::Each(nullptr));
  RightClickOver(0);  // must not reach the freed menu
}

TEST_F(ColumnContextMenu, WrongValuesAreRefusedOrPassedOverWithoutChangingAColumn) {
  auto* panel = new TPanel();
  // TearDown knows nothing of this panel's view or of the main menu's, so the test finalizes both
  // at its end.
  panel->SetParent(Form());
  auto panelView = MakeCom<TControlCompositeView>(panel, false);
  auto mainMenuView = MakeCom<TMenuView>(new TMainMenuControl(), true);
  const Variant gridValue{ComPtr<IView>(gridView)};

  // An object that is no view, a Null and a plain number. These calls are not wrapped in
  // FailureOf, so an exception would fail the test.
  const Variant noViews[] = {Variant(ComPtr<IUnknown>(Params({}))), Variant::Null(), Variant(5)};
  for (const Variant& menu : noViews) Run(gridValue, menu);
  EXPECT_THAT(ColumnMenus(), ::testing::Each(nullptr)) << "a \"Меню\" that is no view changes nothing";

  const std::pair<const char*, std::function<void()>> refused[] = {
      {"a menu view over a main menu", [&] { Run(gridValue, Variant(ComPtr<IView>(mainMenuView))); }},
      {"a grid view over a panel", [&] { Run(Variant(ComPtr<IView>(panelView)), Variant(ComPtr<IView>(menuView))); }},
      {"a grid that is no view", [&] { Run(Variant(ComPtr<IUnknown>(Params({}))), Variant(ComPtr<IView>(menuView))); }},
      {"no \"Меню\"",
       [&] { CreateController(kColumnContextMenuControllerName)->Execute(Params({{"Грид", gridValue}}).Get()); }},
  };
  // FailureOf yields the text "no failure" when the call throws nothing, so any other text counts
  // as a refusal.
  for (const auto& [what, call] : refused) EXPECT_NE(FailureOf(call), "no failure") << what;
  EXPECT_THAT(ColumnMenus(), ::testing::Each(nullptr));
  panelView->Finalize();
  mainMenuView->Finalize();
}

}  // namespace
