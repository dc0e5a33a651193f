// Enumerations in grid columns: names shown and taken for one value, bit masks by list position
// for a set of values, and reporting periods with their year field.

#include <gmock/gmock.h>

#include "metaeditors/documents/uPickListEnums.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::documents;
using ::testing::ElementsAreArray;

namespace {

class PickListEnums : public ::testing::Test {
 protected:
  // The database is created once for all tests of the suite. The values are inserted as C 30, A
  // 10, B 20, so a list shown as A, B, C can't simply follow the ids.
  static void SetUpTestSuite() {
    db_ = std::make_unique<TestDatabase>(
        "insert into Enums (ID, Name) values (1, 'Буквы');"
        "insert into EnumValues (ID, EnumRef, Val, Name) values (11, 1, 30, 'C');"
        "insert into EnumValues (ID, EnumRef, Val, Name) values (12, 1, 10, 'A');"
        "insert into EnumValues (ID, EnumRef, Val, Name) values (13, 1, 20, 'B');");
  }
  static void TearDownTestSuite() { db_.reset(); }
  void SetUp() override {
    data.AddField("Kind", FieldType::Integer);
    data.AddField("Year", FieldType::Integer);
    // The label differs from the field name so that the error about a missing year can be seen to
    // use the label.
    data.FieldByName("Year").SetDisplayLabel("Год документа");
    data.AddField("Period", FieldType::Integer);
    data.Open();
    // Leaves one posted record with null fields, so a test starts outside edit mode.
    data.Append();
    data.Post();
    column.grid.fieldName = "Kind";
  }
  std::vector<std::string> Names(const TDocColumn& shown) {
    std::vector<std::string> names;
    for (const TPickItem& item : shown.grid.pickList) names.push_back(item.text);
    return names;
  }
  TField& Kind() { return data.FieldByName("Kind"); }

  static inline std::unique_ptr<TestDatabase> db_;
  // This initializer runs for each test when the fixture is constructed, after SetUpTestSuite has
  // filled db_, so the pointer is already set.
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db_->Settings());
  TStaticSet data;
  TDocColumn column;
};

}  // namespace

TEST_F(PickListEnums, OneValueShowsItsNameAndTakesAChoiceOrAName) {
  TDocColumnSet grid;
  // Differs from "Kind" in case and by a trailing space, and still has to be recognized as the
  // same field.
  grid.Add().grid.fieldName = "kind ";  // the grid's own column of the field takes over
  {
    // The block ends the object's life early, so that the removal of its field handlers can be
    // checked afterwards.
    TPickListEnums enums(queries, &grid, "Буквы", column, data);
    TDocColumn& shown = enums.Column();
    EXPECT_EQ(&shown, &grid.Items(0));
    EXPECT_THAT(Names(shown), ElementsAreArray({"A", "B", "C"})) << "in ascending value";
    EXPECT_TRUE(shown.grid.readOnly);
    EXPECT_EQ(Kind().DisplayText(), "");
    // Index 2 is C, whose value 30 is stored, not the index. The record was only posted, so the
    // choice itself must put the set into edit mode.
    shown.grid.pick(Kind(), 2);
    EXPECT_EQ(data.State(), DataSetState::Edit);
    EXPECT_EQ(Kind().AsInteger(), 30);
    EXPECT_EQ(Kind().DisplayText(), "C");
    // Typed names are matched without regard to case: "b" finds B and stores 20.
    Kind().SetText("b");
    EXPECT_EQ(Kind().AsInteger(), 20);
    Kind().SetText("нет такого");
    EXPECT_EQ(Kind().AsInteger(), 20) << "an unknown name is ignored";
    Kind().SetAsInteger(99);
    EXPECT_EQ(Kind().DisplayText(), "");
  }
  EXPECT_FALSE(Kind().OnGetText) << "the handlers go with the object";
  // An unknown enumeration gives an empty list instead of an error, and without a grid the passed
  // column is used.
  TPickListEnums none(queries, nullptr, "Нет такого", column, data);
  EXPECT_TRUE(none.Column().grid.pickList.empty());
}

TEST_F(PickListEnums, ASetOfValuesIsAMaskOverListPositions) {
  TCheckPickListEnums enums(queries, nullptr, "Буквы", column, data);
  TGridColumn& shown = enums.Column().grid;
  struct Case {
    int64_t mask;
    std::string text;
    std::vector<bool> ticked;
  };
  // Bits stand for list positions, not for the enumeration's values: 5 is 1 + 4, the positions 0
  // and 2, so A and C show, whatever their values 10 and 30.
  for (const Case& c : std::vector<Case>{{5, "A; C", {true, false, true}}, {0, "", {false, false, false}},
                                         {-1, "", {true, true, true}}, {2, "B", {false, true, false}}}) {
    SCOPED_TRACE(c.mask);  // a value of 0 or less shows nothing, whatever its bits
    data.Edit();
    Kind().SetAsInteger(c.mask);
    EXPECT_EQ(Kind().DisplayText(), c.text);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown.ticked(Kind(), i), c.ticked[static_cast<size_t>(i)]) << i;
  }
  // The order of names and the space after the semicolon don't matter, and the unknown X is
  // dropped: C gives 4, A gives 1, together 5.
  Kind().SetText("C;A; X");
  EXPECT_EQ(Kind().AsInteger(), 5);
  // The arguments after the field are the position and the new state. State 1 at position 1 adds 2
  // to 5, giving 7; state 0 at position 0 then takes 1 away, leaving 6.
  shown.toggle(Kind(), 1, 1, false);
  EXPECT_EQ(Kind().AsInteger(), 7);
  shown.toggle(Kind(), 0, 0, false);
  EXPECT_EQ(Kind().AsInteger(), 6);
  shown.toggle(Kind(), 2, 2, false);
  EXPECT_EQ(Kind().AsInteger(), 6) << "a grey state changes nothing";
  shown.pick(Kind(), 0);
  EXPECT_EQ(Kind().AsInteger(), 6) << "choosing an entry changes nothing";
  Kind().SetAsInteger(INT32_MIN);  // bit 31 alone
  EXPECT_FALSE(shown.ticked(Kind(), 31)) << "the 32nd entry can never show as ticked";
}

TEST_F(PickListEnums, PeriodListsFollowTheOptionsAndNamesFollowThePositionRule) {
  struct Case {
    int32_t options;
    std::vector<std::string> names;
  };
  // The options add up: 1 lists the year, 2 the quarters, 4 the months. So 5 gives the year and
  // the months, and with 7 each quarter stands before its own months.
  const std::vector<Case> cases = {
      {7, {"Год", "I квартал", "Январь", "Февраль", "Март", "II квартал", "Апрель", "Май", "Июнь", "III квартал", "Июль",
           "Август", "Сентябрь", "IV квартал", "Октябрь", "Ноябрь", "Декабрь"}},
      {2, {"I квартал", "II квартал", "III квартал", "IV квартал"}},
      {5, {"Год", "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь",
           "Декабрь"}},
  };
  for (const Case& c : cases) {
    column.grid.fieldName = "Period";
    TPeriodEnums periods(column, nullptr, data, c.options, "Year");
    EXPECT_THAT(Names(periods.Column()), ElementsAreArray(c.names)) << c.options;
  }
  // A period is the year times 1000, plus the quarter times 100, plus the month. 2024200 has
  // quarter 2 and no month, so it is a quarter; 2024004 has a month without a quarter and is still
  // April; 99 is no month and gives no name.
  for (const auto& [value, name] : std::vector<std::pair<int64_t, std::string>>{
           {2024101, "Январь"}, {2024200, "II квартал"}, {2024000, "Год"}, {2024004, "Апрель"}, {2024412, "Декабрь"},
           {0, ""}, {2024099, ""}})
    EXPECT_EQ(TPeriodEnums::PeriodName(value), name) << value;
}

TEST_F(PickListEnums, AYearGivesANewPeriodItsDefaultAndMovesAnExistingOne) {
  column.grid.fieldName = "Period";
  // Replaces the current date with May 2024, so the expected defaults don't depend on the day the
  // test runs.
  const auto may2024 = [] { return TPeriodEnums::TYearMonth{2024, 5}; };
  struct Case {
    int32_t options;
    int64_t oldPeriod;  // 0: null
    int64_t year;
    int64_t period;
  };
  // The current year takes the current month, May in quarter 2: 2024205. Another year takes
  // January: 2023101. With months alone the quarter digit stays 0, and with quarters alone the
  // month does. An existing 2023307 keeps its 307 and changes only the year.
  for (const Case& c : std::vector<Case>{{7, 0, 2024, 2024205}, {7, 0, 2023, 2023101}, {4, 0, 2025, 2025001},
                                         {2, 0, 2024, 2024200}, {7, 2023307, 2024, 2024307}}) {
    SCOPED_TRACE(std::to_string(c.options) + " " + std::to_string(c.year));
    TPeriodEnums periods(column, nullptr, data, c.options, "Year", may2024);
    data.Edit();
    // The year is cleared before the old period is set, because the year's change handler also
    // acts on the period. Being null, the year then really changes when it is assigned below.
    data.FieldByName("Year").Clear();
    if (c.oldPeriod)
      data.FieldByName("Period").SetAsInteger(c.oldPeriod);
    else
      data.FieldByName("Period").Clear();
    data.FieldByName("Year").SetAsInteger(c.year);
    EXPECT_EQ(data.FieldByName("Period").AsInteger(), c.period);
    data.Post();
  }
}

TEST_F(PickListEnums, ChoosingAPeriodNeedsAYear) {
  column.grid.fieldName = "Period";
  TPeriodEnums periods(column, nullptr, data, 7, "Year");
  TGridColumn& shown = periods.Column().grid;
  data.Edit();
  data.FieldByName("Period").SetAsInteger(2023101);
  data.FieldByName("Year").OnChange = nullptr;  // keep the period as it is while the year goes
  data.FieldByName("Year").Clear();
  try {
    shown.pick(data.FieldByName("Period"), 1);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Необходимо ввести значение в поле \"Год документа\"");
  }
  // The failed choice doesn't keep the old 2023101: the period is left null.
  EXPECT_TRUE(data.FieldByName("Period").IsNull());
  data.FieldByName("Year").SetAsInteger(2022);
  shown.pick(data.FieldByName("Period"), 7);  // Май
  EXPECT_EQ(data.FieldByName("Period").AsInteger(), 2022205);
  try {
    // The year field is looked up at construction, so a wrong name raises at once and not at the
    // first choice.
    TPeriodEnums missing(column, nullptr, data, 7, "НетПоля");
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TPeriodEnums.Create: не найдено поле НетПоля");
  }
}
