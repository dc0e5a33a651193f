#include <gtest/gtest.h>

#include <memory>
#include <unordered_map>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uNoCaseNameMap.h"
#include "platform/belmaro/uText.h"

using namespace mv;

TEST(Text, FoldsCyrillicAndLatinCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"FIELDTYPEREF", "FieldTypeRef", true}, {"ИДЗаголовка", "идзаголовка", true}, {"Ёлка", "ёЛКА", true},
      {"Платформа.Слои", "ПЛАТФОРМА.СЛОИ", true}, {"Слой", "Слои", false},        {"abc", "abcd", false},
      {"", "", true},
      {"\u212Aey", "KEY", true},  // the Kelvin sign folds to a Latin letter of one byte
      {"Слой", "Слой.", false},
      {"\u1C80", "В", true},  // a rounded ve, written in three bytes, folds to the plain letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " / " << c.b;
    if (c.same) {
      EXPECT_EQ(TextHashNoCase{}(c.a), TextHashNoCase{}(c.b)) << c.a;
      EXPECT_EQ(TextShapeNoCase(c.a), TextShapeNoCase(c.b)) << c.a;
    }
  }
  // Every letter of the basic Cyrillic block and the letters around it: equal to its capital as
  // the case tables give it, hashed alike, and unequal to the next letter.
  for (char32_t letter = 0x3F0; letter < 0x490; ++letter) {
    const std::string small = FromCodePoints(std::u32string(1, letter));
    const std::string capital = UpperCase(small);
    const std::string next = FromCodePoints(std::u32string(1, letter + 1));
    EXPECT_TRUE(SameText(small, capital)) << small;
    EXPECT_EQ(TextHashNoCase{}(small), TextHashNoCase{}(capital)) << small;
    EXPECT_EQ(TextShapeNoCase(small + "ключ"), TextShapeNoCase(capital + "КЛЮЧ")) << small;
    EXPECT_EQ(CompareText(capital, small), 0) << small;
    if (LowerCase(next) != LowerCase(small)) {
      EXPECT_FALSE(SameText(capital, next)) << small;
    }
  }
  EXPECT_EQ(UpperCase("Бюджет-2024 ёж"), "БЮДЖЕТ-2024 ЁЖ");
  EXPECT_EQ(LowerCase("УРМ Duvrel.EXE"), "урм duvrel.exe");
  EXPECT_LT(CompareText("абв", "АБГ"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_TRUE(StartsText("плат", "Платформа"));
  EXPECT_FALSE(StartsText("платформа.", "Платформа"));
  EXPECT_EQ(AfterText("$layer.", "$Layer.Сумма"), std::optional<std::string_view>("Сумма"));
  EXPECT_EQ(AfterText("ПЛАТФОРМА", "Платформа"), std::optional<std::string_view>(""));
  EXPECT_EQ(AfterText("платформа.", "Платформа"), std::nullopt);
  EXPECT_EQ(FindText("Платформа.Слои", "СЛОИ"), std::string("Платформа.").size());
  EXPECT_EQ(FindText("abc", "x"), std::string::npos);
}

// Comparison skips the bytes two texts share: where they part inside a character (the capital
// and small "л" share their first byte) or inside malformed bytes, the order stays that of the
// folded characters.
TEST(Text, OrderOfFoldedCharactersWhereTextsPartInsideACharacter) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"Сл", "СЛ", 0},
      {"Слоя", "СЛОЙ", 1},          // я after й
      {"СЛОЙ", "Слоя", -1},
      {"поле", "полЁ", -1},         // е before ё
      {"ёж", "Ёж", 0},
      {"аЯ", "ая", 0},
      {"аЯ", "аа", 1},
      {"аб", "аБв", -1},
      {"a\xd0", "a\xd0\xbb", 1},  // a lone lead byte reads as itself, after the letters
      {"a\xd0", "A\xd0", 0},
      {"x\x80\x81", "X\x80\x82", -1},  // stray continuation bytes read as themselves
      {"\xd0\xbb\x80", "\xd0\x9b\x80", 0},
      {"Поле\xd0", "ПОЛЕ\xd0\x80", 1},
  };
  for (const auto& c : cases) {
    const int order = CompareText(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(SameText(c.a, c.b), c.order == 0) << c.a << " / " << c.b;
    EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.order == 0) << c.a << " / " << c.b;
    if (c.order == 0) {
      EXPECT_EQ(TextHashNoCase{}(c.a), TextHashNoCase{}(c.b)) << c.a;
      EXPECT_EQ(TextShapeNoCase(c.a), TextShapeNoCase(c.b)) << c.a;
    }
  }
  EXPECT_EQ(FoldCase("АбC\xffДz\xd0"), "абc\xffдz\xd0");
  EXPECT_EQ(FoldCase("ЁЖИК Ѐ Џ Ъ Яя ӁZ"), "ёжик ѐ џ ъ яя ӂz");
  for (char32_t letter = 0x3F0; letter < 0x490; ++letter) {
    const std::string small = FromCodePoints(std::u32string(1, letter));
    EXPECT_EQ(FoldCase(UpperCase(small) + "Q"), FoldCase(small + "q")) << small;
  }
}

TEST(Text, ReplaceTextAllIgnoresCaseKeepsOtherBytesAndStaysLinear) {
  std::string text = "Сумма + сУММА\xff + СУММ";
  ReplaceTextAll(text, "сумма", "Итог");
  EXPECT_EQ(text, "Итог + Итог\xff + СУММ") << "a malformed byte between matches is kept as it was";
  text = "abc";
  ReplaceTextAll(text, "", "x");
  EXPECT_EQ(text, "abc");

  // Each match used to fold the whole rest of the text: 200,000 matches took minutes.
  std::string many;
  for (int i = 0; i < 200000; ++i) many += "Поле+";
  ReplaceTextAll(many, "поле", "ф");
  EXPECT_EQ(many.size(), 200000u * std::string("ф+").size());
}

TEST(Text, CollationFollowsTheRussianAlphabetIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"ёж", "яма", -1},      // code points put "ё" after "я"
      {"Ёж", "жук", -1},      // "ё" right after "е"
      {"ёлка", "ель", -1},    // "ё" reads as "е" first
      {"ель", "ёль", -1},     // and only then counts
      {"АБВ", "абв", 0},      // case does not count
      {"Яблоко", "арбуз", 1},
      {"abc", "ABD", -1},
      {"", "а", -1},
  };
  for (const auto& c : cases) {
    const int order = CollateText(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
  }
}

TEST(Text, CaseInsensitiveMapsFindAnySpelling) {
  std::unordered_map<std::string, int, TextHashNoCase, TextEqualNoCase> fields{{"Наименование", 1}};
  EXPECT_EQ(fields.count("НАИМЕНОВАНИЕ"), 1u);
}

// Names whose case variants take other bytes ("ſ" and "s", the Kelvin sign and "k") or letters
// from both alphabets: each is found by any spelling while it is held, also after other names
// were erased or the map cleared, and not after it is gone.
TEST(NoCaseNameMap, FindsEveryNameInAnySpellingWhileItIsHeld) {
  TNoCaseNameMap<int> map;
  EXPECT_EQ(map.Find("ID"), nullptr) << "an empty map holds nothing";
  map["ſтатус"] = 1;
  map["\u212Aод"] = 2;
  map["Наименование"] = 3;
  map["ID"] = 4;
  const struct {
    const char* spelling;
    int value;  // 0: not held
  } before[] = {{"Sтатус", 1}, {"ſТАТУС", 1}, {"kод", 2}, {"KОД", 2}, {"НАИМЕНОВАНИЕ", 3}, {"id", 4},
                {"Sтату", 0},  {"код", 0},    {"I", 0},   {"", 0}};
  for (const auto& c : before) {
    const int* found = map.Find(c.spelling);
    EXPECT_EQ(found ? *found : 0, c.value) << c.spelling;
  }
  map.Erase("kОД");
  EXPECT_EQ(map.Find("\u212Aод"), nullptr);
  EXPECT_EQ(*map.Find("наименование"), 3);
  EXPECT_EQ(*map.Find("sТАТУС"), 1) << "the rest is found after an erasure";
  map.Clear();
  EXPECT_EQ(map.Find("ſтатус"), nullptr);
  map["Sтатус"] = 6;
  EXPECT_EQ(*map.Find("ſтатус"), 6);
}

// A copy answers from its own entries: the original may change or go.
TEST(NoCaseNameMap, ACopyKeepsItsOwnEntries) {
  auto original = std::make_unique<TNoCaseNameMap<int>>();
  (*original)["Сумма"] = 1;
  TNoCaseNameMap<int> copy(*original);
  TNoCaseNameMap<int> assigned;
  assigned["Лишнее"] = 9;
  assigned = *original;
  (*original)["Сумма"] = 2;
  original.reset();
  for (TNoCaseNameMap<int>* map : {&copy, &assigned}) {
    EXPECT_EQ(*map->Find("Сумма"), 1);
    EXPECT_EQ(*map->Find("СУММА"), 1);
    (*map)["Сумма"] = 3;
    EXPECT_EQ(*map->Find("сумма"), 3) << "the exact spelling and any other reach one entry";
  }
  EXPECT_EQ(assigned.Find("Лишнее"), nullptr);
  TNoCaseNameMap<int> moved(std::move(copy));
  EXPECT_EQ(*moved.Find("Сумма"), 3);
}

TEST(Text, MalformedUtf8SurvivesCaseMapping) {
  const std::string bad = "a\xff\xfe" "b";
  EXPECT_EQ(UpperCase(bad), "A\xff\xfe" "B");
  EXPECT_TRUE(SameText(bad, "A\xff\xfe" "B"));
}

TEST(Text, Cp1251RoundTrip) {
  const std::string text = "Бюджет №1";
  const std::string cp = Utf8ToCp1251(text);
  EXPECT_EQ(cp.size(), 9u);
  EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC1);
  EXPECT_EQ(Cp1251ToUtf8(cp), text);
}

TEST(Text, SplitAndTrim) {
  EXPECT_EQ(SplitText("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Trim("  x y \r\n"), "x y");
}

TEST(Text, CountsCharactersNotBytes) {
  EXPECT_EQ(CharacterCount(""), 0u);
  EXPECT_EQ(CharacterCount("abc"), 3u);
  EXPECT_EQ(CharacterCount("Счёт"), 4u);
  EXPECT_EQ(CharacterCount("a€𝄞"), 3u);
  // Longer texts are counted a word at a time: characters split across words, and malformed
  // bytes (each lead or stray byte counts as one, a stray continuation byte as none).
  EXPECT_EQ(CharacterCount("Планирование.ПлановыйГод1"), 25u);
  EXPECT_EQ(CharacterCount("abcdefgСчёт€𝄞xyz"), 16u);
  EXPECT_EQ(CharacterCount("\xd0\xd0\xd0\xd0\xd0\xd0\xd0\xd0\x80\x80" "abc"), 11u);
  EXPECT_EQ(CharacterCount(std::string(19, '\x80')), 0u);
  std::string slid;
  for (int i = 0; i < 9; ++i) {
    slid += "я";
    EXPECT_EQ(CharacterCount("x" + slid), static_cast<size_t>(i + 2)) << i;
  }
}

TEST(BaseExceptions, CarrySenderMessageMethodAndCode) {
  const EIllegalArgumentException e("TLayer", "Неверный аргумент", "Open");
  EXPECT_EQ(e.Sender(), "TLayer");
  EXPECT_EQ(e.Message(), "Неверный аргумент");
  EXPECT_EQ(e.MethodName(), "Open");
  EXPECT_EQ(e.Code(), E_INVALIDARG);
  EXPECT_EQ(ComBoundary([] { throw ENotImplemented("X", "нет"); }), E_NOTIMPL);
  EXPECT_EQ(ComBoundary([] { throw EIndexOutOfBoundsException("X", "вне"); }), DISP_E_BADINDEX);
  const EClassNotSupported c("Платформа.Нет");
  EXPECT_STREQ(c.what(), "Класс \"Платформа.Нет\" не поддерживается");
  EXPECT_EQ(c.Code(), CLASS_E_CLASSNOTAVAILABLE);
}
