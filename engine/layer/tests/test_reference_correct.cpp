// Changing a header value that detail rows follow: the rows of the open details take the new value
// (or are deleted, when a handbook fills them from it), their context follows, and the document
// saves it all in one commit.

#include <gmock/gmock.h>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerReferenceCorrectController.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Documents (30) keyed by their code, with lines (31) that follow the document's ID and code, and
// choices (32) whose required reference field fills them from a handbook by the document's code.
// The notes (33) are a detail of another kind: they are not corrected.
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), TITLE VARCHAR(60), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, DOC_CODE VARCHAR(20), AMOUNT INTEGER CHECK (AMOUNT >= 0), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE CHOICES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, DOC_CODE VARCHAR(20), PICK INTEGER, SRC INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO DOCS (ID, CODE, TITLE) VALUES (1, 'A', 'Первый');
INSERT INTO DOCS (ID, CODE, TITLE) VALUES (2, '1', 'Второй');
INSERT INTO LINES (ID, DOC_REF, DOC_CODE, AMOUNT) VALUES (11, 1, 'A', 100);
INSERT INTO LINES (ID, DOC_REF, DOC_CODE, AMOUNT) VALUES (12, 1, 'A', 150);
INSERT INTO LINES (ID, DOC_REF, DOC_CODE, AMOUNT) VALUES (21, 2, '1', 700);
INSERT INTO CHOICES (ID, DOC_REF, DOC_CODE, PICK, SRC) VALUES (41, 1, 'A', 1, 1);
INSERT INTO CHOICES (ID, DOC_REF, DOC_CODE, PICK, SRC) VALUES (42, 1, 'A', 2, 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (30, 'Документы', 'DOCS', 'Рк');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (31, 'Строки', 'LINES', 'Рк.Строки');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (32, 'Выбор', 'CHOICES', 'Рк.Выбор');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (301, 30, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (302, 30, 'Код', 'CODE', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (303, 30, 'Название', 'TITLE', 3, 2, 60, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (304, 30, 'Строки', 14, 4, 'Рк.Строки', 'ДокСсылка=ID, ДокКод=Код', 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (305, 30, 'Выбор', 14, 4, 'Рк.Выбор', 'ДокСсылка=ID, ДокКод=Код', 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (306, 30, 'Заметки', 14, 4, 'Рк.Строки', 'ДокСсылка=ID, ДокКод=Код', 3, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (311, 31, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (312, 31, 'ДокСсылка', 'DOC_REF', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (313, 31, 'ДокКод', 'DOC_CODE', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (314, 31, 'Сумма', 'AMOUNT', 1, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (321, 32, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (322, 32, 'ДокСсылка', 'DOC_REF', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (323, 32, 'ДокКод', 'DOC_CODE', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Required, Formula1) VALUES (324, 32, 'Пункт', 'PICK', 1, 2, 0, 4, 1, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Required, Formula1, ClsName) VALUES (325, 32, 'Источник', 'SRC', 13, 2, 0, 5, 1, ' @Рк:Код=ДокКод', 'Рк');
)";

// Opens the documents layer and gives the tests two views of the result: the details in memory
// through header_, and the stored rows through a second connection.
class ReferenceCorrection : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Рк"));
    header_->Open(nullptr, false);
  }
  void TearDown() override {
    // The header goes before its manager. A test's own pointers to details are locals, so they are
    // already released when this runs.
    header_.Reset();
    manager_.Reset();
    Log::SetSink({});
    FreeGlobalVars();
  }

  // Edits the code as a user would. The correction runs inside Post, so on return the details
  // already follow the new value and the cursor stands on the changed record. A failed assertion
  // here leaves this helper alone, not the calling test.
  void SetCode(int id, const Variant& code) {
    TStaticSet& data = *header_->GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    data.FieldByName("Код").SetValue(code);
    data.Post();
  }
  // Asks through the other connection, which cannot see uncommitted work, so the answer is what
  // has really been saved.
  std::string Stored(const std::string& sql) { return QueryValue(other_, sql).AsString(); }
  std::string StoredLines() {
    // Each row becomes ID:reference:code, as in 11:1:A, and the ordered subquery gives the rows to
    // list in the order of ID. A null in any of the columns would make the whole item null, and
    // list skips nulls.
    return Stored("select list(ID || ':' || DOC_REF || ':' || DOC_CODE, ' ') from (select * from LINES order by ID)");
  }
  std::string StoredChoices() {
    // list over no rows is null; coalesce makes an emptied table read as "".
    return Stored("select coalesce(list(ID || ':' || DOC_CODE, ' '), '') from (select * from CHOICES order by ID)");
  }
  // Counts the correctors alone and passes over other controllers on the same event. An event
  // nobody has connected to has no delegate and counts as 0.
  static int Listeners(ILayer& layer, const char* event) {
    ComPtr<IControllerDelegate> delegate = layer.Get_ConnectionPoints()->FindDelegate(event);
    int count = 0;
    for (const auto& listener : delegate ? delegate->Listeners() : std::vector<DelegateListener>{})
      if (dynamic_cast<TLayerReferenceCorrectController*>(listener.controller.Get())) ++count;
    return count;
  }

  TestDatabase db_{kFixture};
  // Attached to the same database after db_ has created it, which the order of these members
  // ensures.
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
};

TEST_F(ReferenceCorrection, EachHeaderWithDetailsOfKindTwoHasItsOwnCorrectorOnTheFourEvents) {
  // The header has two details of kind two, lines and choices, and still one corrector: it belongs
  // to the layer, not to each detail.
  for (const char* event : {"ДоПринятияИзменений", "ПослеПринятияИзменений", "ДоОтменыИзмененийЗаписи", "ДоОтменыИзменений"})
    EXPECT_EQ(Listeners(*header_, event), 1) << event;
  EXPECT_EQ(Listeners(*manager_->GetPrototype(Variant("Рк")), "ДоПринятияИзменений"), 0) << "prototypes are never posted";
  EXPECT_EQ(Listeners(*manager_->CreateLayer(Variant("Рк.Строки")), "ДоПринятияИзменений"), 0) << "no details";
  // Cloning could copy the source's listener and then add another; a count of 1 rules that out,
  // and the comparison of the two pointers below rules out sharing the source's corrector.
  ComPtr<ILayer> clone = header_->Clone().As<ILayer>();
  EXPECT_EQ(Listeners(*clone, "ДоПринятияИзменений"), 1) << "a clone gets its own, not a second";
  EXPECT_NE(clone->Get_ConnectionPoints()->FindDelegate("ДоПринятияИзменений")->Listeners().back().controller.Get(),
            header_->Get_ConnectionPoints()->FindDelegate("ДоПринятияИзменений")->Listeners().back().controller.Get());

  // The parameters name no layer and no event, and the corrector refuses them with an exception
  // instead of doing nothing.
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(MakeCom<TLayerReferenceCorrectController>()->Execute(params.Get()), EIllegalArgumentException);
}

TEST_F(ReferenceCorrection, AChangedCodeReachesTheDetailRowsTheirContextAndTheDatabase) {
  // The details link their ДокКод to the header's Код, so "Z" has to reach them although no detail
  // has been opened yet.
  SetCode(1, Variant("Z"));

  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
  ComPtr<ILayer> lines = header_->GetDetailByID(1, "Строки");
  ASSERT_TRUE(lines) << "opened by the correction";
  // The stored lines still carry "A" at this point; opened by the new code "Z" the detail would be
  // empty. Rows 11 and 12 are the two of document 1.
  EXPECT_EQ(lines->GetData()->RecordCount(), 2) << "opened by the values the rows refer to";
  // The detail's context holds the link values it was opened with, so it has to move to "Z" along
  // with the rows.
  EXPECT_EQ(lines->GetContextParams()->Get("$Layer.ДокКод").AsString(), "Z");
  EXPECT_TRUE(lines->GetCustomizer()->GetRecordRevertForbidden());
  // This detail reads the same lines layer by the same link and differs in its kind, 3 instead of
  // 2, so a null here shows that the kind decides.
  EXPECT_FALSE(header_->GetDetailByID(1, "Заметки")) << "details of another kind are left alone";

  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "11:1:Z 12:1:Z 21:2:1");
  // Both choices, 41 and 42, belong to document 1, and their required field Источник is looked up
  // by ДокКод, so with a new code they no longer stand and the table ends up empty.
  EXPECT_EQ(StoredChoices(), "") << "rows filled from a handbook by the old code are deleted";
}

TEST_F(ReferenceCorrection, AlwaysUpdateDetailEditsDerivedRowsInsteadOfDeletingThem) {
  // Set before the code is changed, because the choice between editing and deleting is made during
  // Post.
  header_->GetContextParams()->Set("$System.ВсегдаОбновлятьДеталь", Variant(int32_t{1}));
  SetCode(1, Variant("Z"));
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredChoices(), "41:Z 42:Z");
}

TEST_F(ReferenceCorrection, AValueOfTheSameTextOrAnInsertedRecordCarriesNothing) {
  SetCode(2, Variant(int32_t{1}));  // the number 1 against the text "1"
  // A detail that was never opened comes back null, which is how the test sees that the correction
  // did not start.
  EXPECT_FALSE(header_->GetDetailByID(2, "Строки"));
  TStaticSet& data = *header_->GetData();
  data.Append();
  // The test gives the new record its number itself, so the read-only mark of the ID has to be
  // lifted first.
  data.FieldByName("ID").SetReadOnly(false);
  data.FieldByName("ID").SetAsInteger(3);
  data.FieldByName("Код").SetValue(Variant("C"));
  data.Post();
  EXPECT_FALSE(header_->GetDetailByID(3, "Строки"));
  header_->CommitUpdates(false);
  // The commit goes through with an edited and an inserted header, and the lines are as the
  // fixture made them.
  EXPECT_EQ(StoredLines(), "11:1:A 12:1:A 21:2:1");
}

TEST_F(ReferenceCorrection, RollingBackTheDocumentPutsTheDetailContextBack) {
  SetCode(1, Variant("Z"));
  // The pointer is held across the rollback, so the context checked afterwards is that of the very
  // layer the correction changed.
  ComPtr<ILayer> lines = header_->GetDetailByID(1, "Строки");
  ASSERT_TRUE(lines);
  header_->Rollback(false);
  // Resetting the rows would not be enough: a context left at "Z" would open this detail by a code
  // the document no longer has.
  EXPECT_EQ(lines->GetContextParams()->Get("$Layer.ДокКод").AsString(), "A");
  EXPECT_EQ(Stored("select list(CODE, ' ') from DOCS"), "A 1");
  EXPECT_EQ(StoredLines(), "11:1:A 12:1:A 21:2:1");
}

TEST_F(ReferenceCorrection, RevertingAHeaderRecordRevertsItsDetails) {
  TStaticSet& data = *header_->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(1)));
  data.Edit();
  // The title is not linked to any detail, so this edit just gives the header a change to revert
  // and starts no correction.
  data.FieldByName("Название").SetValue(Variant("Изменён"));
  data.Post();
  // Taken for the header's current record, hence the search for document 1 above. The detail is
  // opened here by hand, as no changed code has opened it.
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  TStaticSet& rows = *lines->GetData();
  ASSERT_TRUE(rows.Locate("ID", Variant(11)));
  rows.Edit();
  rows.FieldByName("Сумма").SetValue(Variant(int32_t{5}));
  rows.Post();

  // Called on the header's data, yet it must reach the detail: the header's corrector listens to
  // the event raised before a record is reverted.
  data.RevertRecord();

  EXPECT_FALSE(rows.UpdatesPending());
  // Searched again, because the revert may have moved the cursor off the row.
  ASSERT_TRUE(rows.Locate("ID", Variant(11)));
  EXPECT_EQ(rows.FieldByName("Сумма").AsInteger(), 100);
}

TEST_F(ReferenceCorrection, AFailingDetailNamesItselfAndKeepsItsLinkedHandlers) {
  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
  // The detail is opened before the code changes, so that the handlers can be planted on the same
  // layer the correction will work on.
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ComPtr<IStringKeyMap> handlers = lines->GetCustomizer()->LinkedFieldsList();
  // One entry is put in to be looked for at the end: the correction sets the linked handlers aside
  // while it writes the rows, and a failure must not lose them.
  handlers->Put("Сумма", MakeCom<TParamValues>());
  // Refuses the detail's row before it is posted, so the exception rises in the middle of the
  // correction, inside the header's own Post.
  lines->ConnectController("ДоПринятияИзменений", mv::testing::MakeController([](IParamValues*) {
    throw EBaseException("test", "строка не принята");
  }));
  try {
    SetCode(1, Variant("Z"));
    FAIL() << "the detail refused its rows";
  } catch (const EBaseException& e) {
    // The message gives the detail's field name, its alias in brackets and, on a new line, the
    // original text, so the user learns which detail refused.
    EXPECT_THAT(e.Message(), HasSubstr("Ошибка при обновлении детализации Строки(Рк.Строки): \r\nстрока не принята"));
  }
  EXPECT_EQ(lines->GetData()->State(), DataSetState::Browse) << "the refused row is not left in editing";
  EXPECT_EQ(handlers->Size(), 1) << "the handlers come back";
  EXPECT_TRUE(handlers->ContainsKey("Сумма"));
}

}  // namespace
