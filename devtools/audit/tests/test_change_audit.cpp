// The change audit as the product wires it, on a throw-away database: saving a platform layer
// writes one audit row per pending change, inside the save's transaction.

#include <gmock/gmock.h>

#include "devtools/audit/uSysChangeLogSave.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// "Платформа.Тест.Справочник" (700) keeps its rows in T_SYSREF; the audit layer (701) in
// AUDIT_ROWS. A layer's save writes its control marks: the tables get those columns.
constexpr const char* kFixture = R"(
CREATE TABLE T_SYSREF (ID INTEGER NOT NULL PRIMARY KEY, NaturalKey VARCHAR(40), TITLE VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (700, 'Справочник', 'T_SYSREF', 'Платформа.Тест.Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7001, 700, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7002, 700, 'NaturalKey', 'NaturalKey', 3, 1, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7003, 700, 'Название', 'TITLE', 3, 2, 2, 100);
INSERT INTO T_SYSREF (ID, NaturalKey, TITLE) VALUES (1, 'А1', 'Первый');
INSERT INTO T_SYSREF (ID, NaturalKey, TITLE) VALUES (2, 'А2', 'Второй');
CREATE TABLE AUDIT_ROWS (ID INTEGER NOT NULL PRIMARY KEY, ACTION_NO INTEGER, RECORDID INTEGER, CAPTIONID INTEGER,
  LAYERID INTEGER, NK VARCHAR(255), OSUSER VARCHAR(50), COMPUTER VARCHAR(50), WPUSER VARCHAR(50),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (701, 'Аудит', 'AUDIT_ROWS', 'Платформа.РезервноеКопирование.АудитИзменений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7011, 701, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7012, 701, 'Действие', 'ACTION_NO', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7013, 701, 'ИДЗаписи', 'RECORDID', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7014, 701, 'ИДЗаголовка', 'CAPTIONID', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7015, 701, 'ИДСлоя', 'LAYERID', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7016, 701, 'НК', 'NK', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7017, 701, 'ПользовательОС', 'OSUSER', 3, 2, 6, 50);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7018, 701, 'Компьютер', 'COMPUTER', 3, 2, 7, 50);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7019, 701, 'Пользователь', 'WPUSER', 3, 2, 8, 50);
)";

// Saves edits of a platform layer on a throw-away database and reads back what the save left in
// the tables. The constructor opens layer 700 over T_SYSREF; a test queues changes in its dataset
// with EditInsertDelete, sends them with CommitUpdates, then reads AUDIT_ROWS and T_SYSREF by
// plain SQL. The queries go to the database and not to the layer, so they see stored rows and not
// pending ones. The last test instead saves the audit layer itself and calls the audit controller
// directly.
class ChangeAudit : public ::testing::Test {
 protected:
  ChangeAudit() {
    project_ = mv::testing::TestHostProject(db_, "auditor");
    mv::testing::RegisterTestUser(db_, "auditor");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = manager_->CreateLayer(Variant("Платформа.Тест.Справочник"));
    layer_->Open(nullptr, false);
  }
  // The layer, the manager and the project are let go in this order, users before what they were
  // made from, and before the global variables are freed. The database goes after this body, being
  // a member.
  ~ChangeAudit() override {
    layer_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  TStaticSet& Data() { return *layer_->GetData(); }
  // Renames record 1, adds record 5 and deletes record 2.
  void EditInsertDelete() {
    // A failed ASSERT leaves just this helper, not the test that called it; the test then goes on
    // with fewer pending changes, and its later checks fail as well.
    ASSERT_TRUE(Data().Locate("ID", Variant(1)));
    Data().Edit();
    Data().FieldByName("Название").SetAsString("Первый (изменён)");
    Data().Post();
    Data().Append();
    TField& id = Data().FieldByName("ID");
    // The ID takes a typed value while its read-only mark is off, and the mark is put back at
    // once. The fixed 5 lets the tests name the inserted record in their queries.
    id.SetReadOnly(false);
    id.SetAsInteger(5);
    id.SetReadOnly(true);
    Data().FieldByName("NaturalKey").SetAsString("А5");
    Data().FieldByName("Название").SetAsString("Пятый");
    Data().Post();
    // Record 2 is deleted last, yet its audit row is expected between those of records 1 and 5,
    // since Rows orders by record and not by the time of the edit.
    ASSERT_TRUE(Data().Locate("ID", Variant(2)));
    Data().Delete();
  }
  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }
  std::string Rows() {
    // The inner select sorts the rows before LIST joins them with semicolons. Joining with a NULL
    // gives NULL, which LIST leaves out, so an audit row lacking its key, layer or user would be
    // missing from the text and fail the comparison.
    return QueryValue(db_.Connection(),
                      "select list(RECORDID || ':' || ACTION_NO || ':' || NK || ':' || LAYERID || ':' || WPUSER, ';') "
                      "from (select * from AUDIT_ROWS order by RECORDID)")
        .AsString();
  }

  // Declared first, so the database exists before the constructor's body needs it and is destroyed
  // after the other members.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

TEST_F(ChangeAudit, SavingAPlatformLayerWritesOneRowPerChangeWithItsAction) {
  EditInsertDelete();
  layer_->CommitUpdates(false);
  // The second number is the action: 1 for the changed record 1, 3 for the deleted record 2, 2 for
  // the inserted record 5. The deleted record still has its key А2, which can no longer be read
  // from T_SYSREF after the save.
  EXPECT_EQ(Rows(), "1:1:А1:700:auditor;2:3:А2:700:auditor;5:2:А5:700:auditor");
  // The system user and the computer differ between machines, so they are checked just for being
  // filled. The caption ID stays NULL for these records.
  EXPECT_EQ(Count("select count(*) from AUDIT_ROWS where OSUSER is null or COMPUTER is null or CAPTIONID is not null"),
            0);
  EXPECT_EQ(Count("select count(*) from T_SYSREF"), 2) << "the save itself went on";

  // A save with nothing pending writes nothing more.
  layer_->CommitUpdates(false);
  // The three rows are those of the first save; a repeated commit that sent the old changes again
  // would make six.
  EXPECT_EQ(Count("select count(*) from AUDIT_ROWS"), 3);
}

TEST_F(ChangeAudit, ASaveThatFailsAfterTheAuditLeavesNoAuditRows) {
  // The controller is called before the transaction closes and throws there, when the audit rows
  // have been written but not committed. Its exception must reach the caller of CommitUpdates.
  layer_->ConnectController("ПередЗакрытиемТранзакции", mv::testing::MakeController([](IParamValues*) {
                              throw EBaseException("Тест", "отказ после аудита");
                            }));
  EditInsertDelete();
  EXPECT_THROW(layer_->CommitUpdates(false), EBaseException);
  EXPECT_EQ(Count("select count(*) from AUDIT_ROWS"), 0);
  EXPECT_EQ(Count("select count(*) from T_SYSREF where ID in (2, 5)"), 1) << "nothing of the save stays";
}

// The added column is NOT NULL, has no default and is no field of the audit layer, so the database
// refuses the audit's inserts while T_SYSREF takes its own.
TEST_F(ChangeAudit, AFailedAuditIsReportedAndTheSaveGoesOn) {
  // The audit table refuses rows: the audit's own rows are undone, the save is kept.
  MakeCom<TQueryManager>(db_.Settings())->Execute("alter table AUDIT_ROWS add MUST_BE_SET INTEGER NOT NULL", {});
  std::vector<std::string> warnings;
  // Registered under the warning's name, this controller collects the texts instead of showing
  // them. It holds a reference to the local vector, so it may be called just while the test body
  // runs.
  ControllersFactory()->Registrator()->RegisterInstance(
      kShowWarningController,
      mv::testing::MakeController([&](IParamValues* p) { warnings.push_back(p->Get_AsString("Текст")); }));
  EditInsertDelete();
  layer_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from AUDIT_ROWS"), 0);
  EXPECT_EQ(Count("select count(*) from T_SYSREF where ID = 5"), 1);
  ASSERT_EQ(warnings.size(), 1u);
  // The fixed heading and the line break are compared; what follows them is left open.
  EXPECT_THAT(warnings[0], ::testing::StartsWith(std::string(kChangeAuditFailure) + "\r\n"));
}

TEST_F(ChangeAudit, TheAuditLayerAndLayersOutsideSystemDataAreNotAudited) {
  // One row is written to the audit layer by hand and saved like any other. Were that save audited
  // too, AUDIT_ROWS would hold a second row.
  ComPtr<ILayer> audit = manager_->CreateLayer(Variant(kChangeAuditLayer));
  audit->OpenEmpty();
  audit->GetData()->Append();
  audit->GetData()->FieldByName("Действие").SetAsInteger(1);
  audit->GetData()->Post();
  audit->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from AUDIT_ROWS"), 1) << "only the row written, no audit of the audit";

  auto params = MakeCom<TParamValues>();
  // Called with an empty parameter set, the audit controller refuses with an exception rather than
  // doing nothing.
  EXPECT_THROW(CreateController(kChangeAuditControllerName)->Execute(params.Get()), EIllegalArgumentException);
}

}  // namespace
