// The grid controllers over grids of a small set (ID, code, amount): the additional grid that
// follows the main one, column filters stored and loaded, one filter set or all reset, and rows
// coloured by ID.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uGridSelectionItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uGridToolButton.h"
#include "ui/framework/uCoolGridControllers.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/adapters/uDataControlViews.h"
#include "ui/layer/adapters/uButtonViews.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The value does not fit a positive int32_t, so the cast turns it into the negative number with
// the same bits, as column colours are compared here.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);

// Keeps one small data set, one data source over it and a main grid with a column for each field.
// Further grids come from GridView and can share the source, so a filter or a cursor move made
// through one grid is seen by the others.
class GridControllers : public ::testing::Test {
 protected:
  void SetUp() override {
    set.AddField("ID", FieldType::Integer);
    set.AddField("Код", FieldType::String, 10);
    set.AddField("Сумма", FieldType::Integer);
    set.Open();
    // The numbers are chosen to tell cases apart: rows 0, 1 and 2 have the IDs 1, 10 and 3, so a
    // row number cannot pass for an ID. The code "а" occurs twice and "б" once, so filters on them
    // leave two records and one.
    for (auto [id, code, amount] : std::vector<std::tuple<int, const char*, int>>{{1, "а", 10}, {10, "б", 20}, {3, "а", 30}}) {
      set.Append();
      set.FieldByName("ID").SetAsInteger(id);
      set.FieldByName("Код").SetAsString(code);
      set.FieldByName("Сумма").SetAsInteger(amount);
      set.Post();
    }
    source.SetDataSet(&set);
    main = GridView();
    for (const char* field : {"ID", "Код", "Сумма"}) AddColumn(Grid(main), field);
    Grid(main).SetDataSource(&source);
  }
  void TearDown() override {
    for (auto& view : views) {
      // The grid is cut off from the source before its view is finalized, so nothing refers to the
      // source or the set when they go.
      Grid(view).SetDataSource(nullptr);
      view->Finalize();
    }
  }

  ComPtr<TCoolGridView> GridView() {
    auto view = MakeCom<TCoolGridView>(new TCoolGrid(), true);
    // TearDown finalizes the views in this list. A view made in another way has to be finalized by
    // the test that made it.
    views.push_back(view);
    return view;
  }
  static TCoolGrid& Grid(const ComPtr<TCoolGridView>& view) { return dynamic_cast<TCoolGrid&>(*view->GetControl()); }
  static TGridColumn& AddColumn(TCoolGrid& grid, const char* field) {
    TGridColumn& column = grid.ColumnsInterface()->Add();
    column.fieldName = field;
    column.name = field;
    column.caption = field;
    return column;
  }
  static std::vector<std::string> FieldOrder(TCoolGrid& grid) {
    std::vector<std::string> fields;
    for (int32_t i = 0; i < grid.GetActiveColumns().Count(); ++i) fields.push_back(grid.GetActiveColumns().Column(i).FieldName());
    return fields;
  }
  void Run(IController* controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    controller->Execute(Params(values).Get());
  }
  // Hands the collection back so that a test can read what the controller wrote into it.
  ComPtr<IParamValues> RunParams(IController* controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    ComPtr<IParamValues> params = Params(values);
    controller->Execute(params.Get());
    return params;
  }
  // The text colour the grid's row drawing gives the record with that ID (-1: its own).
  int32_t RowTextColor(TCoolGrid& grid, int id) {
    // Row drawing gets no row number, so the record is chosen by moving the set's cursor, which
    // stays there afterwards. The result of Locate is not checked: pass an ID that the set
    // contains.
    set.Locate("ID", Variant(id), {});
    TRowFont font;
    TRowDrawInfo info;
    // The handler receives the font by its handle and changes this object, which is why the colour
    // can be read from it afterwards.
    info.font = font.ObjectHandle();
    // A grid without a handler is not an error: the font then keeps its initial colour.
    if (grid.OnDrawRow) grid.OnDrawRow(grid, info);
    return font.color;
  }

  // Members are destroyed in reverse order, so the grids go before the source and the source
  // before the set it points to.
  TStaticSet set;
  TDataSource source;
  std::vector<ComPtr<TCoolGridView>> views;
  ComPtr<TCoolGridView> main;
};

TEST(FurtherGridState, TitleSizeIsFiveAndOptionsLoseBitsZeroAndTwentyThree) {
  // The values show single bits: 8388609 is 2^23 + 1 and becomes 0, while 6 has neither bit and
  // stays. 276824071 is 2^28 + 2^23 + 7; without 2^23 and 1 it is 268435462. The order of the
  // entries and the unrelated RowHeight are kept.
  const std::pair<const char*, const char*> cases[] = {
      {"TitleSize=22,Options=8388609,RowHeight=20", "TitleSize=5,Options=0,RowHeight=20"},
      {"TitleSize=22,Options=6", "TitleSize=5,Options=6"},
      {"Options=276824071,TitleSize=40", "Options=268435462,TitleSize=5"},
  };
  for (const auto& [state, derived] : cases) EXPECT_EQ(DeriveFurtherGridState(state), derived) << state;
  // Options has to be present and be a number; neither case falls back to a default.
  for (const char* bad : {"TitleSize=22", "TitleSize=22,Options=много"})
    EXPECT_NE(FailureOf([&] { DeriveFurtherGridState(bad); }), "no failure") << bad;
}

// Controllers outside the screens read a grid view's marks: the marked records in view order, or
// the current one when nothing is marked; the cursor stays where it was.
TEST_F(GridControllers, AGridViewHandsItsMarkedRowsOn) {
  ComPtr<IGridSelection> marks = QueryAs<IGridSelection>(static_cast<IView*>(main.Get()));
  ASSERT_TRUE(marks);
  auto visited = [&] {
    std::vector<int64_t> ids;
    marks->ForSelection([&](TStaticSet& rows) { ids.push_back(rows.FieldByName("ID").AsInteger()); });
    return ids;
  };
  // With nothing marked the count is 0, yet one record is visited, so a caller cannot take the
  // count for the number of visits.
  ASSERT_TRUE(set.Locate("ID", Variant(10)));
  EXPECT_EQ(marks->SelectionCount(), 0);
  EXPECT_THAT(visited(), ::testing::ElementsAre(10));

  // Rows 0 and 2 are the records 1 and 3. The current record, 10, is not marked and so is not
  // visited, and the cursor must be back on it afterwards.
  Grid(main).SelectRow(0, true);
  Grid(main).SelectRow(2, true);
  EXPECT_EQ(marks->SelectionCount(), 2);
  EXPECT_THAT(visited(), ::testing::ElementsAre(1, 3));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 10);
}

TEST_F(GridControllers, TheAdditionalGridCopiesTheMainColumnsAndThenFollowsThem) {
  TCoolGrid& mainGrid = Grid(main);
  mainGrid.GetActiveColumns().Column(1).description.displayText = [](TField&) { return std::string("текст"); };
  // Of the three bits, 23 and 0 are dropped on the way to the additional grid and 28 gets through.
  mainGrid.SetOptions((1u << 23) | (1u << 0) | (1u << 28));
  ComPtr<TCoolGridView> further = GridView();
  // A column the main grid does not have: it must disappear, because preparing replaces the
  // columns instead of adding to them.
  AddColumn(Grid(further), "Лишняя");
  Run(MakeCom<TPrepareFurtherGrid>().Get(), {{"ГлавныйГрид", Variant(main)}, {"ДобавочныйГрид", Variant(further)}});
  TCoolGrid& furtherGrid = Grid(further);
  EXPECT_EQ(FieldOrder(furtherGrid), (std::vector<std::string>{"ID", "Код", "Сумма"}));
  EXPECT_FALSE(furtherGrid.GetActiveColumns().Column(1).description.displayText) << "the text handler is left behind";
  EXPECT_EQ(furtherGrid.GetActiveColumns().Column(2).description.color, kButtonFace);
  EXPECT_EQ(furtherGrid.GetTitleSize(), 5);
  EXPECT_EQ(furtherGrid.GetOptions(), 1u << 28);
  EXPECT_TRUE(mainGrid.GetActiveColumns().Column(1).description.displayText) << "the main grid keeps its own";

  // The main grid changes: a new column the additional one lacks, another order, other options.
  AddColumn(mainGrid, "Новая");
  // The main order becomes "Сумма", "ID", "Код", "Новая". Synchronizing brings over the order and
  // the column options but adds no column, so the additional grid ends with the first three.
  mainGrid.GetActiveColumns().Move(2, 0);
  mainGrid.ColumnByFieldName("Код")->description.options = 0x80;
  Run(MakeCom<TSynchronizeFurtherGrid>().Get(), {{"ГлавныйГрид", Variant(main)}, {"ДобавочныйГрид", Variant(further)}});
  EXPECT_EQ(FieldOrder(furtherGrid), (std::vector<std::string>{"Сумма", "ID", "Код"}));
  EXPECT_EQ(furtherGrid.ColumnByFieldName("Код")->description.options, 0x80u);
}

TEST_F(GridControllers, StoredFiltersLoadBackOntoTheColumnsAndTheSet) {
  TCoolGrid& grid = Grid(main);
  auto markInUse = [](TCoolGridColumn& column) { IncludeOrdinal(column.description.titleOptions, TitleOption::FilterInUse); };
  markInUse(*grid.ColumnByFieldName("Код"));
  markInUse(*grid.ColumnByFieldName("Сумма"));
  grid.ColumnByFieldName("Код")->filterText = "а";
  // In use but made of blanks, so it must be skipped when storing. With "ID" not in use, one entry
  // out of three filter texts remains.
  grid.ColumnByFieldName("Сумма")->filterText = "   ";
  grid.ColumnByFieldName("ID")->filterText = "3";  // its title's filter is not in use
  // The controller returns its result through the parameters: "Фильтры" becomes a map from field
  // name to filter.
  auto filters = RunParams(MakeCom<TGridStoreFilterState>().Get(), {{"Грид", Variant(main)}})
                     ->Get_AsItf("Фильтры")
                     .As<IInterfaceMap>();
  ASSERT_TRUE(filters);
  ASSERT_EQ(filters->Count(), 1) << "a blank filter and one not in use are not stored";
  EXPECT_EQ(filters->Key(0), "Код");
  // An entry for a field that the other grid lacks; loading has to pass over it. The map holds
  // interfaces, so the text is packed into an object first.
  filters->Put("Нет такого", PackValue(Variant("x")));

  // Loaded onto another grid of the same set whose titles have no filter in use.
  ComPtr<TCoolGridView> other = GridView();
  for (const char* field : {"Код", "Сумма"}) AddColumn(Grid(other), field);
  Grid(other).SetDataSource(&source);
  std::vector<std::string> announced;
  // The handler collects the filter text on each call, so the size of the list tells how many
  // times the filter was applied.
  Grid(other).OnSetColumnsFilter = [&](TCoolGrid&, const std::string& filter) { announced.push_back(filter); };
  Run(MakeCom<TGridLoadFilterState>().Get(), {{"Грид", Variant(other)}, {"Фильтры", Variant(filters)}});
  TCoolGridColumn& code = *Grid(other).ColumnByFieldName("Код");
  EXPECT_EQ(code.filterText, "а");
  // Loading switches the option on for the column, unlike setting a single filter, which leaves it
  // as it was.
  EXPECT_TRUE(HasOrdinal(code.description.titleOptions, TitleOption::FilterInUse));
  EXPECT_TRUE(set.Filtered());
  EXPECT_EQ(set.RecordCount(), 2);
  EXPECT_EQ(announced, (std::vector<std::string>{set.Filter()}));

  // Without "Фильтры" the columns' filters are applied again.
  set.SetFiltered(false);
  // The set's filter was switched off just before, so it can only be on again through this call,
  // which uses the text still kept in the column.
  Run(MakeCom<TGridLoadFilterState>().Get(), {{"Грид", Variant(other)}});
  EXPECT_TRUE(set.Filtered());
  EXPECT_EQ(announced.size(), 2u);
}

TEST_F(GridControllers, OneFilterIsSetByFieldAndAllAreResetByTheButton) {
  auto setOne = MakeCom<TSetFilterOnGridColumn>();
  Run(setOne.Get(), {{"Грид", Variant(main)}, {"ИмяПоля", Variant("Нет такого")}, {"Фильтр", Variant("а")}});
  EXPECT_FALSE(set.Filtered()) << "an unknown field does nothing";
  // The field is given in lower case and still finds the column "Код".
  Run(setOne.Get(), {{"Грид", Variant(main)}, {"ИмяПоля", Variant("код")}, {"Фильтр", Variant("б")}});
  TCoolGridColumn& code = *Grid(main).ColumnByFieldName("Код");
  EXPECT_EQ(code.filterText, "б");
  EXPECT_FALSE(HasOrdinal(code.description.titleOptions, TitleOption::FilterInUse)) << "the option is left as it was";
  EXPECT_TRUE(set.Filtered());
  EXPECT_EQ(set.RecordCount(), 1);

  auto* button = new TGridToolButton();
  auto buttonView = MakeCom<TGridToolButtonView>(button, true);
  auto reset = MakeCom<TResetFilterOnGridColumn>();
  Run(reset.Get(), {{"Грид", Variant(main)}, {"Кнопка", Variant(ComPtr<IView>(buttonView))}});
  EXPECT_TRUE(code.filterText.empty());
  EXPECT_FALSE(set.Filtered());
  EXPECT_FALSE(button->Visible());
  // Shown again although no filter is left, so that the second call can prove the hiding does not
  // depend on one.
  button->SetVisible(true);
  Run(reset.Get(), {{"Грид", Variant(main)}, {"Кнопка", Variant(ComPtr<IView>(buttonView))}});
  EXPECT_FALSE(button->Visible()) << "the button hides even when no filter was set";
  // A grid's view passed as the button is refused, and the message names the control class that
  // was expected.
  EXPECT_THAT(FailureOf([&] { Run(reset.Get(), {{"Грид", Variant(main)}, {"Кнопка", Variant(main)}}); }),
              ::testing::HasSubstr("TGridToolButton"));
  buttonView->Finalize();
}

TEST_F(GridControllers, RowsWhoseIDIsListedAreColouredAndEveryGridFollowsTheLastCall) {
  // One controller serves all the calls of this test, because it keeps a single list and colour
  // for the grids it has been given.
  auto paint = MakeCom<TPaintRecordByIDController>();
  // The list may contain spaces and IDs that the set does not have, such as 2.
  Run(paint.Get(), {{"Грид", Variant(main)}, {"СписокID", Variant("3, 10, 2")}, {"Цвет", Variant("clRed")}});
  EXPECT_EQ(RowTextColor(Grid(main), 10), 255);
  EXPECT_EQ(RowTextColor(Grid(main), 1), -1);

  ComPtr<TCoolGridView> other = GridView();
  Grid(other).SetDataSource(&source);
  // The call names the second grid, but the first changes too: ID 10 loses its colour and ID 1
  // gains the new one. The two notations put red in the low byte: clRed is 255, while $FF0000 is
  // read as hexadecimal 0xFF0000.
  Run(paint.Get(), {{"Грид", Variant(other)}, {"СписокID", Variant("1")}, {"Цвет", Variant("$FF0000")}});
  for (TCoolGrid* grid : {&Grid(main), &Grid(other)}) {
    EXPECT_EQ(RowTextColor(*grid, 1), 0xFF0000);
    EXPECT_EQ(RowTextColor(*grid, 10), -1);
  }

  // Neither the list nor the colour of this call may be taken over, otherwise record 1 would lose
  // its colour in the main grid.
  Run(paint.Get(), {{"Грид", Variant::Null()}, {"СписокID", Variant("10")}, {"Цвет", Variant("clBlue")}});
  EXPECT_EQ(RowTextColor(Grid(main), 1), 0xFF0000) << "a Null grid changes nothing";
  EXPECT_NE(FailureOf([&] { Run(paint.Get(), {{"Грид", Variant(main)}, {"СписокID", Variant("1")}, {"Цвет", Variant("clНет")}}); }),
            "no failure");
}

}  // namespace
