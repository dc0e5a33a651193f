// Saving sets through the query manager into a throw-away database: a set's changes are accepted
// only once the database committed them, no change vanishes unwritten, and none is written twice.

#include <gmock/gmock.h>

#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Layers and CalcData are only filled here, so the test database must already have them; Notes is
// created here. The note with ID 1 exists so that a second insert of that ID breaks the primary
// key. The CalcData row is inserted without an RVersion.
const char* const kFixture =
    "insert into Layers (ID, Name) values (1, 'Один');"
    "insert into Layers (ID, Name) values (2, 'Два');"
    "create table Notes (ID integer not null primary key, Text varchar(20));"
    "insert into Notes (ID, Text) values (1, 'есть');"
    "insert into CalcData (ID, UpdateStatus) values (1, 0);";

// The update and delete look the row up by @ID, the current value of the key. A record whose ID
// was edited therefore finds no row with these statements; tests that save edited keys pass their
// own text with @OLD_ID.
const char* const kLayerStatements =
    "[PumpData]{select ID, Name from Layers order by ID}"
    "[InsertData]{insert into Layers (ID, Name) values (@ID, ~Name)}"
    "[ModifyData]{update Layers set Name = ~Name where ID = @ID}"
    "[DeleteData]{delete from Layers where ID = @ID}";

// Every test runs on an embedded database and once more through a server, where the other
// workplace is another client of the same server.
class Saving : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  // Declared first because the managers and the connection below are built from its settings;
  // members are destroyed in reverse order, so the database also outlives them.
  TestDatabase db_{kFixture, GetParam()};
  ComPtr<IQueryManager> manager_ = MakeCom<TQueryManager>(db_.Settings());
  // Another workplace on the same database.
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<IQueryManager> otherManager_ = MakeCom<TQueryManager>(db_.Settings());
  // Runs outside any bracket of manager_, so the tests can count on the change being committed by
  // the time a set is opened or saved next.
  void OtherExecutes(const char* sql) { otherManager_->Execute(sql, {}); }

  void OpenSet(TStaticSet& set, const char* statements = kLayerStatements) {
    set.SetQueryManager(manager_);
    set.SetSQL(statements);
    set.Open();
  }
  // Static, so the captureless lambdas in the case tables can call it and still convert to plain
  // function pointers. A failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
  // The cursor stays on the renamed record.
  static void Rename(TStaticSet& set, int id, const char* name) {
    ASSERT_TRUE(set.Locate("ID", Variant(id)));
    set.Edit();
    set.FieldByName("Name").SetAsString(name);
    set.Post();
  }
  // Key and name change within one Edit and Post, so the save sees a single modified record, with
  // the old ID kept as its old value.
  static void Rekey(TStaticSet& set, int id, int newId, const char* name) {
    ASSERT_TRUE(set.Locate("ID", Variant(id)));
    set.Edit();
    set.FieldByName("ID").SetAsInteger(newId);
    set.FieldByName("Name").SetAsString(name);
    set.Post();
  }
  static void AddRow(TStaticSet& set, int id, const char* name) {
    set.Append();
    set.FieldByName("ID").SetAsInteger(id);
    set.FieldByName("Name").SetAsString(name);
    set.Post();
  }
  // Reads through a connection separate from both managers, so work still inside an open bracket
  // does not show. The rows come back in ID order as one text, such as "1=Один;2=Два".
  std::string CommittedLayers() {
    return QueryValue(other_, "select list(ID || '=' || Name, ';') from (select ID, Name from Layers order by ID)")
        .AsString();
  }
  std::string CommittedNotes() {
    return QueryValue(other_, "select list(ID || '=' || Text, ';') from (select ID, Text from Notes order by ID)")
        .AsString();
  }
};

TEST_P(Saving, WorkWaitingForTheCommitLearnsWhetherTheOutermostBracketCommitted) {
  std::vector<std::string> told;
  // Builds a callback that records its name with "+" for a commit and "-" for an undo. The name is
  // captured by value because the callback runs long after this call returned; told must outlive
  // the callbacks.
  auto note = [&](const char* name) {
    return [&told, name](bool committed) { told.push_back(std::string(name) + (committed ? "+" : "-")); };
  };
  manager_->WhenCommitted(note("outside"));
  EXPECT_EQ(told, (std::vector<std::string>{"outside+"})) << "outside brackets at once";

  told.clear();
  manager_->BeginUpdates();
  manager_->WhenCommitted(note("outer"));
  manager_->BeginUpdates();
  manager_->WhenCommitted(note("kept"));
  EXPECT_TRUE(manager_->EndUpdates());
  manager_->BeginUpdates();
  manager_->WhenCommitted(note("undone"));
  // RollBack undoes the work of the inner bracket but does not close it: the EndUpdates that
  // follows still pairs with its BeginUpdates, and one more is needed for the outer bracket.
  EXPECT_TRUE(manager_->RollBack());
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(told, (std::vector<std::string>{"undone-"})) << "an undone bracket tells at once, a kept one waits";
  EXPECT_TRUE(manager_->EndUpdates());
  // The outermost commit tells the remaining callbacks in the order they were registered, across
  // bracket levels.
  EXPECT_EQ(told, (std::vector<std::string>{"undone-", "outer+", "kept+"}));

  told.clear();
  manager_->BeginUpdates();
  manager_->BeginUpdates();
  manager_->WhenCommitted(note("failed"));
  // True from an inner EndUpdates only means that this bracket closed without error. The outer one
  // fails below, and the work registered here is told "-".
  EXPECT_TRUE(manager_->EndUpdates());
  // The error mark makes the outermost EndUpdates undo the transaction and answer false. It ends
  // with that bracket: the next one commits normally.
  manager_->SetUpdateError(true);
  EXPECT_FALSE(manager_->EndUpdates());
  manager_->BeginUpdates();
  manager_->WhenCommitted([](bool) { throw EBaseException("Test", "сбой", "settle"); });
  manager_->WhenCommitted(note("after a failing one"));
  EXPECT_TRUE(manager_->EndUpdates()) << "what the waiting work raises does not undo the commit";
  EXPECT_EQ(told, (std::vector<std::string>{"failed-", "after a failing one+"}));

  manager_->BeginUpdates();
  manager_->WhenCommitted(note("manager gone"));
  // The bracket is still open when the manager is released, so its waiting work must be told "-"
  // rather than be dropped silently. No set holds the manager in this test, and manager_ stays
  // null from here on.
  manager_ = nullptr;
  EXPECT_EQ(told.back(), "manager gone-");
}

TEST_P(Saving, ASetWrittenInsideABracketIsAcceptedOnlyWhenTheOutermostBracketCommits) {
  TStaticSet layers, notes;
  OpenSet(layers);
  // The set loads only notes with ID above 1, so the existing note 1 is not among its records. The
  // clash with the ID added below thus comes from the database's primary key, while the batch is
  // being written.
  OpenSet(notes,
          "[PumpData]{select ID, Text from Notes where ID > 1}"
          "[InsertData]{insert into Notes (ID, Text) values (@ID, ~Text)}");
  Rename(layers, 1, "Первый");
  AddRow(layers, 3, "Три");
  notes.Append();
  notes.FieldByName("ID").SetAsInteger(1);
  notes.FieldByName("Text").SetAsString("занято");  // the ID is taken
  notes.Post();

  manager_->BeginUpdates();
  layers.ApplyUpdates();
  EXPECT_TRUE(layers.UpdatesPending()) << "written, but not committed yet";
  EXPECT_THROW(notes.ApplyUpdates(), EDatabaseError);
  // No SetUpdateError is called here: the failed ApplyUpdates is enough to make the bracket undo
  // everything, although the test caught its exception.
  EXPECT_FALSE(manager_->EndUpdates());
  EXPECT_EQ(CommittedLayers(), "1=Один;2=Два") << "the failed batch left the database as it was";
  EXPECT_TRUE(layers.UpdatesPending()) << "so the set that was written keeps its changes";

  // The retry writes each change once.
  notes.Edit();
  // The cursor is still on the appended note, which remains an insert after the failure. Moving it
  // to the free ID 2 lets the same record be written on the retry.
  notes.FieldByName("ID").SetAsInteger(2);
  notes.Post();
  manager_->BeginUpdates();
  layers.ApplyUpdates();
  notes.ApplyUpdates();
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_FALSE(layers.UpdatesPending());
  EXPECT_FALSE(notes.UpdatesPending());
  EXPECT_EQ(CommittedLayers(), "1=Первый;2=Два;3=Три");
  EXPECT_EQ(CommittedNotes(), "1=есть;2=занято");
}

TEST_P(Saving, AnUndoneInnerBracketOrAGoneSetLeavesNothingAcceptedOrDangling) {
  TStaticSet layers;
  OpenSet(layers);
  AddRow(layers, 3, "Три");
  manager_->BeginUpdates();
  manager_->BeginUpdates();
  layers.ApplyUpdates();
  // Two EndUpdates follow, one for the undone inner bracket and one for the outer. The outer
  // commits, yet the set must not take that as its own commit, since its insert of row 3 went with
  // the inner bracket.
  EXPECT_TRUE(manager_->RollBack()) << "the inner bracket is undone";
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(CommittedLayers(), "1=Один;2=Два");
  EXPECT_TRUE(layers.UpdatesPending()) << "what was undone stays to be written";

  {
    // The set is destroyed between its write and the commit. Its row 4 already belongs to the
    // transaction and is committed, while anything waiting on behalf of the set must no longer
    // touch it. Row 3 of the other set stays absent because that set is not applied again.
    TStaticSet gone;
    OpenSet(gone);
    AddRow(gone, 4, "Четыре");
    manager_->BeginUpdates();
    gone.ApplyUpdates();
  }
  EXPECT_TRUE(manager_->EndUpdates()) << "the commit does not reach for the set that went";
  EXPECT_EQ(CommittedLayers(), "1=Один;2=Два;4=Четыре");
}

TEST_P(Saving, WritingAgainWhileTheFirstWriteWaitsForTheCommitIsRefused) {
  TStaticSet layers;
  OpenSet(layers);
  AddRow(layers, 3, "Три");
  manager_->BeginUpdates();
  layers.ApplyUpdates();
  try {
    layers.ApplyUpdates();
    FAIL() << "the same rows would be inserted twice";
  } catch (const EStatementError& e) {
    EXPECT_THAT(e.Message(), HasSubstr("ждут завершения транзакции"));
  }
  // The refusal is raised without marking the bracket as failed, unlike an error of the database,
  // so the first write still commits.
  EXPECT_TRUE(manager_->EndUpdates());
  EXPECT_EQ(CommittedLayers(), "1=Один;2=Два;3=Три");
  EXPECT_FALSE(layers.UpdatesPending());
}

TEST_P(Saving, AModifyOrDeleteThatReachesNoRowFailsTheBatch) {
  struct Case {
    const char* what;
    void (*change)(TStaticSet&);
    const char* message;
  };
  const Case cases[] = {
      {"edited here, deleted by another user", [](TStaticSet& s) { Rename(s, 2, "Новое"); }, "Изменение записи"},
      {"deleted here and there",
       [](TStaticSet& s) {
         ASSERT_TRUE(s.Locate("ID", Variant(2)));
         s.Delete();
       },
       "Удаление записи"},
      {"key edited, the statement binds the new key",
       [](TStaticSet& s) {
         // The statement binds @ID as 10, the edited key, and no such row exists. Row 1 is still
         // in the database but is not what the update looks for.
         ASSERT_TRUE(s.Locate("ID", Variant(1)));
         s.Edit();
         s.FieldByName("ID").SetAsInteger(10);
         s.Post();
       },
       "Изменение записи"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one database, so each starts by putting the two original layers back.
    OtherExecutes("delete from Layers");
    OtherExecutes("insert into Layers (ID, Name) values (1, 'Один')");
    OtherExecutes("insert into Layers (ID, Name) values (2, 'Два')");
    TStaticSet layers;
    // The set must load row 2 before the other workplace deletes it. Opened afterwards, it would
    // have no record 2 for the first two cases to change.
    OpenSet(layers);
    OtherExecutes("delete from Layers where ID = 2");
    // An insert that would succeed on its own goes into the same batch, so a missing row 5
    // afterwards proves that the whole batch was undone and not just the failing statement.
    AddRow(layers, 5, "Пять");
    c.change(layers);
    try {
      layers.ApplyUpdates();
      FAIL() << "a change that reached no row is no save";
    } catch (const EStatementError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.message));
      EXPECT_THAT(e.Message(), HasSubstr("не нашли ее в базе данных"));
    }
    EXPECT_TRUE(layers.UpdatesPending());
    EXPECT_EQ(CommittedLayers(), "1=Один") << "the batch is undone, the insert with it";
  }
}

TEST_P(Saving, StatementsBindTheOldValueOfAField) {
  TStaticSet layers;
  OpenSet(layers,
          "[PumpData]{select ID, Name from Layers order by ID}"
          "[ModifyData]{update Layers set ID = @ID, Name = ~Name where ID = @OLD_ID}"
          "[DeleteData]{delete from Layers where ID = ~old_id}");
  // The edited record is written as ID = 10 where ID = 1. The deleted one is found by its old ID
  // 2, through a parameter in lower case and with the other marker, so both spellings of the old
  // value are covered.
  ASSERT_TRUE(layers.Locate("ID", Variant(1)));
  layers.Edit();
  layers.FieldByName("ID").SetAsInteger(10);
  layers.FieldByName("Name").SetAsString("Десять");
  layers.Post();
  ASSERT_TRUE(layers.Locate("ID", Variant(2)));
  layers.Delete();
  layers.ApplyUpdates();
  EXPECT_EQ(CommittedLayers(), "10=Десять");
  EXPECT_FALSE(layers.UpdatesPending());
}

TEST_P(Saving, OnceCommittedTheChangesAreAcceptedWhateverTheBeforeAcceptHookSays) {
  TStaticSet layers;
  OpenSet(layers);
  AddRow(layers, 3, "Три");
  int refusals = 0;
  // Refuses only the acceptance of the changes; other actions, such as those of opening or
  // posting, pass.
  layers.BeforeAction = [&](TStaticSet&, int action) {
    if (action != SetAction::CommitUpdates) return;
    ++refusals;
    throw EBaseException("Test", "не принимать", "BeforeAction");
  };
  // Returns normally although the hook throws: by then the row is committed, and leaving it
  // pending would make the next save insert ID 3 again.
  layers.ApplyUpdates();
  EXPECT_EQ(refusals, 1);
  EXPECT_FALSE(layers.UpdatesPending()) << "the rows are in the database";
  layers.ApplyUpdates();
  EXPECT_EQ(CommittedLayers(), "1=Один;2=Два;3=Три") << "a retry inserts nothing twice";
}

TEST_P(Saving, AChangeWithoutStatementsOfItsKindIsRefusedNamingTheKind) {
  const struct {
    void (*change)(TStaticSet&);
    const char* message;
  } cases[] = {
      {[](TStaticSet& s) { Rename(s, 1, "Новое"); }, "для измененных записей нет запросов раздела [ModifyData]"},
      {[](TStaticSet& s) {
         ASSERT_TRUE(s.Locate("ID", Variant(1)));
         s.Delete();
       },
       "для удаленных записей нет запросов раздела [DeleteData]"},
  };
  for (const auto& c : cases) {
    TStaticSet layers;
    OpenSet(layers,
            "[PumpData]{select ID, Name from Layers order by ID}"
            "[InsertData]{insert into Layers (ID, Name) values (@ID, ~Name)}");
    // The insert has its statement and could be written, so its absence from the database shows
    // that the missing section stops the batch as a whole. As nothing is written, the cases need
    // no reset between them.
    AddRow(layers, 3, "Три");
    c.change(layers);
    try {
      layers.ApplyUpdates();
      FAIL() << "a change nothing writes would be accepted unwritten";
    } catch (const EStatementError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.message));
    }
    EXPECT_TRUE(layers.UpdatesPending());
    EXPECT_EQ(CommittedLayers(), "1=Один;2=Два") << "nothing of the batch is written";
  }
}

TEST_P(Saving, ARecordChangedAfterItWasWrittenStaysPendingAgainstTheValuesWritten) {
  // Each case makes one change, writes it in a bracket, makes another before the commit, then
  // saves again. On commit the values written become the old values: with key 1 rekeyed to 10 and
  // then renamed, the second update must bind @OLD_ID as 10, because row 1 no longer exists.
  const struct {
    const char* what;
    void (*before)(TStaticSet&);  // the change written inside the bracket
    void (*after)(TStaticSet&);   // then made before the bracket commits
    const char* committed;        // the database once the bracket committed
    bool pending;
    const char* saved;            // the database after the next save
  } cases[] = {
      {"modified, edited again", [](TStaticSet& s) { Rename(s, 1, "Первый"); },
       [](TStaticSet& s) { Rename(s, 1, "Первая"); }, "1=Первый;2=Два", true, "1=Первая;2=Два"},
      {"key edited, edited again: the next save finds the row by the key written",
       [](TStaticSet& s) { Rekey(s, 1, 10, "Десять"); }, [](TStaticSet& s) { Rename(s, 10, "Десятый"); },
       "2=Два;10=Десять", true, "2=Два;10=Десятый"},
      {"inserted, edited: the next save updates it, inserts nothing twice",
       [](TStaticSet& s) { AddRow(s, 3, "Три"); }, [](TStaticSet& s) { Rename(s, 3, "Третий"); },
       "1=Один;2=Два;3=Три", true, "1=Один;2=Два;3=Третий"},
      {"modified, reverted: the next save writes the old values back",
       [](TStaticSet& s) { Rename(s, 1, "Первый"); },
       [](TStaticSet& s) {
         ASSERT_TRUE(s.Locate("ID", Variant(1)));
         // The revert brings back "Один", but the database holds the written "Первый". Against
         // that the record counts as modified, which is why it stays pending and the next save
         // updates it.
         s.RevertRecord();
       },
       "1=Первый;2=Два", true, "1=Один;2=Два"},
      {"deleted, the deletion undone: the next save inserts it again",
       [](TStaticSet& s) {
         ASSERT_TRUE(s.Locate("ID", Variant(2)));
         s.Delete();
       },
       [](TStaticSet& s) { s.CancelUpdates(); }, "1=Один", true, "1=Один;2=Два"},
      {"key edited, then deleted: the next save deletes the row by the key written",
       [](TStaticSet& s) { Rekey(s, 2, 20, "Двадцать"); },
       [](TStaticSet& s) {
         ASSERT_TRUE(s.Locate("ID", Variant(20)));
         s.Delete();
       },
       "1=Один;20=Двадцать", true, "1=Один"},
      {"edited to the very values written: nothing left to save", [](TStaticSet& s) { Rename(s, 1, "Первый"); },
       [](TStaticSet& s) { Rename(s, 1, "Первый"); }, "1=Первый;2=Два", false, "1=Первый;2=Два"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OtherExecutes("delete from Layers");
    OtherExecutes("insert into Layers (ID, Name) values (1, 'Один')");
    OtherExecutes("insert into Layers (ID, Name) values (2, 'Два')");
    TStaticSet layers;
    OpenSet(layers,
            "[PumpData]{select ID, Name from Layers order by ID}"
            "[InsertData]{insert into Layers (ID, Name) values (@ID, ~Name)}"
            "[ModifyData]{update Layers set ID = @ID, Name = ~Name where ID = @OLD_ID}"
            "[DeleteData]{delete from Layers where ID = @OLD_ID}");
    c.before(layers);
    manager_->BeginUpdates();
    layers.ApplyUpdates();
    c.after(layers);
    ASSERT_TRUE(manager_->EndUpdates());
    EXPECT_EQ(CommittedLayers(), c.committed);
    EXPECT_EQ(layers.UpdatesPending(), c.pending) << "a change made after the write is not accepted unwritten";
    // Runs outside a bracket, so it commits by itself. In the last case nothing is pending and the
    // database stays as it was.
    layers.ApplyUpdates();
    EXPECT_EQ(CommittedLayers(), c.saved);
    EXPECT_FALSE(layers.UpdatesPending());
  }
}

// Two workplaces on one database: each sees what the other committed, and a save over a row
// version the other has since raised reaches no row and is refused.
TEST_P(Saving, TwoWorkplacesSeeEachOthersCommitsAndAStaleRowVersionIsRefused) {
  // The update succeeds only if the stored version equals the one the set loaded, and coalesce
  // lets a null version match as 0. The statement does not set RVersion itself; the expected
  // values 1 and 2 below come from it being raised with each successful update.
  const char* const statements =
      "[PumpData]{select ID, UpdateStatus, RVersion from CalcData order by ID}"
      "[ModifyData]{update CalcData set UpdateStatus = ~UpdateStatus"
      " where ID = @ID and coalesce(RVersion, 0) = coalesce(@OLD_RVersion, 0)}";
  auto open = [&](TStaticSet& set, const ComPtr<IQueryManager>& manager) {
    set.SetQueryManager(manager);
    set.SetSQL(statements);
    set.Open();
  };
  auto setStatus = [](TStaticSet& set, int status) {
    ASSERT_TRUE(set.Locate("ID", Variant(1)));
    set.Edit();
    set.FieldByName("UpdateStatus").SetAsInteger(status);
    set.Post();
  };
  // Both sets load the row before either saves, so the first save leaves the other with an
  // outdated version.
  TStaticSet mine, theirs;
  open(mine, manager_);
  open(theirs, otherManager_);

  setStatus(mine, 5);
  mine.ApplyUpdates();
  TStaticSet theirsAgain;
  open(theirsAgain, otherManager_);
  EXPECT_EQ(theirsAgain.FieldByName("UpdateStatus").AsInteger(), 5);
  EXPECT_EQ(theirsAgain.FieldByName("RVersion").AsInteger(), 1);

  // This set still holds the version from before the first save, which counts as 0, while the row
  // is now at 1. The where clause matches nothing and the save is refused like any update that
  // reaches no row.
  setStatus(theirs, 7);
  try {
    theirs.ApplyUpdates();
    FAIL() << "a save over a stale row version must be refused";
  } catch (const EStatementError& e) {
    EXPECT_THAT(e.Message(), HasSubstr("не нашли ее в базе данных"));
  }
  EXPECT_TRUE(theirs.UpdatesPending());

  // The reopened set loaded version 1, which still matches, so the same change now goes through
  // and the version becomes 2.
  setStatus(theirsAgain, 7);
  theirsAgain.ApplyUpdates();
  TStaticSet mineAgain;
  open(mineAgain, manager_);
  EXPECT_EQ(mineAgain.FieldByName("UpdateStatus").AsInteger(), 7);
  EXPECT_EQ(mineAgain.FieldByName("RVersion").AsInteger(), 2);
}

TEST_P(Saving, WhatASaveWroteIntoItsRecordsGoesWhenItsTransactionIsUndone) {
  // Every record as ID=Name, with its old name and a star while pending.
  auto state = [](TStaticSet& set) {
    std::string text;
    const TSector id = set.FindSector("ID");
    const TSector name = set.FindSector("Name");
    for (RecBuf record : set.RecordBuffers()) {
      text += (text.empty() ? "" : ";") + id.AsString(record) + "=" + name.AsString(record);
      if (set.Relation().StatusOf(record) != UpdateStatus::Unmodified)
        text += "(" + name.AsString(set.Relation().OldOf(record)) + ")*";
    }
    return text;
  };
  // No ApplyUpdates is called, only the records in memory change, so the second pass opens the
  // same two layers as the first.
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "committed" : "undone");
    TStaticSet layers;
    OpenSet(layers);
    Rename(layers, 1, "Первый");
    const RecBuf first = layers.CurrentRecord();
    ASSERT_TRUE(layers.Locate("ID", Variant(2)));
    const RecBuf second = layers.CurrentRecord();

    manager_->BeginUpdates();
    // The images are taken now: the first record already modified to "Первый", the second
    // untouched as "Два". An undo returns to these states, not to the values loaded.
    RestoreWhenRolledBack(layers, *manager_, {first, second});
    // What a save does to its records: a value the database gave is written in, a record that
    // went with another one's statement is marked saved.
    layers.FindSector("Name").SetVariant(first, Variant("Прочитан"));
    Rename(layers, 2, "Второй");
    // Acts on the current record, which is record 2 because Rename left the cursor there.
    layers.SetUpdateStatus(UpdateStatus::Unmodified);
    // Record 1 already reads "Прочитан" at this point. If this call replaced the earlier image,
    // the undone case would show that value instead of "Первый".
    RestoreWhenRolledBack(layers, *manager_, {first});  // its image from before the save stands
    if (!committed) manager_->SetUpdateError(true);
    EXPECT_EQ(manager_->EndUpdates(), committed);
    // Writing a value in does not accept the record: after the commit it is still pending with
    // "Один" as its old name. Record 2 keeps its new name without a star when committed, and
    // returns to "Два" when undone.
    EXPECT_EQ(state(layers), committed ? "1=Прочитан(Один)*;2=Второй" : "1=Первый(Один)*;2=Два");
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, Saving, ::testing::ValuesIn(kEveryReach), ReachInstanceName());

}  // namespace
