// Running numbers in a layer: the maximum of the row's group from the database and from the rows
// loaded, the offset, and numbering every empty row.

#include <gmock/gmock.h>

#include "controllers/tests/uHierarchyFixture.h"
#include "controllers/uSetLastNumberInLayer.h"

using namespace mv;
using mv::testing::HierarchyFixture;

namespace {

// Numbers rows of a classifier layer through the controller created by its registered name.
// OpenRows writes the starting rows to the table by SQL and then opens the layer; Numbered appends
// a row, runs the controller while that row is still being edited, and posts it. Rows posted this
// way stay in the data set, so each call can raise the maximum that later calls see, and the order
// of the expectations matters. The other tests call the controller directly, to number a whole
// layer or to provoke an error.
class SetLastNumber : public HierarchyFixture {
 protected:
  // Rows "ID,number,year,group" as SQL values (empty parts null) straight into the table, the layer opened.
  void OpenRows(std::initializer_list<const char*> rows) {
    for (const char* row : rows) {
      // The parts go into the statement as they are: text has to bring its own SQL quotes, as in
      // 'O''Brien', and no value may contain a comma.
      std::vector<std::string> parts = SplitText(row, ',');
      for (std::string& part : parts) part = part.empty() ? "null" : part;
      Execute("insert into CLS (ID, NUM, YEAR_NO, GRP) values (" + parts[0] + ", " + parts[1] + ", " + parts[2] + ", " +
              parts[3] + ")");
    }
    Open({});
  }
  // A new row of the year and group, numbered; its number.
  std::string Numbered(const Variant& year, const Variant& group, std::initializer_list<std::pair<const char*, Variant>> extra = {}) {
    Data().Append();
    // A null argument leaves the field of the new row unset, which is how a test asks for a row
    // without a group.
    if (!year.IsNull()) Data().FieldByName("Год").SetValue(year);
    if (!group.IsNull()) Data().FieldByName("Группа").SetValue(group);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    params->Set_AsString("ИмяПоля", "Номер");
    params->Set_AsString("ПоляОграничений", "Год, Группа");
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    CreateController("Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя")->Execute(params.Get());
    const std::string number = Data().FieldByName("Номер").AsString();
    Data().Post();
    return number;
  }
};

}  // namespace

TEST_F(SetLastNumber, TheNextNumberCountsSavedAndUnsavedRowsOfTheGroupOnly) {
  OpenRows({"1,1,2025,'A'", "2,2,2025,'A'", "3,3,2025,'A'", "4,40,2024,'A'", "5,50,2025,'O''Brien'", "6,60,2025,'B'"});
  Data().Append();
  Data().FieldByName("Номер").SetAsInteger(7);
  Data().FieldByName("Год").SetAsInteger(2025);
  Data().FieldByName("Группа").SetAsString("A");
  Data().Post();
  EXPECT_EQ(Numbered(Variant(2025), Variant("A")), "8") << "database 1 to 3, unsaved 7";
  EXPECT_EQ(Numbered(Variant(2025), Variant("O'Brien")), "51") << "the quote is a value, not SQL";
  EXPECT_EQ(Numbered(Variant(2024), Variant("A")), "41");
  // Only the year restricts here, so the maximum runs over all groups of 2025: 60 from group B
  // gives 61.
  EXPECT_EQ(Numbered(Variant(2025), Variant::Null()), "61") << "a null group value does not restrict";
  EXPECT_EQ(Numbered(Variant(2026), Variant("A"), {{"Множитель", Variant(10)}}), "10") << "10 + a maximum of 0";
  // The offset takes the place of the usual step of one: 60 + 10. The row numbered 61 just above
  // has no group and does not count for B.
  EXPECT_EQ(Numbered(Variant(2025), Variant("B"), {{"Множитель", Variant(10)}}), "70");
}

TEST_F(SetLastNumber, AllRowsModeNumbersTheEmptyRowsInRowOrderAndKeepsTheView) {
  OpenRows({"1,5,2025,'A'", "2,,2025,'A'", "3,,2025,'A'", "4,,2025,'B'", "5,,2025,'A'"});
  // The filter hides row 3, which must be numbered all the same, and the filter and the current
  // row must be as before afterwards.
  Data().SetFilter("ID <> 3");
  Data().SetFiltered(true);
  ASSERT_TRUE(Data().Locate("ID", Variant(1)));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer_));
  params->Set_AsString("ИмяПоля", "Номер");
  params->Set_AsString("ПоляОграничений", "Группа");
  params->Set_AsBoolean("ПроверитьВсеЗаписи", true);
  CreateController("Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя")->Execute(params.Get());
  EXPECT_EQ(Data().Filter(), "ID <> 3");
  EXPECT_TRUE(Data().Filtered());
  EXPECT_EQ(Data().FieldByName("ID").AsInteger(), 1);
  Data().SetFiltered(false);
  // Group A continues from 5 in row order: row 2 gets 6, the hidden row 3 gets 7 and row 5 gets 8.
  // Row 4 is the first of group B and gets 1.
  EXPECT_EQ(Rows("Номер"), "1:5;2:6;3:7;4:1;5:8;");

  params->Set_AsBoolean("ПроверитьВсеЗаписи", false);  // the current row has a number: left alone
  CreateController("Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя")->Execute(params.Get());
  EXPECT_EQ(Rows("Номер"), "1:5;2:6;3:7;4:1;5:8;");
}

TEST_F(SetLastNumber, AFieldTheLayerLacksIsNamed) {
  OpenRows({"1,1,2025,'A'"});
  // The first pair lacks the field to be numbered, the second a restricting field. Both are called
  // "Нет", so one expected message serves both.
  for (const auto& [field, group] : {std::pair{"Нет", ""}, std::pair{"Номер", "Нет"}}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    params->Set_AsString("ИмяПоля", field);
    params->Set_AsString("ПоляОграничений", group);
    Data().Edit();
    // A row that already has a number is left alone, so the number is cleared to make the
    // controller work on this row.
    Data().FieldByName("Номер").Clear();
    EXPECT_EQ(FailureOf([&] { CreateController("Платформа.Слои.ПроставитьПоследнийНомерВЗаписиСлоя")->Execute(params.Get()); }),
              "Поле \"Нет\" не найдено в слое Справочники.Классификатор");
    Data().Cancel();
  }
}
