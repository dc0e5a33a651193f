/*
 * Checks the splitting of SQL scripts into statements and the running of whole scripts.
 * SplitSqlScript is tested on text alone, with no database; RunSqlScript runs against a
 * TestDatabase, and its effects are read back with separate queries. The scripts mix schema
 * changes with data, because an insert depends on the table created before it, and a failure must
 * undo the rows but not the committed schema.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

TEST(FbScript, SplitsOnTerminatorsOutsideStringsIdentifiersAndComments) {
  struct Case {
    const char* script;
    std::vector<std::string> statements;
  };
  // Statements come out without their terminator and surrounding blanks, and empty ones vanish. A
  // comment between statements is dropped, one inside a statement stays in its text. SET TERM
  // yields no statement of its own but changes the terminator for what follows, so the semicolons
  // in a trigger body do not split it. A literal that is never closed takes in the rest of the
  // script.
  const Case cases[] = {
      {"", {}},
      {" ;; \n ; ", {}},
      {"select 1 from Single; select 2 from Single;", {"select 1 from Single", "select 2 from Single"}},
      {"select 3 from Single", {"select 3 from Single"}},
      {"select ';' from Single; select 'it''s; here' from Single",
       {"select ';' from Single", "select 'it''s; here' from Single"}},
      {"select \"a;b\" from T;", {"select \"a;b\" from T"}},
      {"-- first; note\nselect 1 from Single; /* between; */ select 2 from Single;",
       {"select 1 from Single", "select 2 from Single"}},
      {"select 1 -- inside; stays\n from Single;", {"select 1 -- inside; stays\n from Single"}},
      {"select 1 /* ; */ from Single;", {"select 1 /* ; */ from Single"}},
      {"SET TERM ^ ;\ncreate trigger X for T before insert as begin new.A = 1; end^\nSET TERM ; ^\nselect 1 from Single;",
       {"create trigger X for T before insert as begin new.A = 1; end", "select 1 from Single"}},
      {"set term !! ;\nexecute block as begin; end!!\nset term ;!!", {"execute block as begin; end"}},
      {"SET TERM ^;\nexecute block as begin exit; end^", {"execute block as begin exit; end"}},
      {"select 'unterminated; from Single", {"select 'unterminated; from Single"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitSqlScript(c.script), c.statements) << c.script;
}

TEST(FbScript, RunsSchemaChangesAndDataInOrder) {
  TestDatabase db;
  // The trigger body needs SET TERM because it contains a semicolon, and the first inserted text
  // has one inside its literal.
  RunSqlScript(db.Connection(),
               "create table Items (ID integer not null primary key, Name varchar(40), Stamp integer);\n"
               "create generator G_Items;\n"
               "SET TERM ^ ;\n"
               "create trigger Items_BI for Items before insert as\n"
               "begin\n"
               "  new.Stamp = gen_id(G_Items, 1);\n"
               "end^\n"
               "SET TERM ; ^\n"
               "insert into Items (ID, Name) values (1, 'первый; с точкой с запятой');\n"
               "insert into Items (ID, Name) values (2, 'второй');\n");
  // The script never sets Stamp; 1 and 2 come from the trigger, so it was in place before both
  // inserts ran.
  EXPECT_EQ(QueryValue(db.Connection(), "select list(Stamp) from Items").AsString(), "1,2");
  EXPECT_EQ(QueryValue(db.Connection(), "select Name from Items where ID = 1").AsString(), "первый; с точкой с запятой");
}

TEST(FbScript, FailureNamesTheStatementAndUndoesItsTransaction) {
  TestDatabase db;
  try {
    // Statements are counted from 1, so the insert into Missing is the third. The row inserted by
    // the second shares its transaction and is lost with it.
    RunSqlScript(db.Connection(),
                 "create table A (X integer);\n"
                 "insert into A (X) values (1);\n"
                 "insert into Missing (X) values (1);\n"
                 "insert into A (X) values (2);\n");
    FAIL() << "the script ran into a missing table and went on";
  } catch (const EDatabaseError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Оператор 3 скрипта: insert into Missing"), std::string::npos) << message;
    EXPECT_NE(e.ServerText().find("MISSING"), std::string::npos) << message;
  }
  // The query itself would fail if table A had been rolled back too; a count of 0 therefore proves
  // both halves.
  EXPECT_EQ(QueryValue(db.Connection(), "select count(*) from A").AsInt64(), 0)
      << "the table was committed as a schema change, its rows were rolled back";
}
