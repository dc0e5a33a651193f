// Committing a layer on a throw-away database: its "Основной" statements write inserted,
// modified and deleted rows in one transaction (deleted first), a failure undoes all of it and
// keeps the edits pending, and the layer's events fire in their order.

#include <gmock/gmock.h>

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uLayerWriteBack.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uUpdateAfterModify.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCommitProgress.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "engine/manager/tests/uTestHostProject.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Exercises the saving of an expense layer end to end: edits made in the layer's data set go
// through CommitUpdates into a real table and are read back over a separate connection. SetUp
// opens the layer with builders of insert, modify and delete statements attached, small helpers
// edit its rows by ID, and Stored shows what has been committed. Tests hook handlers to the
// layer's events, hand it a progress reporter, or use a second query manager to remove rows it is
// about to save. Others call the statement builders and the write-back processor directly.
constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40) NOT NULL, YEAR_NO INTEGER, AMOUNT NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255),
  UpdaterUser VARCHAR(31), UpdateDate TIMESTAMP, CONSTRAINT UQ_EXPENSES UNIQUE (CODE, YEAR_NO));
SET TERM ^ ;
CREATE TRIGGER EXPENSES_BIU FOR EXPENSES ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  NEW.UpdaterUser = 'сервер';
  NEW.UpdateDate = CURRENT_TIMESTAMP;
END^
SET TERM ; ^
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (1, '0701', 2025, 1500);
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (2, '0702', 2025, 200);
INSERT INTO EXPENSES (ID, CODE, YEAR_NO, AMOUNT) VALUES (3, '0701', 2026, 1600);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (74, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (75, 7, 'UpdaterUser', 'UpdaterUser', 3, 4, 31);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (76, 7, 'UpdateDate', 'UpdateDate', 11, 4, 0);
)";

// Writes what a commit reports, one line per report.
class TRecordingProgress : public ComImplements<TBaseObject, ILayerCommitProgress> {
 public:
  void BeginSave(const std::string& layerName) override { log.push_back("начало " + layerName); }
  void ReportRecord(int32_t position, int32_t count, CommitRowKind kind, const Variant& id) override {
    // The kind is written as its number; the progress test sees 3 for a deleted row and 1 for a
    // modified one.
    log.push_back("запись " + std::to_string(position) + "/" + std::to_string(count) + " вид " +
                  std::to_string(static_cast<int>(kind)) + " ID " + id.AsString());
  }
  void ReportDetail(const std::string&, const Variant&, int32_t, int32_t) override { log.push_back("детализация"); }
  void ReportAttachedLayer(const std::string& name, int32_t index, int32_t count) override {
    log.push_back("присоединенный " + name + " " + std::to_string(index) + "/" + std::to_string(count));
  }
  // The error text is dropped and only the forced flag shows, so a test can compare the whole log
  // without depending on wording.
  void ReportError(const std::string&, bool forced) override { log.push_back(forced ? "ошибка!" : "ошибка"); }
  void FinishSave() override { log.push_back("готово"); }
  void EndSave() override { log.push_back("конец"); }
  std::vector<std::string> log;
};

// Every test runs on an embedded database and once more through a server.
class LayerSaving : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  // The order matters: the manager comes from the project, and OpenLayer needs the manager to
  // create the layer.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = OpenLayer();
  }
  // The fixture lets go of the layer and then of the manager before the global variables are
  // freed, so neither of its references outlives them.
  void TearDown() override {
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // An open expense layer whose rows are saved by the main statements.
  ComPtr<ILayer> OpenLayer() {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    // Each builder serves one kind of change. Tests connect further handlers to these same events,
    // and the builders connected here still run.
    layer->ConnectController("ФормированиеЗапросовНаВставку", MakeCom<TCreateInsertQueryForLayer>());
    layer->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForLayer>());
    layer->ConnectController("ФормированиеЗапросовНаУдаление", MakeCom<TCreateDeleteQueryForLayer>());
    layer->Open(nullptr, false);
    return layer;
  }
  // Connects to each named event a handler that appends the name to fired_, which thus holds the
  // firing order across events. The name is captured by value, since the handler runs long after
  // the loop; the fixture is captured by pointer and must outlive the handlers.
  void Record(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      layer_->ConnectController(name, MakeController([this, name](IParamValues*) { fired_.push_back(name); }));
  }
  TStaticSet& Data() { return *layer_->GetData(); }
  // Changes the layer's memory only; the table follows at the next CommitUpdates. Edit works on
  // the current record, so Locate has to succeed first, and a failed ASSERT_TRUE leaves just this
  // helper while the calling test runs on.
  void SetAmount(int id, double amount) {
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    Data().Edit();
    Data().FieldByName("Сумма").SetAsFloat(amount);
    Data().Post();
  }
  // A new row with a new ID (the layer keeps the ID field read-only for its users).
  void AddRow(const char* code, int year, double amount) {
    Data().Append();
    TField& id = Data().FieldByName("ID");
    // Lifted for the one assignment and set again at once, so the row is posted with the field in
    // its usual state.
    id.SetReadOnly(false);
    id.SetAsInteger(nextId_++);
    id.SetReadOnly(true);
    Data().FieldByName("КБК").SetAsString(code);
    Data().FieldByName("Год").SetAsInteger(year);
    Data().FieldByName("Сумма").SetAsFloat(amount);
    Data().Post();
  }
  void DeleteRow(int id) {
    // Delete removes the current record, so without this check a missing ID would cost some other
    // row.
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    Data().Delete();
  }
  // What another workplace reads from the database: code/year=amount.
  std::string Stored() {
    // Runs on its own connection and so sees committed data only. The inner select fixes the order
    // by code and year, and the cast drops the decimals: 1500.00 prints as 1500. The untouched
    // fixture gives "0701/2025=1500;0701/2026=1600;0702/2025=200". A row with a NULL amount would
    // vanish from the text, because NULL spreads through || and list skips it.
    return QueryValue(other_, "select list(CODE || '/' || YEAR_NO || '=' || cast(AMOUNT as integer), ';') from "
                              "(select * from EXPENSES order by CODE, YEAR_NO)")
        .AsString();
  }
  // Works outside the layer's transaction, and its effect is already in force when the layer next
  // commits.
  void OtherExecutes(const std::string& sql) { otherManager_->Execute(sql, {}); }

  // Declared first because the two members below are initialised from its settings; members are
  // built in this order and destroyed in reverse, so both connections go before the database does.
  TestDatabase db_{kFixture, GetParam()};
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<IQueryManager> otherManager_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
  std::vector<std::string> fired_;
  // Starts well above the fixture's IDs 1 to 3. After AddRow, nextId_ - 1 is the ID of the row
  // just added.
  int nextId_ = 100;
};

}  // namespace

TEST_P(LayerSaving, InsertedModifiedAndDeletedRowsAreSavedInOneTransactionDeletedFirst) {
  std::string insertText;
  // The handler takes "Основной" out of the container, so it has to run after the builder
  // connected in OpenLayer has put the statement there.
  layer_->ConnectController("ФормированиеЗапросовНаВставку", MakeController([&](IParamValues* params) {
    ComPtr<IUpdateQuery> main = params->Get_AsItf("Запросы").As<IParamValues>()->Get_AsItf("Основной").As<IUpdateQuery>();
    IUpdateQuery* query = main.Get();  // not held: the query holds this handler
    main.As<IEventedObject>()->ConnectController(kAfterExecuteQueryEvent, MakeController([query, &insertText](IParamValues*) {
      // Overwritten by each insert, so the last one stays; both inserts share one text, as the
      // values are placeholders.
      insertText = query->GetParams()->Get_AsString("SQLText");
    }));
  }), -1);
  // Were the inserts run before the deletes, UQ_EXPENSES would reject the new 0701/2025 while row
  // 1 still held that pair.
  DeleteRow(1);
  AddRow("0701", 2025, 10);  // the unique code and year the deleted row frees
  SetAmount(2, 250);
  AddRow("0901", 2027, 40);
  layer_->CommitUpdates(false);

  EXPECT_EQ(Stored(), "0701/2025=10;0701/2026=1600;0702/2025=250;0901/2027=40");
  EXPECT_FALSE(layer_->GetUpdatesPending());
  // UpdaterUser and UpdateDate are absent although the layer describes them, since the trigger
  // fills them. The last four columns are present although no LayerFields row of the fixture names
  // them. Eight columns need eight placeholders.
  EXPECT_EQ(insertText,
            "insert into EXPENSES(\r\n    ID,\r\n    CODE,\r\n    YEAR_NO,\r\n    AMOUNT,\r\n    ControlResult,\r\n"
            "    ControlMessage,\r\n    LayerRef,\r\n    NaturalKey\r\n) values (\r\n    ?,\r\n    ?,\r\n    ?,\r\n"
            "    ?,\r\n    ?,\r\n    ?,\r\n    ?,\r\n    ?\r\n)");
}

TEST_P(LayerSaving, ColumnsTheDatabaseFillsAreReadBackIntoTheSavedRecord) {
  // This list and the next also name columns that EXPENSES does not have, such as CreateDate and
  // RVersion, and the commit must succeed all the same.
  layer_->ConnectController("ФормированиеЗапросовНаВставку",
                            MakeCom<TCreateUpdateAfterModifyQuery>("CreaterUser,CreateDate,UpdaterUser,UpdateDate"));
  layer_->ConnectController("ФормированиеЗапросовНаИзменение",
                            MakeCom<TCreateUpdateAfterModifyQuery>("RVersion,UpdaterUser,UpdateDate"));
  SetAmount(1, 11);
  AddRow("0901", 2027, 40);
  layer_->CommitUpdates(false);
  EXPECT_FALSE(layer_->GetUpdatesPending()) << "the values read back are the record's as saved";
  // ID 1 is the modified row and nextId_ - 1, here 100, the inserted one, so both ways of reading
  // back are covered.
  for (int id : {1, nextId_ - 1}) {
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    EXPECT_EQ(Data().FieldByName("UpdaterUser").AsString(), "сервер");
    // The trigger took this time from the server's clock, so equality shows that the value was
    // fetched and not made up on the client.
    EXPECT_EQ(Data().FieldByName("UpdateDate").AsDateTime(),
              QueryValue(other_, "select UpdateDate from EXPENSES where ID = " + std::to_string(id)).AsDate());
  }
  ASSERT_TRUE(Data().Locate("ID", Variant(2)));
  // The trigger stamped this row in the table when the fixture inserted it, so a null here means
  // that opening the layer did not bring the value in.
  EXPECT_TRUE(Data().FieldByName("UpdaterUser").IsNull()) << "rows not saved are not read";
}

TEST_P(LayerSaving, EventsFireInTheirOrderAndQueryListsAreBuiltOncePerKind) {
  Record({"ДоСохраненияИзменений", "ФормированиеЗапросовНаИзменение", "ПередЗакрытиемТранзакции",
          "ДоПримененияИзмененийВСлое", "ПослеСохраненияИзменений", "ОшибкаСохраненияИзменений"});
  layer_->CommitUpdates(false);
  EXPECT_TRUE(fired_.empty()) << "nothing pending: no events, no transaction";

  SetAmount(1, 1);
  SetAmount(2, 2);
  layer_->CommitUpdates(false);
  SetAmount(3, 3);
  layer_->CommitUpdates(false);
  // The first commit saves two rows but asks for modify statements once, and the second does not
  // ask at all, because the list is kept between commits. The error event is recorded too, and its
  // absence is part of the check.
  EXPECT_THAT(fired_, ElementsAre("ДоСохраненияИзменений", "ФормированиеЗапросовНаИзменение",
                                  "ПередЗакрытиемТранзакции", "ДоПримененияИзмененийВСлое", "ПослеСохраненияИзменений",
                                  "ДоСохраненияИзменений", "ПередЗакрытиемТранзакции", "ДоПримененияИзмененийВСлое",
                                  "ПослеСохраненияИзменений"));
  EXPECT_EQ(Stored(), "0701/2025=1;0701/2026=3;0702/2025=2");
}

TEST_P(LayerSaving, AFailingRowUndoesTheWholeBatchAndKeepsTheEditsForTheNextCommit) {
  Record({"ОшибкаСохраненияИзменений", "ПослеСохраненияИзменений"});
  SetAmount(1, 11);
  SetAmount(2, 22);
  SetAmount(3, 33);
  AddRow("0501", 2027, 55);
  OtherExecutes("delete from EXPENSES where ID = 2");  // another user removes a row being saved
  try {
    layer_->CommitUpdates(false);
    // Reached when nothing is thrown; FAIL leaves the test, so the checks below cannot run on a
    // commit that wrongly succeeded.
    FAIL() << "a modify that reaches no row must fail";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не удалось сохранить данные слоя: \"Расходы\". Возможно, другой пользователь уже изменил или "
                           "удалил сохраняемые данные.");
  }
  // Row 2 is missing because the other user deleted it; rows 1 and 3 keep their old amounts and
  // the new 0501 row is not there.
  EXPECT_EQ(Stored(), "0701/2025=1500;0701/2026=1600") << "nothing of the batch stays";
  EXPECT_TRUE(layer_->GetUpdatesPending());
  EXPECT_THAT(fired_, ElementsAre("ОшибкаСохраненияИзменений"));

  // With row 2 back, the edits still pending can all be applied; its 200 is then overwritten by
  // the pending 22.
  OtherExecutes("insert into EXPENSES (ID, CODE, YEAR_NO, AMOUNT) values (2, '0702', 2025, 200)");
  // No edit is repeated before this call, so whatever it writes comes from what the failed commit
  // kept.
  layer_->CommitUpdates(false);
  EXPECT_EQ(Stored(), "0501/2027=55;0701/2025=11;0701/2026=33;0702/2025=22");
  EXPECT_FALSE(layer_->GetUpdatesPending());
}

TEST_P(LayerSaving, ACommitCutByALostConnectionKeepsEveryEdit) {
  Record({"ОшибкаСохраненияИзменений", "ПослеСохраненияИзменений"});
  // This event fires after the row statements have run and while the transaction is still open, so
  // the loss strikes when all the work is done but nothing is committed.
  layer_->ConnectController("ПередЗакрытиемТранзакции", MakeController([this](IParamValues*) {
    // The server drops the layer's connection just before the commit.
    ComPtr<IQueryManager> victim = layer_->GetCustomizer()->GetLayerQueryManager();
    // Asked through the layer's own query manager, because current_connection names the attachment
    // that runs the query.
    victim->ProcessQuery(true, "select current_connection from Single");
    const int64_t attachment = victim->GetSource().Fields(0).AsInteger();
    // In Firebird, deleting a row of mon$attachments makes the server close that attachment.
    otherManager_->Execute("delete from mon$attachments where mon$attachment_id = ?", {Variant(attachment)});
  }));
  SetAmount(1, 11);
  AddRow("0901", 2027, 40);
  DeleteRow(3);
  EXPECT_ANY_THROW(layer_->CommitUpdates(false));
  EXPECT_EQ(Stored(), "0701/2025=1500;0701/2026=1600;0702/2025=200");
  EXPECT_TRUE(layer_->GetUpdatesPending());
  // One entry each for the modified, the added and the deleted row.
  EXPECT_EQ(Data().ChangeLog().size(), 3u) << "every edit stays pending";
  EXPECT_THAT(fired_, ElementsAre("ОшибкаСохраненияИзменений"));
}

TEST_P(LayerSaving, ADatabaseErrorRollsBackAndKeepsTheEdits) {
  SetAmount(1, 11);
  AddRow("0702", 2025, 1);  // the code and year exist: the insert fails in the database
  EXPECT_ANY_THROW(layer_->CommitUpdates(false));
  // Row 1 reads 1500 and not 11: its own update was valid but falls with the failed insert.
  EXPECT_EQ(Stored(), "0701/2025=1500;0701/2026=1600;0702/2025=200");
  EXPECT_TRUE(layer_->GetUpdatesPending());
}

TEST_P(LayerSaving, GatheredErrorsCarryOneHeaderPerRecord) {
  mv::testing::TestIniFile ini("[Layers]\nGatherAllErrors=1\n");
  // Needed after the setting is written, so that the manager picks it up; the layer opened earlier
  // in SetUp follows it as well. The ini object stays in scope until the commit is over.
  manager_->RefreshCache();
  SetAmount(2, 22);
  SetAmount(3, 33);
  OtherExecutes("delete from EXPENSES where ID in (2, 3)");
  const std::string message =
      "Не удалось сохранить данные слоя: \"Расходы\". Возможно, другой пользователь уже изменил или удалил сохраняемые "
      "данные.";
  try {
    layer_->CommitUpdates(false);
    FAIL();
  } catch (const EBaseException& e) {
    // Both rows are missing and both are reported, so saving goes on past the first failure. Each
    // part is a header line and the message, and three line breaks separate the parts.
    EXPECT_EQ(std::string(e.what()), "[Запись ID=2]\r\n" + message + "\r\n\r\n\r\n[Запись ID=3]\r\n" + message);
  }
  EXPECT_TRUE(layer_->GetUpdatesPending());
}

TEST_P(LayerSaving, AHandlerOfSavingReplacesTheRowStatements) {
  Record({"ФормированиеЗапросовНаИзменение"});
  int saved = 0;
  // A handler on this event takes over the writing. No statements are built and the table stays as
  // it was, yet the layer drops its change marks, so a handler that stores nothing would lose the
  // edits without an error.
  layer_->ConnectController("СохранениеИзменений", MakeController([&](IParamValues*) { ++saved; }));
  SetAmount(1, 11);
  layer_->CommitUpdates(false);
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(Stored(), "0701/2025=1500;0701/2026=1600;0702/2025=200");
  EXPECT_FALSE(layer_->GetUpdatesPending()) << "the handler saved them";
}

TEST_P(LayerSaving, GroupedLayersAreNotSaved) {
  layer_->GetContextParams()->Set("$GroupClause", Variant("КБК"));
  SetAmount(1, 11);
  try {
    layer_->CommitUpdates(false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Слой \"Бюджет.Расходы\" открыт с группировкой данных, сохранение невозможно!");
  }
  // Emptied so that the next refusal tests $GroupBy.Fields by itself.
  layer_->GetContextParams()->Set("$GroupClause", Variant(""));
  layer_->GetContextParams()->Set("$GroupBy.Fields", Variant("КБК"));
  EXPECT_THROW(layer_->CommitUpdates(false), EBaseException);
}

TEST_P(LayerSaving, RollbackDropsTheEditsWithItsEvents) {
  Record({"ДоОтменыИзменений", "ПослеОтменыИзменений"});
  SetAmount(1, 11);
  layer_->Rollback(false);
  EXPECT_FALSE(layer_->GetUpdatesPending());
  EXPECT_THAT(fired_, ElementsAre("ДоОтменыИзменений", "ПослеОтменыИзменений"));
  ASSERT_TRUE(Data().Locate("ID", Variant(1)));
  // Back to the amount loaded when the layer was opened, instead of the edited 11.
  EXPECT_DOUBLE_EQ(Data().FieldByName("Сумма").AsFloat(), 1500);
}

TEST_P(LayerSaving, SystemFieldsOfManyRecordsGoInStatementsOf1024Ids) {
  auto fields = MakeCom<TArrayList>();
  fields->Add(MakeCom<TSectorQueryParam>(Data(), "Сумма", false));
  fields->Add(MakeCom<TSectorQueryParam>(Data(), "ControlMessage", false));
  auto values = MakeCom<TParamValues>();
  values->Set_AsString("Сумма", "");
  values->Set_AsString("ControlMessage", "0999'; --");
  std::string ids;
  for (int i = 1; i <= 2500; ++i) ids += (i > 1 ? "," : "") + std::to_string(i);
  ComPtr<IList> queries = GenerateModifySystemFieldsQuery(layer_.Get(), fields.Get(), values.Get(), "", ids);
  // 2500 IDs split into 1024 + 1024 + 452, hence three statements.
  ASSERT_EQ(queries->Size(), 3);
  EXPECT_EQ(GenerateModifySystemFieldsQuery(layer_.Get(), fields.Get(), values.Get(), "", "1,2")->Size(), 1);
  // Callers must tell two empty cases apart: no fields gives a null list, while no IDs gives a
  // list with nothing in it.
  EXPECT_FALSE(GenerateModifySystemFieldsQuery(layer_.Get(), MakeCom<TArrayList>().Get(), nullptr, "", ids));
  EXPECT_EQ(GenerateModifySystemFieldsQuery(layer_.Get(), fields.Get(), values.Get(), "", "")->Size(), 0);

  ComPtr<IUpdateQuery> first = queries->Get(0).As<IUpdateQuery>();
  EXPECT_EQ(first->GetOrder(), 1000);
  // With -1 no row count is demanded: the first statement names 1024 IDs of which three exist, and
  // processing it still succeeds.
  EXPECT_EQ(first->GetExpectedRowsAffected(), -1);
  ASSERT_TRUE(first->GetProcessor()->ProcessQuery(first.Get(), kNoBuffer, kNoBuffer));
  // The three rows are IDs 1 to 3, all within the first statement, so the other two need not run.
  EXPECT_EQ(QueryValue(other_, "select count(*) from EXPENSES where AMOUNT is null and ControlMessage = '0999''; --'").AsInt64(), 3)
      << "an empty value writes NULL, a text is a bound value";

  // The ID list becomes part of the statement, so anything but whole numbers between commas is
  // refused: trailing SQL, an empty element, an expression, and a number too long for 64 bits.
  for (const char* bad : {"1,2;drop table EXPENSES", "1,,2", "1 or 1=1", "99999999999999999999999"})
    EXPECT_THROW(GenerateModifySystemFieldsQuery(layer_.Get(), fields.Get(), values.Get(), "", bad), EIllegalArgumentException)
        << bad;
  try {
    // One version against two IDs. The calls above pass no versions at all, which is allowed; once
    // given, there must be one for each ID.
    GenerateModifySystemFieldsQuery(layer_.Get(), fields.Get(), values.Get(), "1", "1,2");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "GenerateModifySystemFieldsQuery: Несовпадение числа ID и числа значений RVersion");
  }
}

TEST_P(LayerSaving, BuildersNeedTheLayerAndTheQueryContainer) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", layer_);
  // The layer is there but "Запросы" is not yet set, so the builder refuses.
  EXPECT_THROW(MakeCom<TCreateInsertQueryForLayer>()->Execute(params.Get()), EIllegalArgumentException);
  auto queries = MakeCom<TParamValues>();
  params->Set_AsItf("Запросы", queries);
  MakeCom<TCreateDeleteQueryForLayer>()->Execute(params.Get());
  // The builder returns nothing; its result is the entry it adds to the container passed in.
  ComPtr<IUpdateQuery> main = queries->Get_AsItf("Основной").As<IUpdateQuery>();
  ASSERT_TRUE(main);
  // The description carries the layer's alias, while the message of a failed save uses its name,
  // "Расходы".
  EXPECT_EQ(main->GetDescription(), "Удаление записи из слоя: Бюджет.Расходы");
  EXPECT_EQ(main->GetFailAction(), faStop);
  EXPECT_FALSE(main->GetCheckCanExecute());
}

// Write-back into a layer: the source record's key finds the target records of the expense
// layer; each row tells the key (year), the amount copied, the expected count and the outcome.
TEST_P(LayerSaving, WriteBackUpdatesAppendsOrDeletesTheRecordsOfTheKey) {
  TStaticSet source;
  source.AddField("Год", FieldType::Integer);
  source.AddField("Сумма", FieldType::Float);
  source.Open();
  auto query = MakeCom<TLayerModifyQuery>("Бюджет.Расходы");
  // Key fields choose the target records by their value in the source record; the fields put in on
  // the next line are what is copied into them.
  query->GetKeyFields()->Put("Год", MakeCom<TSectorQueryParam>(source, "Год", false));
  query->GetFields()->Put("Сумма", MakeCom<TSectorQueryParam>(source, "Сумма", false));
  query->SetExpectedRowsAffected(1);
  auto bag = MakeCom<TParamValues>();
  bag->Set_AsItf("Слой", layer_);
  query->SetParams(bag);
  Data().SetIndexFieldNames("Год");
  auto processor = MakeCom<TCalcLayerToSourceQueryProcessor>(ComPtr<IUnknown>(manager_));
  // Appends a source record and processes it as the current one. A negative amount leaves Сумма
  // null, which stands for nothing to copy.
  auto run = [&](int year, double amount) {
    source.Append();
    source.FieldByName("Год").SetAsInteger(year);
    if (amount >= 0) source.FieldByName("Сумма").SetAsFloat(amount);
    source.Post();
    return processor->ProcessQuery(query.Get(), source.CurrentRecord(), kNoBuffer);
  };
  // Lists the layer by ID so that the text has a fixed order, then restores the index by year
  // under which the processor was set up to run.
  auto amounts = [&] {
    std::string text;
    Data().SetIndexFieldNames("ID");
    for (Data().First(); !Data().Eof(); Data().Next())
      text += Data().FieldByName("Год").AsString() + "=" + Data().FieldByName("Сумма").AsString() + ";";
    Data().SetIndexFieldNames("Год");
    return text;
  };
  EXPECT_TRUE(run(2026, 5));
  EXPECT_EQ(amounts(), "2025=1500;2025=200;2026=5;");
  // IDs 1 and 2 both have the year 2025, so two records are changed where one is expected. The
  // result is false, but the changes stay in the layer.
  EXPECT_FALSE(run(2025, 7)) << "two records of the key: both updated, the count fails";
  EXPECT_EQ(amounts(), "2025=7;2025=7;2026=5;");
  EXPECT_TRUE(run(2030, 9)) << "no record: one appended with its key";
  EXPECT_THAT(amounts(), HasSubstr("2030=9;"));
  EXPECT_TRUE(run(2031, -1)) << "nothing to copy and nothing found: nothing appended";
  // The source record is as empty as in the call before; the outcome differs because a record of
  // 2026 exists.
  EXPECT_TRUE(run(2026, -1)) << "nothing to copy: the record of the key goes";
  EXPECT_EQ(amounts().find("2026="), std::string::npos);
  // The processor accepts only its own kind of query and throws on another instead of returning
  // false.
  EXPECT_THROW(processor->ProcessQuery(MakeCom<TModifyRecordQuery>("T").Get(), kNoBuffer, kNoBuffer),
               EIllegalArgumentException);
}

TEST_P(LayerSaving, AHandedProgressHearsEveryRowAndTheFailure) {
  auto progress = MakeCom<TRecordingProgress>();
  layer_->SetCommitProgress(ComPtr<IUnknown>(progress));
  DeleteRow(3);
  SetAmount(1, 11);
  layer_->CommitUpdates(false);
  // The deleted row reports 1 of 2 and the modified one then 0 of 2, so the position is no running
  // count of rows saved. A successful save ends with "готово" and without "конец".
  EXPECT_THAT(progress->log, ElementsAre("начало Расходы", "запись 1/2 вид 3 ID 3", "запись 0/2 вид 1 ID 1", "готово"));

  progress->log.clear();
  SetAmount(2, 22);
  OtherExecutes("delete from EXPENSES where ID = 2");
  EXPECT_THROW(layer_->CommitUpdates(false), EBaseException);
  // A failed save reports the error and then its end, and never "готово".
  EXPECT_THAT(progress->log, ElementsAre("начало Расходы", "запись 0/1 вид 1 ID 2", "ошибка", "конец"));
}

TEST_P(LayerSaving, AFailureBeforeTheRowsEndsNoSaveTheLayerDidNotBegin) {
  auto progress = MakeCom<TRecordingProgress>();
  layer_->SetCommitProgress(ComPtr<IUnknown>(progress));
  // This event fires before the save reports its beginning, so a throw here must leave the
  // reporter untouched.
  layer_->ConnectController("ДоСохраненияИзменений",
                            MakeController([](IParamValues*) { throw EBaseException("Тест", "отказ до сохранения"); }));
  SetAmount(1, 11);
  EXPECT_THROW(layer_->CommitUpdates(false), EBaseException);
  EXPECT_TRUE(progress->log.empty()) << "an EndSave without its BeginSave would end the save of the layer above";
}

TEST_P(LayerSaving, ARootLayerTakesItsReporterFromTheObjectFactoryWhenProgressIsWanted) {
  // The registration is made in the shared factory and builds a new reporter for each request.
  ObjectFactory()->Registrator()->RegisterClass(kLayerCommitProgressName, [](IParamValues*) {
    return ComPtr<IUnknown>(ComPtr<ILayerCommitProgress>(MakeCom<TLayerCommitProgress>()));
  });
  // An empty request leaves the parameter unset. Unset and 1 both bring a reporter, -1 prevents
  // it.
  const std::pair<Variant, bool> cases[] = {{Variant(), true}, {Variant(1), true}, {Variant(-1), false}};
  for (const auto& [request, wanted] : cases) {
    ComPtr<ILayer> layer = OpenLayer();
    if (!request.IsEmpty()) layer->GetContextParams()->Set("$System.EnableCommitProgress", request);
    TStaticSet& data = *layer->GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(1)));
    data.Edit();
    // Adds 1 instead of setting a constant, so that each turn has a real change to save: 1500
    // becomes 1501, then 1502, then 1503.
    data.FieldByName("Сумма").SetAsFloat(data.FieldByName("Сумма").AsFloat() + 1);
    data.Post();
    layer->CommitUpdates(false);
    EXPECT_EQ(static_cast<bool>(layer->GetCommitProgress()), wanted) << request.AsString();
  }
}

// Stops every save at once, as the user pressing Stop before the first report.
class TStoppingHost : public ICommitProgressHost {
 public:
  // Cancelling as soon as the channel is attached makes the stop certain, with no dependence on
  // timing.
  void Attach(std::shared_ptr<TCommitProgressChannel> channel) override { channel->Cancel(); }
};

TEST_P(LayerSaving, AStoppedSaveRollsBackAndKeepsTheEditsForTheNextCommit) {
  auto progress = MakeCom<TLayerCommitProgress>();
  layer_->SetCommitProgress(ComPtr<IUnknown>(progress));
  DeleteRow(3);
  SetAmount(1, 11);
  AddRow("0703", 2026, 5);
  {
    // Declared before the scope object, so the binding ends while the host still exists. Leaving
    // the block unbinds it, and the commit at the end of the test runs unstopped.
    TStoppingHost host;
    TCommitProgressHostScope bound(host);
    try {
      layer_->CommitUpdates(false);
      // Unlike FAIL, this does not leave the test, so the state after the save is still checked.
      ADD_FAILURE() << "a stopped save raises";
    } catch (const ELayerCommitCancelled& e) {
      EXPECT_THAT(e.what(), HasSubstr("Сохранение данных отменено"));
    }
  }
  EXPECT_FALSE(progress->Active());
  EXPECT_EQ(Stored(), "0701/2025=1500;0701/2026=1600;0702/2025=200");
  EXPECT_TRUE(layer_->GetUpdatesPending());
  // Saves the same three edits: row 3 goes, row 1 becomes 11 and 0703/2026 appears.
  layer_->CommitUpdates(false);
  EXPECT_EQ(Stored(), "0701/2025=11;0702/2025=200;0703/2026=5");
}

TEST_P(LayerSaving, JoinedLayersAreSavedInTheSameTransaction) {
  ComPtr<ILayer> joined = OpenLayer();
  auto joinedLayers = CoVariables::Create();
  joinedLayers->Set("Второй", Variant(joined));
  // A value that is no layer must be passed over without disturbing the save.
  joinedLayers->Set("НеСлой", Variant("текст"));
  layer_->GetContextParams()->Set("JoinedLayers", Variant(joinedLayers));
  auto progress = MakeCom<TRecordingProgress>();
  layer_->SetCommitProgress(ComPtr<IUnknown>(progress));
  SetAmount(1, 11);
  TStaticSet& other = *joined->GetData();
  ASSERT_TRUE(other.Locate("ID", Variant(2)));
  other.Edit();
  other.FieldByName("Сумма").SetAsFloat(22);
  other.Post();

  layer_->CommitUpdates(false);
  EXPECT_EQ(Stored(), "0701/2025=11;0701/2026=1600;0702/2025=22");
  EXPECT_FALSE(joined->GetUpdatesPending());
  EXPECT_EQ(joinedLayers->Count(), 0) << "the joined layers are forgotten after the save";
  // The index starts at 0, and the count of 1 leaves out the text entry.
  EXPECT_THAT(progress->log, ::testing::Contains("присоединенный Второй 0/1"));

  // A failing joined layer undoes the whole save.
  joinedLayers->Set("Второй", Variant(joined));
  SetAmount(1, 111);
  ASSERT_TRUE(other.Locate("ID", Variant(3)));
  other.Edit();
  other.FieldByName("Сумма").SetAsFloat(33);
  other.Post();
  // The joined layer's update of row 3 will now reach no row, while the edit of row 1 in the main
  // layer remains valid.
  OtherExecutes("delete from EXPENSES where ID = 3");
  EXPECT_THROW(layer_->CommitUpdates(false), EBaseException);
  // Row 1 stays at 11 from the first save and does not become 111, so the main layer's rows are
  // undone with the joined ones.
  EXPECT_EQ(Stored(), "0701/2025=11;0702/2025=22");
  EXPECT_TRUE(layer_->GetUpdatesPending());
  EXPECT_TRUE(joined->GetUpdatesPending());
}

// Runs each LayerSaving test once for every value in kEveryReach; GetParam hands that value to
// db_.
INSTANTIATE_TEST_SUITE_P(Reach, LayerSaving, ::testing::ValuesIn(kEveryReach), ReachInstanceName());
