#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zelmar5/uRecordGroups.h"

using namespace mv;

namespace {

// Rows of (Алиас, Номер, Имя); a null text or number where the value is null.
struct Row {
  Variant alias, number;
  std::string name;
};

// A set indexed "Алиас;Номер;-Имя": ties of the leading fields are ordered by Имя descending, so
// view order is neither storage order nor the order of the grouped fields.
struct GroupsFixture {
  TStaticSet set;
  GroupsFixture() {
    set.AddField("Алиас", FieldType::String, 40);
    set.AddField("Номер", FieldType::Integer);
    set.AddField("Имя", FieldType::String, 40);
    set.Open();
    for (const Row& row : std::vector<Row>{{"Б", int32_t{2}, "a"},
                                           {"А", int32_t{1}, "b"},
                                           {"Б", int32_t{2}, "c"},
                                           {Variant::Null(), int32_t{1}, "d"},
                                           {"", int32_t{1}, "e"},
                                           {"А", Variant::Null(), "f"},
                                           {"Б", int32_t{2}, "g"},
                                           {"10", int32_t{3}, "h"},
                                           {"9", int32_t{3}, "i"},
                                           {"А", int32_t{1}, "j"}}) {
      set.Append();
      set.FieldByName("Алиас").SetValue(row.alias);
      set.FieldByName("Номер").SetValue(row.number);
      set.FieldByName("Имя").SetAsString(row.name);
      set.Post();
    }
    set.SetIndexFieldNames("Алиас;Номер;-Имя");
  }

  std::vector<std::string> Names(const std::vector<RecBuf>& records) {
    std::vector<std::string> names;
    for (RecBuf record : records) names.push_back(set.SectorByName("Имя").AsString(record));
    return names;
  }

  // What a range of the set over the key shows, in view order.
  std::vector<std::string> RangeNames(const std::vector<Variant>& key) {
    set.SetRange(key, key);
    std::vector<std::string> names = Names(set.VisibleRecords());
    set.CancelRange();
    return names;
  }
};

}  // namespace

// The groups answer each key as a range of the set over it would, in the same order: duplicates,
// null and empty values, a shorter key, and keys of another type than their field's (a number
// sought in a text field, a text in a number field) which no sort of the field can follow.
TEST(RecordGroups, EachKeySelectsWhatARangeOverItShows) {
  GroupsFixture f;
  const TRecordGroups groups(f.set, "Алиас;Номер");
  const std::vector<std::vector<Variant>> keys{
      {"Б", int32_t{2}},           {"А", int32_t{1}},       {"А", Variant::Null()},     {Variant::Null(), int32_t{1}},
      {"", int32_t{1}},            {Variant(), int32_t{1}}, {"А", int64_t{1}},          {"А", 1.0},
      {"В", int32_t{1}},           {"Б"},                   {int32_t{10}, int32_t{3}},  {int32_t{9}, int32_t{3}},
      {"А", "1"},                  {"А", "x"},              {Variant::Null(), Variant::Null()}};
  for (const std::vector<Variant>& key : keys) {
    std::string shown;
    for (const Variant& value : key) shown += (value.IsNull() ? "null" : value.AsString()) + ";";
    SCOPED_TRACE(shown);
    const std::vector<std::string> expected = f.RangeNames(key);
    EXPECT_EQ(f.Names(groups.Records(key)), expected);
  }
  EXPECT_EQ(f.Names(groups.Records({"Б", int32_t{2}})), (std::vector<std::string>{"g", "c", "a"}));
}

// Only the records the view showed when the groups were built belong to them.
TEST(RecordGroups, HiddenRecordsBelongToNoGroup) {
  GroupsFixture f;
  f.set.SetFilter("Имя <> 'c'");
  f.set.SetFiltered(true);
  const TRecordGroups groups(f.set, "Алиас;Номер");
  EXPECT_EQ(f.Names(groups.Records({"Б", int32_t{2}})), (std::vector<std::string>{"g", "a"}));
  EXPECT_THROW(TRecordGroups(f.set, "Алиас;Нет"), std::exception);
}
