// What the query managers of services read from the engine's SQL: kind and source, the where
// clause as a filter and as criteria, an UPDATE's values as an XML record.

#include <gmock/gmock.h>
#include <libxml/parser.h>

#include "engine/dataaccess/uServiceStatements.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Without the parser's recovery option a text that is not well formed gives no document, so a null
// pointer is the answer. The options also keep the parser off the network and its messages out of
// the test output.
bool WellFormed(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "record.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc) xmlFreeDoc(doc);
  return doc != nullptr;
}

}  // namespace

TEST(ServiceStatements, KindAndSourceOfAStatement) {
  // Keywords count in any case and across line breaks, and the alias after the source is dropped.
  // A select without a from keeps its kind but has an empty source.
  const struct {
    const char* sql;
    StatementKind kind;
    const char* source;
  } cases[] = {
      {"select ld.ID, ld.Name\r\nfrom Clients ld\r\nwhere ld.ID > 0", StatementKind::Select, "Clients"},
      {"SELECT *\nFROM\n\n  GetTable(a.b) ld", StatementKind::Select, "GetTable(a.b)"},
      {"update  Clients set Name = ? where ID = ?", StatementKind::Update, "Clients"},
      {"delete from Clients where ID = 1", StatementKind::Delete, "Clients"},
      {"Insert Into Clients (ID) values (1)", StatementKind::Insert, "Clients"},
      {"select 1", StatementKind::Select, ""},
      {"execute procedure P", StatementKind::Unknown, ""},
      {"", StatementKind::Unknown, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    const TStatementTarget target = AnalyzeStatement(c.sql);
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.source, c.source);
  }
}

TEST(ServiceStatements, TheWhereLineBecomesTheServicesFilter) {
  // "starting 'Ab'" turns into like 'Ab*' and "containing 'x'" into like '*x*'. The alias is
  // removed only where a name begins: ld.Gold.Rate becomes Gold.Rate, although "Gold." ends in the
  // same letters. A missing or unclosed literal must not raise.
  const struct {
    const char* sql;
    const char* filter;
  } cases[] = {
      {"select ld.Name\nfrom Clients ld\nwhere ld.Name starting 'Ab'", "Name like 'Ab*'"},
      {"select *\nfrom T ld\nwhere (ld.Name containing 'x') and (ld.Gold.Rate > 1)", "(Name like '*x*') and (Gold.Rate > 1)"},
      {"select *\nfrom T ld\nwhere (ld.Year = 2005)", "(Year = 2005)"},
      {"select *\nfrom T ld", ""},
      {"select *\nfrom T ld\nwhere ld.Name starting", "Name like"},
      {"select *\nfrom T ld\nwhere ld.Name containing '", "Name like '**'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(WhereToFilter(c.sql), c.filter);
  }
}

TEST(ServiceStatements, AFilterBecomesNamedCriteria) {
  // The "and" between conditions becomes a comma, while the one inside "between 1 and 3" belongs
  // to the range and gives 1-3.
  EXPECT_EQ(FilterToCriteria(WhereToFilter("select *\nfrom T ld\nwhere (ld.Year = 2005) and (ld.Month between 1 and 3)")),
            "Year=2005,Month=1-3");
  EXPECT_EQ(FilterToCriteria("Region = 'Юг'"), "Region='Юг'");
  EXPECT_EQ(FilterToCriteria(""), "");
}

TEST(ServiceStatements, LongAndDeeplyNestedWhereLinesStayLinear) {
  std::string sql = "select *\nfrom T ld\nwhere ";
  // Ten thousand open parentheses would exhaust the stack of a reader that recurses too heavily on
  // each, and the 100000 conditions, about 2.2 MB, would stall one that rescans the text. No time
  // is measured, so a slowdown shows only as a long run.
  for (int i = 0; i < 10000; ++i) sql += "(";
  sql += "ld.A = 1";
  for (int i = 0; i < 10000; ++i) sql += ")";
  for (int i = 0; i < 100000; ++i) sql += " and ld.B starting 'x'";
  const std::string filter = WhereToFilter(sql);
  EXPECT_THAT(filter, HasSubstr("B like 'x*'"));
  EXPECT_EQ(filter.find("ld."), std::string::npos);
  EXPECT_FALSE(FilterToCriteria(filter).empty());
}

TEST(ServiceStatements, AnUpdateBecomesAWellFormedXmlRecord) {
  // Values are trimmed, an empty one keeps its element, and names are compared without case, so
  // "p1" is a repeat of "P1" and the first value stays.
  EXPECT_EQ(BuildXmlRecord({{"P1", " 5 "}, {"P2", ""}, {"p1", "again"}}),
            "<?xml version=\"1.0\"?><Record><P1>5</P1><P2></P2></Record>");
  // The value holds "]]>", which may not stand unescaped in XML text, and the note holds tab and
  // line breaks, the control characters XML allows.
  const std::string markup = BuildXmlRecord({{"Name", "<b>\"Рога & копыта\"</b>]]>"}, {"Note", "a\tb\r\nc"}});
  EXPECT_TRUE(WellFormed(markup)) << markup;
  EXPECT_THAT(markup, HasSubstr("&lt;b&gt;\"Рога &amp; копыта\"&lt;/b&gt;]]&gt;"));
  EXPECT_EQ(BuildXmlRecord({}), "");
}

TEST(ServiceStatements, NamesAndValuesXmlCannotCarryAreRefused) {
  // In turn: no name, a leading digit, a space, markup, a namespace colon, a control character and
  // bytes that are not UTF-8.
  for (const char* name : {"", "1st", "a b", "a<b", "x:y", "ID\x01", "\xff\xfe"}) {
    SCOPED_TRACE(name);
    try {
      BuildXmlRecord({{name, "1"}});
      FAIL() << "no element can be named so";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.Message(), HasSubstr("Недопустимое имя параметра"));
    }
  }
  // XML 1.0 cannot carry the bell character even when escaped. In the second value the byte C3
  // calls for a continuation byte, and 28 is not one.
  for (const char* value : {"bell\x07", "\xc3\x28"}) {
    SCOPED_TRACE(value);
    EXPECT_THROW(BuildXmlRecord({{"V", value}}), EBaseException);
  }
}
