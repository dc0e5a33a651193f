// Moving a layer's stored rows on a throw-away database: the statements a move builds, and what
// they leave in the tables, one case per kind of change.

#include <gmock/gmock.h>

#include "devtools/designer/uFieldColumnMaps.h"
#include "devtools/designer/uLayerDataTransfer.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// "Тест.Расходы" (500) keeps its rows in the shared LayerData beside a row of layer 600;
// "Тест.Свой" (510) has the table T_SRC of its own. T_DST is a table of its own to move into.
// Row 1 of "Тест.Расходы" holds a name of 60 characters: 50 "X" then 10 "Y".
constexpr const char* kFixture = R"(
CREATE TABLE T_SRC (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), CODE VARCHAR(40));
CREATE TABLE T_DST (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), FULLNAME VARCHAR(200), A1 VARCHAR(100), A2 VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Расходы', 'LayerData', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (501, 500, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (502, 500, 'Имя', 'STRFIELD10', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (503, 500, 'Код', 'STRFIELD11', 3, 2, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (504, 500, 'Файл', 'BLOB1', 17, 2, 3);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (1, 500, 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXYYYYYYYYYY', 'К1');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (2, 500, 'Бета', NULL);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (3, 600, 'Чужой', 'К3');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (510, 'Свой', 'T_SRC', 'Тест.Свой');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (511, 510, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (512, 510, 'Имя', 'NAME,CODE', 3, 2, 1, 100);
INSERT INTO T_SRC (ID, NAME, CODE) VALUES (11, 'Первый', '-1');
INSERT INTO T_SRC (ID, NAME, CODE) VALUES (12, NULL, '-2');
INSERT INTO T_SRC (ID, NAME, CODE) VALUES (13, 'Третий', NULL);
)";

// Each entry reads id, name, role, type, size, column list: {1, "Имя", 2, 3, 100, "A"} is field 1
// with role 2, type 3 and size 100, stored in column A. Two or more columns stand in the list with
// commas, as "B,C".
TTransferFields Fields(std::initializer_list<TTransferField> fields) { return fields; }

// The statements, pinned: each case is a move and the text it must build.
struct TStatementCase {
  // Printed when the texts differ, since the statement alone doesn't tell which rule was broken.
  const char* name;
  // Holds the built text by value: the builders run while the table of cases is being filled,
  // before the first comparison.
  std::string actual;
  const char* expected;
};

// Needs no database, as the builders return plain text. Mind the order of arguments, which is new
// before old: FieldMoveStatement takes the table, the layer, the new fields, the old fields and
// the flag that clears old columns; TableMoveStatement takes the new table before the old one.
TEST(LayerDataTransferStatements, EveryKindOfMoveBuildsItsText) {
  // Serves as the old state in most field moves. In the join case it stands on the new side, so
  // there A is the column being filled from B and C.
  const TTransferFields oneColumn = Fields({{1, "Имя", 2, 3, 100, "A"}});
  // A split divides the new size by the number of columns: 100 over B and C gives pieces of 50,
  // starting at 1 and 51. An old size of 40 fits in the first piece, so C gets no assignment. In a
  // table move each source column is wrapped in COALESCE, so that one NULL part doesn't turn the
  // joined value into NULL.
  const TStatementCase cases[] = {
      {"field move on a shared table", FieldMoveStatement("LayerData", 7, Fields({{1, "Имя", 2, 3, 100, "B"}}), oneColumn, false),
       "/*Перенос данных между полями БД*/\nUPDATE LayerData SET B=A WHERE LayerRef=7"},
      {"field move clearing the old column",
       FieldMoveStatement("LayerData", 7, Fields({{1, "Имя", 2, 3, 100, "B"}}), oneColumn, true),
       "/*Перенос данных между полями БД*/\nUPDATE LayerData SET B=A,A=NULL WHERE LayerRef=7"},
      {"an old column another field still begins with is not cleared",
       FieldMoveStatement("LayerData", 7, Fields({{1, "Имя", 2, 3, 100, "B"}, {2, "Код", 2, 3, 10, "A"}}),
                          Fields({{1, "Имя", 2, 3, 100, "A"}, {2, "Код", 2, 3, 10, "A"}}), true),
       "/*Перенос данных между полями БД*/\nUPDATE LayerData SET B=A WHERE LayerRef=7"},
      {"a table of its own takes no LayerRef condition",
       FieldMoveStatement("T1", 7, Fields({{1, "Имя", 2, 3, 100, "B"}}), oneColumn, false),
       "/*Перенос данных между полями БД*/\nUPDATE T1 SET B=A"},
      {"one column split in two, sizes 100 and 100",
       FieldMoveStatement("T1", 7, Fields({{1, "Имя", 2, 3, 100, "B,C"}}), oneColumn, false),
       "/*Перенос данных между полями БД*/\nUPDATE T1 SET B=SUBSTR(A,1,50),C=SUBSTR(A,51,50)"},
      {"one column split in two from an old size of 40",
       FieldMoveStatement("T1", 7, Fields({{1, "Имя", 2, 3, 100, "B,C"}}), Fields({{1, "Имя", 2, 3, 40, "A"}}), false),
       "/*Перенос данных между полями БД*/\nUPDATE T1 SET B=SUBSTR(A,1,50)"},
      {"sizes unknown share out 255 characters per column",
       FieldMoveStatement("T1", 7, Fields({{1, "Имя", 2, 3, 0, "B,C"}}), Fields({{1, "Имя", 2, 3, 0, "A"}}), false),
       "/*Перенос данных между полями БД*/\nUPDATE T1 SET B=SUBSTR(A,1,255)"},
      {"two columns joined in a field move", FieldMoveStatement("T1", 7, oneColumn, Fields({{1, "Имя", 2, 3, 100, "B,C"}}), false),
       "/*Перенос данных между полями БД*/\nUPDATE T1 SET A=B||C"},
      {"a BLOB list is never moved", FieldMoveStatement("T1", 7, Fields({{1, "Имя", 2, 3, 100, "BLOB1"}}), oneColumn, true), ""},
      {"an unchanged field builds nothing", FieldMoveStatement("T1", 7, oneColumn, oneColumn, true), ""},
      {"table move, two columns joined",
       TableMoveStatement("T2", "T1", 7, Fields({{1, "Имя", 2, 3, 100, "C"}}), Fields({{1, "Имя", 2, 3, 100, "A,B"}})),
       "/*Перенос данных между таблицами БД*/\nINSERT INTO T2 (C) \n\r SELECT COALESCE(A,'')||COALESCE(B,'') FROM T1"},
      {"table move, one column split",
       TableMoveStatement("T2", "LayerData", 7, Fields({{1, "Имя", 2, 3, 100, "B,C"}}), oneColumn),
       "/*Перенос данных между таблицами БД*/\nINSERT INTO T2 (B,C) \n\r SELECT SUBSTR(COALESCE(A,''),1,50),"
       "SUBSTR(COALESCE(A,''),51,50) FROM LayerData WHERE LayerRef=7"},
      {"rows moved into the shared table get their layer",
       TableMoveStatement("LayerData", "T1", 7, Fields({{0, "ID", 0, 1, 0, "ID"}, {1, "Имя", 2, 3, 100, "B"}}),
                          Fields({{0, "ID", 0, 1, 0, "ID"}, {1, "Имя", 2, 3, 100, "A"}})),
       "/*Перенос данных между таблицами БД*/\nINSERT INTO LayerData (ID,B,LayerRef) \n\r SELECT ID,A,7 FROM T1"},
      {"leftover check", LeftoverCheckStatement("T2", LayerIDQuery("LayerData", 7)),
       "/*Проверка очистки данных при прошлом переносе*/\nSELECT count(*) AS cnt FROM T2\nWHERE ID in (SELECT ID FROM "
       "LayerData WHERE LayerRef=7)"},
      {"deleted-row marks of a shared table", DelRecIndexesCleanupStatement("LayerData", 7),
       "/*Очистка DelRecIndexes*/\nDELETE FROM DelRecIndexes\n WHERE RECORDID in (SELECT ID FROM LayerData WHERE "
       "LayerRef=7)\n  AND TABLEID=174"},
      {"old rows of a table of its own", OldRowsDeleteStatement("T1", 7), "DELETE FROM T1"},
  };
  // A mismatch doesn't stop the loop, so one run reports each case that differs.
  for (const TStatementCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// Inside a map the columns of one field are joined by "+", because "," already parts one field
// from the next. The statements need the "," form, hence the conversions both ways.
TEST(LayerDataTransferStatements, MapsAndColumnListsKeepTheirForms) {
  // Spaces around names are trimmed and the empty item between the two commas is dropped, so no
  // empty column name gets into a map.
  EXPECT_EQ(ToPlusForm(" A , B,,C"), "A+B+C");
  EXPECT_EQ(ToCommaForm("A+B"), "A,B");
  // These samples fix the rule: "BLOB" followed by a number counts in either letter case and with
  // other columns after it, while "BLOBS" is an ordinary name.
  EXPECT_TRUE(IsBlobColumnList("BLOB1"));
  EXPECT_TRUE(IsBlobColumnList("blob2,x"));
  EXPECT_FALSE(IsBlobColumnList("BLOBS"));
  // The space after the comma doesn't become part of the name "Код", and an item without "=" is
  // kept as a field with no columns instead of being dropped.
  const std::vector<TFieldMapItem> items = SplitFieldMap("Имя=A+B, Код=C,Пусто");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].columns, "A+B");
  EXPECT_EQ(items[1].field, "Код");
  EXPECT_EQ(items[2].columns, "");
  EXPECT_EQ(IndexOfMapItem({"Имя2=X", "Имя=A"}, "Имя"), 1) << "a name that only begins the same is another field";
  EXPECT_EQ(IndexOfMapItem({"Имя=A"}, "имя"), -1) << "case-sensitive";
}

// Each test gets a new object of this class and with it a freshly filled database, so tests may
// change rows and tables without cleaning up.
class LayerDataTransfer : public ::testing::Test {
 protected:
  // Reads on the test database's connection rather than through queries_, the manager that runs
  // the move.
  Variant Value(const std::string& sql) { return QueryValue(db_.Connection(), sql); }
  std::string Text(const std::string& sql) { return Value(sql).AsString(); }
  // An answer that is no integer becomes -1, which cannot be mistaken for a count of 0.
  int Count(const std::string& sql) { return Value(sql).AsInt32Or(-1); }

  // The whole state a failed move must leave as it was.
  std::string Snapshot() {
    std::string text;
    TStaticSet rows;
    // Covers both tables of a move, the descriptions of fields and layers, and the marks of
    // deleted rows. Each query sorts by ID, because without an order the server may return the
    // same rows differently and two equal states would compare as different.
    for (const char* sql : {"select ID, LayerRef, STRFIELD10, STRFIELD11, STRFIELD12 from LayerData order by ID",
                            "select ID, NAME, FULLNAME from T_DST order by ID", "select ID, DBName, FieldSize from LayerFields order by ID",
                            "select ID, TableName, Name from Layers order by ID", "select ID, RecordID from DelRecIndexes order by ID"}) {
      TStaticSet set;
      // Goes through queries_, the same manager that ran the move, so a change left standing there
      // would show in the text.
      queries_->FetchInto(sql, {}, set);
      for (set.First(); !set.Eof(); set.Next()) {
        // The "|" after each value keeps neighbours apart: "1" and "23" must not read the same as
        // "12" and "3".
        for (int i = 0; i < set.FieldCount(); ++i) text += set.Fields(i).AsString() + "|";
        text += "\n";
      }
    }
    return text;
  }

  // Must stay above queries_: members are initialised in the order of declaration, and queries_
  // takes its settings from db_.
  TestDatabase db_{kFixture};
  ComPtr<TQueryManager> queries_ = MakeCom<TQueryManager>(db_.Settings());
  // Answers questions from what a test has queued with Expect, so an answer must be queued before
  // the call that asks.
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
};

// Each case is one move on a fresh database and what the rows hold afterwards.
struct TMoveCase {
  const char* name;
  // Kept as a template: the loop copies it before adding a designer row.
  TTransferRequest request;
  std::vector<std::pair<std::string, std::string>> expected;  // statement, first value as text
  // 0 means that no designer rows are passed. The case that uses it gives 503, the field "Код",
  // whose stored size is 40.
  int resizedField = 0;  // a designer row giving the field a new size of 100
};

// Reads the tables after each move instead of comparing statement texts. Row 3, of layer 600,
// shares LayerData with the layer being moved and shows whether the LayerRef condition held.
TEST_F(LayerDataTransfer, MovesTheRowsEachKindOfChangeAsks) {
  // An empty newTable asks for a move between columns of the old table. The maps name the columns
  // by field, "Имя=STRFIELD10", with "+" between several.
  const auto request = [](const char* alias, const char* newTable, const char* oldTable, const char* oldMap,
                          const char* newMap, bool deleteOld) {
    TTransferRequest r;
    r.alias = alias;
    r.newTable = newTable;
    r.oldTable = oldTable;
    r.oldMap = oldMap;
    r.newMap = newMap;
    r.deleteOld = deleteOld;
    // The cases pass no dialog service, so the request has to say that nothing may be asked.
    r.noQuestions = true;
    return r;
  };
  // Values to trace: row 1 has 60 characters, so a split into pieces of 50 puts the 50 "X" in
  // STRFIELD12 and the 10 "Y" in STRFIELD13. In the join, row 11 gives "Первый" and "-1", row 12
  // has no name and keeps "-2", and row 13 has no code and keeps "Третий".
  const std::vector<TMoveCase> cases = {
      {"field move A to B on a shared table keeps A",
       request("Тест.Расходы", "", "LayerData", "Имя=STRFIELD10", "Имя=STRFIELD12", false),
       {{"select STRFIELD12 from LayerData where ID=2", "Бета"},
        {"select STRFIELD10 from LayerData where ID=2", "Бета"},
        {"select coalesce(STRFIELD12, 'пусто') from LayerData where ID=3", "пусто"}}},
      {"field move with the delete flag clears A of the layer's rows only",
       request("Тест.Расходы", "", "LayerData", "Имя=STRFIELD10", "Имя=STRFIELD12", true),
       {{"select STRFIELD12 from LayerData where ID=2", "Бета"},
        {"select coalesce(STRFIELD10, 'пусто') from LayerData where ID=2", "пусто"},
        {"select STRFIELD10 from LayerData where ID=3", "Чужой"}}},
      {"one column split in two, sizes 100 and 100",
       request("Тест.Расходы", "", "LayerData", "Имя=STRFIELD10", "Имя=STRFIELD12+STRFIELD13", false),
       {{"select char_length(STRFIELD12) from LayerData where ID=1", "50"},
        {"select STRFIELD13 from LayerData where ID=1", "YYYYYYYYYY"}}},
      {"one column split in two from an old size of 40: only the first takes a piece",
       request("Тест.Расходы", "", "LayerData", "Код=STRFIELD11", "Код=STRFIELD12+STRFIELD13", false),
       {{"select STRFIELD12 from LayerData where ID=1", "К1"},
        {"select coalesce(STRFIELD13, 'пусто') from LayerData where ID=1", "пусто"}},
       503},
      {"a field only the maps name (set up by a descriptor's field task) moves too",
       request("Тест.Расходы", "", "LayerData", "Задача=STRFIELD11", "Задача=STRFIELD12", false),
       {{"select STRFIELD12 from LayerData where ID=1", "К1"},
        {"select coalesce(STRFIELD12, 'пусто') from LayerData where ID=3", "пусто"}}},
      {"two columns joined in a table move",
       request("Тест.Свой", "T_DST", "T_SRC", "Имя=NAME+CODE", "Имя=FULLNAME", false),
       {{"select FULLNAME from T_DST where ID=11", "Первый-1"},
        {"select FULLNAME from T_DST where ID=12", "-2"},
        {"select FULLNAME from T_DST where ID=13", "Третий"},
        {"select count(*) from T_SRC", "3"}}},
      {"a table of its own moves all its rows into the shared table, and the old rows go",
       request("Тест.Свой", "LayerData", "T_SRC", "Имя=NAME+CODE", "Имя=STRFIELD15", true),
       {{"select count(*) from LayerData where LayerRef=510", "3"},
        {"select STRFIELD15 from LayerData where ID=11", "Первый-1"},
        {"select count(*) from T_SRC", "0"}}},
  };
  for (const TMoveCase& c : cases) {
    // Used here in place of the fixture's db_: the cases write to the same rows, and a second move
    // on one database would meet what the first one left.
    TestDatabase db{kFixture};
    auto queries = MakeCom<TQueryManager>(db.Settings());
    // Declared outside the "if" because the request keeps a pointer to it, which must stay valid
    // until TransferLayerData returns.
    TStaticSet designer;
    TTransferRequest r = c.request;
    if (c.resizedField) {
      // The columns are declared before Open, and the row is then added as a designer would hold
      // it after an edit.
      designer.AddField("ID", FieldType::Integer);
      designer.AddField("ИмяПоля", FieldType::String, 100);
      designer.AddField("РольПоля", FieldType::Integer);
      designer.AddField("ТипПоля", FieldType::Integer);
      designer.AddField("РазмерПоля", FieldType::Integer);
      designer.Open();
      designer.Append();
      designer.FieldByName("ID").SetAsInteger(c.resizedField);
      designer.FieldByName("ИмяПоля").SetAsString("Код");
      designer.FieldByName("РольПоля").SetAsInteger(2);
      designer.FieldByName("ТипПоля").SetAsInteger(3);
      // Field 503 now has a new size of 100 against the stored 40. Two columns take 50 each, the
      // first one covers the whole old value, and STRFIELD13 stays empty.
      designer.FieldByName("РазмерПоля").SetAsInteger(100);
      designer.Post();
      r.designerRows = &designer;
    }
    // A failed move ends the whole test, since its rows would say nothing; the checks on the next
    // line go on after a mismatch.
    ASSERT_TRUE(TransferLayerData(*queries, nullptr, r)) << c.name;
    for (const auto& [sql, value] : c.expected) EXPECT_EQ(QueryValue(db.Connection(), sql).AsString(), value) << c.name << ": " << sql;
  }
}

// Makes the move fail late, when it clears the marks of deleted rows, so that there is earlier
// work to undo. The row left in T_DST has the ID of the layer's row 1, which is what the leftover
// check looks for.
TEST_F(LayerDataTransfer, AFailureInTheFourthStatementLeavesEverythingAsItWas) {
  // A former move left row 1 in T_DST; a mark of a deleted row refuses to go.
  queries_->Execute("insert into T_DST (ID, NAME) values (1, 'осталось')", {});
  // Both values matter: the clean-up deletes marks whose RecordID is a row of the layer and whose
  // TableID is 174. With another value no row would be deleted and the trigger would not fire.
  queries_->Execute("insert into DelRecIndexes (RecordID, TableID) values (1, 174)", {});
  // The exception has to exist before the trigger that names it can be created.
  queries_->Execute("create exception E_REFUSED 'отказ'", {});
  queries_->Execute("create trigger DelRecIndexes_BD for DelRecIndexes before delete as begin exception E_REFUSED; end", {});
  // Taken after the preparations and before the bracket opens, so the leftover row and the mark
  // belong to the state that must come back.
  const std::string before = Snapshot();

  // The designer's save: the description changes and the rows move in one bracket.
  queries_->BeginUpdates();
  queries_->Execute("update Layers set Name = 'Расходы (новые)' where ID = 500", {});
  queries_->Execute("update LayerFields set FieldSize = 200 where ID = 502", {});
  dialogs_->Expect(dbYes, "Старые данные", "прошлого переноса");
  // The request carries this statement along with the move. It sets the column of field 502 to
  // NAME, in step with "Имя=NAME" in the new map, and the snapshot reads DBName, so a lasting
  // change would be seen.
  TStatementQueue queue{{"update LayerFields set DBName = ? where ID = ?", {Variant("NAME"), Variant(502)}}};
  TTransferRequest r;
  r.alias = "Тест.Расходы";
  r.newTable = "T_DST";
  r.oldTable = "LayerData";
  // Without this flag the old rows and their marks would have no reason to go, and the trigger is
  // what makes the move fail.
  r.deleteOld = true;
  r.oldMap = "Имя=STRFIELD10,Код=STRFIELD11";
  r.newMap = "Имя=NAME,Код=A1";
  r.queue = &queue;
  // The error reaches the caller as an exception; it is not turned into a false result.
  EXPECT_THROW(TransferLayerData(*queries_, dialogs_.Get(), r), std::exception);
  EXPECT_FALSE(queries_->EndUpdates()) << "the save's bracket is undone with the move";
  EXPECT_EQ(Snapshot(), before);
  // Shows that the question about old rows was really asked, so the failure came after that point
  // and not before it.
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

// The two answers differ for the caller: No returns true with the rows unmoved, while Cancel
// throws. Row 2 in T_DST shares its ID with a row of the layer and so brings up the question.
TEST_F(LayerDataTransfer, LeftoverRowsAnsweredNoMoveNothingAndCancelStopsTheSave) {
  queries_->Execute("insert into T_DST (ID, NAME) values (2, 'осталось')", {});
  const std::string before = Snapshot();
  TTransferRequest r;
  r.alias = "Тест.Расходы";
  r.newTable = "T_DST";
  r.oldTable = "LayerData";
  r.deleteOld = true;
  r.oldMap = "Имя=STRFIELD10,Код=STRFIELD11";
  r.newMap = "Имя=NAME,Код=A1";
  dialogs_->Expect(dbNo, "Старые данные", "");
  EXPECT_TRUE(TransferLayerData(*queries_, dialogs_.Get(), r));
  EXPECT_EQ(Snapshot(), before);
  dialogs_->Expect(dbCancel, "Старые данные", "");
  // Written out instead of EXPECT_THROW because the text of the exception is checked too.
  try {
    TransferLayerData(*queries_, dialogs_.Get(), r);
    ADD_FAILURE() << "Cancel must stop the save";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Изменение описания слоёв отменено");
  }
  // Compared with the same snapshot as after No, so neither answer may leave a trace.
  EXPECT_EQ(Snapshot(), before);
}

// Table and column names become part of the statement text and cannot be bound as parameters, so
// each has to be a name the database knows. A plain misspelling is refused with the same exception
// as a text holding a second statement.
TEST_F(LayerDataTransfer, HostileNamesAreRefusedBeforeAnyStatementRuns) {
  const std::string before = Snapshot();
  // One side of each pair is filled: a map with an empty table tests the column names, a table
  // with an empty map tests the table name.
  const struct {
    const char* newTable;
    const char* newMap;
  } cases[] = {{"", "Имя=x\"; drop table LayerData"},
               {"", "Имя=STRFIELD10);delete from LayerData--"},
               {"", "Имя=NOSUCHCOLUMN"},
               {"T_DST; drop table LayerData", ""},
               {"NO_SUCH_TABLE", ""}};
  for (const auto& c : cases) {
    TTransferRequest r;
    r.alias = "Тест.Расходы";
    r.newTable = c.newTable;
    r.oldTable = "LayerData";
    // The old map is given when the new one is, so in the table cases the table name is the thing
    // left to refuse.
    r.oldMap = *c.newMap ? "Имя=STRFIELD10" : "";
    r.newMap = c.newMap;
    r.noQuestions = true;
    // Asks for the old data to go as well, so a move that did run would alter the snapshot.
    r.deleteOld = true;
    EXPECT_THROW(TransferLayerData(*queries_, nullptr, r), EUnknownTableName) << c.newTable << c.newMap;
  }
  EXPECT_EQ(Snapshot(), before);
  // Firebird keeps unquoted names in upper case in its system tables, so the name must be written
  // that way here.
  EXPECT_EQ(Count("select count(*) from rdb$relations where rdb$relation_name = 'LAYERDATA'"), 1);
}

// In LayerData the rows are counted by layer, while T_SRC has no LayerRef and counts as a whole.
// Layer 700 thus has no data although LayerData isn't empty, and T_DST answers false because it
// holds no rows.
TEST_F(LayerDataTransfer, LayerHasDataCountsTheLayersRowsAndWarnsOnAFailingCount) {
  EXPECT_TRUE(LayerHasData(*queries_, 500, "LayerData", "Тест.Расходы"));
  EXPECT_FALSE(LayerHasData(*queries_, 700, "LayerData", "Тест.Пустой"));
  EXPECT_TRUE(LayerHasData(*queries_, 510, "T_SRC", "Тест.Свой"));
  EXPECT_FALSE(LayerHasData(*queries_, 500, "T_DST", "Тест.Расходы"));
  // A blank name and "calcdata" give false as well, not an exception.
  EXPECT_FALSE(LayerHasData(*queries_, 500, " ", "Тест.Расходы"));
  EXPECT_FALSE(LayerHasData(*queries_, 500, "calcdata", "Тест.Расходы"));
  EXPECT_FALSE(LayerHasData(*queries_, 500, "NO_SUCH_TABLE", "Тест.Расходы")) << "a failing count answers false";
}

// Columns are tried in the order of the table and the first that is free, of a fitting type and
// long enough wins. An empty result means that none fits.
TEST_F(LayerDataTransfer, SubstituteColumnsAreFreeCompatibleAndNeverTheSystemOnes) {
  // The first two are integers and stand ahead of INT1, so choosing INT1 proves that they were
  // passed over and not merely reached later.
  const std::vector<TTableColumn> columns = {{"UPDATEDRECORDINDEX", TColumnDataType::Integer, 0},
                                             {"PRODUCTREF", TColumnDataType::Integer, 0},
                                             {"SHORT", TColumnDataType::String, 10},
                                             {"INT1", TColumnDataType::Integer, 0},
                                             {"STR1", TColumnDataType::String, 100},
                                             {"STR2", TColumnDataType::String, 100},
                                             {"NOTE", TColumnDataType::Memo, 0}};
  const TTransferField number{1, "Число", 2, 1, 0, "X"};
  const TTransferField text{2, "Имя", 2, 3, 100, "Y"};
  EXPECT_EQ(FindSubstituteColumn(columns, number, {}, "", 1), "INT1");
  // The list of taken columns is compared without regard to letter case: "int1" takes INT1, and no
  // other integer column is left.
  EXPECT_EQ(FindSubstituteColumn(columns, number, {"int1"}, "", 1), "");
  EXPECT_EQ(FindSubstituteColumn(columns, text, {}, "", 1), "STR1") << "SHORT is too short";
  EXPECT_EQ(FindSubstituteColumn(columns, text, {"STR1"}, "", 1), "STR2");
  EXPECT_EQ(FindSubstituteColumn(columns, text, {}, "STR2", 1), "STR2") << "the preferred column first";
  // "N%" names no column and is matched as a pattern. NOTE fits it, and a memo column is accepted
  // for a text field.
  EXPECT_EQ(FindSubstituteColumn(columns, text, {}, "N%", 1), "NOTE") << "a preferred name not in the table is a pattern";
  // A field of 100 characters over 10 columns needs 10 in each, which is exactly the length of
  // SHORT.
  EXPECT_EQ(FindSubstituteColumn(columns, text, {}, "", 10), "SHORT") << "the size is shared among the columns";
}

}  // namespace
