// Accepting requests into a handbook: the decided change rows of a request reach the handbook's
// table, in one save or record by record, only for a user with the right to change the handbook,
// and a failure leaves the table as it was.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "refdata/tests/uRequestEditorSupport.h"
#include "refdata/uRequestModel.h"

using namespace mv;
using namespace mv::requests;
using ::testing::HasSubstr;

namespace {

constexpr const char* kAlias = mv::testing::kHandbookAlias;

// Runs the acceptance on a handbook holding A and B from the base fixture and C added here. Tests
// set up change rows with Change, run the controller through Accept, and compare the stored table
// through Names.
class AcceptRequests : public mv::testing::RequestEditorDatabase {
 protected:
  void SetUp() override {
    RequestEditorDatabase::SetUp();
    // The ID 503 matters: the failing-record test expects it in the error message.
    AddHandbookRecord(503, mv::testing::kHandbookLayer, "C", "Гамма");
  }
  void TearDown() override {
    // The layer is released before the base fixture tears down what it was opened on.
    handbook_.Reset();
    RequestEditorDatabase::TearDown();
  }
  // A decided change of request 1: a new name for `key`, or (status 3) a new record.
  void Change(int id, const std::string& key, const char* name, int status = kModified, const Variant& decision = Variant(1)) {
    AddChange(id, Variant::Null(), 1, kAlias, Variant::Null(), key, Variant::Null(), status);
    // The decision is written by a separate update because AddChange is given none. It is a bound
    // parameter, so Null can be passed for an undecided change.
    MakeCom<TQueryManager>(db_.Settings())->Execute("update NSI_CHANGES set DECISION = ? where ID = ?", {decision, Variant(id)});
    AddFieldChange(id, Variant::Null(), 1, kAlias, Variant::Null(), key, Variant::Null(), "Наименование", name);
    // A new record has to bring its natural key as a field value too. That row takes the ID id +
    // 100: change 2 writes field rows 2 and 102, so the IDs given to Change must stay clear of
    // that shift.
    if (status == kInserted)
      AddFieldChange(id + 100, Variant::Null(), 1, kAlias, Variant::Null(), key, Variant::Null(), "Шифр", key);
  }
  // The handbook as the administrator's comparison holds it: its change rows are those of request 1.
  void Accept(bool perDocument) {
    header_ = Layer(kHeaderLayer);
    header_->Open(nullptr, false);
    // The change rows follow the current header, so it must stand on request 1. A failed ASSERT
    // leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
    handbook_ = Layer(kAlias);
    handbook_->Open(nullptr, false);
    // Has to be set before the controller runs, as this variable is how it gets from the handbook
    // to the request.
    handbook_->GetContextParams()->Set(kChangeHistoryVar, Variant(header_));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(handbook_));
    // When the parameter is absent the changes stay pending in handbook_, and the test has to call
    // CommitUpdates itself.
    if (perDocument) params->Set_AsBoolean("ПодокументнаяОбработка", true);
    CreateController("НСИ.Заявки.Администратор.ПринятьЗаявки")->Execute(params.Get());
  }
  // Reads the table by query and not through handbook_, so unsaved changes do not show. Sorting by
  // code gives a fixed text such as "A=Альфа;B=Бета;C=Гамма;".
  std::string Names() {
    std::string names;
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())->FetchInto("select STRFIELD00, STRFIELD01 from LayerData where LayerRef = 2992 "
                                                      "order by STRFIELD00", {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next())
      names += rows.Fields(0).AsString() + "=" + rows.Fields(1).AsString() + ";";
    return names;
  }
  // Makes the save of any handbook row named `name` fail in the database.
  void RefuseName(const char* name) {
    // The trigger's body contains semicolons, so the script's terminator is switched to ^ around
    // it. The name is pasted into the SQL text and must not contain an apostrophe.
    RunSqlScript(db_.Connection(), std::string("CREATE EXCEPTION E_REFUSED 'refused row';\nSET TERM ^ ;\n"
                                               "CREATE TRIGGER T_REFUSE FOR LayerData BEFORE INSERT OR UPDATE AS BEGIN\n"
                                               "  IF (NEW.STRFIELD01 = '") + name + "') THEN EXCEPTION E_REFUSED;\nEND^\nSET TERM ; ^\n");
  }

  ComPtr<ILayer> handbook_;
};

TEST_F(AcceptRequests, DecidedChangesReachTheTableInOneSaveOrRecordByRecord) {
  GrantChange(1);
  Change(1, "A", "Альфа-2");
  Change(2, "D", "Дельта", kInserted);
  Change(3, "B", "Бета-2", kModified, Variant::Null());        // undecided
  Change(4, "C", "Гамма-2", kModified, Variant(int32_t{0}));  // rejected
  Change(5, "Z", "Зет");                                       // a record that is not there
  // Only changes 1 and 2 count: A is renamed and D added. B is undecided, C is rejected, and Z
  // must not appear as a new record.
  const std::string expected = "A=Альфа-2;B=Бета;C=Гамма;D=Дельта;";
  for (bool perDocument : {false, true}) {
    SCOPED_TRACE(perDocument ? "per document" : "one save");
    Accept(perDocument);
    // Record-by-record mode has already saved by itself, so a commit here would hide a failure to
    // do so.
    if (!perDocument) handbook_->CommitUpdates(false);
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 5) << "the request rows stay";
    // The acceptance dates are pending in the request's layers until this save.
    header_->CommitUpdates(false);
    EXPECT_EQ(Count("select count(*) from NSI_CHANGES where ACCEPT_DATE is not null"), 2);
    // The count above proves that just two rows are dated; this one proves that they are the right
    // two.
    EXPECT_EQ(Count("select count(*) from NSI_CHANGES where ACCEPT_DATE is not null and ID in (1, 2)"), 2)
        << "only the applied changes are dated";
    // The way back for the next round.
    Execute("update NSI_CHANGES set ACCEPT_DATE = null");
    // 501 is the record of A. Both rounds must start from the same table, or the second would pass
    // on the first one's results.
    Execute("update LayerData set STRFIELD01 = 'Альфа' where ID = 501");
    Execute("delete from LayerData where STRFIELD00 = 'D'");
  }
}

// A request recorded through the handbook in request mode keeps an empty owner key on its
// top-level rows; the acceptance takes them as it takes rows written without one.
TEST_F(AcceptRequests, ChangesRecordedInRequestModeAreAccepted) {
  GrantChange(1);
  OpenEditor();
  TStaticSet& codes = *editor_->GetData();
  ASSERT_TRUE(codes.Locate("Шифр", Variant("A")));
  codes.Edit();
  codes.FieldByName("Наименование").SetAsString("Альфа-2");
  codes.Post();
  // The editor's commit comes first and the header's save follows; the count after them checks
  // that the change row was stored with a date.
  editor_->CommitUpdates(true);
  header_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where UPDATE_DATE is not null"), 1) << "the change row is dated";
  Execute("update NSI_CHANGES set DECISION = 1");
  // Accept opens the header layer again, which is how the decision just written by SQL is picked
  // up.
  Accept(false);
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Names(), "A=Альфа-2;B=Бета;C=Гамма;");
}

TEST_F(AcceptRequests, AUserWithoutTheRightIsRefusedBeforeAnythingChanges) {
  GrantChange(0);
  Change(1, "A", "Альфа-2");
  try {
    Accept(false);
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("НСИ: нет права на изменение справочника \"Тест.БезКонтекста\""));
  }
  // Accept had stored the opened layer in handbook_ before the controller threw, so it can still
  // be asked for pending changes.
  EXPECT_FALSE(handbook_->GetUpdatesPending());
}

TEST_F(AcceptRequests, AFailingRecordUndoesTheRecordsSavedBeforeIt) {
  GrantChange(1);
  Change(1, "A", "Альфа-2");
  Change(2, "B", "Бета-2");
  // This name is the one the trigger refuses, while A and B could be saved without trouble.
  Change(3, "C", "запрет");
  RefuseName("запрет");
  try {
    Accept(true);
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("НСИ: ошибка при подокументной обработке записи с ID==503"));
  }
  // The old names of A and B are the point here: a save of either before C failed must have been
  // undone.
  EXPECT_EQ(Names(), "A=Альфа;B=Бета;C=Гамма;");
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 3);
}

TEST_F(AcceptRequests, ADuplicateNaturalKeyRefusesTheSaveAndLeavesTheTable) {
  GrantChange(1);
  Change(1, "A", "Альфа-2");
  Change(2, "B", "Бета-2");
  Change(3, "C", "Гамма-2");
  // Gives C the code "A" on top of its new name, so two records would share one natural key. The
  // ID 10 keeps clear of field rows 1 to 3 written above.
  AddFieldChange(10, Variant::Null(), 1, kAlias, Variant::Null(), "C", Variant::Null(), "Шифр", "A");
  // Stands outside the try block because the acceptance itself has to succeed; the duplicate is
  // refused only by the save.
  Accept(false);
  try {
    handbook_->CommitUpdates(false);
    ADD_FAILURE() << "saved";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Нарушена уникальность натурального ключа в слое"));
  }
  EXPECT_EQ(Names(), "A=Альфа;B=Бета;C=Гамма;");
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 3);
}

TEST_F(AcceptRequests, PerDocumentModeNeedsRecordIDs) {
  GrantChange(1);
  Change(1, "A", "Альфа-2");
  // Repeats the steps of Accept, since the ID has to be emptied between opening the handbook and
  // running the controller.
  header_ = Layer(kHeaderLayer);
  header_->Open(nullptr, false);
  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
  handbook_ = Layer(kAlias);
  handbook_->Open(nullptr, false);
  TStaticSet& data = *handbook_->GetData();
  ASSERT_TRUE(data.Locate("Шифр", Variant("A")));
  // Writes straight into the current record, without Edit and Post.
  data.SectorByName("ID").SetVariant(data.CurrentRecord(), Variant::Null());
  handbook_->GetContextParams()->Set(kChangeHistoryVar, Variant(header_));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(handbook_));
  params->Set_AsBoolean("ПодокументнаяОбработка", true);
  try {
    CreateController("НСИ.Заявки.Администратор.ПринятьЗаявки")->Execute(params.Get());
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("НСИ: подокументная обработка невозможна для записей без ID"));
  }
}

}  // namespace
