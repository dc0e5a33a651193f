// Copying a record with its details from a grid of layer_controllers_fixture.sql: the clipboard
// probe, the two menu items (kept once, pointed to the newest handler), the events fired on the
// root document layer with the grid's control adapter, and the grid's own paste otherwise.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "platform/com/uDispatch.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/layer/registration/tests/uLayerControllersTestSupport.h"
#include "ui/layer/registration/uGridCopyDetailHandler.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr const char* kHandlerName = "Платформа.Представление.Грид.ОбработчикиКопированияДетали";

TEST(ClipboardProbe, OnlyABlockLargerThan128BytesWithTheTagInItsFirst63CharactersHoldsDocuments) {
  // QString counts UTF-16 units, so the tag is 11 long: 53 fillers make 64 characters and 52 make
  // 63. At two bytes a unit plus a terminating zero, 63 characters give (63 + 1) * 2 = 128 bytes,
  // still too few, while 64 give 130.
  const QString tag = QString::fromUtf8("<Документы>");
  const struct {
    const char* what;
    QString text;
    bool documents;
  } cases[] = {
      {"the tag first, 64 characters", tag + QString(64 - tag.size(), 'x'), true},
      {"a block of exactly 128 bytes", tag + QString(63 - tag.size(), 'x'), false},
      {"the tag ending at the 63rd character", QString(63 - tag.size(), 'x') + tag + QString(10, 'x'), true},
      {"the tag after the 63rd character", QString(63, 'x') + tag + QString(10, 'x'), false},
      {"no tag", QString(200, 'x'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipboardHoldsDocuments(c.text), c.documents) << c.what;
}

// The grid is tied to the "Строки" detail, while the event handlers sit on the root layer, so an
// entry in fired proves that the event went up to the root.
class GridCopyDetail : public LayerControllersTest {
 protected:
  void SetUp() override {
    LayerControllersTest::SetUp();
    GoTo(1);
    lines = layer->GetDetail("Строки", false, false);
    Run("Платформа.Слои.Грид.СвязатьСлойСГридом", Params({{"Грид", Variant(view)}, {"Слой", Variant(lines)}}));
    for (const char* event : {"КопироватьДетали", "ВставитьДетали"})
      layer->Get_ConnectionPoints()->ConnectController(event, MakeController([this, event](IParamValues* params) {
        // The literal's pointer is captured by value, so it stays valid after the loop has moved
        // on.
        fired.push_back(event);
        firedLayer = params->Get_Value("Слой").AsInterface<ILayer>();
        // An event without "Грид" leaves an empty value here, not the grid of an earlier event.
        firedGrid = params->HasValue("Грид") ? params->Get_Value("Грид") : Variant();
      }));
  }
  // Fixture members die only after TearDown, so without these resets the layer and the grid's
  // adapter would still be referenced while the base class tears down.
  void TearDown() override {
    lines.Reset();
    firedLayer.Reset();
    firedGrid = Variant();
    LayerControllersTest::TearDown();
  }
  // Names the grid by its object handle, where SetUp passes the view.
  void Perform() {
    CreateController(kHandlerName)
        ->Execute(Params({{"Слой", Variant(lines)}, {"Грид", Variant(grid->ObjectHandle())}}).Get());
  }
  // Searches the menu afresh on each call and returns null when no caption matches.
  QAction* Item(const char* caption) {
    for (QAction* action : GridPopupMenu(*grid).actions())
      if (action->text() == QString::fromUtf8(caption)) return action;
    return nullptr;
  }

  ComPtr<ILayer> lines;
  std::vector<std::string> fired;
  ComPtr<ILayer> firedLayer;
  Variant firedGrid;
};

TEST_F(GridCopyDetail, TheMenuItemsAreMadeOnceAndCopyFiresOnTheRootDocumentLayer) {
  Perform();
  Perform();
  EXPECT_EQ(GridPopupMenu(*grid).actions().size(), 2) << "a second set-up reuses the items";
  ASSERT_TRUE(Item(kCopyWithDetailsCaption));
  Item(kCopyWithDetailsCaption)->trigger();
  // One entry after two set-ups: had the first handler stayed connected, one click would have
  // fired twice.
  EXPECT_EQ(fired, std::vector<std::string>{"КопироватьДетали"});
  EXPECT_EQ(firedLayer.Get(), lines.Get()) << "\"Слой\" is the grid's own layer, not the root";
  auto adapter = firedGrid.AsInterface<IDispatch>();
  ASSERT_TRUE(adapter);
  std::vector<Variant> none;
  EXPECT_EQ(adapter->Invoke("ClassName", DispatchKind::PropertyGet, none).AsString(), "TCoolGrid");
}

TEST_F(GridCopyDetail, CopyingFromAnEmptyLayerFiresNothing) {
  GoTo(3);
  lines = layer->GetDetail("Строки", false, false);
  // SetUp tied the grid to the lines of document 1, so the newly fetched detail has to be tied
  // again.
  Run("Платформа.Слои.Грид.СвязатьСлойСГридом", Params({{"Грид", Variant(view)}, {"Слой", Variant(lines)}}));
  // Makes sure that the silence below comes from an empty layer.
  ASSERT_EQ(lines->GetData()->RecordCount(), 0);
  Perform();
  Item(kCopyWithDetailsCaption)->trigger();
  EXPECT_TRUE(fired.empty());
}

TEST_F(GridCopyDetail, PastingCopiedDocumentsFiresTheEventElseTheGridPastesItself) {
  Perform();
  // 11 + 80 = 91 characters give 184 bytes, above the limit, and the tag stands first.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("<Документы>") + QString(80, ' '));
  Item(kPasteWithDetailsCaption)->trigger();
  EXPECT_EQ(fired, std::vector<std::string>{"ВставитьДетали"});
  EXPECT_EQ(firedLayer.Get(), lines.Get());

  fired.clear();
  bool gridPasted = false;
  // The flag latches, so a later notification with another code cannot clear it.
  grid->OnNotify = [&](TCoolGrid&, int code) { gridPasted = gridPasted || code == GridNotify::BeforePaste; };
  // The tag is there, but 26 characters give just 54 bytes, so the text does not count as
  // documents and the grid's own paste runs.
  QGuiApplication::clipboard()->setText(QString::fromUtf8("<Документы> one short line"));
  Item(kPasteWithDetailsCaption)->trigger();
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(gridPasted);
}

}  // namespace
