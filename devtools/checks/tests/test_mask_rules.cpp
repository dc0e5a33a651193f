// The format string of masked values (parsing, rebuilding, its SQL expression), the rules that
// find and correct bad values, and the correction statements they give.

#include <gmock/gmock.h>

#include "devtools/checks/uMaskFormat.h"
#include "devtools/checks/uMaskRules.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;

namespace {

// Turns the outcome of a parse into text so that the cases can compare it. A string that parses
// gives "(no error)", which equals none of the messages expected below. Another exception type
// than EBaseException is not caught and fails the test.
std::string ParseError(const std::string& format) {
  try {
    ParseMaskFormat(format);
  } catch (const EBaseException& e) {
    return e.what();
  }
  return "(no error)";
}

// Positions count from the end of the value. For "3,'-',2,1" on "1234", position 3 is "2", then
// comes the literal, position 2 is "3" and position 1 is "4": "2-34", and the leading "1" is
// dropped. A position before the start of the value gives "0", so "7" becomes "0-07".
TEST(MaskFormat, RebuildsValuesByPositionsLiteralsAndPadding) {
  struct Case {
    const char* format;
    const char* value;
    const char* rebuilt;
  } cases[] = {
      {"3,'-',2,1", "1234", "2-34"},
      {"3,'-',2,1", "7", "0-07"},
      {"3 \"-\" 2 1", "1234", "2-34"},          // blanks separate too; a double quote also quotes
      {"2,1,.,1", "ab", "ab.b"},                // a bare literal is its first character
      {"\"LPAD 4 '9'\",4,3,2,1", "12", "9912"},  // padded before the positions are read
      {"\"RPAD 4 x\",4,3,2,1", "12", "12xx"},
      {"\"LPAD 3\",3,2,1", "1", "001"},          // the padding character defaults to "0"
      {"\"LPAD 2\",3,2,1", "1", "001"},          // shorter than a position: "0" there
      {"2,1", "Ёж", "Ёж"},                       // characters, not bytes
      {"12,1", "1", "01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseMaskFormat(c.format).Rebuild(c.value), c.rebuilt) << c.format << " on " << c.value;
}

// An empty element, an opened quote with nothing after it and a number too large to be a position
// share one message, which carries the element's number counted from 1.
TEST(MaskFormat, EachMalformedStringGivesItsMessage) {
  struct Case {
    const char* format;
    const char* message;
  } cases[] = {
      {"1,\"\",2", "Не задан 2 символ в строке форматирования маски"},
      {"1,,2", "Не задан 2 символ в строке форматирования маски"},
      {"1,2,'", "Не задан 3 символ в строке форматирования маски"},
      {"99999999999", "Не задан 1 символ в строке форматирования маски"},
      {"1,\"LPAD x\"", "Не определён номер разряда для дополнения значения. Элемент маски формата #1"},
      {"\"RPAD 0\",1", "В маске формата не задано число символов для дополнения значения"},
      {"\"LPAD 3 '\",1", "В маске формата задан нулевой символ для дополнения значения"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.format), c.message) << c.format;
}

TEST(MaskFormat, HostileStringsEndInAnErrorOrAShortFormat) {
  // Padding past what any column holds is refused, not allocated.
  EXPECT_THAT(ParseError("\"LPAD 999999999\",1"), ::testing::HasSubstr("Не определён номер разряда"));
  // Parsing stops at the first empty element, so a long run of commas costs no more than one.
  EXPECT_EQ(ParseError(std::string(100000, ',')), "Не задан 1 символ в строке форматирования маски");
  std::string long_;
  // Each element "1" gives the last character once, so the rebuilt size equals the number of
  // elements.
  for (int i = 0; i < 20000; ++i) long_ += "1,";
  EXPECT_EQ(ParseMaskFormat(long_).Rebuild("7").size(), 20000u);
}

TEST(MaskFormat, SqlExpressionRebuildsTheColumnAndQuotesLiterals) {
  // Position n becomes a start of length-(n-1), so 3 reads from length-2, and COALESCE supplies
  // the "0" that Rebuild gives for a missing position.
  EXPECT_EQ(ParseMaskFormat("3,'-',2,1").SqlExpression("STRFIELD01", "char_length"),
            "STRFIELD01 = COALESCE(SUBSTR(STRFIELD01,char_length(STRFIELD01)-2,1),'0') || '-' || "
            "COALESCE(SUBSTR(STRFIELD01,char_length(STRFIELD01)-1,1),'0') || "
            "COALESCE(SUBSTR(STRFIELD01,char_length(STRFIELD01)-0,1),'0')");
  // Padding wraps the column both inside SUBSTR and inside the length, because positions count
  // from the end of the padded text. The literal '''' is a single apostrophe with its quote
  // doubled.
  EXPECT_EQ(ParseMaskFormat("\"LPAD 3 '9'\",1,\"'''\"").SqlExpression("C", "length"),
            "C = COALESCE(SUBSTR(LPAD(C,3,'9'),length(LPAD(C,3,'9'))-0,1),'0') || ''''");
}

// Each value is classified first and corrected with the faults found, in the same order as the
// check does it. Faults are compared as a whole, so an additional fault fails a case too. For
// "12.5" with a minimum of 3, removing the point leaves the three digits "125".
TEST(MaskRules, FindAndCorrectBadValues) {
  struct Case {
    const char* name;
    int type, minimum, maximum;
    const char* format;
    const char* value;
    int faults;
    const char* corrected;
  } cases[] = {
      {"positive maximum keeps the last", 3, 0, 3, "", "123456", MaskFault::TooLong, "456"},
      {"negative maximum keeps the first", 3, 0, -3, "", "123456", MaskFault::TooLong, "123"},
      {"short value padded with zeros", 1, 5, 0, "", "12", MaskFault::TooShort, "12000"},
      {"point counted at the right length", 1, 3, 0, "", "12.5", MaskFault::HasPoint, "125"},
      {"point correction keeps digits and Cyrillic", 1, 0, 9, "", "Аб.c-1", MaskFault::HasPoint, "Аб1"},
      {"format rebuilds a value", 2, 0, 0, "3,'-',2,1", "1234", MaskFault::Misformatted, "2-34"},
      {"value the format keeps is good", 2, 0, 0, "2,1", "34", 0, "34"},
      // Both lengths set: no value is both shorter and longer, so only the length rules count.
      {"type 2 with both lengths", 2, 3, 5, "1,1,1", "12", MaskFault::TooShort, "12"},
      {"good value", 1, 2, 4, "", "123", 0, "123"},
  };
  for (const Case& c : cases) {
    TMaskRules rules;
    rules.conversionType = c.type;
    rules.minimum = c.minimum;
    rules.maximum = c.maximum;
    // An empty string in the table means no format; it is not passed to the parser.
    if (*c.format) rules.format = ParseMaskFormat(c.format);
    const int faults = ClassifyMaskValue(rules, c.value);
    EXPECT_EQ(faults, c.faults) << c.name;
    EXPECT_EQ(CorrectMaskValue(rules, faults, c.value), c.corrected) << c.name;
  }
}

// The mask has six characters but a length of 5, as its point is not counted. The two-character
// code must therefore come back with five characters; which ones they are is left open here.
TEST(MaskRules, ClassifierMaskReformatsAShortCode) {
  TMaskRules rules;
  rules.classifierMask = "999.99";
  rules.minimum = ClassifierMaskLength(rules.classifierMask);
  EXPECT_EQ(rules.minimum, 5);
  const int faults = ClassifyMaskValue(rules, "12");
  EXPECT_EQ(faults, MaskFault::TooShort);
  EXPECT_EQ(CorrectMaskValue(rules, faults, "12").size(), 5u);
}

// ElementsAre fixes the number and the order of the statements. Each one carries its own length
// condition, so rows that already fit the rule stay untouched.
TEST(MaskRules, CorrectionStatementsPerRule) {
  TMaskSqlTarget target{"LayerData", "STRFIELD01", 500, std::nullopt, "char_length"};
  const std::string where = " WHERE (STRFIELD01 is NOT NULL) AND (LayerRef=500)";
  TMaskRules rpad;
  rpad.conversionType = 1;
  rpad.minimum = 5;
  EXPECT_THAT(MaskCorrectionStatements(rpad, target),
              ::testing::ElementsAre("UPDATE LayerData SET STRFIELD01=RPAD(STRFIELD01,5,'0')" + where +
                                     " AND (char_length(STRFIELD01)<5)"));

  // Padding comes before cutting. The cut keeps the last four characters: for "123456" it starts
  // at 6-3=3 and gives "3456".
  TMaskRules lpadAndCut;
  lpadAndCut.minimum = 2;
  lpadAndCut.maximum = 4;
  // A layer version in the target adds a condition on it; without one the statement covers the
  // rows of the layer whatever their version.
  target.layerVersion = 3;
  const std::string versioned = where + " AND (LayerVersion=3)";
  EXPECT_THAT(MaskCorrectionStatements(lpadAndCut, target),
              ::testing::ElementsAre("UPDATE LayerData SET STRFIELD01=LPAD(STRFIELD01,2,'0')" + versioned +
                                         " AND (char_length(STRFIELD01)<2)",
                                     "UPDATE LayerData SET STRFIELD01=SUBSTR(STRFIELD01,char_length(STRFIELD01)-3,4)" +
                                         versioned + " AND (char_length(STRFIELD01)>4)"));

  // A negative maximum cuts from the first character on, while the condition compares with its
  // absolute value, 3.
  TMaskRules firstChars;
  firstChars.conversionType = 3;
  firstChars.maximum = -3;
  target.layerVersion.reset();
  EXPECT_THAT(MaskCorrectionStatements(firstChars, target),
              ::testing::ElementsAre("UPDATE LayerData SET STRFIELD01=SUBSTR(STRFIELD01,1,3)" + where +
                                     " AND (char_length(STRFIELD01)>3)"));

  // The format runs first and the cut after it. The rebuilt value has exactly two characters, so
  // the second statement finds none of the rows that the first one changed.
  TMaskRules format;
  format.conversionType = 2;
  format.format = ParseMaskFormat("2,1");
  format.maximum = 2;
  EXPECT_THAT(MaskCorrectionStatements(format, target),
              ::testing::ElementsAre(
                  "UPDATE LayerData SET STRFIELD01 = COALESCE(SUBSTR(STRFIELD01,char_length(STRFIELD01)-1,1),'0') || "
                  "COALESCE(SUBSTR(STRFIELD01,char_length(STRFIELD01)-0,1),'0')" +
                      where + " AND (char_length(STRFIELD01)>2)",
                  "UPDATE LayerData SET STRFIELD01=SUBSTR(STRFIELD01,char_length(STRFIELD01)-1,2)" + where +
                      " AND (char_length(STRFIELD01)>2)"));
}

}  // namespace
