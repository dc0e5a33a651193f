// Edit masks of text fields and classifier-code masks.

#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uClsMasks.h"
#include "platform/zelmar5/uEditMask.h"

using namespace mv;

namespace {

TEST(EditMask, PartsAndFormatting) {
  // The parts are split at semicolons: the mask itself, then whether literals are saved (0 means
  // no), then the blank character. Parts left out fall back to saved literals and an underscore,
  // as the next mask shows.
  const TEditMask zeros = ParseEditMask("!999;0;0");
  EXPECT_EQ(zeros.mask, U"!999");
  EXPECT_FALSE(zeros.saveLiterals);
  EXPECT_EQ(zeros.blank, U'0');
  const TEditMask plain = ParseEditMask("99.99");
  EXPECT_TRUE(plain.saveLiterals);
  EXPECT_EQ(plain.blank, U'_');
  EXPECT_FALSE(ParseEditMask("!99.999;0").saveLiterals);

  struct Case {
    const char* mask;
    const char* value;
    const char* shown;
  };
  // A leading "!" moves a short value to the right, so "12" under three digits gives " 12" instead
  // of "12 ". Unfilled places show as spaces even where the blank character is 0. With literals
  // not saved, "1234" takes its dot from the mask. With literals saved, the value brings its own.
  // Characters beyond the mask are dropped: "123456" becomes "123".
  const Case cases[] = {{"!999;0;0", "12", " 12"},      {"999;0;0", "12", "12 "},     {"!99.999;0", "1234", " 1.234"},
                        {"99.999;0", "12345", "12.345"}, {"99.999;1", "12.345", "12.345"}, {">LL;0", "ab", "AB"},
                        {"\\+999;0", "12", "+12 "},      {"999;0;0", "123456", "123"}, {"", "abc", ""}};
  for (const Case& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.shown) << c.mask << " / " << c.value;
}

TEST(ClsMasks, UnformattingCodes) {
  EXPECT_EQ(UnFormatClsStr("01.002", "99.999"), "01002");
  EXPECT_EQ(UnFormatClsStr("АБ-12", "!AA-99;0"), "АБ12");
  struct Case {
    const char* text;
    const char* mask;
    int64_t code;
  };
  const Case cases[] = {{"001.02.003.4", "999.99.999.9", 1020034}, {"1.2.3.4", "999.99.999.9", 1020034},
                        {"1.2", "999.99.999.9", 1020000},          {"12345", "99.999", 12345},
                        {"01.__5", "99.999", 1005},                {"", "99.999", 0}};
  for (const Case& c : cases) EXPECT_EQ(UnFormatCLS(c.text, c.mask), c.code) << c.text;
  // In turn: a letter in a digit group, a group wider than its two places, more groups than the
  // mask has, and a number beyond the 64-bit range.
  for (const char* bad : {"1a.2", "1234.5", "1.2.3", "9999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(UnFormatCLS(bad, "99.999"), EIllegalArgumentException);
  }
}

TEST(ClsMasks, FormattingCodes) {
  EXPECT_EQ(FormatCLS(1020034, "999.99.999.9", true), "001.02.003.4");
  EXPECT_EQ(FormatCLS(1020000, "99.99.99.99", true), "01.02.00.00");
  // With the last argument false, zero groups at the end are left off, but the first group stays
  // even for code 0, as the next check shows.
  EXPECT_EQ(FormatCLS(1020000, "99.99.99.99", false), "01.02");
  EXPECT_EQ(FormatCLS(0, "99.99", false), "00");
  EXPECT_THROW(FormatCLS(123456, "99.99", true), EIllegalArgumentException);
  EXPECT_THROW(FormatCLS(-5, "99.99", true), EIllegalArgumentException);
  // Text codes fill the mask from the left and get zeros on the right, so the lone 1 becomes 10.
  // Numeric codes are padded on the left instead.
  EXPECT_EQ(FormatClsStr("AB1", "AA.99.99", true), "AB.10.00");
  EXPECT_EQ(FormatClsStr("AB1", "AA.99.99", false), "AB.10");
  EXPECT_EQ(FormatClsStr("AB.12", "AA.99", true), "AB.12");
}

TEST(ClsMasks, PartsOfTypedCodes) {
  struct Count {
    const char* text;
    int count;
  };
  // Dots and leading blanks are not counted, but blanks between typed characters are: "  12 .3"
  // counts 1, 2, the inner blank and 3. Cyrillic letters count as one each, not by their bytes.
  for (const Count& c : {Count{"  12 .3", 4}, Count{"..АБ", 2}, Count{"", 0}, Count{"...", 0}, Count{"z 1", 3}})
    EXPECT_EQ(ClsCharCount(c.text), c.count) << c.text;
  // Only the blanks at the end, spaces or underscores, are replaced; dots stay in place, and a
  // blank with a typed character after it is kept, as in "1_2".
  EXPECT_EQ(UpLastNullsCls("12.__", "9"), "12.99");
  EXPECT_EQ(UpLastNullsCls("12  ", "9"), "1299");
  EXPECT_EQ(UpLastNullsCls("1_2", "9"), "1_2");
  EXPECT_EQ(ClsUpperText("12.  ", ""), "12.99");
  // The mask decides the filler, 9 at a digit place and the last letter of the alphabet at a
  // letter place, and the dots are dropped from the result.
  EXPECT_EQ(ClsUpperText("1 . ", "9A.A"), "1ЯЯ");
  EXPECT_EQ(ClsUpperText("12.3 ", "99.99"), "1239");
  // Long texts of blanks end without trouble.
  EXPECT_EQ(ClsUpperText(std::string(100000, ' '), "9").size(), 99999u + 1u);
}

TEST(ClsMasks, TypedIntegerCodeBounds) {
  struct Case {
    const char* text;
    int digits;
    int64_t low, high;
  };
  // Digits are counted from the first typed one to the end, blanks included. The low value reads
  // those blanks as 0 and the high value as 9, so " . 5.   " has four digits and spans 5000 to
  // 5999.
  const Case cases[] = {{"1.  .   ", 6, 100000, 199999},
                        {" .  .345", 3, 345, 345},
                        {"1.23.456", 6, 123456, 123456},
                        {"12.3_", 4, 1230, 1239},
                        {" . 5.   ", 4, 5000, 5999}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClsDigitCount(c.text), c.digits) << c.text;
    EXPECT_EQ(ClsLowValue(c.text), c.low) << c.text;
    EXPECT_EQ(ClsHighValue(c.text), c.high) << c.text;
  }
  EXPECT_EQ(ClsDigitCount(" . .  "), 0);
  EXPECT_EQ(PowerOfTen(0), 1);
  EXPECT_EQ(PowerOfTen(9), 1000000000);
  EXPECT_EQ(PowerOfTen(18), 1000000000000000000);
  // The second text has 19 digits and is refused although its value would still fit in 64 bits.
  for (const char* bad : {"", "1234567890123456789"}) {
    try {
      ClsLowValue(bad);
      ADD_FAILURE() << bad;
    } catch (const EIllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "Неверное значение классификатора");
    }
  }
}

TEST(ClsMasks, FiltersOfTypedCodes) {
  struct Case {
    const char* text;
    const char* mask;
    int type;
    const char* filter;
  };
  // Each unbroken run of typed characters gives one range over the code's last places, counted
  // from the start of the run. In "1. 2.3  " the 1 stands sixth from the end, giving mod 1000000,
  // and the run 23 starts fourth, giving mod 10000 between 2300 and 2399. A dot does not break a
  // run. For type 22 the mod is a number of characters and the bounds are quoted texts, the lower
  // one keeping its blanks.
  const Case cases[] = {
      {"1.  .345", "9.99.999", 6, "((Code mod 1000000) between 100000 and 199999) AND ((Code mod 1000) between 345 and 345)"},
      {"1.23.456", "9.99.999", 6, "(Code mod 1000000) between 123456 and 123456"},
      {"1. 2.3  ", "9.99.999", 6,
       "((Code mod 1000000) between 100000 and 199999) AND ((Code mod 10000) between 2300 and 2399)"},
      {"1. 2. 4 ", "9.99.999", 6,
       "((Code mod 1000000) between 100000 and 199999) AND ((Code mod 10000) between 2000 and 2999) AND "
       "((Code mod 100) between 40 and 49)"},
      {"А.1 ", "A.99", 22, "(Code mod 3) between 'А1 ' and 'А19'"},
      {"  .12", "AA.99", 22, "(Code mod 2) between '12' and '12'"},
      {"1.23.456", "9.99.999", 3, "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildClsFilter(c.text, c.mask, "Code", c.type), c.filter) << c.text;
  EXPECT_EQ(BuildClsFilter(" .  .   ", "9.99.999", "Code", 6), "");
}

TEST(ClsMasks, LongDates) {
  EXPECT_EQ(ConvertToLongDateEx(20240115), "15 января 2024 г.");
  EXPECT_EQ(ConvertToLongDateEx(20231231), "31 декабря 2023 г.");
  EXPECT_EQ(ConvertToLongDateEx(0), "");
  // Month 13 does not exist, and the answer is an empty text, not an exception.
  EXPECT_EQ(ConvertToLongDateEx(20241301), "");
}

}  // namespace

TEST(ClsMasks, LastCodesOfSubtrees) {
  struct Case {
    const char* mask;
    int64_t code;
    int64_t last;
  };
  const Case cases[] = {{"999.99.999.9", 1020000, 1029999},  // 001.02.000.0 .. 001.02.999.9
                        {"999.99.999.9", 1020034, 1020034},  // a leaf is its own subtree
                        {"999.99.999.9", 1000030, 1000039},  // an inner zero level stays
                        {"999.99.999.9", 0, 999999999},      {"99.99", 1200, 1299}};
  for (const Case& c : cases) EXPECT_EQ(UpLastNullsClsVal(c.mask, c.code), c.last) << c.mask << " " << c.code;
  EXPECT_THROW(UpLastNullsClsVal("99.99", 123456), EIllegalArgumentException);

  EXPECT_EQ(UpLastNullsClsStr("0102000", "99.99.999"), "0102999");
  EXPECT_EQ(UpLastNullsClsStr("01", "99.99.999"), "0199999") << "missing positions count as zeros";
  // Zeros at letter places are raised to the last letter of the alphabet, not to 9.
  EXPECT_EQ(UpLastNullsClsStr("АБ00", "AA.AA"), "АБЯЯ");
  EXPECT_EQ(UpLastNullsClsStr("0102999x", "99.99.999"), "0102999x") << "characters past the mask are kept";
  EXPECT_EQ(UpLastNullsClsStr("12", ""), "12");
}
