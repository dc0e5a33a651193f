// Expanded columns: nesting and its three description errors, spans and first positions, the
// "#" format language with computed field sizes, title levels and title marks.

#include <gmock/gmock.h>

#include "metaeditors/documents/uExpandedColumns.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::documents;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Builds a column that belongs to no list yet; the caller either hands it over to a list or uses
// it alone. The title is derived from the name, so "A" gets "A title", which the grid test later
// expects as the caption.
std::unique_ptr<TExpandedColumnInfo> Expanded(const std::string& name, std::vector<std::string> subs,
                                            const std::string& format = {}) {
  auto column = std::make_unique<TExpandedColumnInfo>();
  column->name = name;
  column->displayLabel = name + " title";
  column->subColumns = std::move(subs);
  column->valueFormat = format;
  return column;
}

// Plain columns X, C, D, E, Y in the set and as fields.
struct TGrid {
  TDocColumnSet columns;
  TStaticSet data;
  // The order of the names gives both the grid positions and the field order. With the default
  // names X stands at 0, C at 1, D at 2, E at 3 and Y at 4, and the expected positions below are
  // counted from that.
  explicit TGrid(const std::vector<std::string>& names = {"X", "C", "D", "E", "Y"}) {
    for (const std::string& name : names) {
      columns.Add().grid.fieldName = name;
      data.AddField(name, FieldType::String, 10);
    }
  }
  // Reads the field names back in their present grid order, so it shows where Build has inserted
  // and moved columns.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < columns.Count(); ++i) out.push_back(columns.Items(i).grid.fieldName);
    return out;
  }
  // The result of FindField is used unchecked, so the name must already be a column of the set;
  // for an expanded column that means after Build.
  int32_t LevelOf(const std::string& name) const { return columns.FindField(name)->grid.titleLevel; }
};

}  // namespace

TEST(ExpandedColumns, NestingErrorsAreReportedWithTheirNames) {
  struct Case {
    std::vector<std::pair<std::string, std::vector<std::string>>> declared;
    std::string message;
  };
  // The order of declaration decides which message comes. In the second case B is declared last,
  // when A and P both name it already, so both parents can be reported. In the third B exists
  // first and A takes it in, so P finds it taken and only B is named.
  const std::vector<Case> cases = {
      {{{"A", {"X", "A"}}}, "Ошибка в описании иерархической колонки \"A\": колонка не может включать саму себя."},
      {{{"A", {"B"}}, {"P", {"B"}}, {"B", {"X"}}},
       "Ошибка в описании иерархических колонок: колонка B не может одновременно входить в колонки A и P"},
      {{{"B", {"X"}}, {"A", {"B"}}, {"P", {"B"}}},
       "Ошибка в описании иерархических колонок: колонка B может одновременно входить только в одну колонку"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TExpandedColumnsList list;
    try {
      // Nothing is built here: the error has to come out of one of the Add calls. The failure on
      // the next line is reached only when the list has accepted every declaration.
      for (const auto& [name, subs] : c.declared) list.Add(Expanded(name, subs));
      ADD_FAILURE() << "accepted";
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), c.message.c_str());
    }
  }
}

TEST(ExpandedColumns, NestedColumnsSpanTheirSubColumnsFromTheSmallestPosition) {
  // A parent declared after its child takes the child in; either order builds the same grid.
  for (bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst);
    TGrid grid;
    TExpandedColumnsList list;
    if (childFirst) list.Add(Expanded("B", {"D", "E"}));
    list.Add(Expanded("A", {"B", "C"}));
    if (!childFirst) list.Add(Expanded("B", {"D", "E"}));
    // One top-level column means that B went into A and did not stay beside it. This is an ASSERT
    // because front() on an empty list would be undefined.
    ASSERT_EQ(list.TopLevel().size(), 1u);
    TExpandedColumnInfo& a = *list.TopLevel().front();
    // The position is the smallest one among all columns beneath, not that of the first listed. B
    // covers D at 2 and E at 3, C stands at 1, so the answer is 1 although A lists B first.
    EXPECT_EQ(a.FirstPosition(grid.columns), 1) << "C stands at 1, before D and E";
    // The start position is worked out before Build moves any column. From 1 on, A, B, D, E and C
    // take the positions 1 to 5; the returned 5 is C's position and equally the number of columns
    // in the span.
    EXPECT_EQ(a.Build(grid.columns, grid.data, "col", a.FirstPosition(grid.columns)), 5);
    // Sub-columns follow the order in which their parent lists them, not their old grid order: C
    // stood before D and E but ends up behind them, because A lists B first.
    EXPECT_THAT(grid.Order(), ElementsAreArray({"X", "A", "B", "D", "E", "C", "Y"}));
    // The title level is the depth of nesting: 0 for A itself, 1 for its direct sub-columns B and
    // C, 2 for D beneath B.
    EXPECT_EQ(grid.LevelOf("A"), 0);
    EXPECT_EQ(grid.LevelOf("B"), 1);
    EXPECT_EQ(grid.LevelOf("D"), 2);
    EXPECT_EQ(grid.LevelOf("C"), 1);
    TDocColumn& made = *grid.columns.FindField("A");
    EXPECT_EQ(made.grid.name, "colA");
    EXPECT_EQ(made.grid.caption, "A title");
    EXPECT_TRUE(made.grid.readOnly);
    EXPECT_EQ(made.grid.options, kExpandedColumnOptions);
    EXPECT_TRUE(made.grid.titleCollapsed);
    // The grid started without a field A, so Build has added it to the data set as a calculated
    // one.
    ASSERT_TRUE(grid.data.FindField("A"));
    EXPECT_TRUE(grid.data.FieldByName("A").IsCalculated());
  }
  TGrid missing;
  TExpandedColumnsList list;
  // Add accepts the unknown name, since a sub-column may still be declared later, as A before B
  // above. Only Build, with the whole list known, can tell that "Nowhere" is neither a grid column
  // nor an expanded one.
  list.Add(Expanded("A", {"C", "Nowhere"}));
  EXPECT_THROW(list.Build(missing.columns, missing.data, ""), EBaseException);
}

TEST(ExpandedColumns, FormatsComposeValuesAndHintsAndSizeTheirFields) {
  struct Case {
    std::string format;
    std::string code, name;  // null when empty
    std::string value;
  };
  // The first reference that can't be resolved ends the substitution: in the fourth and fifth rows
  // the later reference has a valid name, yet stays as text. In the third row "01, " loses the
  // trailing space together with the comma.
  const std::vector<Case> cases = {
      {"#Code - #Name", "01", "Школа", "01 - Школа"},
      {"#Code - #Name", "", "", ""},             // nothing filled: no value
      {"#Code, ", "01", "", "01"},              // one trailing comma goes
      {"#Код - #Name", "01", "Школа", "#Код - #Name"},  // Cyrillic is no reference name
      {"#Missing #Code", "01", "", "#Missing #Code"},   // the rest after an unknown name stays
      {"N: #Code#Name", "7", "x", "N: 7x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TStaticSet data;
    data.AddField("Code", FieldType::String, 10);
    data.AddField("Name", FieldType::String, 40);
    data.Open();
    data.Append();
    if (!c.code.empty()) data.FieldByName("Code").SetAsString(c.code);
    if (!c.name.empty()) data.FieldByName("Name").SetAsString(c.name);
    data.Post();
    TDocColumnSet columns;
    auto column = Expanded("V", {"Code", "Name"}, c.format);
    EXPECT_EQ(column->GetValue(columns, &data), c.value);
    // Without a data set the value is empty; the format text itself is not returned.
    EXPECT_EQ(column->GetValue(columns, nullptr), "");
  }

  TStaticSet data;
  data.AddField("A", FieldType::String, 10);
  data.AddField("B", FieldType::String, 10);
  data.AddField("Code", FieldType::String, 10);
  data.AddField("Num", FieldType::Integer);
  data.Open();
  data.Append();
  data.FieldByName("A").SetAsString("первая");
  data.FieldByName("B").SetAsString("вторая");
  data.Post();
  TDocColumnSet columns;
  auto hinted = Expanded("H", {"A", "B"});
  // The "/n" here is a slash and a letter, not an escape sequence; GetHint turns it into a
  // carriage return and line feed.
  hinted->hintFormat = "#A/n#B";
  EXPECT_EQ(hinted->GetHint(columns, &data), "первая\r\nвторая");
  // Literal text counts by its length and a string reference by its field's size: 3 for "N: " plus
  // 10 for Code makes 13.
  EXPECT_EQ(Expanded("S", {}, "N: #Code")->ComputedFieldSize(data), 13);
  // An integer field counts as 255 characters, so 3 + 255 = 258.
  EXPECT_EQ(Expanded("S", {}, "N: #Num")->ComputedFieldSize(data), 258);
  // The size is counted in characters: nine letters and a space make 10, where the UTF-8 bytes
  // would make 19.
  EXPECT_EQ(Expanded("S", {}, "без ссылок")->ComputedFieldSize(data), 10);
}

TEST(ExpandedColumns, ANestedColumnsValueComesThroughItsReference) {
  TGrid grid({"D", "E"});
  TExpandedColumnsList list;
  list.Add(Expanded("B", {"D", "E"}, "#D/#E"));
  // Add returns a reference to the column the list now owns, so it can still be asked for its
  // value after Build.
  TExpandedColumnInfo& a = list.Add(Expanded("A", {"B"}, "[#B]"));
  list.Build(grid.columns, grid.data, "");
  grid.data.Open();
  grid.data.Append();
  grid.data.FieldByName("D").SetAsString("1");
  grid.data.FieldByName("E").SetAsString("2");
  grid.data.Post();
  // The value is composed from the inside out: "#D/#E" gives "1/2", and A's format puts the
  // brackets round it.
  EXPECT_EQ(a.GetValue(grid.columns, &grid.data), "[1/2]");
  // Two fields of 10 and the slash give 21. A then adds two brackets to that, 23, so B's field has
  // to exist before A's size is worked out.
  EXPECT_EQ(grid.data.FieldByName("B").Size(), 21);
  EXPECT_EQ(grid.data.FieldByName("A").Size(), 23) << "sized by the nested column's field";

  // The record's expanded-column fields take their values; a classifier column keeps the digits.
  list.CalcFields(grid.columns, grid.data);
  EXPECT_EQ(grid.data.FieldByName("B").AsString(), "1/2");
  EXPECT_EQ(grid.data.FieldByName("A").AsString(), "[1/2]");
}

TEST(ExpandedColumns, AClassifierColumnStoresItsCodeAsANumber) {
  TStaticSet data;
  data.AddField("Code", FieldType::String, 10);
  // Cls is declared as an integer field before Build, so that CalcFields has a numeric field to
  // write to.
  data.AddCalcField("Cls", FieldType::Integer);
  TDocColumnSet columns;
  columns.Add().grid.fieldName = "Code";
  TExpandedColumnsList list;
  auto cls = Expanded("Cls", {"Code"}, "#Code");
  cls->clsField = true;
  list.Add(std::move(cls));
  list.Build(columns, data, "");
  data.Open();
  data.Append();
  list.CalcFields(columns, data);
  EXPECT_TRUE(data.FieldByName("Cls").IsNull()) << "no code, no number";
  // The code's dot is dropped and the remaining digits "0102" are read as a number, which loses
  // the leading zero: 102.
  data.FieldByName("Code").SetAsString("01.02");
  list.CalcFields(columns, data);
  EXPECT_EQ(data.FieldByName("Cls").AsInteger(), 102);
}

TEST(ExpandedColumns, TitleMarksGoDownToDeeperColumnsAndUpToTheParent) {
  TGrid grid;
  TExpandedColumnsList list;
  list.Add(Expanded("B", {"D", "E"}));
  list.Add(Expanded("A", {"B", "C"}));
  list.Build(grid.columns, grid.data, "");
  // Writes one digit for each column in grid order, so a whole pattern of marks can be compared at
  // once.
  auto marks = [&] {
    std::string out;
    for (int32_t i = 0; i < grid.columns.Count(); ++i) out += grid.columns.Items(i).titleMark ? "1" : "0";
    return out;
  };
  // X A B D E C Y
  grid.columns.SetTitleMark(*grid.columns.FindField("B"), true);
  EXPECT_EQ(marks(), "0111100") << "B marks D and E, and A as one of its columns is marked";
  grid.columns.SetTitleMark(*grid.columns.FindField("D"), false);
  // Clearing D alone must not clear its parents: B still has E marked, and A still has B. Once E
  // goes too, nothing beneath B is marked, and the clearing runs up through B to A.
  EXPECT_EQ(marks(), "0110100") << "E keeps B and A marked";
  grid.columns.SetTitleMark(*grid.columns.FindField("E"), false);
  EXPECT_EQ(marks(), "0000000");
  grid.columns.SetTitleMark(*grid.columns.FindField("A"), true);
  // Marking A reaches every column beneath it at both depths; X and Y lie outside its span and
  // stay unmarked.
  EXPECT_EQ(marks(), "0111110");
}

TEST(ExpandedColumns, LevelsOnAGridHideSubColumnsThatAreNoInheritField) {
  TGrid grid;
  TExpandedColumnsList list;
  auto sorted = Expanded("A", {"C", "D", "E"});
  // With this flag Build orders the sub-columns by inheritFields, so E comes before C although C
  // is listed first in A. D is no inherit field and follows them.
  sorted->needHideAndSortColumns = true;
  sorted->inheritFields = {"E", "C"};
  sorted->expandedDefault = true;
  list.Add(std::move(sorted));
  list.Build(grid.columns, grid.data, "");
  EXPECT_THAT(grid.Order(), ElementsAreArray({"X", "A", "E", "C", "D", "Y"})) << "inherit-field order, then the rest";
  list.ApplyLevels(grid.columns);
  EXPECT_EQ(grid.LevelOf("E"), 1);
  EXPECT_EQ(grid.LevelOf("D"), 0) << "not an inherit field: shown at the column's own level";
  // expandedDefault opens the title; in the nesting test, where it is not set, the built column
  // starts collapsed.
  EXPECT_FALSE(grid.columns.FindField("A")->grid.titleCollapsed);
}
