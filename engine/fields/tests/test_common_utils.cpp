// The general helpers, one table per family.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

using namespace mv;

namespace {

// Pins down the general helpers for money, numbers, text, lists, bits, references and identifiers,
// mostly by running rows of input and expected output through one call in a loop. The table rows
// do not depend on each other, so a row can be added or moved freely, and most loops print the
// input to tell which row failed. The bit checks instead work step by step on one value, and the
// interface checks at the end on one object, so their order matters.
TEST(CommonUtils, Money) {
  // 2.675 and 1.005 are stored slightly below the half in binary, so the expected 2.68 and 1.01
  // need some tolerance, while 0.124999 must still go down to 0.12. Exact ties go away from zero:
  // -0.125 gives -0.13.
  const std::pair<double, double> rounding[] = {{0.125, 0.13}, {-0.125, -0.13}, {2.675, 2.68}, {0.124999, 0.12},
                                                {1.005, 1.01}, {-2.5, -2.5},   {0, 0},        {1e12 + 0.555, 1e12 + 0.56}};
  for (const auto& [x, expected] : rounding) EXPECT_DOUBLE_EQ(RoundMoney(x), expected) << x;
  // Zero money is whatever lies strictly within half of a hundredth, on either side; 0.005 itself
  // already counts as an amount.
  EXPECT_TRUE(IsZeroMoney(0.0049));
  EXPECT_TRUE(IsZeroMoney(-0.0049));
  EXPECT_FALSE(IsZeroMoney(0.005));
}

TEST(CommonUtils, Numbers) {
  EXPECT_EQ(Sign(-3), -1);
  EXPECT_EQ(Sign(0), 0);
  EXPECT_EQ(Sign(2), 1);
  // NaN is neither above, below nor equal to zero, so its answer depends on how the comparisons
  // are ordered; callers get the same -1 as for a negative number.
  EXPECT_EQ(Sign(std::nan("")), -1);
  EXPECT_DOUBLE_EQ(ScaleByPowerOfTen(1.5, 2), 150);
  EXPECT_DOUBLE_EQ(ScaleByPowerOfTen(1.5, -1), 0.15);
  struct Round {
    int8_t digits;
    double value, epsilon, expected;
  };
  // Negative digits round to the left of the point, so -1 turns 15 into 20. An epsilon of 1e-6
  // lifts 0.0049999999 over the half to 0.01, and a negative epsilon must not disturb 0.04, which
  // goes to 0.
  const Round rounds[] = {{2, 1.005, 1e-6, 1.01},  {0, 2.5, 0, 3},        {0, -2.5, 0, -3},   {2, 1.234, 0, 1.23},
                          {-1, 15, 0, 20},         {2, 0.0049999999, 1e-6, 0.01}, {1, 0.04, -2, 0.0}};
  // The unary plus promotes int8_t to int; without it the stream would print the digits as a
  // character.
  for (const Round& r : rounds)
    EXPECT_NEAR(RoundTo(r.digits, r.value, r.epsilon), r.expected, 1e-12) << +r.digits << " " << r.value;
  EXPECT_FALSE(IsFiniteDouble(INFINITY));
  EXPECT_FALSE(IsFiniteDouble(std::nan("")));
  EXPECT_TRUE(IsFiniteDouble(1e308));

  struct Parse {
    const char* text;
    bool ok;
    double value;
  };
  // Blanks around the number and a leading plus are accepted. A decimal comma, trailing letters,
  // an overflow such as 1e999 and the words inf and nan are refused, although the C library's own
  // parser would take the last two.
  const Parse parses[] = {{"1.5", true, 1.5},   {" -2e3 ", true, -2000}, {"+7", true, 7},    {".5", true, 0.5},
                          {"1,5", false, 0},    {"", false, 0},          {"abc", false, 0},  {"1e999", false, 0},
                          {"inf", false, 0},    {"nan", false, 0},       {"1.5x", false, 0}, {"--1", false, 0}};
  for (const Parse& p : parses) {
    double value = -1;
    EXPECT_EQ(TryStrToFloat(p.text, value), p.ok) << p.text;
    // On a refusal just the returned flag is checked; what is then left in the value is not part
    // of the contract tested here.
    if (p.ok) EXPECT_DOUBLE_EQ(value, p.value) << p.text;
  }
  EXPECT_DOUBLE_EQ(StrToFloatDefault("x", 4.5), 4.5);
  // A hundred thousand nines lie far beyond the largest double, about 1.8e308, so the default 1
  // comes back instead of infinity.
  EXPECT_DOUBLE_EQ(StrToFloatDefault(std::string(100000, '9'), 1), 1) << "a huge number is no double";
}

TEST(CommonUtils, WholeNumbersFromText) {
  // The largest int64_t must still be read, while twenty nines overflow and are refused rather
  // than wrapped or clamped.
  const std::pair<const char*, std::optional<int64_t>> rows[] = {
      {"42", 42}, {" -7 ", -7}, {"", std::nullopt}, {"1.5", std::nullopt}, {"12x", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"9223372036854775807", INT64_MAX}};
  for (const auto& [text, expected] : rows) {
    int64_t value = 0;
    EXPECT_EQ(TryStrToInt(text, value), expected.has_value()) << text;
    if (expected) EXPECT_EQ(value, *expected) << text;
  }
}

TEST(CommonUtils, Variants) {
  EXPECT_EQ(VarArrayLength(Variant::MakeArray(3, 4)), 4);
  EXPECT_EQ(VarArrayLength(Variant(5)), 0);
  // Null and an unassigned variant both give way to the default; a real value of 3 wins over it.
  EXPECT_EQ(VarToIntDefault(Variant::Null(), 7), 7);
  EXPECT_EQ(VarToIntDefault(Variant(), 7), 7);
  EXPECT_EQ(VarToIntDefault(Variant(3), 7), 3);
}

TEST(CommonUtils, Escapes) {
  // A CR LF pair shrinks to a single \n mark, and a backslash is doubled so that it can be told
  // from a mark. Note that \r stands for the ® sign here, not for a carriage return.
  const std::pair<const char*, const char*> escapes[] = {
      {"a\r\nb", "a\\nb"}, {"c:\\x", "c:\\\\x"}, {"• © ®", "\\i \\c \\r"}, {"Привет", "Привет"}, {"", ""}};
  for (const auto& [text, escaped] : escapes) EXPECT_EQ(EscapeText(text), escaped) << text;
  // The way back turns \n into CR LF. An unknown mark such as \q and a lone backslash at the end
  // stay as they are, so no text is lost.
  const std::pair<const char*, const char*> unescapes[] = {
      {"a\\nb", "a\r\nb"}, {"c:\\\\x", "c:\\x"}, {"\\i \\c \\r", "• © ®"}, {"a\\qb", "a\\qb"}, {"end\\", "end\\"},
      {"Привет\\n", "Привет\r\n"}};
  for (const auto& [text, plain] : unescapes) EXPECT_EQ(UnescapeText(text), plain) << text;
}

TEST(CommonUtils, CommaTextHasWholeItemsOnlyInAnyCase) {
  EXPECT_TRUE(CommaTextHas("Клиент,Договор", "договор"));
  EXPECT_TRUE(CommaTextHas("Строки,Итоги", "СТРОКИ"));
  EXPECT_FALSE(CommaTextHas("Клиент,Договор", "Договор2"));
  // A plain substring search would wrongly accept this tail of an item, and also the next row,
  // which spans one item and the start of another.
  EXPECT_FALSE(CommaTextHas("Клиент,Договор", "лиент"));
  EXPECT_FALSE(CommaTextHas("Клиент,Договор", "Клиент,Дог"));
  EXPECT_FALSE(CommaTextHas("", "Договор"));
}

TEST(CommonUtils, PairsAndLists) {
  EXPECT_EQ(ExtractPairName("a=b=c"), "a");
  EXPECT_EQ(ExtractPairName("abc"), "abc");
  // The first equals sign splits the pair, so the value may hold more of them. The flag decides
  // what text without a sign yields: the whole text or nothing.
  EXPECT_EQ(ExtractPairValue("a=b=c", false), "b=c");
  EXPECT_EQ(ExtractPairValue("abc", true), "abc");
  EXPECT_EQ(ExtractPairValue("abc", false), "");
  EXPECT_EQ(GetCommaTextValue("Год=ГодИсточника,Код=X", "год"), "ГодИсточника");
  // A name that is not in the list comes back itself, so a mapping needs to list just the names
  // that differ.
  EXPECT_EQ(GetCommaTextValue("Год=ГодИсточника", "Код"), "Код");
  EXPECT_EQ(AddFilterCondition("a=1", "", "and"), "a=1");
  EXPECT_EQ(AddFilterCondition("", "b=2", "and"), "b=2");
  // Both sides get brackets so that joining with "or" cannot change the meaning of either; a lone
  // condition stays bare.
  EXPECT_EQ(AddFilterCondition("a=1", "b=2", "or"), "(a=1) or (b=2)");
  std::string text = "Сумма и СУММА и сумма";
  ReplaceTextAll(text, "сУмма", "Итог");
  EXPECT_EQ(text, "Итог и Итог и Итог");
  // Characters are paired by position: a becomes x, while b and c have no partner and are dropped,
  // hence two letters out of six. The char32_t literals make a Cyrillic letter one character.
  EXPECT_EQ(TranslateChars("abcabc", U"abc", U"x"), "xx");
  EXPECT_EQ(TranslateChars("Привет", U"П", U"п"), "привет");

  struct Split {
    const char* text;
    char delimiter;
    std::vector<std::string> items;
  };
  // A delimiter inside quotes or brackets does not split, and the quotes stay in the item. An
  // empty item between two delimiters counts, yet empty text gives no items at all rather than one
  // empty item.
  const Split splits[] = {{"a,'b,c',f(x,y)", ',', {"a", "'b,c'", "f(x,y)"}},
                          {"a b;c", ';', {"a b", "c"}},
                          {"a.'b.c'.f(x.y),g", '.', {"a", "'b.c'", "f(x.y),g"}},
                          {"x = 1, y=\"a,b\"", ',', {"x = 1", " y=\"a,b\""}},  // blanks stay
                          {"a,,b", ',', {"a", "", "b"}},
                          {"", ',', {}}};
  for (const Split& s : splits) EXPECT_EQ(SplitQuotedList(s.text, s.delimiter), s.items) << s.text;
  // Unlike the splitter above, this reader trims blanks around items, strips the quotes and turns
  // a doubled quote into one.
  EXPECT_EQ(ReadCommaList("a, \"b \"\"c\"\"\" ,d"), (std::vector<std::string>{"a", "b \"c\"", "d"}));
  EXPECT_EQ(CommaText({"a", "b c", "d,e", "f\"g"}), "a,\"b c\",\"d,e\",\"f\"\"g\"");
  // Hostile input: deep nesting and long chains end without trouble.
  EXPECT_EQ(SplitQuotedList(std::string(10000, '(') + "a,b", ',').size(), 1u);
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "a,";
  // The chain ends in a comma, and the count equals the number of letters: a trailing delimiter
  // adds no empty item.
  EXPECT_EQ(SplitQuotedList(chain, ',').size(), 100000u);

  struct Mapping {
    const char* mapping;
    bool reversed;
    const char* keys;
  };
  // The string lists the keys first and then key=source pairs; reversing swaps the two sides. A
  // number, a quoted text or a bracketed expression cannot serve as a key, so reversing "A=1,B"
  // leaves B alone.
  const Mapping mappings[] = {{"Год=ГодИсточника,Код", false, ";keys=Год,Код;Год=ГодИсточника;Код=Код"},
                              {"Год=ГодИсточника,Код", true, ";keys=ГодИсточника,Код;ГодИсточника=Год;Код=Код"},
                              {"A=1,B", true, ";keys=B;B=B"},
                              {"A='x',B=(1),C", true, ";keys=C;C=C"},
                              {"*", false, ";keys=*"},
                              {"", false, ""}};
  for (const Mapping& m : mappings) EXPECT_EQ(MappingToKeysString(m.mapping, m.reversed), m.keys) << m.mapping;
}

TEST(CommonUtils, SearchesAndComparisons) {
  struct Back {
    const char* sub;
    const char* text;
    int start;
    int position;
  };
  // Positions count from 1 and 0 means not found; -1 searches from the end. A start of 3 finds the
  // first "ab" and 5 the second, but a start past the end of the text finds nothing. Counting is
  // by characters: "в" is the fourth, though it begins at byte 7 in UTF-8.
  const Back backs[] = {{"ab", "abcab", -1, 4}, {"ab", "abcab", 3, 1},  {"ab", "abcab", 0, 0}, {"", "abc", -1, 0},
                        {"x", "abc", -1, 0},    {"ab", "ab", 5, 0},     {"в", "привет", -1, 4}, {"ab", "abcab", 5, 4}};
  for (const Back& b : backs) EXPECT_EQ(BackPos(b.sub, b.text, b.start), b.position) << b.sub << " in " << b.text;
  const std::vector<std::string> items = {"Один", "Два", "Три"};
  EXPECT_EQ(IndexOfSameText("два", items), 1);
  EXPECT_EQ(IndexOfSameText("Пять", items), -1);
  EXPECT_TRUE(SameTextExact("ТРИ", "три"));
  EXPECT_FALSE(SameTextExact("три ", "три"));
  EXPECT_EQ(IndexOfTextExact("ТРИ", items), 2);
  struct Compare {
    const char* a;
    const char* b;
    int flags;
    int result;
  };
  // Flags -1 and 1 ignore case here, so "abc" equals "ABC" and "ё" equals "Ё". With -2 the codes
  // decide: a is 97 and B is 66, hence 1. With 0 case counts and the small "ж" comes before "Ж".
  const Compare compares[] = {{"a", "B", -1, -1}, {"a", "B", -2, 1},  {"abc", "ABC", -1, 0}, {"ё", "Ё", 1, 0},
                              {"а", "б", 0, -1},  {"Б", "а", 0, 1},   {"x", "x", 0, 0},      {"ж", "Ж", 0, -1}};
  for (const Compare& c : compares) EXPECT_EQ(CompareStrings(c.a, c.b, c.flags), c.result) << c.a << " " << c.b << " " << c.flags;
}

TEST(CommonUtils, Bits) {
  uint32_t value = 0;
  SetBitValue(value, 0, true);
  SetBitValue(value, 31, true);
  EXPECT_EQ(value, 0x80000001u);
  EXPECT_TRUE(IsBitSet(value, 31));
  SetBitValue(value, 0, false);
  EXPECT_FALSE(IsBitSet(value, 0));
  // A shift by 32 is undefined for a 32-bit value, so a bit number outside 0 to 31 must leave the
  // value alone when written and read as not set.
  SetBitValue(value, 32, true);
  EXPECT_EQ(value, 0x80000000u);
  EXPECT_FALSE(IsBitSet(value, -1));
}

TEST(CommonUtils, ReferencesAndIdentifiers) {
  struct Alias {
    const char* reference;
    bool ok;
    const char* server;
    const char* alias;
  };
  // The first backslash separates the server, which keeps its case, from the alias, which is
  // upper-cased and may hold further backslashes. A name ending in .gdb in either case and a
  // reference that starts with backslashes are no aliases.
  const Alias aliases[] = {{"srv\\base", true, "srv", "BASE"},    {"C:\\data\\base.gdb", false, "", ""},
                           {"srv\\base.GDB", false, "", ""},       {"\\\\srv\\base", false, "", ""},
                           {"base", false, "", ""},                {"", false, "", ""},
                           {"srv\\путь\\база", true, "srv", "ПУТЬ\\БАЗА"}};
  for (const Alias& a : aliases) {
    std::string server, alias;
    EXPECT_EQ(SplitServerAlias(a.reference, server, alias), a.ok) << a.reference;
    if (a.ok) {
      EXPECT_EQ(server, a.server);
      EXPECT_EQ(alias, a.alias);
    }
  }
  const std::string guid = CreateGuidString();
  EXPECT_EQ(guid.size(), 36u);
  // The 36 characters are 32 hexadecimal digits and 4 hyphens, in small letters and without the
  // braces.
  EXPECT_EQ(guid.find_first_of("{}ABCDEF"), std::string::npos);
  EXPECT_NE(CreateGuidString(), guid);

  // Each part around the dot is upper-cased and quoted on its own; quoting the whole would name
  // one object with a dot in it.
  const std::pair<const char*, const char*> quoted[] = {
      {"LayerData", "\"LAYERDATA\""}, {"db.Таблица_1", "\"DB\".\"ТАБЛИЦА_1\""}, {"_x", "\"_X\""}};
  for (const auto& [name, sql] : quoted) EXPECT_EQ(QuoteIdentifier(name), sql);
  for (const char* bad : {"", "1a", "a b", "a;drop", "a\"b", "a.b.c", ".a", "a.", "a--"}) {
    EXPECT_FALSE(IsPlainIdentifier(bad)) << bad;
    // EXPECT_THROW would check the class alone; catching here also checks that the message ends
    // with the refused name.
    try {
      QuoteIdentifier(bad);
      FAIL() << bad;
    } catch (const EIllegalArgumentException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Недопустимое имя объекта базы данных: ") + bad);
    }
  }
  EXPECT_EQ(TransliterateText("cgLayerView", "Сумма 2"), "cgLayerViewSumma_2");

  auto object = MakeCom<TStringKeyMap>();
  // The answer is the asked interface itself, usable through its own methods.
  ComPtr<IStringKeyMap> map = SupportsOrRaise<IStringKeyMap>(object.Get(), "карта");
  ASSERT_TRUE(map);
  map->Put("ключ", object);
  EXPECT_TRUE(object->ContainsKey("ключ"));
  // Takes the object out of itself again, so that it no longer refers to itself when the pointers
  // are released.
  map->Remove("ключ");
  try {
    SupportsOrRaise<IList>(object.Get(), "список");
    FAIL();
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(std::string(e.what()), "Объект не поддерживает интерфейс список");
  }
  // A null object raises the same exception as one that lacks the interface, so callers need a
  // single handler.
  EXPECT_THROW(SupportsOrRaise<IList>(nullptr, ""), EIllegalArgumentException);
}

}  // namespace
