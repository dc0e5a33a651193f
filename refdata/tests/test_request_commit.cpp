// A handbook opened as the editor of a request: what the before-open step gives it, saving it
// into change rows instead of its table, the request's locks and the history lock.

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "engine/layer/uLayerControllerDelegate.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/tests/uRequestEditorSupport.h"
#include "refdata/uHandbookBeforeOpen.h"
#include "refdata/uHistoryMode.h"
#include "refdata/uRequestCommit.h"
#include "refdata/uRequestLocks.h"
#include "refdata/uRequestModel.h"
#include "workflow/locks/uLockChecks.h"

using namespace mv;
using namespace mv::requests;
using ::testing::HasSubstr;

namespace {

// Edits a handbook through the editor level of a request and follows the edits into the request's
// change rows and on to the database. Committing editor_ turns its pending records into change
// rows under header_; committing header_ stores those rows and also takes along edits that the
// editor still holds. FindChange makes a change row current, and ChangeStatus and FieldRows read
// whichever row is current, so a successful FindChange has to come first. The tests compare the
// request's tables with LayerData, whose records must stay as they were.
class RequestEditor : public mv::testing::RequestEditorDatabase {
 protected:
  // The change row of a natural key in the header's change rows, or none.
  bool FindChange(const std::string& key) {
    TStaticSet& rows = *Changes()->GetData();
    // Deleted rows are left out, so a change that a save has dropped counts as not found even
    // before the request itself is saved. The setting stays on the data set after the call.
    rows.SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted | UpdateKinds::Unmodified);
    return rows.Locate(kNaturalKey, Variant(key));
  }
  // "field=value/old/status" of the current change row's field rows, in name order.
  std::vector<std::string> FieldRows() {
    // The detail follows the current change row, so the texts belong to the row that FindChange
    // located last.
    TStaticSet& rows = *Changes()->GetDetail(kFieldChangesDetail, false, false)->GetData();
    std::vector<std::string> texts;
    auto text = [&](const char* name) {
      TField& field = rows.FieldByName(name);
      // A dash stands for null and keeps it apart from an empty text. A new code C, for example,
      // gives "Шифр=C/-/3": no old value, status 3.
      return field.IsNull() ? std::string("-") : field.AsString();
    };
    for (rows.First(); !rows.Eof(); rows.Next())
      texts.push_back(text(kFieldName) + "=" + text(kValue) + "/" + text(kOldValue) + "/" + text(kStatusID));
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  int64_t ChangeStatus() { return Changes()->GetData()->FieldByName(kStatusID).AsInteger(); }
  void Rename(const char* key, const char* name) {
    TStaticSet& data = *editor_->GetData();
    // A failed assertion leaves just this helper; the calling test goes on with nothing renamed.
    ASSERT_TRUE(data.Locate("Шифр", Variant(key)));
    data.Edit();
    data.FieldByName("Наименование").SetAsString(name);
    data.Post();
  }
  // Post leaves the record pending in the editor; it becomes a change row when the editor or the
  // request is committed.
  void AddCode(const char* key, const char* name) {
    TStaticSet& data = *editor_->GetData();
    data.Append();
    data.FieldByName("Шифр").SetAsString(key);
    data.FieldByName("Наименование").SetAsString(name);
    data.Post();
  }
  int64_t RecordStatus(const char* key) {
    TStaticSet& data = *editor_->GetData();
    EXPECT_TRUE(data.Locate("Шифр", Variant(key)));
    return data.FieldByName(kUpdateStatus).AsInteger();
  }
  ComPtr<ILayer> PostCodeUnderSectionDocument();
  void ExpectNewCodeWithItsOwnersRows();
  // Whether the current record's field may be changed under the schema kept for the handbook.
  bool MayModify(const std::string& suffix, const char* field) {
    // The schemas are kept in the header's context under the handbook's alias with the suffix
    // attached directly, such as "Lock" or "State".
    ComPtr<ILockSchema> schema = header_->GetContextParams()->Get(std::string(mv::testing::kHandbookAlias) + suffix)
                                     .AsInterface<ILockSchema>();
    // Without this failure a missing schema would look like a locked field, and the checks that
    // expect false would pass for the wrong reason.
    if (!schema) {
      ADD_FAILURE() << "no schema under " << suffix;
      return false;
    }
    auto visitor = MakeCom<TCanModifyFieldLockVisitor>(field, std::string());
    // The locks judge the editor's current record, so callers locate or append the record in
    // question first.
    VisitUsedLocks(*schema, editor_.Get(), editor_.Get(), true, *visitor, nullptr);
    return visitor->GetAnswer();
  }
};

TEST_F(RequestEditor, TheEditorGetsTheRequestFieldsAndShowsDeletedRecords) {
  OpenEditor();
  ComPtr<ILayerFieldsDescription> fields = editor_->GetDescription()->Fields();
  ASSERT_TRUE(fields->Locate("FieldName", Variant(kAdministratorNoteCopy)));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Резолюция");
  EXPECT_EQ(fields->Get_FieldPosition(), 980000000);
  ASSERT_TRUE(fields->Locate("FieldName", Variant(kCaptionContext)));
  EXPECT_TRUE(fields->IsHidden());
  for (const char* name : {kAuthorNoteCopy, kAdministratorNoteCopy, kDecision, kCaptionNaturalKey, kCaptionContext,
                           kChangedDetailCount, "LockStatusFieldPrimary"})
    EXPECT_TRUE(editor_->GetData()->FindField(name)) << name;
  // Masks out the one bit, so the check holds whatever other kinds of records are shown as well.
  EXPECT_EQ(editor_->GetData()->UpdateRecordTypes() & UpdateKinds::Deleted, UpdateKinds::Deleted);
  EXPECT_EQ(editor_->GetData()->RecordCount(), 2);
}

TEST_F(RequestEditor, SavingWritesChangeRowsAndNoStatementOnTheHandbookTable) {
  OpenEditor();
  // Stands before the edits, so it covers the posting of records as well as both saves below.
  ForbidHandbookWrites();
  Rename("A", "Альфа-2");
  AddCode("C", "Гамма");
  ASSERT_TRUE(editor_->GetData()->Locate("Шифр", Variant("B")));
  editor_->GetData()->Delete();
  editor_->CommitUpdates(true);

  ASSERT_TRUE(FindChange("A"));
  EXPECT_EQ(ChangeStatus(), kModified);
  // A modified record gets a field row just for the field that differs, with new value, old value
  // and status 2.
  EXPECT_THAT(FieldRows(), ::testing::ElementsAre("Наименование=Альфа-2/Альфа/2"));
  ASSERT_TRUE(FindChange("C"));
  EXPECT_EQ(ChangeStatus(), kInserted);
  // A new record has a row for each filled field and no old values. The deleted one below is the
  // reverse: old values and no new ones.
  EXPECT_THAT(FieldRows(), ::testing::ElementsAre("Наименование=Гамма/-/3", "Шифр=C/-/3"));
  ASSERT_TRUE(FindChange("B"));
  EXPECT_EQ(ChangeStatus(), kDeleted);
  EXPECT_THAT(FieldRows(), ::testing::ElementsAre("Наименование=-/Бета/1", "Шифр=-/B/1"));
  EXPECT_EQ(RecordStatus("A"), kModified);
  EXPECT_EQ(RecordStatus("C"), kInserted);

  // The request's own save stores the rows.
  header_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where REQUEST_NO = 1 and ALIAS = 'Тест.БезКонтекста'"), 3);
  // One field row for A, two for C and two for B.
  EXPECT_EQ(Count("select count(*) from NSI_FIELD_CHANGES where REQUEST_NO = 1"), 5);
  EXPECT_EQ(Text("select NEW_VALUE from NSI_FIELD_CHANGES where NATURAL_KEY = 'A'"), "Альфа-2");
  // The handbook's table still has the old name for A, and the count below still includes B and
  // not C.
  EXPECT_EQ(Text("select STRFIELD01 from LayerData where ID = 501"), "Альфа");
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 2992"), 2);
}

// The change rows of one save and their field rows take IDs the save drew from the generator in
// one step (a change row and a field row per record; a record with more field rows draws the rest
// one by one); what the save left untaken is given up, so a change row appended later draws an
// ID of its own.
TEST_F(RequestEditor, TheChangeRowsOfASaveTakeIDsDrawnInOneStep) {
  OpenEditor();
  Rename("A", "Альфа-2");
  Rename("B", "Бета-2");
  AddCode("C", "Гамма");
  // gen_id with a step of 0 reads the generator without advancing it, so taking the measurement
  // uses up no ID.
  const int64_t before = Count("select gen_id(G_Shared, 0) from rdb$database");
  editor_->CommitUpdates(true);

  std::vector<int64_t> ids;
  for (const char* key : {"A", "B", "C"}) {
    ASSERT_TRUE(FindChange(key));
    ids.push_back(Changes()->GetData()->FieldByName(kID).AsInteger());
    TStaticSet& fieldRows = *Changes()->GetDetail(kFieldChangesDetail, false, false)->GetData();
    for (fieldRows.First(); !fieldRows.Eof(); fieldRows.Next()) ids.push_back(fieldRows.FieldByName(kID).AsInteger());
  }
  // The three records draw two IDs each, six in one step. The new code has a second field row,
  // which takes the seventh on its own.
  ASSERT_EQ(ids.size(), 7u) << "three change rows, one field row for each rename and two for the new code";
  std::sort(ids.begin(), ids.end());
  // Has to be read before the Append below, which draws a further ID.
  const int64_t drawn = Count("select gen_id(G_Shared, 0) from rdb$database");
  EXPECT_EQ(ids.front(), before + 1);
  EXPECT_EQ(ids.back(), drawn) << "every ID drawn was taken, none twice";
  // adjacent_find sees just neighbouring equals, so it depends on the sort above. Together with
  // the first and last ID it shows that the rows lie within the drawn range without a repeat.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  TStaticSet& changes = *Changes()->GetData();
  changes.Append();
  EXPECT_GT(changes.FieldByName(kID).AsInteger(), drawn) << "an ID left over from the save's step";
  // Discards the row that was appended merely to see its ID.
  changes.Cancel();
}

// The handbook edited in a request is no row of the request's own: deleting the request takes its
// change rows along and leaves every record of the handbook where it was.
TEST_F(RequestEditor, DeletingARequestLeavesItsHandbookAlone) {
  OpenEditor();
  Rename("A", "Альфа-2");
  editor_->CommitUpdates(true);
  header_->CommitUpdates(false);
  // Proves that there is a change row to lose; otherwise the zero checked after the deletion would
  // mean nothing.
  ASSERT_EQ(Count("select count(*) from NSI_CHANGES where REQUEST_NO = 1"), 1);
  const int64_t records = Count("select count(*) from LayerData where LayerRef = 2992");
  // For the same reason the handbook must not be empty before its count is compared.
  ASSERT_GT(records, 0);

  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
  header_->GetData()->Delete();
  header_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from NSI_REQUESTS where ID = 1"), 0);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where REQUEST_NO = 1"), 0) << "the request's change rows go with it";
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 2992"), records) << "the handbook keeps its records";
  EXPECT_EQ(Text("select STRFIELD01 from LayerData where ID = 501"), "Альфа");
}

TEST_F(RequestEditor, AFieldEditedBackToItsValueLeavesNoChange) {
  OpenEditor();
  Rename("A", "Альфа-2");
  editor_->CommitUpdates(true);
  header_->CommitUpdates(false);
  ASSERT_EQ(Count("select count(*) from NSI_CHANGES"), 1);

  // The change is already stored at this point, so the save has to remove an existing change row
  // and not merely skip writing one.
  Rename("A", "Альфа");
  editor_->CommitUpdates(true);
  EXPECT_FALSE(FindChange("A"));
  EXPECT_EQ(RecordStatus("A"), kUnchanged);
  // The editor's save has only taken the row out of the request's change layer; this one deletes
  // it and its field row from the tables.
  header_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 0);
  EXPECT_EQ(Count("select count(*) from NSI_FIELD_CHANGES"), 0);
}

TEST_F(RequestEditor, DeletingARecordTheRequestInsertedDropsItsChange) {
  OpenEditor();
  AddCode("C", "Гамма");
  editor_->CommitUpdates(true);
  // Stores the insertion first, so the deletion below meets a change row that already exists in
  // the database.
  header_->CommitUpdates(false);
  ASSERT_TRUE(FindChange("C"));
  ASSERT_TRUE(editor_->GetData()->Locate("Шифр", Variant("C")));
  editor_->GetData()->Delete();
  editor_->CommitUpdates(true);
  // The record was never in the handbook's table, so its deletion cancels the insertion and leaves
  // no row with the deleted status.
  EXPECT_FALSE(FindChange("C"));
}

// Request 2 changes the sections; section S holds document D, whose rows are codes. A new code is
// posted under D, nothing saved yet; answers the codes' level.
ComPtr<ILayer> RequestEditor::PostCodeUnderSectionDocument() {
  AddRequest(2, 2, "Тест.Раздел", Variant::Null());
  AddHandbookRecord(600, 2994, "S", "Раздел");
  AddHandbookRecord(700, 2995, "D", "Документ");
  // Puts document 700 under section 600, which is what makes it appear in the section's detail.
  Execute("update LayerData set INTFIELD00 = 600 where ID = 700");
  header_ = Layer(kHeaderLayer);
  header_->GetCustomizer()->SetEditMode(1);
  // Connected before Open, so it is in place when the "Редактор" detail is created further down.
  header_->ConnectController("СозданиеДетализации", CreateController("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя"));
  header_->Open(nullptr, false);
  // The current request decides what the editor shows; the next Locate does the same for the
  // section whose documents are opened.
  EXPECT_TRUE(header_->GetData()->Locate("ID", Variant(2)));
  ComPtr<ILayer> sections = header_->GetDetail("Редактор", false, false);
  EXPECT_TRUE(sections->GetData()->Locate("ID", Variant(600)));
  ComPtr<ILayer> documents = sections->GetDetail("Документы", false, false);
  EXPECT_EQ(documents->GetData()->RecordCount(), 1);
  documents->GetData()->First();
  EXPECT_EQ(documents->GetData()->FieldByName(kCaptionNaturalKey).AsString(), "S");
  ComPtr<ILayer> rows = documents->GetDetail("Позиции", false, false);
  // Comes after the preparation, which writes to LayerData itself.
  ForbidHandbookWrites();
  TStaticSet& data = *rows->GetData();
  data.Append();
  data.FieldByName("Наименование").SetAsString("Новая");
  data.Post();
  // The owners' keys are joined from the top down with a semicolon: the document shows "S" for its
  // section, its rows show "S;D".
  EXPECT_EQ(data.FieldByName(kCaptionNaturalKey).AsString(), "S;D");
  return rows;
}

void RequestEditor::ExpectNewCodeWithItsOwnersRows() {
  // The new code is stored once, as inserted, under the joined keys of both owners.
  EXPECT_EQ(Text("select HEADER_KEY || '|' || STATUS_ID from NSI_CHANGES where ALIAS = 'Тест.БезКонтекста'"), "S;D|3");
  // The document was not edited, yet it has a row: status 2, marked as generated, with the
  // section's key and alias as its header. coalesce is needed because one null would make the
  // whole joined text null.
  EXPECT_EQ(Text("select coalesce(HEADER_KEY, '') || '|' || NATURAL_KEY || '|' || STATUS_ID || '|' || ADMIN_NOTE || '|' || "
                 "HEADER_ALIAS from NSI_CHANGES where ALIAS = 'Тест.ДокументРаздела'"),
            "S|D|2|generated record|Тест.Раздел");
  // The section is the top level, so its header key is null, shown as a dash.
  EXPECT_EQ(Text("select coalesce(HEADER_KEY, '-') || '|' || NATURAL_KEY || '|' || STATUS_ID || '|' || ADMIN_NOTE "
                 "from NSI_CHANGES where ALIAS = 'Тест.Раздел'"),
            "-|S|2|generated record");
}

TEST_F(RequestEditor, ANewRecordThreeLevelsDownGetsRowsForItsOwners) {
  ComPtr<ILayer> rows = PostCodeUnderSectionDocument();
  rows->CommitUpdates(true);
  // Commits the change layer directly instead of the header, so the owners' rows checked next come
  // from the save of the codes' level and not from a save of the whole request.
  Changes()->CommitUpdates(true);
  ExpectNewCodeWithItsOwnersRows();
}

TEST_F(RequestEditor, OneSaveOfTheRequestStoresAnUnsavedEditOfItsHandbook) {
  OpenEditor();
  ForbidHandbookWrites();
  Rename("A", "Альфа-2");
  // The editor was not committed beforehand, so its pending edit has to pass through a change row
  // to the table within this one call.
  header_->CommitUpdates(false);
  EXPECT_EQ(Text("select NEW_VALUE from NSI_FIELD_CHANGES where REQUEST_NO = 1 and NATURAL_KEY = 'A'"), "Альфа-2");
  EXPECT_FALSE(editor_->GetUpdatesPending());
  EXPECT_FALSE(Changes()->GetUpdatesPending());
}

// The request's one save stores what its handbook levels hold unsaved, the deepest too, and
// leaves nothing pending. Saved with the request, the owner levels record their own records too:
// unchanged themselves, each with its one changed detail; one row per record.
TEST_F(RequestEditor, OneSaveOfTheRequestStoresTheUnsavedRecordsOfItsLevels) {
  ComPtr<ILayer> rows = PostCodeUnderSectionDocument();
  header_->CommitUpdates(false);
  // The parts are alias, header key, natural key, status and number of changed details. The inner
  // ordering by alias fixes the sequence in the list. Both owners have status 0 and one changed
  // detail, unlike the generated rows with status 2 that appear when the codes' level is saved
  // alone. The section's header key is an empty text here, not null, or it would show as a dash.
  EXPECT_EQ(Text("select list(ALIAS || '|' || coalesce(HEADER_KEY, '-') || '|' || NATURAL_KEY || '|' || STATUS_ID || '|' || "
                 "coalesce(DETAIL_CHANGES, 0), ' ; ') from (select * from NSI_CHANGES order by ALIAS)"),
            "Тест.БезКонтекста|S;D|700|3|0 ; Тест.ДокументРаздела|S|D|0|1 ; Тест.Раздел||S|0|1");
  EXPECT_FALSE(rows->GetUpdatesPending());
  EXPECT_FALSE(Changes()->GetUpdatesPending());
}

TEST_F(RequestEditor, ANaturalKeyTakenInTheTableOrInTheRequestRefusesTheSave) {
  struct Case {
    const char* name;
    // In the first case the new record meets the stored code A; in the second two unsaved records
    // meet each other, so comparing with the table alone would not find the clash.
    std::vector<const char*> keys;
    const char* message;
  } cases[] = {
      {"a stored code", {"A"}, "Нарушена уникальность натурального ключа в слое"},
      {"two new records of one code", {"C", "C"}, "Нарушена уникальность натурального ключа в слое \"Тест.БезКонтекста\":\r\nC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenEditor();
    for (const char* key : c.keys) AddCode(key, "Новый");
    try {
      editor_->CommitUpdates(true);
      // Records a failure without throwing, so the handler below is entered just for errors that
      // come from the save itself.
      ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_TRUE(editor_->GetUpdatesPending()) << "the refused save stays pending";
    // Drops the refused records, which would otherwise stay pending when the next case opens the
    // editor.
    editor_->GetData()->CancelUpdates();
  }
}

TEST_F(RequestEditor, AStoredRecordsKeyIsLockedANewOnesIsNot) {
  OpenEditor();
  TStaticSet& data = *editor_->GetData();
  ASSERT_TRUE(data.Locate("Шифр", Variant("A")));
  EXPECT_FALSE(MayModify("Lock", "Шифр"));
  EXPECT_TRUE(MayModify("Lock", "Наименование"));
  data.Append();
  // The appended record is not posted yet and its key is still open; the later check repeats this
  // after Post, when the record is pending.
  EXPECT_TRUE(MayModify("Lock", "Шифр"));
  data.FieldByName("Шифр").SetAsString("C");
  data.Post();
  EXPECT_TRUE(MayModify("Lock", "Шифр")) << "inserted, not saved yet";
  data.Cancel();
}

// The header's locks of an accepted request: its number is closed, its note open.
class TClosedRequestNumber : public ComImplements<TBaseObject, ICanModifyField> {
 public:
  // Answers by field name alone, whichever layer asks and whatever the flag is.
  bool CanModifyField(ILayer*, const std::string& field, bool) override { return field != kRequestNumber; }
  void Execute(IParamValues*) override {}
};

TEST_F(RequestEditor, AClosedRequestLocksEverythingButTheResolution) {
  Execute("update NSI_REQUESTS set AcceptDate = '2024-01-01' where ID = 1");
  // Repeats the opening by hand, because the controller for field locks has to be connected before
  // the header is opened.
  header_ = Layer(kHeaderLayer);
  header_->GetCustomizer()->SetEditMode(1);
  header_->ConnectController("МожноРедактироватьПоле", MakeCom<TClosedRequestNumber>());
  header_->ConnectController("СозданиеДетализации", CreateController("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя"));
  header_->Open(nullptr, false);
  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
  editor_ = header_->GetDetail("Редактор", false, false);
  ASSERT_TRUE(editor_->GetData()->Locate("Шифр", Variant("A")));
  EXPECT_FALSE(MayModify("State", "Наименование"));
  EXPECT_FALSE(MayModify("State", "Шифр"));
  // The resolution copy in the editor stays open even though the request is closed, matching the
  // header's lock, which closes just the number.
  EXPECT_TRUE(MayModify("State", kAdministratorNoteCopy));

  bool noCache = false;
  auto closed = MakeCom<TNCILockRecordsForAcceptedRequest>();
  EXPECT_TRUE(closed->CheckLock(editor_.Get(), editor_.Get(), noCache));
  // Clears the acceptance in the same statement, so the second check rests on the rejection date
  // alone.
  Execute("update NSI_REQUESTS set AcceptDate = null, RejectDate = '2024-01-01' where ID = 1");
  // Reopening reads the changed dates. The editor is then fetched again, so that it belongs to the
  // request record just located.
  header_->Open(nullptr, false);
  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
  editor_ = header_->GetDetail("Редактор", false, false);
  EXPECT_TRUE(closed->CheckLock(editor_.Get(), editor_.Get(), noCache)) << "a rejected request is closed too";
}

TEST(RequestBeforeOpen, OnlyTheChangesDetailKeepsItsFuidRestriction) {
  struct Case {
    const char* detail;
    int32_t mode;
    bool keepsFuid;
  } cases[] = {{"Изменения", 0, true}, {"Изменения", 1, true}, {"Строки", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    ComPtr<IVariables> context = CoVariables::Create();
    // The restriction consists of two variables, the value and its comparison. They must go or
    // stay together, which is why both are checked.
    context->Set("$Layer.FUID", Variant(7));
    context->Set("$Layer.FUID.Ограничение", Variant("="));
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("ИмяДетализации", c.detail);
    params->Set_Value("Контекст", Variant(context));
    // No detail layer: mode 0 prepares nothing but the restriction for a detail other than the editor.
    MakeCom<TBeforeOpenLayerHandBookController>(c.mode)->Execute(params.Get());
    EXPECT_EQ(context->Has("$Layer.FUID"), c.keepsFuid);
    EXPECT_EQ(context->Has("$Layer.FUID.Ограничение"), c.keepsFuid);
  }
}

TEST_F(RequestEditor, TheHistoryLockJoinsASchemaOnceAndOnlyASchema) {
  // Registers the history lock under its own name before the controller under test runs, so that a
  // lock can be created for the schema.
  ObjectFactory()->GetFactory(kLocksFactoryName)->Registrator()->RegisterClass(kHistoryLockName, [](IParamValues*) {
    return ComPtr<IUnknown>(CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLock(kHistoryLockName, 5));
  });
  ComPtr<ILockSchema> schema = DescribedLockSchema(kEmptyLockSchemaName);
  ASSERT_TRUE(schema);
  auto adder = MakeCom<TNCIAddLockForInPlaceHistory>();
  // Five runs: no parameter at all, null, a text, and the same schema twice. The first three must
  // pass without an error and without effect.
  for (const Variant& value : {Variant(), Variant::Null(), Variant("схема"), Variant(schema), Variant(schema)}) {
    auto params = MakeCom<TParamValues>();
    if (!value.IsEmpty()) params->Set_Value("СхемаБлокировок", value);
    adder->Execute(params.Get());
  }
  // One lock after two runs with the schema: the second run finds it there and adds none.
  ASSERT_EQ(schema->GetLockCount(), 1);
  EXPECT_EQ(schema->GetLock(0)->GetName(), kHistoryLockName);
}

TEST(RequestHistoryMode, RequestListsOrAPastViewDateTurnItOn) {
  struct Case {
    const char* name;
    const char* value;
    bool on;
  } cases[] = {
      {nullptr, nullptr, false},
      {"$NSI.History.Requests", "  ", false},
      {"$NSI.History.Requests", "1,2", true},
      {"$NSI.History.PreprocessAppliedRequests", "3", true},
      {"$NSI.History.view", "01.01.2000", true},
      {"$NSI.History.view", "01.01.2999", false},
      {"$NSI.History.view", "вчера", false},
  };
  for (const Case& c : cases) {
    ComPtr<IVariables> context = CoVariables::Create();
    // The first case has no name and leaves the context empty; the message below guards against
    // the same null pointers.
    if (c.name) context->Set(c.name, Variant(c.value));
    EXPECT_EQ(HistoryModeOn(*context), c.on) << (c.name ? c.name : "nothing") << " " << (c.value ? c.value : "");
  }
}

}  // namespace
