// The grid columns of a handbook field on the demo budget (db/schema.sql and db/demo.sql, as the
// demo makes its database): the code of an expense line and the name it fills get the edit
// button, the code's cell drops the handbook's records down while the user types, and the hint
// of a code is the handbook record it points to.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "engine/fields/uGridColumns.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerGrid.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// Binary mode keeps the script's bytes as they are stored, so the Cyrillic text and the line ends
// reach RunSqlScript unchanged. A path that does not open gives an empty string rather than an
// error.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LayerGridHandbook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The schema comes before the demo script, whose rows need its tables, and both come before
    // CreateLayer, which looks for the demo's layer by its alias.
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadFile(MV_DEMO_SQL));
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    layer_->Open(nullptr, false);
    // A raw pointer that owns nothing: it is good while layer_ is held, so no test may use it
    // after the layer is reset.
    customizer_ = dynamic_cast<TLayerCustomizer*>(layer_->GetCustomizer().Get());
    columns_ = MakeCom<TGridColumns>();
    customizer_->CustomizeGrid(static_cast<IGridColumns*>(columns_.Get()));
  }
  // Releases in the reverse order of SetUp, with the globals freed last. The project and the
  // database go later still, with the fixture's members.
  void TearDown() override {
    columns_.Reset();
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // Returns the column itself, not a copy, so a test can call its editChange. An unknown name
  // throws, which fails the test at once instead of handing back a null to check.
  TGridColumn& Column(const std::string& field) {
    for (int32_t i = 0; i < columns_->Count(); ++i)
      if (columns_->Items(i).fieldName == field) return columns_->Items(i);
    throw std::runtime_error("no column " + field);
  }
  TStaticSet& Data() { return *layer_->GetData(); }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
  TLayerCustomizer* customizer_ = nullptr;
  ComPtr<TGridColumns> columns_;
};

// Element numbers for HasOrdinal, which looks one of them up in a column's editStyle; they are not
// masks to be combined.
constexpr int kPickList = 1;
constexpr int kEditButton = 2;

}  // namespace

TEST_F(LayerGridHandbook, TheCodeAndTheNameItFillsAreHandbookColumns) {
  TGridColumn& code = Column("КБК");
  EXPECT_TRUE(HasOrdinal(code.editStyle, kEditButton)) << "the edit button opens the handbook";
  EXPECT_FALSE(HasOrdinal(code.editStyle, kPickList));
  // editChange is a callable, so its truth value tells whether a handler is attached.
  EXPECT_TRUE(code.editChange) << "typing a code drops the handbook down";

  TGridColumn& name = Column("НаименованиеКБК");
  EXPECT_TRUE(HasOrdinal(name.editStyle, kEditButton));
  EXPECT_TRUE(HasOrdinal(name.editStyle, kPickList)) << "the name is the handbook's: it can only be cleared";
  EXPECT_FALSE(name.editChange);
  // The size is asserted, not just expected, because the next line indexes the list.
  ASSERT_EQ(name.pickList.size(), 1u);
  EXPECT_EQ(name.pickList[0].text, "Очистить");
  EXPECT_TRUE(name.listWhenReadOnly);
  EXPECT_FALSE(code.listWhenReadOnly);

  // Columns without a handbook guard against the button or the handler being given to the whole
  // grid.
  for (const char* plain : {"Год", "Вид", "Сумма"}) {
    EXPECT_FALSE(HasOrdinal(Column(plain).editStyle, kEditButton)) << plain;
    EXPECT_FALSE(Column(plain).editChange) << plain;
  }
}

TEST_F(LayerGridHandbook, TypingACodeListsTheHandbooksCodesWithTheirNames) {
  // One structure carries the call both ways: text goes in as the user typed it, while items,
  // searchText, selected and loaded come back.
  TEditDropDown list;
  list.text = "07";
  Column("КБК").editChange(list);
  ASSERT_TRUE(list.loaded);
  EXPECT_THAT(list.items, Contains("0102 - Функционирование высшего должностного лица"));
  EXPECT_THAT(list.items, Contains("0701 - Дошкольное образование"));
  EXPECT_EQ(list.items.size(), 30u) << "the codes in force, not the one closed in 2022";
  EXPECT_EQ(list.searchText, "07");
  EXPECT_EQ(list.matchMode, 0);
  EXPECT_EQ(list.selected, 0) << "with nothing selected the first item is";

  // A loaded list is searched again, not read again.
  list.items = {"0801 - Культура"};
  // The planted single item is the probe: a second read would bring back the 30 codes. Setting
  // selected to -1 shows that the search over a loaded list also chooses the first item again.
  list.text = "08";
  list.selected = -1;
  Column("КБК").editChange(list);
  EXPECT_THAT(list.items, ElementsAre("0801 - Культура"));
  EXPECT_EQ(list.searchText, "08");
  EXPECT_EQ(list.selected, 0);
}

TEST_F(LayerGridHandbook, AFieldWithoutAHandbookGetsNoList) {
  TEditDropDown list;
  list.text = "2024";
  // Called on the customizer directly, because the column of this field has no editChange to go
  // through.
  customizer_->ColumnEditChange("Год", list);
  EXPECT_FALSE(list.loaded);
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(list.selected, -1);
}

TEST_F(LayerGridHandbook, TheHintOfACodeIsItsHandbookRecord) {
  TLayerGrid grid(*customizer_, layer_.Get());
  // The hint is made from the dataset's current record, so the row has to be found before it is
  // asked for.
  ASSERT_TRUE(Data().Locate("КБК", Variant("0701")));
  EXPECT_EQ(grid.StdGridHint(Column("КБК"), Data()), "Код: 0701");
  EXPECT_EQ(grid.StdGridHint(Column("Год"), Data()), Data().FieldByName("Год").Text()) << "other fields show their text";
}
