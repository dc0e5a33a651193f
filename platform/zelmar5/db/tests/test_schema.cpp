/*
 * Holds the database schema to what the rest of the system expects of it: its statements compile,
 * triggers fill in row IDs, audit columns and row versions, generators advance, and unique keys
 * refuse duplicates. Every test starts from a fresh TestDatabase, some of them seeded with rows
 * through its constructor. Changes go through Execute, which commits them, and QueryValue then
 * reads single values back over the connection. Steps inside a test build on one another, because
 * versions, counts and generator values carry over from the step before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {
// Runs one statement in a transaction of its own, so the change is committed by the time this
// returns. If the statement raises, End is not reached and the destroyed transaction rolls its
// open bracket back; that lets a test expect a refusal and go on with an unchanged table.
void Execute(const FbConnection& connection, const std::string& sql) {
  FbTransaction transaction(connection);
  transaction.Begin();
  FbStatement statement(transaction, sql);
  statement.Execute(transaction);
  transaction.End();
}
}  // namespace

// The statements the system runs against its own tables (parameters written as "?") must all
// compile against the schema: a missing or misspelt column fails here first.
TEST(Schema, StatementsOfTheSystemCompile) {
  TestDatabase db;
  FbTransaction transaction(db.Connection());
  // Preparing a statement needs an active transaction. Nothing is written in it, so it is simply
  // left open and goes with the object.
  transaction.Begin();
  const char* statements[] = {
      "select ID,Name,LayerType,TableName,ReadOnly,UseVersions,MacrosName,FacialAccCls,Alias,Version,IsMultiBudget "
      "from Layers where ID in (?)",
      "select ID, Upper(Alias) as Alias, Alias as TextAlias from Layers",
      "select ID,FieldName,DisplayLabel,DBName,FieldType,FieldRole,DefaultValue,ReadOnly,Required,Hidden,FieldSize,"
      "ClsName,EnumRef,HandlerName, LinkedField,LinkedName,AggregateFunc,Formula1,Formula2,FieldPosition,Width,"
      "ValidateValues,AGGREGATIONTYPE,NaturalKey,ClsStoredName, FIELDTYPEREF, Cast(Mask as VarChar(255)) Mask, "
      "Cast(1 as Integer) SaveIntoDB, RecordIndex, Cast(0 as Integer) EntityRef, "
      "Cast(null as varchar(2048)) RegExpress, Cast(0 as Integer) FieldFlags from LayerFields",
      "select lf.ID, lf.RECORDINDEX, lf.PROGINDEX, lf.FIELDNAME, lf.DISPLAYLABEL, lf.DBNAME, lf.FIELDTYPE, "
      "lf.FIELDROLE, lf.DEFAULTVALUE, lf.READONLY, lf.REQUIRED, lf.HIDDEN, lf.FIELDSIZE, lf.MASK, lf.CLSNAME, "
      "lf.CLSSTOREDNAME, lf.ENUMREF, lf.HANDLERNAME, lf.LINKEDFIELD, lf.LINKEDNAME, lf.AGGREGATEFUNC, lf.FORMULA1, "
      "lf.FORMULA2, lf.SENDERID, lf.SENDERRECORDID, lf.CREATEDATE, lf.CREATERUSER, lf.UPDATEDATE, lf.UPDATERUSER, "
      "llf.FieldName LinkedFieldName, es.Name EnumName, lf.FieldPosition, lf.Width, lf.ValidateValues, "
      "lf.AGGREGATIONTYPE, lf.NaturalKey from LAYERFIELDS lf left join LAYERFIELDS llf on (lf.LinkedField = llf.ID) "
      "left join Enums es on (lf.EnumRef = es.ID) where (lf.RecordIndex = ?) and (lf.ProgIndex = 602)",
      "select l.ID, l.NAME, l.LAYERTYPE, l.TABLENAME, l.READONLY, l.USEVERSIONS, l.MACROSNAME, l.FACIALACCCLS, "
      "l.SENDERID, l.SENDERRECORDID, l.CRYPTOSTATUS, l.CREATEDATE, l.CREATERUSER, l.UPDATEDATE, l.UPDATERUSER, "
      "l.Alias, l.Version, l.Note from LAYERS l",
      "select l.ID, l.NAME, l.LAYERTYPE, l.TABLENAME, l.READONLY, l.USEVERSIONS, l.MACROSNAME, l.FACIALACCCLS, "
      "l.Alias, l.SENDERID, l.SENDERRECORDID, l.RVERSION, l.CRYPTOSTATUS, l.CREATEDATE, l.CREATERUSER, "
      "l.UPDATEDATE, l.UPDATERUSER from LAYERS l",
      "select lt.ID, lt.NAME, lt.TABLENAME, lt.READONLY, lt.USEVERSIONS, lt.CREATEDATE, lt.CREATERUSER, "
      "lt.UPDATEDATE, lt.UPDATERUSER from LAYERTYPES lt",
      "select ControlRef from LayerNeedControl where LayerRef in (?) and (TaskRef is null)",
      "Select lnd.ID, lnd.ControlRef, lnd.SoftControl, lnd.CreateDate, lnd.UpdateDate, lnd.CreaterUser, "
      "lnd.UpdaterUser, l.Name LayerName From LayerNeedControl lnd left join Layers l on (l.ID = lnd.ControlRef) "
      "Where (lnd.LayerRef = ?) and (lnd.TaskRef is Null)",
      "Insert Into LayerNeedControl (ControlRef, SoftControl, LayerRef) Values (?, ?, ?)",
      "select ValueData from LayerBlobs where (RecordID=1) and (ValueIndex=0)",
      "select ID, ALIAS from LAYERFIELDTYPES where ID=?",
      "select ID, MASK, ALIAS, FIELDSIZE, REGEXP, MASTERFIELDTYPE, NOTE, CONTEXT, RECORDINDEX, ERRORMESSAGE "
      "from LAYERFIELDTYPESDETAIL where RECORDINDEX=?",
      "select EnumRef, Val, Name from EnumValues where EnumRef = ?",
      "select ID, NAME, FACIALACCCLS, SENDERID, SENDERRECORDID, CRYPTOSTATUS, CREATEDATE, CREATERUSER, UPDATEDATE, "
      "UPDATERUSER from ENUMS",
      "select ID, ENUMREF, VAL, NAME, SENDERID, SENDERRECORDID, CREATEDATE, CREATERUSER, UPDATEDATE, UPDATERUSER "
      "from ENUMVALUES where ENUMREF = ?",
      "select ID,ControlRule,ControlMessage,SoftControl from LayerControlRules where RecordIndex = 1",
      "select ID, RECORDINDEX, PROGINDEX, CONTROLRULE, SENDERID, SENDERRECORDID, CREATEDATE, CREATERUSER, "
      "UPDATEDATE, UPDATERUSER, ControlMessage, SoftControl from LAYERCONTROLRULES Where (RecordIndex = ?) and "
      "(ProgIndex = 602)",
      "SELECT STRFIELD00 LAYERALIAS, STRFIELD01 EXTALIAS, STRFIELD02 KEYS, STRFIELD03 FIELDMAP,STRFIELD04 "
      "CONTROLLER,STRFIELD05 FORMULAS,INTFIELD01 AllowAdding, INTFIELD02 AllowDeleting FROM LayerData WHERE "
      "LayerRef=(SELECT ID FROM LAYERS WHERE "
      "Upper(ALIAS)=Upper('Платформа.ДескрипторыБлоков.РасширенияСистемныхДанныхСправочник'))  AND (INTFIELD00=0 OR "
      "INTFIELD00 is NULL)",
      "select ID,TaskRef,LayerVersion,FacialAccCls,OwnerUser,ExecuterUser,RVersion,DocStateRef,"
      "UpdateStatus,UpdateGroupIndex,Author,CreateDate,UpdateDate,CreaterUser,UpdaterUser,CRYPTOSTATUS,SenderID,"
      "SenderRecordID,SenderID_forCheck,LayerRef,AcceptDate,RejectDate,DateOpen,DateClose,RejectCause,LockStatus,"
      "LockInfo,NaturalKey,BudgetRef,IsDeleted,FUID,INTFIELD15,STRFIELD09 from LayerData where IsDeleted <> 1",
      "select ID,TaskRef,LayerVersion,FacialAccCls,OwnerUser,ExecuterUser,RVersion,DocStateRef,UpdateStatus,"
      "UpdateGroupIndex,LayerRef,AcceptDate,RejectDate,DateOpen,DateClose,NaturalKey from CalcData",
      "select max(ld.LayerVersion) MaxVersion from LayerData ld left join LayerTasks lt on (lt.ID = ld.TaskRef) "
      "where ((lt.RejectDate is null) or (lt.ID is null)) and (ld.LayerRef = ?)",
      "select ID, LayerRef, LayerVersion, TaskNumber, FacialAccCls, OwnerUser, ExecuterUser, AcceptDate, RejectDate, "
      "DocStateRef, RejectCls, RejectCause, CreaterUser, CreateDate from LayerTasks",
      "select RVersion,UpdaterUser,UpdateDate from LayerData where ID = 42",
      "/*Checking fields in DB*/ SELECT * FROM LayerData WHERE 2=1",
      "select Gen_Id(G_Shared, 1) Gen from Single",
      "select Gen_Id(G_LD_BACKUP, 1) Gen from Single",
  };
  // The try block sits inside the loop and ADD_FAILURE does not stop the test, so one run reports
  // every statement that no longer matches the schema, each with its own text and error.
  for (const char* sql : statements) {
    try {
      // Constructing the statement is the whole check: it is compiled but not executed. The
      // parameters therefore need no values, the insert adds no row and the Gen_Id selects advance
      // no generator.
      FbStatement statement(transaction, sql);
    } catch (const EDatabaseError& e) {
      ADD_FAILURE() << sql << "\n" << e.what();
    }
  }
}

// Walks through the tables with the same steps: insert a row without ID or audit values, check
// what the triggers supplied, update an ordinary column, check the update stamps. Each table holds
// just the one row inserted here, which is why the selects and updates need no where clause.
TEST(Schema, TriggersKeepIdsAndAuditColumns) {
  TestDatabase db;
  struct Case {
    const char* table;
    const char* insert;  // a row without ID
    // Sets an ordinary column and no audit column, so the stamps found afterwards can only come
    // from the trigger.
    const char* update;
  };
  // The TaskNumber written for LayerTasks, 100000000001, is beyond the 32-bit limit of 2147483647,
  // so that case also requires a wider column.
  const Case cases[] = {
      {"Layers", "insert into Layers (Name) values ('Слой')", "update Layers set Name = 'Другой'"},
      {"LayerTypes", "insert into LayerTypes (Name) values ('Тип')", "update LayerTypes set ReadOnly = 1"},
      {"LayerFields", "insert into LayerFields (RecordIndex, FieldName, FieldType, FieldRole) values (1, 'F', 1, 1)",
       "update LayerFields set FieldSize = 10"},
      {"LayerNeedControl", "insert into LayerNeedControl (ControlRef, SoftControl, LayerRef) values (2, 0, 1)",
       "update LayerNeedControl set SoftControl = 1"},
      {"LAYERFIELDTYPES", "insert into LAYERFIELDTYPES (Alias) values ('Счет')", "update LAYERFIELDTYPES set Alias = 'x'"},
      {"LAYERFIELDTYPESDETAIL", "insert into LAYERFIELDTYPESDETAIL (RecordIndex) values (1)",
       "update LAYERFIELDTYPESDETAIL set Mask = '999'"},
      {"Enums", "insert into Enums (Name) values ('Виды')", "update Enums set Name = 'Типы'"},
      {"EnumValues", "insert into EnumValues (EnumRef, Val, Name) values (1, 1, 'Один')",
       "update EnumValues set Name = 'Раз'"},
      {"LayerControlRules", "insert into LayerControlRules (RecordIndex, ControlRule) values (1, 'A >= 0')",
       "update LayerControlRules set SoftControl = 1"},
      {"LayerTasks", "insert into LayerTasks (LayerRef) values (1)", "update LayerTasks set TaskNumber = 100000000001"},
      {"LayerData", "insert into LayerData (LayerRef) values (1)", "update LayerData set INTFIELD00 = 5"},
  };
  // The expected name is asked of the database because the login depends on the environment: an
  // embedded connection without a user name takes the login of the operating system user.
  const std::string user = QueryValue(db.Connection(), "select current_user from Single").AsString();
  for (const Case& c : cases) {
    // A std::string, so that the literals below can be joined to it with +.
    const std::string table = c.table;
    Execute(db.Connection(), c.insert);
    // The insert gave no ID, so a positive one was assigned by the database.
    EXPECT_GT(QueryValue(db.Connection(), "select ID from " + table).AsInt64(), 0) << table;
    EXPECT_EQ(QueryValue(db.Connection(), "select CreaterUser from " + table).AsString(), user) << table;
    EXPECT_FALSE(QueryValue(db.Connection(), "select CreateDate from " + table).IsNull()) << table;
    // A row that was inserted but not yet changed has no update date; the trigger must not stamp
    // it on insert.
    EXPECT_TRUE(QueryValue(db.Connection(), "select UpdateDate from " + table).IsNull()) << table;
    Execute(db.Connection(), c.update);
    EXPECT_EQ(QueryValue(db.Connection(), "select UpdaterUser from " + table).AsString(), user) << table;
    // A null UpdateDate makes the comparison unknown and the count 0, so a count of 1 proves that
    // the date was set as well as its order. The comparison allows equality because insert and
    // update may fall on the same clock reading.
    EXPECT_EQ(QueryValue(db.Connection(), "select count(*) from " + table + " where UpdateDate >= CreateDate").AsInt32(),
              1)
        << table;
  }
}

// Follows two rows with fixed IDs: LayerData 10 starts without a version, CalcData 11 starts at 7.
// Every update adds one, so the expected numbers depend on how many updates ran before each check.
TEST(Schema, RowVersionCountsUpdatesAndAuditCannotBeForged) {
  TestDatabase db("insert into LayerData (ID, LayerRef) values (10, 1);"
                  "insert into CalcData (ID, LayerRef, RVersion) values (11, 1, 7);");
  const FbConnection& c = db.Connection();
  EXPECT_TRUE(QueryValue(c, "select RVersion from LayerData where ID = 10").IsNull())
      << "an insert keeps the version the client wrote";
  // Tries to overwrite the creation stamps. The statement succeeds and counts as an update, taking
  // the version from null to 1, but the forged values must not stay in the row.
  Execute(c, "update LayerData set CreaterUser = 'forged', CreateDate = '2000-01-01' where ID = 10");
  EXPECT_EQ(QueryValue(c, "select RVersion from LayerData where ID = 10").AsInt32(), 1);
  EXPECT_NE(QueryValue(c, "select CreaterUser from LayerData where ID = 10").AsString(), "forged");
  // The comparison is strict: had the forged date been kept, it would equal 2000-01-01 and the
  // count would be 0.
  EXPECT_EQ(QueryValue(c, "select count(*) from LayerData where CreateDate > '2000-01-01'").AsInt32(), 1);
  Execute(c, "update LayerData set INTFIELD01 = 1 where ID = 10");
  EXPECT_EQ(QueryValue(c, "select RVersion from LayerData where ID = 10").AsInt32(), 2);
  // The count continues from the version the insert wrote: 7 becomes 8 rather than restarting at
  // 1.
  Execute(c, "update CalcData set INTFIELD01 = 1 where ID = 11");
  EXPECT_EQ(QueryValue(c, "select RVersion from CalcData where ID = 11").AsInt32(), 8);
  // The seed row did not set IsDeleted. It has to default to 0, since the system filters with
  // IsDeleted <> 1 and a null there would drop the row from the result.
  EXPECT_EQ(QueryValue(c, "select IsDeleted from LayerData where ID = 10").AsInt32(), 0);
}

// Each Gen_Id select moves the generator, so the expectations hold only in this order. With first
// = 1 the following values are 2, then 12 after a step of 10, and the Enums row gets ID 13.
TEST(Schema, GeneratorsAdvanceAndSingleHasOneRow) {
  TestDatabase db;
  const FbConnection& c = db.Connection();
  const int64_t first = QueryValue(c, "select Gen_Id(G_Shared, 1) Gen from Single").AsInt64();
  EXPECT_EQ(QueryValue(c, "select Gen_Id(G_Shared, 1) Gen from Single").AsInt64(), first + 1);
  EXPECT_EQ(QueryValue(c, "select Gen_Id(G_Shared, 10) Gen from Single").AsInt64(), first + 11);
  Execute(c, "insert into Enums (Name) values ('Новое')");
  // Exactly one value is taken per inserted row: first + 11 was the last one handed out, so the
  // row has first + 12.
  EXPECT_EQ(QueryValue(c, "select ID from Enums").AsInt64(), first + 12) << "row IDs come from G_Shared";
  // This generator counts apart from G_Shared: its first value is 1 however far the shared one has
  // moved.
  EXPECT_EQ(QueryValue(c, "select Gen_Id(G_LD_BACKUP, 1) from Single").AsInt64(), 1);
  // Gen_Id is evaluated once per row selected from Single, so a second row would advance a
  // generator twice and return two values. That is why the table must refuse another row.
  EXPECT_EQ(QueryValue(c, "select count(*) from Single").AsInt32(), 1);
  EXPECT_THROW(Execute(c, "insert into Single (ID) values (2)"), EDatabaseError);
}

// The key is the pair of RecordID and ValueIndex: (5, 0) is taken by the seed row, (5, 1) is still
// free.
TEST(Schema, BlobValuesAreUniquePerRecordAndIndex) {
  TestDatabase db("insert into LayerBlobs (RecordID, ValueIndex, ValueData) values (5, 0, 'a');");
  // Leaves ValueData out, so the refusal rests on the key alone and not on equal contents.
  EXPECT_THROW(Execute(db.Connection(), "insert into LayerBlobs (RecordID, ValueIndex) values (5, 0)"), EDatabaseError);
  Execute(db.Connection(), "insert into LayerBlobs (RecordID, ValueIndex) values (5, 1)");
  // The seed row and (5, 1) make two; the refused insert left nothing behind.
  EXPECT_EQ(QueryValue(db.Connection(), "select count(*) from LayerBlobs where RecordID = 5").AsInt32(), 2);
}

TEST(TestDatabase, EachDatabaseIsItsOwnAndGoesAwayWithItsObject) {
  // Declared outside the block because the path is needed after both databases are gone.
  std::filesystem::path folder;
  {
    TestDatabase first("insert into Enums (ID, Name) values (1, 'Первая');");
    TestDatabase second;
    folder = first.Folder();
    EXPECT_NE(first.Settings().database, second.Settings().database);
    EXPECT_EQ(QueryValue(first.Connection(), "select count(*) from Enums").AsInt32(), 1);
    EXPECT_EQ(QueryValue(second.Connection(), "select count(*) from Enums").AsInt32(), 0);
    // Being declared last, this connection is destroyed first, so it is detached before the
    // database it uses is removed.
    FbConnection another = FbConnection::AttachDatabase(first.Settings());
    // Besides finding the committed row, this shows that Cyrillic text survives the way into the
    // database and back.
    EXPECT_EQ(QueryValue(another, "select Name from Enums").AsString(), "Первая");
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
  // A failing seed script must surface from the constructor, or a test would run on against a
  // half-filled database.
  EXPECT_THROW(TestDatabase("insert into NoSuchTable values (1);"), EDatabaseError);
}
