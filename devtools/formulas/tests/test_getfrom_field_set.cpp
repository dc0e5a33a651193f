// The GetFrom builder over a layer's field rows: a mapping read from the edited field and its
// siblings, written back as multi-row calls or one single-line call, and the refusal to spread a
// single-line call over fields that have formulas of their own.

#include <gmock/gmock.h>

#include "devtools/formulas/uGetFromFieldSet.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::devtools;

namespace {

// An empty formula or aggregate means the field is left unset in the built row; neither pointer
// may be null, since FieldSet reads its first character.
struct Row {
  const char* name;
  int role;
  int type;
  const char* formula;
  const char* aggregate;
};

// Builds a layer's field rows in the given order and commits them, so a test starts without
// pending changes. The tests then place the cursor themselves, because the current row is the
// field being edited.
std::unique_ptr<TStaticSet> FieldSet(const std::vector<Row>& rows) {
  auto set = std::make_unique<TStaticSet>();
  set->AddField("ИмяПоля", FieldType::String, 255);
  set->AddField("Формула", FieldType::String, 1024);
  set->AddField("РольПоля", FieldType::Integer);
  set->AddField("ТипПоля", FieldType::Integer);
  set->AddField("АгрегирующаяФункция", FieldType::String, 20);
  set->Open();
  for (const Row& row : rows) {
    set->Append();
    set->FieldByName("ИмяПоля").SetAsString(row.name);
    if (*row.formula) set->FieldByName("Формула").SetAsString(row.formula);
    set->FieldByName("РольПоля").SetValue(Variant(row.role));
    set->FieldByName("ТипПоля").SetValue(Variant(row.type));
    if (*row.aggregate) set->FieldByName("АгрегирующаяФункция").SetAsString(row.aggregate);
    set->Post();
  }
  set->CommitUpdates();
  return set;
}

// Leaves the cursor on the row found. The tests rely on this when they read that row's aggregate
// directly after the call.
std::string FormulaOf(TStaticSet& set, const std::string& name) {
  EXPECT_TRUE(set.Locate("ИмяПоля", Variant(name)));
  return set.FieldByName("Формула").AsString();
}

// kSum and kMax differ in letter case, source field and insert flag, but name the same source and
// key, so they form one mapping. kOther differs in its source and stays outside.
constexpr const char* kSum = "ВзятьИз(\"План\",\"СуммаПлана\",\"КБК\",да)";
constexpr const char* kMax = "взятьиз(\"план\",\"Сумма\",\"кбк\",нет)";
constexpr const char* kOther = "ВзятьИз(\"Факт\",\"Сумма\",\"КБК\",да)";

}  // namespace

// Loads from one field, gathers its siblings, then changes the source and writes the whole mapping
// back.
TEST(GetFromFieldSet, AMultiRowMappingGathersTheFieldsOfTheSameSourceKeysAndFilter) {
  auto set = FieldSet({{"КБК", 1, 6, "", ""},
                       {"Сумма", 3, 4, kSum, ""},
                       {"Макс", 3, 4, kMax, "MAX"},
                       {"Факт", 3, 4, kOther, ""},
                       {"Битая", 3, 4, "ВзятьИз(нет кавычек)", ""}});
  ASSERT_TRUE(set->Locate("ИмяПоля", Variant(std::string("Сумма"))));
  const TGetFromLoaded loaded = LoadGetFromMapping(*set, {});
  EXPECT_FALSE(loaded.wasSingleLine);
  EXPECT_EQ(loaded.mapping.sourceAlias, "План");
  // Of the five rows two remain: the key field has no formula, one call names another source, and
  // the broken call is passed over without stopping the load.
  ASSERT_EQ(loaded.mapping.destRows.size(), 2u);
  EXPECT_EQ(loaded.mapping.destRows[0].currentField, "Сумма");
  EXPECT_EQ(loaded.mapping.destRows[0].aggregate, "SUM") << "a numeric parameter defaults to SUM";
  EXPECT_TRUE(loaded.mapping.destRows[0].canInsert);
  EXPECT_EQ(loaded.mapping.destRows[1].aggregate, "MAX");
  EXPECT_FALSE(loaded.mapping.destRows[1].canInsert);

  // The source changes: every field of the mapping gets its call again, the others stay.
  TGetFromMapping mapping = loaded.mapping;
  mapping.sourceAlias = "План2";
  ApplyGetFromMapping(*set, {}, mapping, loaded);
  EXPECT_EQ(FormulaOf(*set, "Сумма"), "ВзятьИз(\"План2\",\"СуммаПлана\",\"КБК\",да)");
  // SUM is the default for a numeric parameter and is stored as an empty aggregate, whereas MAX
  // has to be stored by name.
  EXPECT_EQ(set->FieldByName("АгрегирующаяФункция").AsString(), "");
  // The lower-case call comes back in the standard spelling, with the keys as the edited field
  // wrote them, while its own source field and insert flag are kept.
  EXPECT_EQ(FormulaOf(*set, "Макс"), "ВзятьИз(\"План2\",\"Сумма\",\"КБК\",нет)");
  EXPECT_EQ(set->FieldByName("АгрегирующаяФункция").AsString(), "MAX");
  EXPECT_EQ(FormulaOf(*set, "Факт"), kOther);
  ASSERT_TRUE(set->Locate("ИмяПоля", Variant(std::string("Сумма"))));
}

TEST(GetFromFieldSet, TurningMultiRowIntoSingleLineClearsTheOldCalls) {
  auto set = FieldSet({{"Сумма", 3, 4, kSum, ""}, {"Макс", 3, 4, kMax, "MAX"}, {"Факт", 3, 4, kOther, ""}});
  ASSERT_TRUE(set->Locate("ИмяПоля", Variant(std::string("Сумма"))));
  const TGetFromLoaded loaded = LoadGetFromMapping(*set, {});
  TGetFromMapping mapping = loaded.mapping;
  mapping.singleLine = true;
  mapping.priority = "3";
  ApplyGetFromMapping(*set, {}, mapping, loaded);
  // Both rows become items of one call on the edited field, each aggregate wrapped around its
  // source field. The call has room for a single insert flag, here "да", although the second field
  // had "нет".
  EXPECT_EQ(FormulaOf(*set, "Сумма"), "ВзятьИзСингл(\"План\",\"Сумма=SUM(СуммаПлана),Макс=MAX(Сумма)\",\"КБК\",да,\"\",3)");
  // The sibling's value now comes from the single call, so its own call must go; otherwise the
  // field would be filled twice.
  EXPECT_EQ(FormulaOf(*set, "Макс"), "");
  EXPECT_EQ(FormulaOf(*set, "Факт"), kOther);
}

// The edited field holds the call but is not one of its destinations. Spreading it has to write a
// formula into each destination, and one of them already has a formula from another source.
TEST(GetFromFieldSet, SpreadingASingleLineCallRefusesFieldsWithFormulas) {
  const char* single = "ВзятьИзСингл(\"План\",\"Сумма=СуммаПлана;Факт=СуммаФакта\",\"КБК\",да,\"\",-1)";
  auto set = FieldSet({{"Итог", 3, 4, single, ""}, {"Сумма", 3, 4, "", ""}, {"Факт", 3, 4, kOther, ""}});
  ASSERT_TRUE(set->Locate("ИмяПоля", Variant(std::string("Итог"))));
  const TGetFromLoaded loaded = LoadGetFromMapping(*set, {});
  ASSERT_TRUE(loaded.wasSingleLine);
  ASSERT_EQ(loaded.mapping.destRows.size(), 2u);
  // An item without an aggregate wrapper reads as "last", unlike a multi-row call on a numeric
  // parameter, which defaults to SUM.
  EXPECT_EQ(loaded.mapping.destRows[1].aggregate, "last");
  TGetFromMapping mapping = loaded.mapping;
  mapping.singleLine = false;
  try {
    ApplyGetFromMapping(*set, {}, mapping, loaded);
    ADD_FAILURE() << "a field's own formula was overwritten";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Ошибка денормализации однострочного ВзятьИз: в поле Факт уже задана формула вычисления!");
  }
  // What was written before the refusal stays; the other field keeps its formula.
  EXPECT_EQ(FormulaOf(*set, "Сумма"), "ВзятьИз(\"План\",\"СуммаПлана\",\"КБК\",да)");
  EXPECT_EQ(FormulaOf(*set, "Факт"), kOther);

  // Without the conflict (the earlier write counts as one too) the edited field, no destination
  // itself, loses its single-line call.
  for (const char* name : {"Сумма", "Факт"}) {
    // Clearing both destinations removes the conflicts, so the same mapping and the same `loaded`
    // can be applied a second time.
    set->Locate("ИмяПоля", Variant(std::string(name)));
    set->Edit();
    set->FieldByName("Формула").Clear();
    set->Post();
  }
  ApplyGetFromMapping(*set, {}, mapping, loaded);
  EXPECT_EQ(FormulaOf(*set, "Итог"), "");
  EXPECT_EQ(FormulaOf(*set, "Факт"), "ВзятьИз(\"План\",\"СуммаФакта\",\"КБК\",да)");
}

// An ordinary expression is no error: the load returns empty rows and keeps the original text, so
// the formula is not lost to the caller.
TEST(GetFromFieldSet, AFormulaThatIsNoCallGivesEmptyGrids) {
  auto set = FieldSet({{"Сумма", 3, 4, "План * 2", ""}});
  set->First();
  const TGetFromLoaded loaded = LoadGetFromMapping(*set, {});
  EXPECT_TRUE(loaded.mapping.destRows.empty());
  EXPECT_TRUE(loaded.mapping.keyRows.empty());
  EXPECT_EQ(loaded.originalFormula, "План * 2");
}
