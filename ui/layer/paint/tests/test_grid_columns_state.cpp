// The column state text of a grid: written, read back into another grid, and read from texts
// of older builds.

#include <gtest/gtest.h>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "ui/layer/paint/uGridColumnsState.h"

namespace mv {
namespace {

// A grid over a set of three fields, one column per field.
struct TGridFixture {
  TGridFixture() {
    set.AddField("Код", FieldType::String, 10);
    set.AddField("Сумма", FieldType::Integer);
    set.AddField("Имя", FieldType::String, 40);
    set.Open();
    // The amounts stand in neither ascending nor descending order.
    for (auto [code, amount] : std::vector<std::pair<const char*, int>>{{"в", 30}, {"а", 10}, {"б", 20}}) {
      set.Append();
      set.FieldByName("Код").SetAsString(code);
      set.FieldByName("Сумма").SetAsInteger(amount);
      set.Post();
    }
    source.SetDataSet(&set);
    grid.SetDataSource(&source);
    for (const char* field : {"Код", "Сумма", "Имя"}) {
      TGridColumn& column = grid.ColumnsInterface()->Add();
      // Name and caption equal the field name, so the tests can look for state items by field.
      column.fieldName = column.name = column.caption = field;
    }
  }
  TCoolGridColumn& Column(const char* field) { return *grid.ColumnByFieldName(field); }
  std::string ColumnOrder() {
    std::string order;
    // Lists the columns as they stand in the grid, hidden ones included, so a test can compare the
    // arrangement as one string.
    for (int32_t i = 0; i < grid.GetActiveColumns().Count(); ++i)
      order += (i ? "," : "") + grid.GetActiveColumns().Column(i).FieldName();
    return order;
  }

  // The grid lives as long as its widget, which goes before the source and the set.
  ~TGridFixture() { delete grid.Widget(); }

  TStaticSet set;
  TDataSource source;
  // A reference does not free the grid; the destructor does it through the widget, while the
  // source and set members are still alive.
  TCoolGrid& grid = *new TCoolGrid();
};

// What the first test expects for its first column: width 64, fixed and a bold title, with the
// other entries at the values of an untouched column.
constexpr const char* kCodeItem =
    "Код=Индекс:0\\Видимость:1\\Ширина:64\\Марка:0\\ТекстовоеЗначениеПоУмолчанию:\\ЗначениеОтметкиПоУмолчанию:0"
    "\\Свернуто:0\\Зафиксировано:1\\СтильШрифтаЗаголовка:1\\Сортировка:0";

// Changes a different mix of settings on each column, writes the state, reads it into a fresh grid
// and compares both single settings and the whole text.
TEST(GridColumnsState, ArrangedGridIsWrittenAsItsItemsAndAnotherGridTakesTheSameArrangement) {
  TGridFixture arranged;
  arranged.Column("Код").description.width = 64;
  arranged.grid.SetColumnFixed(arranged.Column("Код"), true);
  arranged.Column("Код").TitleFont().setBold(true);
  arranged.Column("Сумма").description.options |= 1u << ColumnOption::Hidden;
  arranged.Column("Сумма").defaultCheckState = 2;
  arranged.Column("Имя").description.titleCollapsed = true;
  IncludeOrdinal(arranged.Column("Имя").description.titleOptions, 0);
  arranged.Column("Имя").TitleFont().setItalic(true);
  arranged.Column("Имя").TitleFont().setStrikeOut(true);
  // Holds a comma, a backslash, quotes and something that looks like a width entry, so the text
  // survives only if it is escaped.
  arranged.Column("Имя").defaultText = "a, b\\Ширина:9 \"в кавычках\"";
  // Moves the last column to the middle: Код, Имя, Сумма.
  arranged.grid.GetActiveColumns().Move(2, 1);
  arranged.grid.SetSortedColumns("-Сумма");
  arranged.grid.GroupingFields() = {"-Имя", "Код"};
  const std::string state = GetGridColumnsState(&arranged.grid, "");
  // Cuts the text at its second comma, which leaves the grouping item and the item of the first
  // column; neither contains a comma.
  ASSERT_EQ(state.substr(0, state.find(',', state.find(',') + 1)), std::string("\\=Группировка:-Имя;Код,") + kCodeItem);

  TGridFixture restored;
  SetGridColumnsState(&restored.grid, state);
  EXPECT_EQ(restored.ColumnOrder(), "Код,Имя,Сумма");
  EXPECT_EQ(restored.Column("Имя").defaultText, "a, b\\Ширина:9 \"в кавычках\"");
  // Still 0, so the "Ширина:9" inside the default text was not taken for a width.
  EXPECT_EQ(restored.Column("Имя").description.width, 0);
  EXPECT_FALSE(restored.Column("Сумма").Visible());
  EXPECT_EQ(restored.grid.GetSortedColumns(), "-Сумма");
  restored.set.First();
  EXPECT_EQ(restored.set.FieldByName("Сумма").AsInteger(), 30);
  EXPECT_EQ(restored.grid.GroupingFields(), (std::vector<std::string>{"-Имя", "Код"}));
  // Writing the restored grid again must give the same text, which also covers settings not
  // checked one by one above.
  EXPECT_EQ(GetGridColumnsState(&restored.grid, ""), state);
}

TEST(GridColumnsState, MappedColumnIsWrittenUnderEachMappedNameInsteadOfItsField) {
  TGridFixture fixture;
  const std::vector<std::string> items = ReadCommaList(GetGridColumnsState(&fixture.grid, "Имя=X;Сумма=A,B"));
  std::vector<std::string> names;
  for (const std::string& item : items) names.push_back(ExtractPairName(item));
  // The grouping item comes first, under the name "\", even though nothing is grouped. Сумма
  // appears as A and B, Имя as X, in column order.
  EXPECT_EQ(names, (std::vector<std::string>{"\\", "Код", "A", "B", "X"}));
  // A and B both describe the column Сумма, so their values must be equal.
  EXPECT_EQ(ExtractPairValue(items[2], false), ExtractPairValue(items[3], false));
}

TEST(GridColumnsState, PickListOfSeveralLinesWithBackslashesComesBackLineForLineKeepingValues) {
  TGridFixture fixture;
  TGridColumn& name = fixture.Column("Имя").description;
  IncludeOrdinal(name.options, 3);
  // The third line is a backslash followed by the letter n, two characters that must not come back
  // as a line break.
  name.pickList = {{"C:\\temp", 10}, {"a,b c", 20}, {"\\n", 30}};
  const std::string state = GetGridColumnsState(&fixture.grid, "");
  // Leaves one known line, so reading has to add two others and still keep the value 20 for the
  // text that was there.
  name.pickList = {{"a,b c", 20}};
  SetGridColumnsState(&fixture.grid, state);
  ASSERT_EQ(name.pickList.size(), 3u);
  EXPECT_EQ(name.pickList[0].text, "C:\\temp");
  EXPECT_EQ(name.pickList[1].text, "a,b c");
  EXPECT_EQ(name.pickList[1].value, 20);
  EXPECT_EQ(name.pickList[2].text, "\\n");
  // Without option bit 8 the list is not part of the state.
  ExcludeOrdinal(name.options, 3);
  EXPECT_EQ(GetGridColumnsState(&fixture.grid, "").find("СписокВозможныхЗначений"), std::string::npos);
}

TEST(GridColumnsState, TextsReadAsTheirEntriesSay) {
  struct Case {
    const char* what;
    const char* state;
    const char* order;
    std::vector<std::string> grouping;  // the grid held {"Сумма"} before
    int codeWidth;
  };
  // Each row names the text, then the column order, grouping and width of Код after reading. A
  // width of 0 means that the text did not set one.
  const Case cases[] = {
      {"grouping of existing columns with signs", "\\=Группировка:+Имя;-Код", "Код,Сумма,Имя", {"+Имя", "-Код"}, 0},
      {"grouping of gone columns keeps the grid's", "\\=Группировка:Нет;-Тоже", "Код,Сумма,Имя", {"Сумма"}, 0},
      {"empty grouping changes nothing", "\\=Группировка:", "Код,Сумма,Имя", {"Сумма"}, 0},
      {"gone field is ignored", "Нет=Индекс:0\\Ширина:5", "Код,Сумма,Имя", {"Сумма"}, 0},
      {"index past the end puts the column last", "Код=Индекс:7", "Сумма,Имя,Код", {"Сумма"}, 0},
      {"the first item of a name counts", "Код=Ширина:71,Код=Ширина:72", "Код,Сумма,Имя", {"Сумма"}, 71},
      {"written before texts were escaped", "\"Код=Индекс:1\\ТекстовоеЗначениеПоУмолчанию:x\\Ширина:33\"",
       "Сумма,Код,Имя", {"Сумма"}, 33},
      {"unknown keys and pieces without colon", "Код=Цвет:5\\мусор\\Ширина:90", "Код,Сумма,Имя", {"Сумма"}, 90},
  };
  for (const Case& c : cases) {
    TGridFixture fixture;
    // Set beforehand, so that a grouping left alone can be told from one that was read.
    fixture.grid.GroupingFields() = {"Сумма"};
    SetGridColumnsState(&fixture.grid, c.state);
    EXPECT_EQ(fixture.ColumnOrder(), c.order) << c.what;
    EXPECT_EQ(fixture.grid.GroupingFields(), c.grouping) << c.what;
    EXPECT_EQ(fixture.Column("Код").description.width, c.codeWidth) << c.what;
  }
}

TEST(GridColumnsState, NumberThatIsNoNumberFailsAfterTheColumnsBeforeItAndCheckStateReadsZero) {
  TGridFixture fixture;
  // Starts at 3, so the 0 checked below must come from reading "x".
  fixture.Column("Сумма").defaultCheckState = 3;
  try {
    // The check state "x" raises no error and the width after it is still read; the width "широко"
    // in the second item does raise one.
    SetGridColumnsState(&fixture.grid, "Сумма=ЗначениеОтметкиПоУмолчанию:x\\Ширина:40,Имя=Ширина:широко");
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "\"широко\" не является целым числом");
  }
  // The first item stays applied although the second failed: reading is not undone by an error.
  EXPECT_EQ(fixture.Column("Сумма").defaultCheckState, 0);
  EXPECT_EQ(fixture.Column("Сумма").description.width, 40);
  EXPECT_EQ(GetGridColumnsState(nullptr, ""), "");
  // Has no result to compare: the test passes if the call returns without an error.
  SetGridColumnsState(nullptr, "Код=Ширина:1");
}

}  // namespace
}  // namespace mv
