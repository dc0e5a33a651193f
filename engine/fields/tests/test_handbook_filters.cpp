// The texts a handbook handler restricts its handbook with: validity dates,
// rights filters built from outside names, and the probe of the handbook's table with the data
// version bound as a parameter.

#include <gtest/gtest.h>

#include "engine/fields/tests/uHandbookTestData.h"
#include "engine/fields/uHandbookFilters.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using mv::testing::AppendRow;

namespace {

// The values of column `name` of the records of `data` the filter text lets through.
std::vector<std::string> Passing(TStaticSet& data, const std::string& filter, const std::string& name) {
  // The text is set before filtering is switched on, and filtering is switched off at the end so
  // that the caller gets the set back with its records visible. The filter text itself stays until
  // the next call replaces it.
  data.SetFilter(filter);
  data.SetFiltered(true);
  std::vector<std::string> values;
  for (data.First(); !data.Eof(); data.Next()) values.push_back(data.FieldByName(name).AsString());
  data.SetFiltered(false);
  return values;
}

}  // namespace

TEST(HandbookFilters, DateFilterKeepsRecordsOpenOnTheReferenceDate) {
  TStaticSet data;
  data.AddField("Код", FieldType::String, 10);
  data.AddField("DateOpen", FieldType::String, 8);
  data.AddField("DateClose", FieldType::String, 8);
  data.Open();
  // Values follow the order of the AddField calls, and fields left out stay unset. This row has
  // neither date, so neither bound can exclude it.
  AppendRow(data, {Variant("всегда")});
  AppendRow(data, {Variant("открыт"), Variant("20260101")});
  AppendRow(data, {Variant("позже"), Variant("20260102")});
  AppendRow(data, {Variant("закрыт"), Variant(), Variant("20260101")});
  AppendRow(data, {Variant("открытый"), Variant(), Variant("20260102")});

  // With the day 20260101, "позже" opens on 20260102 and is dropped, "закрыт" closes on the day
  // itself and is dropped, and "открытый" closes a day later and stays.
  EXPECT_EQ(Passing(data, HandbookDateFilter("20260101", true, true), "Код"),
            (std::vector<std::string>{"всегда", "открыт", "открытый"}))
      << "opened on the day passes, closed on the day does not";
  // The first flag governs the opening date alone: without it "позже" comes back, while "закрыт"
  // is still held out by its closing date.
  EXPECT_EQ(Passing(data, HandbookDateFilter("20260101", false, true), "Код"),
            (std::vector<std::string>{"всегда", "открыт", "позже", "открытый"}));
  EXPECT_EQ(HandbookDateFilter("20260101", false, false), "");

  // The same filter text must work when the columns hold real dates instead of eight-character
  // strings, so the rows repeat the cases around both bounds.
  TStaticSet dates;
  dates.AddField("Код", FieldType::String, 10);
  dates.AddField("DateOpen", FieldType::Date);
  dates.AddField("DateClose", FieldType::Date);
  dates.Open();
  AppendRow(dates, {Variant("открыт"), Variant::FromDate(EncodeDate(2026, 1, 1))});
  AppendRow(dates, {Variant("позже"), Variant::FromDate(EncodeDate(2026, 1, 2))});
  AppendRow(dates, {Variant("закрыт"), Variant(), Variant::FromDate(EncodeDate(2026, 1, 1))});
  AppendRow(dates, {Variant("открытый"), Variant(), Variant::FromDate(EncodeDate(2026, 1, 2))});
  EXPECT_EQ(Passing(dates, HandbookDateFilter("20260101", true, true), "Код"),
            (std::vector<std::string>{"открыт", "открытый"}))
      << "date columns are judged on the same day";

  const double day = EncodeDate(2026, 3, 15);
  // A planning year of 0, or the year of the day itself, leaves the day unchanged; only a later
  // year moves it.
  EXPECT_EQ(HandbookReferenceDate(day, 0), "20260315");
  EXPECT_EQ(HandbookReferenceDate(day, 2026), "20260315");
  EXPECT_EQ(HandbookReferenceDate(day, 2027), "20270101") << "a later planning year is judged on its first day";
}

TEST(HandbookFilters, RightsConditionsKeepOutsideNamesLiteral) {
  TStaticSet rights;
  rights.AddField("АлиасСлоя", FieldType::String, 100);
  rights.AddField("ЛогинПользователя", FieldType::String, 100);
  rights.Open();
  // The first two rows differ only in login and the last two only in alias, so a condition that
  // compares either value wrongly changes the result.
  AppendRow(rights, {Variant("Бюджет.Коды"), Variant("o'neil")});
  AppendRow(rights, {Variant("Бюджет.Коды"), Variant("ivanov")});
  AppendRow(rights, {Variant("Бюджет.Коды\") or (1=1"), Variant("ivanov")});

  EXPECT_EQ(Passing(rights, UserRightsCondition("Бюджет.Коды", "o'neil"), "ЛогинПользователя"),
            (std::vector<std::string>{"o'neil"}));
  // Were the quote to end the literal, '1'='1' would hold for every row and logins would appear
  // here; the empty list shows that the whole text was compared as one login.
  EXPECT_EQ(Passing(rights, UserRightsCondition("Бюджет.Коды", "x' or '1'='1"), "ЛогинПользователя"),
            std::vector<std::string>()) << "a quote in a login stays inside the literal";
  // Only the third row carries this exact alias, quote and brackets included, so one ivanov is
  // expected and not the second row's as well.
  EXPECT_EQ(Passing(rights, GroupRightsCondition("Бюджет.Коды\") or (1=1"), "ЛогинПользователя"),
            (std::vector<std::string>{"ivanov"}));
}

TEST(HandbookFilters, RightsRecordsAddTheirFiltersOrTheirNegations) {
  const Variant null = Variant::Null();
  // Each pair is a usage and a filter. Usage 1 adds the filter as it is and usage 0 adds its
  // negation; usage 2, a null usage and a null filter add nothing. Five records therefore leave
  // two terms.
  EXPECT_EQ(CombineRightsFilters({{Variant(int32_t{1}), Variant("Вид=1")},
                                  {Variant(int32_t{0}), Variant("Код='9'")},
                                  {Variant(int32_t{2}), Variant("Год=2026")},
                                  {null, Variant("Год=2027")},
                                  {Variant(int32_t{1}), null}}),
            "(Вид=1) and (not(Код='9'))");
  EXPECT_EQ(CombineRightsFilters({}), "");
}

TEST(HandbookProbe, ReadsTheLayersRowsOfTheVersionBoundAsAnInteger) {
  // Layer 7 has one row of version 1 and two of version 2; the row of layer 8 carries the latest
  // date, so it would show up in both the count and the date if the layer were ignored.
  TestDatabase db{
      "create table HB (ID integer not null primary key, LayerRef integer, LayerVersion integer,"
      " UpdateDate timestamp);"
      "insert into HB values (1, 7, 1, '2026-01-01 10:00:00');"
      "insert into HB values (2, 7, 2, '2026-02-01 10:00:00');"
      "insert into HB values (3, 7, 2, '2026-03-01 10:00:00');"
      "insert into HB values (4, 8, 2, '2026-04-01 10:00:00');"};
  auto manager = MakeCom<TQueryManager>(db.Settings());
  auto count = [&](bool layerData, const Variant& version) {
    return ProbeHandbook(manager, "HB", 7, layerData, version).count;
  };
  // The version arrives as text but is compared with an integer column: rows 2 and 3 match.
  EXPECT_EQ(count(true, Variant("2")), 2);
  // An unset version puts no restriction on the rows, so all three of layer 7 count.
  EXPECT_EQ(count(true, Variant()), 3);
  // Without the layer-data flag the layer reference is not applied, and the row of layer 8 counts
  // too.
  EXPECT_EQ(count(false, Variant("")), 4);
  // The version still restricts when the layer does not: only row 1 has version 1.
  EXPECT_EQ(count(false, Variant(int32_t{1})), 1);
  // The latest date is taken from the counted rows, so March of row 3 wins over April of layer 8.
  EXPECT_EQ(ProbeHandbook(manager, "HB", 7, true, Variant()).lastUpdate, EncodeDateTime({2026, 3, 1, 10, 0, 0, 0}));
  EXPECT_EQ(ProbeHandbook(manager, "HB", 99, true, Variant()).lastUpdate, 0) << "no rows: no change date";

  // Text that is not wholly an integer is refused with an exception, even for a mere leading
  // space; the last value is all digits but exceeds the 64-bit range.
  for (const char* hostile : {"2 or 1=1", "2)", " 2", "99999999999999999999999"})
    EXPECT_THROW(ProbeHandbook(manager, "HB", 7, true, Variant(hostile)), EBaseException) << hostile;
}

TEST(HandbookProbe, LoadedLastUpdateIsTheLatestOfTheLoadedRows) {
  TStaticSet data;
  data.AddField("Код", FieldType::String, 10);
  data.Open();
  EXPECT_EQ(LoadedLastUpdate(data, 46000.25), 46000.25) << "without the column: the moment given";

  TStaticSet dated;
  dated.AddField("Код", FieldType::String, 10);
  dated.AddField("UpdateDate", FieldType::DateTime);
  dated.Open();
  // Once the column exists, the given moment is no longer used: an empty set yields 0.
  EXPECT_EQ(LoadedLastUpdate(dated, 46000.25), 0) << "no rows";
  AppendRow(dated, {Variant("1"), Variant::FromDate(45000.5)});
  AppendRow(dated, {Variant("2"), Variant::FromDate(45100.75)});
  // A row without a date is passed over and does not disturb the maximum found so far.
  AppendRow(dated, {Variant("3")});
  EXPECT_EQ(LoadedLastUpdate(dated, 46000.25), 45100.75);
}

TEST(HandbookProbe, ChangedByALaterChangeOrAnotherCount) {
  const double known = 46000.5;
  // Moments are counted in days, so 0.00001 is about 0.86 seconds and counts as later, while
  // 0.0000005 is about 0.04 seconds and falls within the tolerance. A differing count is enough on
  // its own, whatever the dates say.
  struct Case {
    HandbookProbeResult probe;
    double knownUpdate;
    int64_t knownCount;
    bool changed;
    const char* why;
  } cases[] = {
      {{known + 0.00001, 5}, known, 5, true, "a later change"},
      {{known + 0.0000005, 5}, known, 5, false, "within 0.000001 day is the same moment"},
      {{known + 0.0000005, 6}, known, 5, true, "the count differs"},
      {{0, 5}, known, 5, false, "no change date, same count"},
      {{0, 5}, known, -1, true, "the count could not be read when opened"},
      {{known + 0.00001, 5}, 0, 5, true, "no known date: the loaded rows' latest is older"},
      {{known - 1, 5}, 0, 5, false, "no known date: the loaded rows' latest is newer"},
  };
  // The last argument is the latest date of the loaded rows; it stands in for the known update
  // when that is 0, which decides the last two cases.
  for (const auto& c : cases) EXPECT_EQ(HandbookChangedSince(c.probe, c.knownUpdate, c.knownCount, known), c.changed) << c.why;
}
