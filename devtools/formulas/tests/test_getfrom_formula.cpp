// GetFrom calls read into the builder's rows and written back: keys with and without "=",
// single-line items with aggregates, the three call formats, and the failures the builder reports.

#include <gmock/gmock.h>

#include "devtools/formulas/uGetFromFormula.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::devtools;
using ::testing::HasSubstr;

namespace {

// Turns a formula into the rows the builder edits. A multi-row call names only its source field,
// not the field it is stored on, so destRows stays empty and the test must fill it; a single-line
// call lists its destinations itself. The priority is copied only for a single-line call, as text.
TGetFromMapping MappingOf(const std::string& formula) {
  const TGetFromCall call = ParseGetFromFormula(formula);
  TGetFromMapping mapping;
  mapping.sourceAlias = call.sourceAlias;
  mapping.keyRows = KeyRowsOf(call.keys);
  mapping.filter = call.filter;
  mapping.singleLine = !call.IsMultiRow();
  if (mapping.singleLine) {
    mapping.destRows = SingleLineRowsOf(call);
    mapping.priority = std::to_string(call.priority);
  }
  return mapping;
}

}  // namespace

// Besides the three formats, the cases cover a lower-case function name, blanks around arguments,
// and the insert flag as a word or a digit: "да" and 1 allow inserting, "нет" and 0 do not.
// Formats without a filter or priority give an empty filter and kNoGetFromPriority.
TEST(GetFromFormula, ReadsTheThreeFormats) {
  struct Case {
    const char* text;
    GetFromKind kind;
    const char* alias;
    const char* fields;
    const char* keys;
    bool canInsert;
    const char* filter;
    int priority;
  } cases[] = {
      {"ВзятьИз(\"Бюджет.План\",\"Сумма\",\"КБК=Код,Год\",да)", GetFromKind::Plain, "Бюджет.План", "Сумма",
       "КБК=Код,Год", true, "", kNoGetFromPriority},
      {"взятьиз( \"a\",\"b\",\"c\", нет )", GetFromKind::Plain, "a", "b", "c", false, "", kNoGetFromPriority},
      {"ВзятьИзСФильтром(\"a\",\"b\",\"c\",1,\"Год = 2025\")", GetFromKind::WithFilter, "a", "b", "c", true,
       "Год = 2025", kNoGetFromPriority},
      {"ВзятьИзСингл(\"a\",\"x=SUM(b),y=c\",\"k\",0,\"\",5)", GetFromKind::SingleLine, "a", "x=SUM(b),y=c", "k", false,
       "", 5},
      {"ВзятьИзСингл(\"a\",\"x=b\",\"k\",да,\"f\",-1)", GetFromKind::SingleLine, "a", "x=b", "k", true, "f", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TGetFromCall call = ParseGetFromFormula(c.text);
    EXPECT_EQ(call.kind, c.kind);
    EXPECT_EQ(call.sourceAlias, c.alias);
    EXPECT_EQ(call.fields, c.fields);
    EXPECT_EQ(call.keys, c.keys);
    EXPECT_EQ(call.CanInsert(), c.canInsert);
    EXPECT_EQ(call.filter, c.filter);
    EXPECT_EQ(call.priority, c.priority);
  }
}

// Separates two outcomes: text that is not one of the calls parses quietly to a result whose
// IsGetFrom() is false, while a known function name with bad arguments raises.
TEST(GetFromFormula, OtherTextIsNoCallAndBrokenCallsRaise) {
  // The last text starts with a quote, so the call inside it is part of a string and is not
  // recognised.
  for (const char* text : {"", "Сумма * 2", "ВзятьИзЧтото(\"a\")", "\"ВзятьИз(\"a\",\"b\",\"c\",1)\""}) {
    const TGetFromCall call = ParseGetFromFormula(text);
    EXPECT_FALSE(call.IsGetFrom()) << text;
    EXPECT_EQ(call.priority, kNoGetFromPriority);
  }
  // The three breaks are unquoted arguments, a missing closing parenthesis and a priority that is
  // not a number.
  for (const char* text : {"ВзятьИз(a,b,c,1)", "ВзятьИз(\"a\",\"b\",\"c\",1", "ВзятьИзСингл(\"a\",\"b\",\"c\",1,\"\",x)"}) {
    EXPECT_THROW(ParseGetFromFormula(text), EBaseException) << text;
    // The group comparison answers false instead of raising, so one broken formula cannot stop a
    // search through sibling fields. Even identical broken texts do not match.
    EXPECT_FALSE(IsSameGetFromGroup(text, text)) << text;
  }
}

TEST(GetFromFormula, KeysWithoutEqualsNameTheSameFieldAndWriteBackUnchanged) {
  const std::vector<TGetFromKeyRow> rows = KeyRowsOf("КБК,Год");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].currentField, "КБК");
  EXPECT_EQ(rows[0].sourceField, "КБК");
  EXPECT_EQ(rows[1].currentField, "Год");
  EXPECT_EQ(rows[1].sourceField, "Год");

  const std::string formula = "ВзятьИз(\"a\",\"b\",\"КБК,Год\",да)";
  TGetFromMapping mapping = MappingOf(formula);
  // MappingOf gives no destination for this multi-row call, so one is supplied. The field is then
  // looked up as "x" although the row says "X".
  mapping.destRows = {{"X", "b", true, "SUM"}};
  // The keys come back as "КБК,Год", not "КБК=КБК,Год=Год", so opening and saving an untouched
  // formula does not alter its text.
  EXPECT_EQ(BuildGetFromFormula(mapping, "x").formula, formula);

  // Pairs that differ keep their "=", equal ones are written once.
  const std::vector<TGetFromKeyRow> mixed = KeyRowsOf("Код=КБК,Год");
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].sourceField, "КБК");
  EXPECT_EQ(mixed[1].currentField, "Год");
  // Names and values are paired by position: "Код" with "КБК" differ and give "Код=КБК", while
  // "Год" with "Год" is written once.
  EXPECT_EQ(SetInFunction("Код,Год", "КБК,Год", {}, false), "Код=КБК,Год");
}

// Items may be separated by ";" when read, and a wrapper is recognised in any letter case:
// "sum(d*2)" gives the expression d*2 and the aggregate SUM.
TEST(GetFromFormula, SingleLineItemsUnwrapTheirAggregates) {
  const TGetFromCall call = ParseGetFromFormula("ВзятьИзСингл(\"a\",\"x=MAX(b);y=c;z=sum(d*2)\",\"k\",да,\"\",-1)");
  const std::vector<TGetFromDestRow> rows = SingleLineRowsOf(call);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].currentField, "x");
  EXPECT_EQ(rows[0].sourceField, "b");
  EXPECT_EQ(rows[0].aggregate, "MAX");
  EXPECT_EQ(rows[1].sourceField, "c");
  EXPECT_EQ(rows[1].aggregate, "last");
  EXPECT_EQ(rows[2].sourceField, "d*2");
  EXPECT_EQ(rows[2].aggregate, "SUM");
  // The call has one insert flag for all its items, so every row receives the same value.
  for (const TGetFromDestRow& row : rows) EXPECT_TRUE(row.canInsert);

  // Written back with "," between the items; "last" gets no wrapper.
  TGetFromMapping mapping = MappingOf("ВзятьИзСингл(\"a\",\"x=MAX(b);y=c;z=sum(d*2)\",\"k\",да,\"\",-1)");
  EXPECT_EQ(BuildGetFromFormula(mapping, "x").formula,
            "ВзятьИзСингл(\"a\",\"x=MAX(b),y=c,z=SUM(d*2)\",\"k\",да,\"\",-1)");
  // The aggregates already stand inside the field list, so nothing is left to store beside the
  // formula.
  EXPECT_EQ(BuildGetFromFormula(mapping, "x").aggregate, "");

  // No item at all: one empty row carrying the flag.
  const std::vector<TGetFromDestRow> none = SingleLineRowsOf(ParseGetFromFormula("ВзятьИзСингл(\"a\",\"\",\"k\",0,\"\",3)"));
  // The empty row keeps the call's flag, which would otherwise have no row to live on.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].currentField.empty());
  EXPECT_FALSE(none[0].canInsert);
}

// One mapping is built in turn as a plain call, a filtered call and a single-line call; the filter
// and the singleLine switch alone decide the format.
TEST(GetFromFormula, MultiRowBuildPicksTheFormatAndTheAggregateToStore) {
  TGetFromMapping mapping;
  mapping.sourceAlias = "Бюджет.План";
  mapping.keyRows = {{"КБК", "КБК"}, {"Год", "ГодПлана"}};
  mapping.destRows = {{"Сумма", "СуммаПлана", true, "SUM"}, {"Макс", "Сумма", false, "MAX"}};

  TGetFromBuilt sum = BuildGetFromFormula(mapping, "сумма");
  // The equal key pair shrinks to "КБК" and the differing one is written "Год=ГодПлана". The row
  // was found although the name was asked for in lower case.
  EXPECT_EQ(sum.formula, "ВзятьИз(\"Бюджет.План\",\"СуммаПлана\",\"КБК,Год=ГодПлана\",да)");
  EXPECT_EQ(sum.aggregate, "");
  TGetFromBuilt max = BuildGetFromFormula(mapping, "Макс");
  EXPECT_EQ(max.formula, "ВзятьИз(\"Бюджет.План\",\"Сумма\",\"КБК,Год=ГодПлана\",нет)");
  EXPECT_EQ(max.aggregate, "MAX");
  // A field that is not among the destinations gives an empty formula, not an exception, so a
  // caller has to check for it.
  EXPECT_TRUE(BuildGetFromFormula(mapping, "Нет такого").formula.empty());

  mapping.filter = "Год = 2025";
  EXPECT_EQ(BuildGetFromFormula(mapping, "Сумма").formula,
            "ВзятьИзСФильтром(\"Бюджет.План\",\"СуммаПлана\",\"КБК,Год=ГодПлана\",да,\"Год = 2025\")");
  // Source field and insert flag differ between the two calls, but the group looks only at source,
  // keys and filter, so they are still recognised as siblings.
  EXPECT_TRUE(IsSameGetFromGroup(BuildGetFromFormula(mapping, "Сумма").formula, BuildGetFromFormula(mapping, "Макс").formula));

  mapping.singleLine = true;
  mapping.priority = "2";
  // Here all destinations go into one text, whichever of them is asked for. SUM is written out,
  // although in the multi-row form it is left to the default.
  EXPECT_EQ(BuildGetFromFormula(mapping, "Сумма").formula,
            "ВзятьИзСингл(\"Бюджет.План\",\"Сумма=SUM(СуммаПлана),Макс=MAX(Сумма)\",\"КБК,Год=ГодПлана\",да,"
            "\"Год = 2025\",2)");
}

// The first pair differs in letter case, source field and insert flag and still matches. The next
// two fail on one part each: the keys, then the filter.
TEST(GetFromFormula, SameGroupComparesSourceKeysAndFilterWithoutCase) {
  EXPECT_TRUE(IsSameGetFromGroup("ВзятьИз(\"A.b\",\"x\",\"K\",да)", "взятьиз(\"a.B\",\"y\",\"k\",нет)"));
  EXPECT_FALSE(IsSameGetFromGroup("ВзятьИз(\"a\",\"x\",\"k\",да)", "ВзятьИз(\"a\",\"x\",\"k2\",да)"));
  EXPECT_FALSE(IsSameGetFromGroup("ВзятьИз(\"a\",\"x\",\"k\",да)", "ВзятьИзСФильтром(\"a\",\"x\",\"k\",да,\"f\")"));
  // A single-line call belongs to no multi-row group, not even its own.
  const char* single = "ВзятьИзСингл(\"a\",\"x=y\",\"k\",да,\"\",-1)";
  EXPECT_FALSE(IsSameGetFromGroup(single, single));
}

// Each pair has unequal counts: two names against one value, two against one, and one against two,
// since the comma inside f(x,y) does not split. Raising keeps a value from landing on the wrong
// field.
TEST(GetFromFormula, MismatchedNamesAndValuesRaise) {
  // A blank splits the names' comma text but not the values' list.
  for (auto [names, values] : {std::pair{"Сумма План", "a"}, std::pair{"a,b", "x"}, std::pair{"a", "f(x,y),z"}}) {
    try {
      SetInFunction(names, values, {}, false);
      ADD_FAILURE() << names << " / " << values;
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), "SetInFunction: Ошибка при разборе элементов формулы.");
    }
  }
  TGetFromMapping mapping;
  mapping.singleLine = true;
  mapping.destRows = {{"Сумма План", "a", true, "SUM"}};
  // The same check is reached through the builder: the blank makes two names out of one field,
  // while there is only one source value.
  EXPECT_THROW(BuildGetFromFormula(mapping, "x"), EBaseException);
  // Values keep commas inside parentheses and quotes.
  EXPECT_EQ(SetInFunction("a,b", "f(x,y),'p,q'", "MAX,last", true), "a=MAX(f(x,y)),b='p,q'");
}

// A field name with a minus sign and a source that is only a number must survive reading and
// rebuilding.
TEST(GetFromFormula, TheEnginesDescendantCallsReadBackAndRebuild) {
  // As the layer manager writes the links to descendant layers.
  const std::string written = "ВзятьИзСингл(\"Бюджет.Нет\",\"Итог=Сумма;LayerRef_-1=-1\",\"ID,КБК\",1,\"Год = 2025\",-1)";
  const TGetFromMapping mapping = MappingOf(written);
  ASSERT_TRUE(mapping.singleLine);
  ASSERT_EQ(mapping.destRows.size(), 2u);
  EXPECT_EQ(mapping.destRows[1].currentField, "LayerRef_-1");
  EXPECT_EQ(mapping.destRows[1].sourceField, "-1");
  const TGetFromCall original = ParseGetFromFormula(written);
  // The rebuilt call is parsed again instead of compared as text, since the builder writes "," for
  // ";" and "да" for 1 without changing the meaning.
  const TGetFromCall rebuilt = ParseGetFromFormula(BuildGetFromFormula(mapping, "Итог").formula);
  EXPECT_EQ(rebuilt.kind, GetFromKind::SingleLine);
  EXPECT_EQ(rebuilt.sourceAlias, original.sourceAlias);
  EXPECT_EQ(rebuilt.fields, "Итог=Сумма,LayerRef_-1=-1");
  EXPECT_EQ(rebuilt.keys, original.keys);
  EXPECT_EQ(rebuilt.filter, original.filter);
  EXPECT_EQ(rebuilt.priority, original.priority);
  EXPECT_EQ(rebuilt.CanInsert(), original.CanInsert());
}

TEST(GetFromFormula, AFilterHoldingAQuoteBeforeACommaDoesNotReadBack) {
  TGetFromMapping mapping;
  mapping.sourceAlias = "a";
  mapping.keyRows = {{"k", "k"}};
  mapping.destRows = {{"x", "y", true, "SUM"}};
  // In this filter a quote is directly followed by a comma, the same two characters that close one
  // quoted argument and lead to the next.
  mapping.filter = "Имя = \"Иванов\", Год = 1";
  const TGetFromCall read = ParseGetFromFormula(BuildGetFromFormula(mapping, "x").formula);
  EXPECT_NE(read.filter, mapping.filter);
}
