/*
 * Exercises the in-memory set from its columns up to its view: storing and converting values,
 * moving and editing, the log of pending changes, indexes, filters, hooks and notifications. Many
 * tests load rows through Fill, which accepts them so that later edits are the only pending
 * changes, and read the outcome back through Ids. Ids walks the visible view, so one list checks
 * filter, order and shown kinds together. That walk leaves the cursor at the end, so a test that
 * needs a certain current record has to position it again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <span>

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

// A set with ID, Name, Pos and Amount and the given rows, all accepted (no pending changes).
void Fill(TStaticSet& set, const std::vector<std::tuple<int, std::string, int, double>>& rows) {
  // A set that has fields already keeps them, so a test can call Fill once for the structure, add
  // a calculated field and call it again for the rows. The four names written below must then
  // still exist.
  if (set.FieldCount() == 0) {
    set.AddField("ID", FieldType::Integer);
    set.AddField("Name", FieldType::String, 40);
    set.AddField("Pos", FieldType::Integer);
    set.AddField("Amount", FieldType::Float);
  }
  set.Open();
  for (const auto& [id, name, pos, amount] : rows) {
    set.Append();
    set.FieldByName("ID").SetAsInteger(id);
    set.FieldByName("Name").SetAsString(name);
    set.FieldByName("Pos").SetAsInteger(pos);
    set.FieldByName("Amount").SetAsFloat(amount);
    set.Post();
  }
  // Without this the rows would stay pending as inserted, and a test that checks UpdatesPending or
  // the change log would see them next to its own edits.
  set.CommitUpdates();
}

// Reads through the view: the order is that of the index, and records hidden by a filter, a range
// or their status are missing. The cursor is at Eof afterwards.
std::vector<int> Ids(TStaticSet& set) {
  std::vector<int> ids;
  for (set.First(); !set.Eof(); set.Next()) ids.push_back(static_cast<int>(set.FieldByName("ID").AsInteger()));
  return ids;
}

// Pos holds ties on purpose of the index tests: 10 for IDs 2 and 4, 20 for IDs 3 and 5, and 30 for
// ID 1 alone. Amount is ten times the ID, so both sort alike. Expected lists in many tests are
// worked out from these values and change with them.
const std::vector<std::tuple<int, std::string, int, double>> kRows = {
    {1, "one", 30, 10}, {2, "two", 10, 20}, {3, "three", 20, 30}, {4, "four", 10, 40}, {5, "five", 20, 50}};

}  // namespace

TEST(StaticSet, FieldsByNameWithoutRegardToCase) {
  TStaticSet set;
  set.AddField("ИДЗаголовка", FieldType::Integer);
  set.AddField("FieldTypeRef", FieldType::Integer);
  EXPECT_EQ(&set.FieldByName("идзаголовка"), &set.FieldByName("ИДЗаголовка"));
  EXPECT_EQ(&set.FieldByName("FIELDTYPEREF"), &set.Fields(1));
  EXPECT_EQ(set.FindField("Нет"), nullptr);
  // The message must carry both the reason and the name that was asked for; FAIL catches the case
  // where the call returns instead of throwing.
  try {
    set.FieldByName("Нет");
    FAIL();
  } catch (const EStaticSetError& e) {
    EXPECT_NE(std::string(e.what()).find("не найдено"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Нет"), std::string::npos);
  }
  // Letter case is ignored for Cyrillic names too, so this counts as a second field of the same
  // name and is refused.
  EXPECT_THROW(set.AddField("идзаголовка", FieldType::String), EStaticSetError);
}

// Columns inserted and removed in the middle: every name still finds its own column, a name gone
// finds none and a taken one is refused.
TEST(StaticSet, ColumnNamesFollowInsertsAndRemovals) {
  TRelation rel;
  for (const char* name : {"A", "B", "C"}) rel.AddColumn(name, FieldType::Integer, 0);
  rel.InsertColumn(1, "Новый", FieldType::String, 10);  // A Новый B C
  rel.InsertColumn(0, "Первый", FieldType::Integer, 0);  // Первый A Новый B C
  rel.RemoveColumn(2);                                   // Первый A B C
  EXPECT_EQ(rel.ColumnCount(), 4);
  for (int i = 0; i < rel.ColumnCount(); ++i) EXPECT_EQ(rel.FindColumn(rel.ColumnAt(i).Name()), i) << i;
  // B moves from position 1 to 2 and 3 with the two inserts and back to 2 with the removal, so an
  // index that missed one of the changes would answer with another number.
  EXPECT_EQ(rel.FindColumn("b"), 2);
  EXPECT_EQ(rel.FindColumn("первый"), 0);
  EXPECT_EQ(rel.FindColumn("Новый"), -1);
  // The lower-case name collides with column A, as names differing only in case count as the same
  // one.
  EXPECT_THROW(rel.InsertColumn(0, "a", FieldType::Integer, 0), EStaticSetError);
  rel.RemoveColumn(0);  // A B C: exact and other spellings alike move up
  for (const auto& [name, position] : {std::pair{"A", 0}, {"a", 0}, {"B", 1}, {"b", 1}, {"C", 2}, {"c", 2}})
    EXPECT_EQ(rel.FindColumn(name), position) << name;
  EXPECT_EQ(rel.FindColumn("Первый"), -1);
}

// Relations given another's columns share its name index: a change of the columns of any one of
// them leaves the others finding theirs where they are.
TEST(StaticSet, CopiedColumnsAreFoundInEachRelationAfterAnyOfThemChanges) {
  TRelation source;
  for (const char* name : {"A", "B", "C"}) source.AddColumn(name, FieldType::Integer, 0);
  TRelation inserted, removed, moved;
  for (TRelation* copy : {&inserted, &removed, &moved}) copy->CopyColumnsOf(source);
  inserted.InsertColumn(0, "Новый", FieldType::String, 10);  // Новый A B C
  removed.RemoveColumn(1);                                    // A C
  moved.MoveColumn(0, 2);                                     // B C A
  // Checks the names by position and then the positions by name. The lookup uses the lower-case
  // spelling, so it cannot pass on an exact match with the stored name alone.
  const auto expect = [](const TRelation& rel, std::vector<std::string> names) {
    // Leaves only this lambda when it fails: the loop is then spared from indexing past names, and
    // the test goes on with the next relation.
    ASSERT_EQ(rel.ColumnCount(), static_cast<int>(names.size()));
    for (int i = 0; i < rel.ColumnCount(); ++i) {
      EXPECT_EQ(rel.ColumnAt(i).Name(), names[static_cast<size_t>(i)]);
      EXPECT_EQ(rel.FindColumn(LowerCase(names[static_cast<size_t>(i)])), i) << names[static_cast<size_t>(i)];
    }
  };
  expect(source, {"A", "B", "C"});
  expect(inserted, {"Новый", "A", "B", "C"});
  expect(removed, {"A", "C"});
  expect(moved, {"B", "C", "A"});
  EXPECT_EQ(source.FindColumn("Новый"), -1);
  EXPECT_EQ(removed.FindColumn("B"), -1);
  // Now the source changes after its copies did; the copy with the inserted column must still hold
  // A and find it at position 1.
  source.RemoveColumn(0);
  expect(source, {"B", "C"});
  expect(inserted, {"Новый", "A", "B", "C"});
}

TEST(StaticSet, SetsAndFieldsTravelAsHandlesThatDieWithThem) {
  // Declared outside the block because the handles are asked for again once the set is gone.
  int64_t setHandle = 0, fieldHandle = 0;
  {
    TStaticSet set;
    TField& field = set.AddField("ID", FieldType::Integer);
    setHandle = set.ObjectHandle();
    fieldHandle = field.ObjectHandle();
    EXPECT_EQ(ResolveHandleAs<TStaticSet>(setHandle), &set);
    EXPECT_EQ(ResolveHandleAs<TField>(fieldHandle), &field);
    EXPECT_EQ(ResolveHandleAs<TField>(setHandle), nullptr) << "a handle resolves only to its own kind";
  }
  // The field belongs to the set and dies with it, so both handles resolve to nullptr and not to
  // memory that was freed.
  EXPECT_EQ(ResolveHandle(setHandle), nullptr);
  EXPECT_EQ(ResolveHandle(fieldHandle), nullptr);
}

TEST(StaticSet, AllFieldTypesStoreAndConvert) {
  TStaticSet set;
  set.AddField("I", FieldType::Integer);
  set.AddField("L", FieldType::LargeInt);
  set.AddField("F", FieldType::Float);
  set.AddField("C", FieldType::Currency);
  set.AddField("S", FieldType::String, 5);
  set.AddField("M", FieldType::Memo);
  set.AddField("B", FieldType::Blob);
  set.AddField("Flag", FieldType::Boolean);
  set.AddField("D", FieldType::Date);
  set.AddField("DT", FieldType::DateTime);
  set.AddField("V", FieldType::Variant);
  set.Open();
  set.Append();
  set.FieldByName("I").SetAsString("42");
  // 2^40 does not fit in 32 bits, so a value cut to an Integer on the way would come back
  // different.
  set.FieldByName("L").SetAsInteger(int64_t{1} << 40);
  // The text uses a decimal comma, and AsString below gives the comma back, while AsFloat sees the
  // number 12.5.
  set.FieldByName("F").SetAsString("12,5");
  set.FieldByName("C").SetAsFloat(12.3456);
  set.FieldByName("S").SetAsString("абвгд");
  set.FieldByName("M").SetAsString(std::string(10000, 'x'));
  // The length is passed explicitly because the text begins with a zero byte, at which a plain C
  // string would end with no characters at all.
  set.FieldByName("B").SetAsString(std::string("\0\1\2", 3));
  set.FieldByName("Flag").SetAsString("True");
  set.FieldByName("D").SetAsString("15.01.2024");
  set.FieldByName("DT").SetAsString("15.01.2024 10:30:00");
  set.FieldByName("V").SetValue(Variant("text"));
  set.Post();
  EXPECT_EQ(set.FieldByName("I").AsInteger(), 42);
  EXPECT_EQ(set.FieldByName("L").AsInteger(), int64_t{1} << 40);
  EXPECT_EQ(set.FieldByName("F").AsFloat(), 12.5);
  EXPECT_EQ(set.FieldByName("F").AsString(), "12,5");
  // Currency is held as a whole number of ten-thousandths, so 12.3456 reads as 123456 here.
  EXPECT_EQ(set.FieldByName("C").Value().AsCurrency(), 123456);
  EXPECT_EQ(set.FieldByName("S").AsString(), "абвгд");
  EXPECT_EQ(set.FieldByName("M").AsString().size(), 10000u);
  EXPECT_EQ(set.FieldByName("B").AsString().size(), 3u);
  EXPECT_TRUE(set.FieldByName("Flag").AsBoolean());
  EXPECT_EQ(set.FieldByName("D").AsString(), "15.01.2024");
  EXPECT_EQ(set.FieldByName("DT").AsString(), "15.01.2024 10:30:00");
  EXPECT_EQ(set.FieldByName("V").AsString(), "text");
  set.Edit();
  set.FieldByName("I").SetAsString("");  // an empty text is null in a number field
  EXPECT_TRUE(set.FieldByName("I").IsNull());
  EXPECT_THROW(set.FieldByName("I").SetAsString("abc"), EStaticSetError);
  // The refused text left the edit open with the null written before it; cancelling drops that
  // null too and brings 42 back.
  set.Cancel();
  EXPECT_EQ(set.FieldByName("I").AsInteger(), 42);
}

TEST(StaticSet, StatesAndNavigation) {
  TStaticSet set;
  EXPECT_EQ(set.State(), DataSetState::Inactive);
  Fill(set, kRows);
  EXPECT_EQ(set.State(), DataSetState::Browse);
  EXPECT_EQ(set.RecordCount(), 5);
  set.First();
  EXPECT_TRUE(set.Bof());
  EXPECT_FALSE(set.Eof());
  EXPECT_EQ(set.RecNo(), 1);
  set.Next();
  // First sets Bof while standing on a real record, and one step forward clears it; Last does the
  // same with Eof on record 5.
  EXPECT_FALSE(set.Bof());
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 2);
  set.Last();
  EXPECT_TRUE(set.Eof());
  EXPECT_EQ(set.RecNo(), 5);
  set.Prior();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4);
  // From the fourth record only three steps back are possible, so MoveBy returns the steps it
  // really took, -3 and not -10, and Bof is set.
  EXPECT_EQ(set.MoveBy(-10), -3);
  EXPECT_TRUE(set.Bof());
  set.SetRecNo(3);
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  // Writing outside edit raises.
  EXPECT_THROW(set.FieldByName("ID").SetAsInteger(9), EStaticSetError);
  set.Edit();
  EXPECT_EQ(set.State(), DataSetState::Edit);
  set.FieldByName("Name").SetAsString("THREE");
  set.Next();  // moving posts
  EXPECT_EQ(set.State(), DataSetState::Browse);
  set.Prior();
  EXPECT_EQ(set.FieldByName("Name").AsString(), "THREE");
  set.Close();
  // Closing drops the rows but keeps the four fields. The count may still be asked for and is 0,
  // whereas moving the cursor on a closed set throws.
  EXPECT_EQ(set.RecordCount(), 0);
  EXPECT_EQ(set.FieldCount(), 4);
  EXPECT_THROW(set.First(), EStaticSetError);
}

TEST(StaticSet, InsertGoesBeforeTheCurrentRecordAppendAtTheEnd) {
  TStaticSet set;
  Fill(set, {{1, "a", 0, 0}, {2, "b", 0, 0}});
  // The cursor stands on ID 2, so the inserted record goes between 1 and 2 and is the current one
  // after the post.
  set.Last();
  set.Insert();
  set.FieldByName("ID").SetAsInteger(9);
  set.Post();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 9);
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 9, 2}));
  // Moving to the front first shows that Append ignores where the cursor is.
  set.First();
  set.Append();
  set.FieldByName("ID").SetAsInteger(7);
  set.Post();
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 9, 2, 7}));
  set.Append();
  // Cancelling a new record takes it out of the set altogether, so the count stays at 4.
  set.Cancel();
  EXPECT_EQ(set.RecordCount(), 4);
}

// Leaving a new record nothing was given to drops it: moving away or a save's check of browse
// mode cancels it, what the set writes into its read-only fields as it begins aside; one given a
// value is posted.
TEST(StaticSet, ANewRecordLeftUntouchedIsCancelledNotPosted) {
  TStaticSet set;
  Fill(set, {{1, "a", 0, 0}, {2, "b", 0, 0}});
  TField& id = set.FieldByName("ID");
  id.SetReadOnly(true);
  // Gives each new record an ID, lifting the read-only flag just for the write. This value alone
  // must not count as touching the record, or leaving it would post a row with ID 9.
  set.OnNewRecord = [&id](TStaticSet&) {
    id.SetReadOnly(false);
    id.SetAsInteger(9);
    id.SetReadOnly(true);
  };
  const std::pair<const char*, std::function<void(TStaticSet&)>> leaves[] = {
      {"CheckBrowseMode", [](TStaticSet& s) { s.CheckBrowseMode(); }},
      {"First", [](TStaticSet& s) { s.First(); }},
      {"Append", [](TStaticSet& s) { s.Append(); }},
  };
  // All ways of leaving run on the same set, so a record posted by mistake in one round would also
  // spoil the lists of the rounds after it.
  for (const auto& [leave, run] : leaves) {
    set.Append();
    run(set);
    if (set.State() == DataSetState::Insert) set.Cancel();  // Append began another
    EXPECT_EQ(set.State(), DataSetState::Browse) << leave;
    EXPECT_EQ(Ids(set), (std::vector<int>{1, 2})) << leave;
    EXPECT_EQ(set.UpdatesPending(), false) << leave;
  }
  set.Append();
  set.FieldByName("Name").SetAsString("c");
  set.CheckBrowseMode();
  EXPECT_EQ(set.RecordCount(), 3) << "a record written to is posted";
  set.Append();
  set.Post();
  EXPECT_EQ(set.RecordCount(), 4) << "an explicit post posts even an untouched one";
}

// Records changed while the order was cleared follow the logged ones in storage order; every
// entry carries its own storage position.
TEST(StaticSet, ChangeLogListsTheLoggedRecordsFirstThenTheOthersInStorageOrder) {
  TStaticSet set;
  Fill(set, kRows);
  // Finds the record by its ID, since row numbers shift once a record has been deleted.
  auto edit = [&](int id, double amount) {
    ASSERT_TRUE(set.Locate("ID", Variant(int32_t{id})));
    set.Edit();
    set.FieldByName("Amount").SetAsFloat(amount);
    set.Post();
  };
  edit(5, 55);
  ASSERT_TRUE(set.Locate("ID", Variant(int32_t{1})));
  set.Delete();
  edit(4, 44);
  set.ClearChangeOrder();
  edit(2, 22);
  edit(4, 45);  // changed before: no new place in the order

  std::vector<std::pair<int, int>> listed;  // ID, storage position
  TSector id = set.SectorByName("ID");
  for (const auto& e : set.ChangeLog()) listed.emplace_back(static_cast<int>(id.AsInteger(e.buffer)), e.recordNo);
  // Before the order is cleared 5, 1 and 4 were logged; afterwards only 2 gets a place, because 4
  // had been changed already. So 2 leads, and the others follow by storage position: 1 at 0, 4 at
  // 3 and 5 at 4. The deleted record still holds its position.
  EXPECT_EQ(listed, (std::vector<std::pair<int, int>>{{2, 1}, {1, 0}, {4, 3}, {5, 4}}));
}

TEST(StaticSet, ChangeLogOrderAndStatusAfterMixedEdits) {
  TStaticSet set;
  Fill(set, kRows);
  EXPECT_FALSE(set.UpdatesPending());
  auto go = [&](int id) { ASSERT_TRUE(set.Locate("ID", Variant(int32_t{id}))); };
  go(2);
  set.Edit();
  set.FieldByName("Amount").SetAsFloat(21);
  set.Post();
  set.Append();
  set.FieldByName("ID").SetAsInteger(6);
  set.Post();
  go(1);
  set.Delete();
  go(3);
  set.Edit();
  set.FieldByName("Name").SetAsString("tri");
  set.Post();
  set.Append();
  set.FieldByName("ID").SetAsInteger(7);
  set.Post();
  go(7);
  set.Delete();  // inserted and deleted: no change left
  go(2);
  set.Edit();
  set.FieldByName("Amount").SetAsFloat(22);  // modified twice: one entry, old value the original
  set.Post();
  EXPECT_TRUE(set.UpdatesPending());

  const auto log = set.ChangeLog();
  // In the order of their first change: 2, 6, 1 and 3. The second edit of 2 adds no entry, and 7
  // has left the log altogether.
  ASSERT_EQ(log.size(), 4u);
  TSector id = set.SectorByName("ID"), amount = set.SectorByName("Amount"), name = set.SectorByName("Name");
  EXPECT_EQ(log[0].status, ChangeStatus::Modified);
  EXPECT_EQ(id.AsInteger(log[0].buffer), 2);
  EXPECT_EQ(amount.AsFloat(log[0].buffer), 22);
  // The old value is 20 as accepted by Fill, not the 21 of the edit in between.
  EXPECT_EQ(amount.AsFloat(log[0].oldBuffer), 20);
  EXPECT_EQ(log[1].status, ChangeStatus::Inserted);
  EXPECT_EQ(id.AsInteger(log[1].buffer), 6);
  EXPECT_EQ(log[1].oldBuffer, kNoBuffer);
  // Storage positions count from 0 and include the deleted record, so the sixth record stored has
  // number 5 although the view shows fewer rows before it.
  EXPECT_EQ(log[1].recordNo, 5);
  EXPECT_EQ(log[2].status, ChangeStatus::Deleted);
  EXPECT_EQ(id.AsInteger(log[2].buffer), 1);
  EXPECT_EQ(log[2].recordNo, 0);
  EXPECT_EQ(log[3].status, ChangeStatus::Modified);
  EXPECT_EQ(name.AsString(log[3].buffer), "tri");
  EXPECT_EQ(name.AsString(log[3].oldBuffer), "three");
  // Pins the numbers behind the enum, 2 for inserted, 4 for modified and 8 for deleted, so that
  // renumbering it fails here.
  EXPECT_EQ(static_cast<int>(log[1].status), 2);
  EXPECT_EQ(static_cast<int>(log[0].status), 4);
  EXPECT_EQ(static_cast<int>(log[2].status), 8);

  // The order can be cleared (storage order then) and restored.
  const auto saved = set.SaveChangeOrder();
  set.ClearChangeOrder();
  std::vector<int> storage;
  for (const auto& e : set.ChangeLog()) storage.push_back(static_cast<int>(id.AsInteger(e.buffer)));
  // The deleted 1 is still listed and comes first, as storage order knows nothing of when a record
  // was changed.
  EXPECT_EQ(storage, (std::vector<int>{1, 2, 3, 6}));
  set.RestoreChangeOrder(saved);
  EXPECT_EQ(id.AsInteger(set.ChangeLog()[0].buffer), 2);

  set.CommitUpdates();
  EXPECT_FALSE(set.UpdatesPending());
  EXPECT_TRUE(set.ChangeLog().empty());
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 3, 4, 5, 6}));
  set.SetUpdateRecordTypes(UpdateKinds::All);
  EXPECT_EQ(set.RecordCount(), 5);  // the deleted record left with the commit
}

TEST(StaticSet, OldValuesAfterModifyAndRevert) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Edit();
  set.FieldByName("Name").SetAsString("uno");
  // The original value can be read during the edit already, before the post turns it into a
  // pending change.
  EXPECT_EQ(set.FieldByName("Name").OldValue().AsString(), "one");
  set.Post();
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Modified);
  EXPECT_EQ(set.FieldByName("Name").AsString(), "uno");
  EXPECT_EQ(set.FieldByName("Name").OldValue().AsString(), "one");
  // A modified record keeps its original values in a buffer of their own; after the revert below
  // there is no such copy, and OldData gives the record's own buffer again.
  EXPECT_NE(set.OldData(), set.Data());
  EXPECT_EQ(set.SectorByName("Name").AsString(set.OldData()), "one");
  set.RevertRecord();
  EXPECT_EQ(set.FieldByName("Name").AsString(), "one");
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Unmodified);
  EXPECT_FALSE(set.UpdatesPending());
  EXPECT_EQ(set.OldData(), set.Data());
  // Reverting an inserted record removes it; a deleted one comes back.
  set.Append();
  set.FieldByName("ID").SetAsInteger(8);
  set.Post();
  // An inserted record has no earlier version, so its old value is null and not the 8 it holds
  // now.
  EXPECT_TRUE(set.FieldByName("ID").OldValue().IsNull());
  set.RevertRecord();
  EXPECT_EQ(set.RecordCount(), 5);
  set.First();
  set.Delete();
  EXPECT_EQ(set.RecordCount(), 4);
  // A deleted record is out of the live view and cannot be the current one there, so the view is
  // switched to deleted records before the revert.
  set.SetUpdateRecordTypes(UpdateKinds::Deleted);
  ASSERT_EQ(set.RecordCount(), 1);
  set.First();
  set.RevertRecord();
  set.SetUpdateRecordTypes(UpdateKinds::Live);
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(set.UpdatesPending());
}

TEST(StaticSet, CancelUpdatesUndoesEverything) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Edit();
  set.FieldByName("Amount").SetAsFloat(-1);
  set.Post();
  set.Next();
  set.Delete();
  set.Append();
  set.FieldByName("ID").SetAsInteger(9);
  set.Post();
  // One change of each kind is pending. The modified 1 gets its Amount of 10 back, the deleted 2
  // returns to its old place, and the inserted 9 disappears.
  set.CancelUpdates();
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 2, 3, 4, 5}));
  set.First();
  EXPECT_EQ(set.FieldByName("Amount").AsFloat(), 10);
  EXPECT_FALSE(set.UpdatesPending());
}

TEST(StaticSet, UpdateKindsShownAndSettableStatus) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Edit();
  set.FieldByName("Amount").SetAsFloat(0);
  set.Post();  // 1 modified
  set.Next();
  set.Delete();  // 2 deleted
  set.Append();
  set.FieldByName("ID").SetAsInteger(6);
  set.Post();  // 6 inserted
  // Takes a mask of record kinds. Since the mask stays set on the set, the test goes back to Live
  // afterwards.
  auto shown = [&](uint32_t kinds) {
    set.SetUpdateRecordTypes(kinds);
    return Ids(set);
  };
  EXPECT_EQ(shown(UpdateKinds::Modified), (std::vector<int>{1}));
  EXPECT_EQ(shown(UpdateKinds::Inserted), (std::vector<int>{6}));
  EXPECT_EQ(shown(UpdateKinds::Deleted), (std::vector<int>{2}));
  EXPECT_EQ(shown(UpdateKinds::Unmodified), (std::vector<int>{3, 4, 5}));
  // The numbers are sums of kinds, and the lists show which: 1 modified, 2 inserted, 4 deleted, 8
  // unmodified. So 11 = 1 + 2 + 8 leaves out the deleted 2, and 13 = 1 + 4 + 8 leaves out the
  // inserted 6. These bits are not the ChangeStatus numbers, where 2 means inserted and 4
  // modified.
  EXPECT_EQ(shown(3), (std::vector<int>{1, 6}));
  EXPECT_EQ(shown(11), (std::vector<int>{1, 3, 4, 5, 6}));
  EXPECT_EQ(shown(13), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(shown(7), (std::vector<int>{1, 2, 6}));
  EXPECT_EQ(shown(15), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  set.SetUpdateRecordTypes(UpdateKinds::Live);
  ASSERT_TRUE(set.Locate("ID", Variant(int32_t{4})));
  set.SetUpdateStatus(UpdateStatus::Modified);
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Modified);
  set.SetUpdateStatus(UpdateStatus::Unmodified);
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Unmodified);
  // Marking record 4 modified by hand and taking the mark back leaves no trace; only the changes
  // to 1, 2 and 6 remain.
  EXPECT_EQ(set.ChangeLog().size(), 3u);
}

TEST(StaticSet, TrackRealChangesOption) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Edit();
  set.Post();
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Modified);  // by default any posted edit counts
  set.CancelUpdates();
  // Added to the options in force, because SetOptions replaces the whole value and would otherwise
  // switch the cached updates off.
  set.SetOptions(set.Options() | SetOptions::TrackRealChanges);
  set.First();
  set.Edit();
  set.FieldByName("Name").SetAsString("one");  // the same value
  set.Post();
  EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Unmodified);
  EXPECT_FALSE(set.UpdatesPending());
  // Once modified, a record stays so until the save, whatever later edits write.
  for (const char* name : {"uno", "one", "one"}) {
    set.Edit();
    set.FieldByName("Name").SetAsString(name);
    set.Post();
    EXPECT_EQ(set.GetUpdateStatus(), UpdateStatus::Modified) << name;
    EXPECT_EQ(set.FieldByName("Name").AsString(), name);
  }
}

TEST(StaticSet, WithoutCachedUpdatesEditsAreFinal) {
  TStaticSet set;
  // With no options set there are no cached updates. It is done before Fill, so the rows too are
  // loaded without them.
  set.SetOptions(0);
  Fill(set, kRows);
  set.First();
  set.Edit();
  set.FieldByName("Name").SetAsString("x");
  set.Post();
  set.Next();
  set.Delete();
  EXPECT_FALSE(set.UpdatesPending());
  // Even with every kind shown record 2 is missing: it left the set at once instead of staying
  // there marked as deleted.
  set.SetUpdateRecordTypes(UpdateKinds::All);
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 3, 4, 5}));
}

TEST(StaticSet, DescendingAndMultiFieldIndexes) {
  TStaticSet set;
  Fill(set, kRows);  // Pos: 1->30, 2->10, 3->20, 4->10, 5->20
  // The minus turns only the key it stands before. Records with equal keys keep their storage
  // order, 3 before 5 and 2 before 4, in a descending index as well.
  set.SetIndexFieldNames("-Pos");
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 3, 5, 2, 4}));
  set.SetIndexFieldNames("Pos;-ID");
  EXPECT_EQ(Ids(set), (std::vector<int>{4, 2, 5, 3, 1}));
  set.SetIndexFieldNames("Pos;Name");
  // By name "four" comes before "two" and "five" before "three", which gives the same list as the
  // falling ID above; turning Name round below gives a different one.
  EXPECT_EQ(Ids(set), (std::vector<int>{4, 2, 5, 3, 1}));
  set.SetIndexFieldNames("Pos;-Name");
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 4, 3, 5, 1}));
  set.SetIndexFieldNames("Pos;Name");
  // A key may give fewer values than the index has fields; it then finds the first record that
  // starts with them. Among the records with Pos 20 that is "five", ID 5.
  EXPECT_TRUE(set.FindKey({Variant(int32_t{20})}));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 5);
  EXPECT_TRUE(set.FindKey({Variant(int32_t{20}), Variant("three")}));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  EXPECT_FALSE(set.FindKey({Variant(int32_t{25})}));
  // SetKey / GotoKey
  set.SetKey();
  set.FieldByName("Pos").SetAsInteger(30);
  EXPECT_TRUE(set.GotoKey());
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 1);
  // An edit moves the record to its place; the cursor follows it.
  set.FindKey({Variant(int32_t{10}), Variant("four")});
  set.Edit();
  set.FieldByName("Pos").SetAsInteger(99);
  set.Post();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4);
  // With Pos 99 the record moves from the first row to the last, and the cursor goes with it
  // rather than staying on row 1.
  EXPECT_EQ(set.RecNo(), 5);
  // A new record lands at its place.
  set.Append();
  set.FieldByName("ID").SetAsInteger(6);
  set.FieldByName("Pos").SetAsInteger(15);
  set.Post();
  // Only ID 2 still has Pos 10, so Pos 15 belongs right behind it, on row 2.
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 6, 5, 3, 1, 4}));
  // An empty list removes the index, and the view goes back to storage order.
  set.SetIndexFieldNames("");
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_THROW(set.SetIndexFieldNames("Nope"), EStaticSetError);
}

TEST(StaticSet, IndexNamesInCyrillicWithDescendingKeys) {
  TStaticSet set;
  set.AddField("ИДЗаголовка", FieldType::Integer);
  set.AddField("ПриоритетПодключения", FieldType::Integer);
  set.Open();
  for (auto [h, p] : std::vector<std::pair<int, int>>{{2, 1}, {1, 5}, {2, 7}, {1, 3}}) {
    set.Append();
    set.Fields(0).SetAsInteger(h);
    set.Fields(1).SetAsInteger(p);
    set.Post();
  }
  set.SetIndexFieldNames("ИДЗаголовка;-ПриоритетПодключения");
  std::vector<int> order;
  for (set.First(); !set.Eof(); set.Next()) order.push_back(static_cast<int>(set.Fields(1).AsInteger()));
  // Only the second key is collected: the records with 1 in the first field give 5 and 3, those
  // with 2 give 7 and 1. FindKey with the first key alone therefore lands on the 7.
  EXPECT_EQ(order, (std::vector<int>{5, 3, 7, 1}));
  EXPECT_TRUE(set.FindKey({Variant(int32_t{2})}));
  EXPECT_EQ(set.Fields(1).AsInteger(), 7);
}

TEST(StaticSet, TextIndexWithNullsFirst) {
  TStaticSet set;
  Fill(set, {{1, "b", 0, 0}, {2, "", 0, 0}, {3, "a", 0, 0}});
  set.First();
  set.Next();
  set.Edit();
  // Turns the empty text of ID 2 into a null, which then sorts before every text.
  set.FieldByName("Name").Clear();
  set.Post();
  set.SetIndexFieldNames("Name");
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 3, 1}));
  set.SetIndexFieldNames("-Name");
  // Descending turns the whole order round, the null included, so ID 2 is last.
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 3, 2}));
}

TEST(StaticSet, RangeAndScope) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetIndexFieldNames("Pos;ID");
  // Both bounds are included and give only the first of the two index fields; ID then merely
  // orders the records within each Pos.
  set.SetRange({Variant(int32_t{10})}, {Variant(int32_t{20})});
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 4, 3, 5}));
  // Narrows the view to the records whose first key equals 20 and replaces the range set before;
  // CancelRange below lifts it as well.
  set.SetScope({Variant(int32_t{20})});
  EXPECT_EQ(Ids(set), (std::vector<int>{3, 5}));
  set.CancelRange();
  EXPECT_EQ(set.RecordCount(), 5);
}

TEST(StaticSet, LocateOnOneOrSeveralFields) {
  TStaticSet set;
  Fill(set, kRows);
  EXPECT_TRUE(set.Locate("Name", Variant("three")));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  EXPECT_FALSE(set.Locate("Name", Variant("THREE")));
  EXPECT_TRUE(set.Locate("Name", Variant("THREE"), {.caseInsensitive = true}));
  // The name of the field ignores case at all times, the value only when asked to. With partialKey
  // a beginning is enough, so "fi" finds "five".
  EXPECT_TRUE(set.Locate("name", Variant("fi"), {.partialKey = true}));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 5);
  // Several fields take an array with one value for each. Pos 10 alone would stop at ID 2; Amount
  // 40 carries the search on to ID 4.
  EXPECT_TRUE(set.Locate("Pos;Amount", Variant::MakeArray({Variant(int32_t{10}), Variant(40.0)})));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4);
  EXPECT_TRUE(set.Locate("Pos", Variant("20")));  // a number given as text
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  EXPECT_FALSE(set.Locate("Pos", Variant(int32_t{77})));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);  // stays when nothing matches
  // Two fields with one plain value do not match in number, which is an error of the call and not
  // a search without result.
  EXPECT_THROW(set.Locate("Pos;Name", Variant(int32_t{1})), EIllegalArgumentException);
}

// A list of field names is split at ";" or ",", each name trimmed and empty ones left out.
TEST(StaticSet, FieldNameListsAreSplitAtEitherSeparatorAndTrimmed) {
  TStaticSet set;
  Fill(set, kRows);
  const Variant posAndAmount = Variant::MakeArray({Variant(int32_t{10}), Variant(40.0)});
  for (const char* names : {"Pos;Amount", " Pos , Amount ", ";Pos;;Amount;", "Pos,\tAmount"}) {
    // Starts each round on ID 1, so that finding 4 cannot be left over from the round before.
    set.First();
    EXPECT_TRUE(set.Locate(names, posAndAmount)) << names;
    EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4) << names;
  }
  // After trimming and leaving out empty names nothing remains to search by, and that is refused
  // instead of matching any record.
  for (const char* names : {"", " ; , ", ";"})
    EXPECT_THROW(set.Locate(names, Variant(int32_t{1})), EIllegalArgumentException) << names;
  // The same splitting applies to index lists, and the minus still belongs to its name after the
  // blanks are cut off: Pos rising, ID falling.
  set.SetIndexFieldNames(" Pos , -ID ");
  EXPECT_EQ(Ids(set), (std::vector<int>{4, 2, 5, 3, 1}));
}

// A search from the cursor finds the first match at or after the current row, wrapping around
// past the last; both the one-integer loop and the general one.
TEST(StaticSet, LocateFromTheCursorWrapsAround) {
  TStaticSet set;
  Fill(set, kRows);  // Pos by ID: 30, 10, 20, 10, 20
  struct Case {
    int from;
    const char* field;
    Variant value;
    int found;  // 0: none
  };
  const Case cases[] = {
      {3, "Pos", Variant(int32_t{10}), 4},   // the match after the cursor, not the first one
      {4, "Pos", Variant(int32_t{10}), 4},   // the current row itself
      {5, "Pos", Variant(int32_t{30}), 1},   // wraps past the last row
      {4, "Name", Variant("two"), 2},        // the general loop wraps too
      {2, "Name", Variant("two"), 2},
      {3, "Pos", Variant(int32_t{77}), 0},
  };
  for (const Case& c : cases) {
    // Puts the cursor on the starting record. Without fromCursor this search begins at the first
    // row, so it does not depend on where the last case ended.
    ASSERT_TRUE(set.Locate("ID", Variant(int32_t(c.from))));
    EXPECT_EQ(set.Locate(c.field, c.value, {.fromCursor = true}), c.found != 0) << c.field << " from " << c.from;
    // A search that finds nothing leaves the cursor on the record it started from.
    EXPECT_EQ(set.FieldByName("ID").AsInteger(), c.found != 0 ? c.found : c.from) << c.field << " from " << c.from;
  }
  set.Locate("ID", Variant(int32_t{3}));
  EXPECT_TRUE(set.Locate("Pos", Variant(int32_t{10})));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 2) << "without the option the search starts at the first row";
}

// The fields themselves may be given instead of their names; a field of another set, none at all
// or a count of values that differs is refused.
TEST(StaticSet, LocateByTheFieldsThemselves) {
  TStaticSet set, other;
  Fill(set, kRows);
  // The other set has the same names, types and rows, so its field can be refused only because it
  // belongs to another set.
  Fill(other, kRows);
  TField* const posAndAmount[] = {&set.FieldByName("Pos"), &set.FieldByName("Amount")};
  const Variant values[] = {Variant(int32_t{10}), Variant(40.0)};
  EXPECT_TRUE(set.Locate(posAndAmount, values));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4);
  TField* const foreign[] = {&other.FieldByName("Pos")};
  EXPECT_THROW(set.Locate(foreign, std::span(values, 1)), EStaticSetError);
  TField* const none[] = {nullptr};
  EXPECT_THROW(set.Locate(none, std::span(values, 1)), EIllegalArgumentException);
  EXPECT_THROW(set.Locate(std::span<TField* const>(), std::span<const Variant>()), EIllegalArgumentException);
  EXPECT_THROW(set.Locate(posAndAmount, std::span(values, 1)), EIllegalArgumentException);
  // None of the refused calls moved the cursor away from the record found first.
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4);
}

// While a set's fields are open to writing its read-only fields read and write as writable; each
// keeps its own flag, one set meanwhile included, and a write guard inside leaves it alone.
TEST(StaticSet, FieldsOpenToWritingKeepTheirOwnFlags) {
  TStaticSet set;
  Fill(set, kRows);
  TField& name = set.FieldByName("Name");
  TField& amount = set.FieldByName("Amount");
  name.SetReadOnly(true);
  set.First();
  set.Edit();
  set.OpenFieldsToWriting();
  // Two scopes are open from here on, so the first CloseFieldsToWriting below must not bring the
  // read-only flags back yet.
  set.OpenFieldsToWriting();  // the scopes nest
  EXPECT_FALSE(name.ReadOnly());
  {
    TFieldWriteGuard guard(name);
    name.SetAsString("x");
  }
  // The flag is taken down but has no effect while the scope is open, so the write on the next
  // line goes through; it shows once the outer scope closes.
  amount.SetReadOnly(true);
  amount.SetAsFloat(1);
  set.CloseFieldsToWriting();
  EXPECT_FALSE(name.ReadOnly()) << "the outer scope is still open";
  set.CloseFieldsToWriting();
  EXPECT_TRUE(name.ReadOnly());
  EXPECT_TRUE(amount.ReadOnly());
  // The record is still being edited, so what stops this write is the field's own flag, back in
  // force.
  EXPECT_THROW(name.SetAsString("y"), EStaticSetError);
  set.Post();
  EXPECT_EQ(name.AsString(), "x");
  EXPECT_EQ(amount.AsFloat(), 1);
}

TEST(StaticSet, DeleteMovesToTheNextRecord) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Next();
  set.Delete();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  set.Last();
  set.Delete();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 4);  // the last one: the previous becomes current
  EXPECT_FALSE(set.Eof());
  // Walking and deleting visits every record once.
  TStaticSet walk;
  Fill(walk, kRows);
  walk.First();
  while (!walk.Eof()) {
    // There is no Next after a delete, because the cursor already stands on the record that
    // followed; moving on as well would skip one. Here 1, 2 and 4 are deleted and 3 and 5 stepped
    // over.
    if (walk.FieldByName("Pos").AsInteger() != 20) walk.Delete();
    else walk.Next();
  }
  EXPECT_EQ(Ids(walk), (std::vector<int>{3, 5}));
  walk.First();
  while (!walk.IsEmpty()) walk.Delete();
  EXPECT_EQ(walk.RecordCount(), 0);
  EXPECT_TRUE(walk.Eof());
  // With no current record left there is nothing to delete, and the call throws instead of doing
  // nothing.
  EXPECT_THROW(walk.Delete(), EStaticSetError);
}

TEST(StaticSet, DeleteUnderFilter) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetFilter("Pos = 10");
  set.SetFiltered(true);
  // The loop has no Next: each delete brings up the next record that passes the filter, first 2
  // and then 4, until Eof.
  set.First();
  while (!set.Eof()) set.Delete();
  EXPECT_EQ(set.RecordCount(), 0);
  set.SetFiltered(false);
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 3, 5}));
  set.SetUpdateRecordTypes(UpdateKinds::Deleted);
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 4}));
}

// Records in storage order are filtered column by column, batch by batch, with their status
// tested beside the filter: each kind shown and each filter (one that goes column by column and
// one that does not) give the records the same test finds record by record.
TEST(StaticSet, FilterOverRecordsInStorageOrderShowsTheKindsAsked) {
  std::vector<std::tuple<int, std::string, int, double>> rows;
  // Pos runs through 10, 20, 30 and 0 with the ID, and Name follows its parity, so what a record
  // should hold can be computed from the ID alone.
  for (int i = 1; i <= 2500; ++i) rows.emplace_back(i, i % 2 ? "odd" : "even", (i % 4) * 10, i);
  TStaticSet set;
  Fill(set, rows);
  set.CommitUpdates();
  // Deleted records stay in storage order; some others are modified.
  for (set.First(); !set.Eof();) {
    const int64_t id = set.FieldByName("ID").AsInteger();
    if (id % 7 == 0) {
      // The delete has already brought up the following record, so the loop goes round without
      // calling Next.
      set.Delete();
      continue;
    }
    if (id % 5 == 0) {
      set.Edit();
      set.FieldByName("Pos").SetAsInteger(10);
      set.Post();
    }
    set.Next();
  }
  // Works out the answer from the ID without asking the set. Divisibility by 7 is tested first, as
  // in the loop above: 35 counts as deleted and keeps Pos (35 % 4) * 10 = 30, while 10 is modified
  // and has Pos 10 instead of 20.
  const auto expected = [&](uint32_t kinds, auto&& keeps) {
    std::vector<int> ids;
    for (int id = 1; id <= 2500; ++id) {
      const uint32_t kind = id % 7 == 0 ? UpdateKinds::Deleted : id % 5 == 0 ? UpdateKinds::Modified : UpdateKinds::Unmodified;
      const int pos = id % 5 == 0 && id % 7 != 0 ? 10 : (id % 4) * 10;
      if ((kinds & kind) != 0 && keeps(id, pos)) ids.push_back(id);
    }
    return ids;
  };
  const auto posTen = [](int, int pos) { return pos == 10; };
  const auto oddPosTen = [](int id, int pos) { return pos == 10 && id % 2 == 1; };
  const struct {
    const char* filter;
    uint32_t kinds;
    std::vector<int> ids;
  } cases[] = {
      {"Pos = 10", UpdateKinds::Live, expected(UpdateKinds::Live, posTen)},
      {"Pos = 10", UpdateKinds::Deleted, expected(UpdateKinds::Deleted, posTen)},
      {"Pos = 10", UpdateKinds::Modified, expected(UpdateKinds::Modified, posTen)},
      {"Pos = 10", UpdateKinds::All, expected(UpdateKinds::All, posTen)},
      {"Pos = 10 and Name = 'odd'", UpdateKinds::Live, expected(UpdateKinds::Live, oddPosTen)},
      {"Pos = 10 and Upper(Name) = 'ODD'", UpdateKinds::Live, expected(UpdateKinds::Live, oddPosTen)},
      {"Pos = 10 and Upper(Name) = 'ODD'", UpdateKinds::Deleted, expected(UpdateKinds::Deleted, oddPosTen)},
  };
  for (const auto& c : cases) {
    set.SetFilter(c.filter);
    set.SetFiltered(true);
    set.SetUpdateRecordTypes(c.kinds);
    EXPECT_EQ(Ids(set), c.ids) << c.filter << " kinds " << c.kinds;
    set.SetFiltered(false);
  }
  // Every change accepted, every record is unchanged: other kinds show none of them.
  set.SetUpdateRecordTypes(UpdateKinds::Live);
  set.CommitUpdates();
  // 2500 / 7 gives 357 deleted records, which leave with the commit, so 2143 are kept.
  const int kept = 2500 - 2500 / 7;
  for (const auto& [kinds, count] : std::vector<std::pair<uint32_t, int>>{
           {UpdateKinds::Unmodified, kept}, {UpdateKinds::Live, kept}, {UpdateKinds::Modified | UpdateKinds::Deleted, 0}}) {
    set.SetUpdateRecordTypes(kinds);
    EXPECT_EQ(set.RecordCount(), count) << kinds;
  }
}

TEST(StaticSet, PostLeavesTheFilter) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetFilter("Pos = 20");
  set.SetFiltered(true);
  set.First();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  set.Edit();
  set.FieldByName("Pos").SetAsInteger(21);
  // With Pos 21 record 3 no longer passes the filter and drops out of the view at the post; the
  // cursor does not follow it but takes the next visible record.
  set.Post();
  EXPECT_EQ(set.RecordCount(), 1);
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 5);  // the record that took its place
  set.Append();
  set.FieldByName("ID").SetAsInteger(6);
  set.FieldByName("Pos").SetAsInteger(20);
  set.Post();
  EXPECT_EQ(Ids(set), (std::vector<int>{5, 6}));
}

TEST(StaticSet, ClearUnderFilterClearsOnlyVisibleRows) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetFilter("Pos = 10");
  set.SetFiltered(true);
  // Takes the visible rows out for good instead of marking them deleted, which is why no change is
  // pending after 2 and 4 are gone.
  set.Clear();
  EXPECT_EQ(set.RecordCount(), 0);
  set.SetFiltered(false);
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(set.UpdatesPending());
  // With the filter off every row is visible, so the same call now empties the set.
  set.Clear();
  EXPECT_EQ(set.RecordCount(), 0);
}

TEST(StaticSet, ClearHideDropsWhatTheFilterHides) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetFilter("Amount > 25");
  set.SetFiltered(true);
  // The counterpart of Clear: the visible rows stay, and 1 and 2, with Amounts of 10 and 20, are
  // dropped without leaving a pending change.
  set.ClearHide();
  set.SetFiltered(false);
  EXPECT_EQ(Ids(set), (std::vector<int>{3, 4, 5}));
  EXPECT_FALSE(set.UpdatesPending());
}

TEST(StaticSet, RecordsClearedTogetherGiveBackSlotsThatReadEmpty) {
  TStaticSet set;
  Fill(set, kRows);
  // Edited records keep their old values in slots of their own; all of them go at once.
  for (set.First(); !set.Eof(); set.Next()) {
    set.Edit();
    set.FieldByName("Name").SetAsString("a name longer than a cell");
    set.Post();
  }
  set.Clear();
  // The new records take the freed slots first, then fresh ones.
  for (int id = 1; id <= 12; ++id) {
    // Five records and their five copies of old values free ten slots, so the last two of the
    // twelve need fresh ones. Only ID is written: a Name or Amount seen below could come only from
    // an earlier owner of the slot.
    set.Append();
    set.FieldByName("ID").SetAsInteger(id);
    set.Post();
  }
  EXPECT_EQ(set.RecordCount(), 12);
  for (set.First(); !set.Eof(); set.Next()) {
    EXPECT_TRUE(set.FieldByName("Name").IsNull()) << set.FieldByName("ID").AsInteger();
    EXPECT_TRUE(set.FieldByName("Amount").IsNull()) << set.FieldByName("ID").AsInteger();
  }
}

TEST(StaticSet, RecordFilterCallbackChains) {
  TStaticSet set;
  Fill(set, kRows);
  // While the callback runs the fields read the record being tested, not the one under the cursor,
  // so it can go by field as here or by sector and buffer as below.
  set.SetOnFilterRecord([](TStaticSet& s, RecBuf) { return s.FieldByName("Pos").AsInteger() != 30; });
  set.SetFiltered(true);
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 3, 4, 5}));
  // The old callback is copied before it is replaced and captured by the new one, which calls it
  // first. A record is then shown only if both agree: Pos hides ID 1 and the Amount limit of 45
  // hides ID 5.
  auto previous = set.OnFilterRecord();
  set.SetOnFilterRecord([previous](TStaticSet& s, RecBuf r) {
    return previous(s, r) && s.SectorByName("Amount").AsFloat(r) < 45;
  });
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 3, 4}));
  // The filter text and the callback both apply.
  set.SetFilter("ID <> 3");
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 4}));
  set.SetFiltered(false);
  EXPECT_EQ(set.RecordCount(), 5);
}

TEST(StaticSet, BadFilterTextRaisesAndKeepsTheOldOne) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetFilter("Pos = 10");
  set.SetFiltered(true);
  // The text is checked when it is set, against the fields of the set too, so both a syntax error
  // and an unknown name throw here and not at the next move.
  EXPECT_THROW(set.SetFilter("Pos = = 10"), EExpressionError);
  EXPECT_THROW(set.SetFilter("Nope = 10"), EExpressionError);
  EXPECT_EQ(set.Filter(), "Pos = 10");
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 4}));
}

TEST(StaticSet, PushResetPopView) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Delete();
  set.SetIndexFieldNames("-ID");
  set.SetFilter("Pos = 10");
  set.SetFiltered(true);
  set.SetOnFilterRecord([](TStaticSet&, RecBuf) { return true; });
  set.SetUpdateRecordTypes(UpdateKinds::All);
  set.PushView();
  // Afterwards the filter is off and the kinds are back to 11, everything but deleted records. The
  // index stays in force, so the rows still come by falling ID.
  set.ResetView(30);
  EXPECT_FALSE(set.Filtered());
  EXPECT_EQ(set.UpdateRecordTypes(), 11u);
  EXPECT_EQ(Ids(set), (std::vector<int>{5, 4, 3, 2}));  // every live row, index kept
  set.SetUpdateRecordTypes(UpdateKinds::Deleted);
  EXPECT_EQ(Ids(set), (std::vector<int>{1}));
  // Brings back the view as PushView found it and drops the switch to deleted records made in
  // between. The deleted ID 1 is among the kinds shown again, but its Pos of 30 keeps it out of
  // the filter.
  set.PopView();
  EXPECT_TRUE(set.Filtered());
  EXPECT_EQ(set.Filter(), "Pos = 10");
  EXPECT_EQ(set.UpdateRecordTypes(), 15u);
  EXPECT_EQ(Ids(set), (std::vector<int>{4, 2}));
  // There was one push and it has been used up, so another pop has nothing to restore and throws.
  EXPECT_THROW(set.PopView(), EStaticSetError);
}

TEST(StaticSet, BookmarksAndValidity) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetRecNo(3);
  const TBookmark b = set.GetBookmark();
  set.First();
  EXPECT_TRUE(set.BookmarkValid(b));
  set.GotoBookmark(b);
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
  set.Delete();
  EXPECT_FALSE(set.BookmarkValid(b));  // hidden
  set.CommitUpdates();
  EXPECT_FALSE(set.BookmarkValid(b));  // gone
  set.Append();
  set.Post();  // may reuse the slot: the bookmark still refers to the gone record
  EXPECT_FALSE(set.BookmarkValid(b));
  EXPECT_THROW(set.GotoBookmark(b), EStaticSetError);
}

// Going to a record by its buffer lands on it wherever the view's changes moved it, and refuses
// a record the view does not show.
TEST(StaticSet, GoingToARecordFollowsEveryChangeOfTheView) {
  TStaticSet set;
  Fill(set, kRows);
  // Taken before the first change, so it goes on listing records that later steps delete or filter
  // out.
  const std::vector<RecBuf> all = set.RecordBuffers();
  auto expectReachable = [&](const char* step) {
    SCOPED_TRACE(step);
    const std::vector<RecBuf> shown = set.VisibleRecords();
    for (size_t i = 0; i < shown.size(); ++i) {
      // The buffer names the record whatever its row is; row numbers start at 1, hence i + 1
      // below.
      ASSERT_TRUE(set.GotoRecord(shown[i]));
      EXPECT_EQ(set.CurrentRecord(), shown[i]);
      EXPECT_EQ(set.RecNo(), static_cast<int>(i + 1));
    }
    // Each of the starting records that is not shown now must be refused. Records added by the
    // later steps are not in all and are checked only while visible.
    for (RecBuf record : all)
      if (std::find(shown.begin(), shown.end(), record) == shown.end()) EXPECT_FALSE(set.GotoRecord(record));
  };
  expectReachable("opened");
  set.Append();
  set.FieldByName("ID").SetAsInteger(6);
  set.Post();
  expectReachable("appended at the end");
  set.SetRecNo(2);
  set.Insert();
  set.FieldByName("ID").SetAsInteger(7);
  set.Post();
  expectReachable("inserted in the middle");
  set.SetRecNo(3);
  set.Delete();
  expectReachable("deleted in the middle");
  set.SetFilter("Pos = 10");
  set.SetFiltered(true);
  expectReachable("filtered");
  set.SetFiltered(false);
  set.SetIndexFieldNames("-Amount");
  expectReachable("sorted");
  // Amount was not given to the two added records, and nulls come last in a descending index, so
  // this picks one of them. The value 1000 then takes it from the last row to the first.
  set.GotoRecord(set.VisibleRecords().back());
  set.Edit();
  set.FieldByName("Amount").SetAsFloat(1000);  // moves to the front of the sorted view
  set.Post();
  expectReachable("moved by an edit");
}

TEST(StaticSet, SectorsReadAndWriteAnyBuffer) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Edit();
  set.FieldByName("Amount").SetAsFloat(11);
  set.Post();
  TSector amount = set.SectorByName("amount");
  EXPECT_EQ(amount.AsFloat(set.Data()), 11);
  EXPECT_EQ(amount.AsFloat(set.OldData()), 10);
  // Another record, without moving the cursor.
  const RecBuf third = set.RecordBuffers()[2];
  EXPECT_EQ(set.SectorByName("Name").AsString(third), "three");
  amount.SetFloat(third, 33);  // raw: no change mark
  EXPECT_EQ(set.ChangeLog().size(), 1u);
  // Asking with kNoBuffer gives null instead of an error, so code that handles a missing old
  // version can read through it.
  EXPECT_TRUE(amount.IsNull(kNoBuffer));
  amount.Clear(third);
  EXPECT_TRUE(amount.IsNull(third));
  // FindSector answers an unknown name with a sector that tests false, while SectorByName throws.
  EXPECT_FALSE(set.FindSector("Nope"));
  EXPECT_THROW(set.SectorByName("Nope"), EStaticSetError);
  // Fields read a temporary buffer.
  set.InitTempBuffer(set.RecordBuffers()[1]);
  EXPECT_EQ(set.FieldByName("Name").AsString(), "two");
  set.DoneTempBuffer();
  EXPECT_EQ(set.FieldByName("Name").AsString(), "one");
  // Every live buffer: five records and one old-values copy.
  EXPECT_EQ(set.Relation().AllBuffers().size(), 6u);
}

TEST(StaticSet, CompanionColumnHoldsAnObjectHandle) {
  TStaticSet set;
  Fill(set, kRows);
  set.AddField("$EntityIndex", FieldType::LargeInt);  // added to an open set: rows kept, values null
  EXPECT_EQ(set.RecordCount(), 5);
  TSector entity = set.SectorByName("$EntityIndex");
  for (RecBuf r : set.RecordBuffers()) EXPECT_TRUE(entity.IsNull(r));
  // A sector writes into the buffer directly, so neither Edit nor a current record is needed.
  entity.SetInteger(set.RecordBuffers()[0], 12345);
  EXPECT_EQ(entity.AsInteger(set.RecordBuffers()[0]), 12345);
}

TEST(StaticSet, FieldHandlers) {
  TStaticSet set;
  Fill(set, kRows);
  TField& name = set.FieldByName("Name");
  int changes = 0;
  name.OnChange = [&](TField&) { ++changes; };
  // The field already holds the new value when this runs, as f.AsString() shows, so throwing makes
  // the set put the old value back.
  name.OnValidate = [](TField& f) {
    if (f.AsString() == "bad") throw EStaticSetError("плохое значение");
  };
  set.First();
  set.Edit();
  name.SetAsString("ok");
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(name.SetAsString("bad"), EStaticSetError);
  EXPECT_EQ(name.AsString(), "ok");  // the rejected write was undone
  // The refused write did not reach OnChange, so the count is still 1.
  EXPECT_EQ(changes, 1);
  set.DisableEvents(SetEvents::FieldChanges);
  name.SetAsString("bad");  // no handlers while field events are off
  EXPECT_EQ(changes, 1);
  set.EnableEvents(SetEvents::FieldChanges);
  name.OnValidate = nullptr;
  // The flag tells the two readings apart: DisplayText asks with display set and gets the
  // brackets, Text asks without it and gets the plain value.
  name.OnGetText = [](TField&, std::string& text, bool display) {
    if (display) text = "<" + text + ">";
  };
  EXPECT_EQ(name.DisplayText(), "<bad>");
  EXPECT_EQ(name.Text(), "bad");
  // The handler stores the value itself, in place of what SetText would have stored, so "hi"
  // becomes "hi!" with a single mark.
  name.OnSetText = [](TField& f, const std::string& text) { f.SetAsString(text + "!"); };
  name.OnGetText = nullptr;
  name.SetText("hi");
  EXPECT_EQ(name.AsString(), "hi!");
  name.SetValidChars(U"0123456789.");
  EXPECT_THROW(name.SetAsString("12a"), EStaticSetError);
  name.SetAsString("1.2");
  // An empty list means opposite things in the two calls: after RestrictChars({}) no character is
  // accepted and only the empty text passes, while SetValidChars({}) below lifts the limit again.
  name.RestrictChars({});
  EXPECT_THROW(name.SetAsString("1"), EStaticSetError);
  name.SetAsString("");
  name.SetValidChars({});
  name.SetAsString("1.2");
  set.Post();
  TField& amount = set.FieldByName("Amount");
  amount.SetDisplayFormat("#,##0.00");
  set.Edit();
  amount.SetAsFloat(1234567.891);
  // The comma and the point in the format mark places, not the signs shown: groups are split by
  // blanks, decimals follow a comma, and 1234567.891 is rounded to two of them.
  EXPECT_EQ(amount.DisplayText(), "1 234 567,89");
  set.Cancel();
  name.SetReadOnly(true);
  set.Edit();
  EXPECT_THROW(name.SetAsString("x"), EStaticSetError);
  set.Cancel();
}

// A value the field could not keep whole, or the database would refuse at save, is refused when
// it is written, with the field named, and the field keeps its value.
TEST(StaticSet, TextsLongerThanTheFieldAndDatesOutsideTheYears1To9999AreRefusedAtEntry) {
  TStaticSet set;
  set.AddField("Код", FieldType::String, 5);
  set.AddField("Дата", FieldType::Date);
  set.AddField("Момент", FieldType::DateTime);
  set.Open();
  set.Append();
  TField& code = set.FieldByName("Код");
  code.SetAsString("абвгд");
  EXPECT_EQ(code.AsString(), "абвгд") << "five Cyrillic characters fill the five places, bytes do not count";
  struct Write {
    const char* name;
    std::function<void()> write;
  };
  const Write texts[] = {
      {"SetAsString", [&] { code.SetAsString("абвгде"); }},
      {"SetValue", [&] { code.SetValue(Variant("abcdef")); }},
      {"SetText", [&] { code.SetText("абвгде"); }},
  };
  // Each way of writing is refused with the same message. It gives the length as 6 for six
  // Cyrillic letters, which take twelve bytes in UTF-8, so characters are counted here as well.
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    try {
      t.write();
      ADD_FAILURE() << "a text of 6 characters went into a field of 5";
    } catch (const EStaticSetError& e) {
      EXPECT_STREQ(e.what(), "Текст длиной 6 не помещается в поле Код размером 5");
    }
    EXPECT_EQ(code.AsString(), "абвгд");
  }

  TField& date = set.FieldByName("Дата");
  TField& moment = set.FieldByName("Момент");
  // Both ends of the permitted span are accepted, the first day of year 1 and noon on the last day
  // of year 9999. They are also the values that must still be there after each refused write
  // below.
  date.SetAsDateTime(EncodeDate(1, 1, 1));
  moment.SetAsDateTime(EncodeDate(9999, 12, 31) + 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Dates also arrive as plain numbers of days, even as text, so every way of writing is checked.
  // NaN needs attention of its own in such a check, because it compares false with either bound.
  const Write dates[] = {
      {"NaN", [&] { date.SetAsDateTime(nan); }},
      {"NaN as a value", [&] { moment.SetValue(Variant::FromDate(nan)); }},
      {"infinity", [&] { moment.SetAsFloat(std::numeric_limits<double>::infinity()); }},
      {"the day before 01.01.0001", [&] { date.SetAsDateTime(EncodeDate(1, 1, 1) - 1); }},
      {"the day after 31.12.9999", [&] { moment.SetAsDateTime(EncodeDate(9999, 12, 31) + 1); }},
      {"a number far away", [&] { date.SetAsInteger(int64_t{1} << 40); }},
      {"a number as text", [&] { moment.SetAsString("-700000"); }},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.name);
    try {
      d.write();
      ADD_FAILURE() << "an impossible date was taken";
    } catch (const EStaticSetError& e) {
      // The cases write to two different fields, so only the text before and after the field's
      // name is compared.
      EXPECT_THAT(e.what(), ::testing::StartsWith("Недопустимая дата в значении поля "));
      EXPECT_THAT(e.what(), ::testing::EndsWith(": допустимы даты с 01.01.0001 по 31.12.9999"));
    }
    EXPECT_EQ(date.AsDateTime(), EncodeDate(1, 1, 1)) << "the old value stays";
    EXPECT_EQ(moment.AsDateTime(), EncodeDate(9999, 12, 31) + 0.5);
  }
  date.Clear();
  EXPECT_TRUE(date.IsNull()) << "null is no date and is taken";
  set.Post();
}

TEST(StaticSet, RequiredFieldsWithTheOption) {
  TStaticSet set;
  Fill(set, kRows);
  set.FieldByName("Name").SetRequired(true);
  set.Append();
  set.Post();  // without the option nothing is checked
  set.SetOptions(set.Options() | SetOptions::CheckRequired);
  set.Append();
  EXPECT_THROW(set.Post(), EStaticSetError);
  // The failed post left the new record open, so filling in the name and posting again completes
  // that same record.
  set.FieldByName("Name").SetAsString("x");
  set.Post();
}

TEST(StaticSet, ActionHooksCarryTheirCodes) {
  TStaticSet set;
  Fill(set, kRows);
  std::vector<std::string> calls;
  set.BeforeAction = [&](TStaticSet&, int a) { calls.push_back("b" + std::to_string(a)); };
  set.AfterAction = [&](TStaticSet&, int a) { calls.push_back("a" + std::to_string(a)); };
  int newRecords = 0, moves = 0;
  set.OnNewRecord = [&](TStaticSet& s) {
    ++newRecords;
    s.FieldByName("Name").SetAsString("new");
  };
  set.OnCursorMove = [&](TStaticSet&) { ++moves; };
  set.Append();
  EXPECT_EQ(set.FieldByName("Name").AsString(), "new");
  set.Post();
  set.First();
  set.Edit();
  set.Cancel();
  set.Delete();
  set.Edit();
  set.Post();
  set.RevertRecord();
  set.SetFilter("ID > 0");
  // One pair, before and after, for each call in turn: Append 3, Post 7, First 8, Edit 4, Cancel
  // 0, Delete 5, Edit 4, Post 7, RevertRecord 16 and SetFilter 13. A call that moves the cursor as
  // a side effect, as Delete does, adds no pair with 8 of its own.
  EXPECT_EQ(calls, (std::vector<std::string>{"b3", "a3", "b7", "a7", "b8", "a8", "b4", "a4", "b0", "a0", "b5", "a5",
                                             "b4", "a4", "b7", "a7", "b16", "a16", "b13", "a13"}));
  EXPECT_EQ(newRecords, 1);
  // Only First counts as a move; the changes of position that come with Append and Delete do not
  // call this hook.
  EXPECT_EQ(moves, 1);
  // Action events off: nothing but cursor moves.
  calls.clear();
  set.DisableEvents(SetEvents::Actions);
  set.Edit();
  set.Post();
  set.Last();
  set.EnableEvents(SetEvents::Actions);
  EXPECT_EQ(calls, (std::vector<std::string>{"b8", "a8"}));
  // A raising before-hook stops the action.
  set.BeforeAction = [](TStaticSet&, int a) {
    if (a == SetAction::Delete) throw EStaticSetError("нельзя");
  };
  // Taken just before the attempt, because the check is that a throwing BeforeAction leaves the
  // number of records as it was.
  const int count = set.RecordCount();
  EXPECT_THROW(set.Delete(), EStaticSetError);
  EXPECT_EQ(set.RecordCount(), count);
  EXPECT_THROW(set.DisableEvents(7), EIllegalArgumentException);
}

TEST(StaticSet, NotificationsAreHeldByUpdateBrackets) {
  TStaticSet set;
  Fill(set, kRows);
  std::vector<int> kinds;
  const int id = set.AddNotifyListener([&](TStaticSet&, int kind) { kinds.push_back(kind); });
  set.First();
  set.Edit();
  set.FieldByName("Name").SetAsString("x");
  set.Post();
  // First reports the scroll, Edit the change of state and the write the changed field; Post then
  // reports the state going back before it reports the record as changed.
  EXPECT_EQ(kinds, (std::vector<int>{SetNotify::Scrolled, SetNotify::StateChanged, SetNotify::EnterCurrent,
                                     SetNotify::FieldChanged, SetNotify::StateChanged, SetNotify::RecordChanged}));
  kinds.clear();
  set.BeginUpdate();
  set.BeginUpdate();
  set.Next();
  set.Delete();
  // Closes only the inner bracket, so nothing may go out yet. When the outer one closes, the move
  // and the delete arrive together as one Refill instead of one by one.
  set.EndUpdate();
  EXPECT_TRUE(kinds.empty());
  set.EndUpdate();
  EXPECT_EQ(kinds, (std::vector<int>{SetNotify::Refill}));
  kinds.clear();
  // Disabling the controls holds notifications in the same way as an update bracket, with one
  // Refill at the end.
  set.DisableControls();
  set.Next();
  set.EnableControls();
  EXPECT_EQ(kinds, (std::vector<int>{SetNotify::Refill}));
  kinds.clear();
  // Events switched off like this are dropped and not held: no Refill follows when they are
  // switched on again.
  set.DisableEvents(SetEvents::Notifications);
  set.Next();
  set.EnableEvents(SetEvents::Notifications);
  EXPECT_TRUE(kinds.empty());
  // The listener is removed before the set closes, so the closing must not reach it.
  set.RemoveNotifyListener(id);
  set.Close();
  EXPECT_TRUE(kinds.empty());
}

TEST(StaticSet, ReleaseAllOnClose) {
  TStaticSet set;
  Fill(set, kRows);
  std::vector<int> kinds;
  set.AddNotifyListener([&](TStaticSet&, int kind) { kinds.push_back(kind); });
  set.Close();
  // The order is part of the check: ReleaseAll comes first, and only then does ActiveChanged
  // report that the set is closed.
  EXPECT_EQ(kinds, (std::vector<int>{SetNotify::ReleaseAll, SetNotify::ActiveChanged}));
}

TEST(StaticSet, GenStaticSetGivesTemporaryIds) {
  TGenStaticSet set;
  set.AddField("ID", FieldType::Integer);
  set.AddField("Name", FieldType::String, 10);
  set.Open();
  for (int i = 0; i < 3; ++i) {
    set.Append();
    set.Post();
  }
  set.Append();
  set.FieldByName("ID").SetAsInteger(100);  // a given ID stays
  set.Post();
  // Records given no ID get -1, -2 and -3 in turn; the 100 written after the append replaces the
  // temporary number of the fourth record.
  EXPECT_EQ(Ids(set), (std::vector<int>{-1, -2, -3, 100}));
  // Closing and opening again starts the numbering over, so the first new record has -1 once more.
  set.Close();
  set.Open();
  set.Append();
  set.Post();
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), -1);
}

TEST(StaticSet, DetachedFieldsKeepTheirObjects) {
  TStaticSet set;
  Fill(set, kRows);
  set.Close();
  TField& name = set.FieldByName("Name");
  name.SetDisplayLabel("Имя");
  // The caller owns the field from here on and it no longer knows a set, which is why ClearFields
  // below cannot destroy it.
  std::unique_ptr<TField> kept = set.DetachField(name);
  EXPECT_EQ(set.FindField("Name"), nullptr);
  EXPECT_EQ(kept->DataSet(), nullptr);
  set.ClearFields();
  set.AddField("X", FieldType::Integer);
  // Remembered before kept is moved away, to show that the very same object comes back and not a
  // copy; references held to it, and its label, therefore remain good.
  TField* raw = kept.get();
  TField& back = set.AttachField(std::move(kept), 0);
  EXPECT_EQ(&back, raw);
  EXPECT_EQ(&set.Fields(0), raw);
  // A field put in front moves the others along; one appended takes the last position.
  EXPECT_EQ(back.Index(), 0);
  EXPECT_EQ(set.FieldByName("X").Index(), 1);
  EXPECT_EQ(set.AddField("Y", FieldType::Integer).Index(), 2);
  EXPECT_EQ(set.FieldByName("Name").DisplayLabel(), "Имя");
  set.Open();
  set.Append();
  set.FieldByName("Name").SetAsString("a");
  set.Post();
  EXPECT_EQ(set.FieldByName("Name").AsString(), "a");
}

TEST(StaticSet, AssignFieldsCopiesTheStructure) {
  TStaticSet source;
  Fill(source, kRows);
  source.FieldByName("Name").SetRequired(true);
  TStaticSet copy;
  // This field is not in the source, so it must be gone after AssignFields, from the list as well
  // as from the search by name.
  copy.AddField("Прежнее", FieldType::Integer);
  copy.AssignFields(source);
  EXPECT_EQ(copy.FieldNames(), source.FieldNames());
  EXPECT_TRUE(copy.FieldByName("Name").Required());
  EXPECT_EQ(copy.FieldByName("Name").Size(), 40);
  EXPECT_EQ(copy.FindField("ПРЕЖНЕЕ"), nullptr) << "the fields the set had are replaced";
  for (int i = 0; i < copy.FieldCount(); ++i) {
    // Searching by the upper-case name and comparing addresses shows that the name index was
    // rebuilt and leads to the copy's own fields.
    EXPECT_EQ(copy.FindField(UpperCase(copy.Fields(i).FieldName())), &copy.Fields(i)) << i;
    EXPECT_EQ(copy.Fields(i).Index(), i);
  }
  // The copy's fields are its own: it grows, holds rows and outlives its source's structure.
  EXPECT_EQ(copy.AddField("Extra", FieldType::Integer).Index(), source.FieldCount());
  EXPECT_THROW(copy.AddField("name", FieldType::String, 5), EStaticSetError);
  source.Close();
  // Takes the structure away from the source while the copy still uses its own; anything shared
  // between them would show in the lines below.
  source.ClearFields();
  copy.Open();
  copy.Append();
  copy.FieldByName("name").SetAsString("строка");
  copy.FieldByName("EXTRA").SetAsInteger(7);
  copy.Post();
  EXPECT_EQ(copy.FieldByName("Name").AsString(), "строка");
  EXPECT_EQ(copy.FieldByName("Extra").AsInteger(), 7);
  // The source has no fields by now, so Fill creates the four again before it adds the rows.
  Fill(source, kRows);
  TStaticSet part;
  part.AssignFields(source, "ID;Amount");
  EXPECT_EQ(part.FieldNames(), (std::vector<std::string>{"ID", "Amount"}));
  part.Open();
  // The structure can be replaced only while the set is closed.
  EXPECT_THROW(part.AssignFields(source), EStaticSetError);
}

TEST(StaticSet, FieldsAddedToAClosedSetAfterRowsWereKeptAside) {
  TStaticSet set;
  Fill(set, kRows);
  // Copy the rows aside, close, add the field, reopen, copy back as not modified.
  TStaticSet aside;
  aside.AssignFields(set);
  aside.Open();
  for (set.First(); !set.Eof(); set.Next()) {
    aside.Append();
    // Values are copied by position, which works because AssignFields gave the second set the same
    // fields in the same order.
    for (int i = 0; i < set.FieldCount(); ++i) aside.Fields(i).SetValue(set.Fields(i).Value());
    aside.Post();
  }
  set.Close();
  // The new field goes to the end, so positions 0 to 3 still mean the same fields when the rows
  // are copied back, and the new one is left null.
  set.AddField("_ControlRecordFlag", FieldType::Integer);
  set.Open();
  for (aside.First(); !aside.Eof(); aside.Next()) {
    set.Append();
    for (int i = 0; i < aside.FieldCount(); ++i) set.Fields(i).SetValue(aside.Fields(i).Value());
    set.Post();
  }
  // The rows came back through Append and Post and count as inserted until they are accepted here.
  set.CommitUpdates();
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(set.UpdatesPending());
  set.First();
  EXPECT_TRUE(set.FieldByName("_ControlRecordFlag").IsNull());
}

TEST(StaticSet, StringParameters) {
  TStaticSet set;
  // GetParam answers a missing parameter with an empty text, so HasParam is the way to tell it
  // from one that was set to an empty text.
  EXPECT_FALSE(set.HasParam("InPasteMode"));
  set.SetParam("InPasteMode", "1");
  EXPECT_EQ(set.GetParam("inpastemode"), "1");
  EXPECT_EQ(set.GetParam("Other"), "");
}

TEST(StaticSet, RawAppendsThroughTheRelationAreNotPendingChanges) {
  TStaticSet set;
  Fill(set, kRows);
  TRelation& rel = set.Relation();
  const RecBuf r = rel.AppendRecord();
  set.SectorByName("ID").SetInteger(r, 6);
  // The view takes in a record added directly to the relation, with no call to refresh it.
  EXPECT_EQ(set.RecordCount(), 6);
  EXPECT_FALSE(set.UpdatesPending());
  // The first record in storage is ID 1. Removed through the relation it is gone outright, without
  // the mark of deletion that Delete would leave to be saved.
  rel.RemoveRecord(rel.RecordAt(0));
  EXPECT_EQ(Ids(set), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_FALSE(set.UpdatesPending());
}

TEST(StaticSet, CalculatedFieldsAreNotChanges) {
  TStaticSet set;
  Fill(set, kRows);
  // Closing drops the rows, so the test goes on with a single new record.
  set.Close();
  set.AddCalcField("Twice", FieldType::Float);
  set.SetOptions(set.Options() | SetOptions::TrackRealChanges);
  set.OnCalcFields = [](TStaticSet& s) { s.FieldByName("Twice").SetAsFloat(s.FieldByName("Amount").AsFloat() * 2); };
  set.Open();
  set.Append();
  set.FieldByName("Amount").SetAsFloat(21);
  set.Post();
  EXPECT_EQ(set.FieldByName("Twice").AsFloat(), 42);
  set.CommitUpdates();
  set.FieldByName("Twice").SetAsFloat(1);  // calculated fields take writes in any state
  EXPECT_FALSE(set.UpdatesPending());
  // Runs the hook again, which replaces the 1 written by hand with 21 * 2 = 42.
  set.CalculateFields();
  EXPECT_EQ(set.FieldByName("Twice").AsFloat(), 42);
}

// A pass over every record tells the listeners once that fields changed, also when it fails half
// way, and leaves them hearing the set's later changes.
TEST(StaticSet, CalculatingAllRecordsNotifiesOnceAtTheEnd) {
  TStaticSet set;
  // Filled without rows just to create the four fields; the second Fill finds them, keeps them and
  // adds the rows once the calculated field and its hook are in place.
  Fill(set, {});
  set.Close();
  set.AddCalcField("Scaled", FieldType::Float);
  bool fail = false;
  double factor = 2;
  set.OnCalcFields = [&](TStaticSet& s) {
    if (fail && s.FieldByName("ID").AsInteger() == 3) throw std::runtime_error("расчёт");
    s.FieldByName("Scaled").SetAsFloat(s.FieldByName("Amount").AsFloat() * factor);
  };
  Fill(set, kRows);
  std::vector<int> kinds;
  set.AddNotifyListener([&](TStaticSet&, int kind) { kinds.push_back(kind); });
  // The set learns nothing of this change, so the stored results are still those with factor 2
  // until all records are calculated again.
  factor = 3;
  set.CalculateFields();
  EXPECT_EQ(kinds, std::vector<int>{SetNotify::FieldChanged});
  set.Last();
  // The last record has an Amount of 50, and 50 * 3 = 150 shows that the pass went beyond the
  // current record.
  EXPECT_EQ(set.FieldByName("Scaled").AsFloat(), 150);
  fail = true;
  kinds.clear();
  EXPECT_THROW(set.CalculateFields(), std::runtime_error);
  // The pass stopped at ID 3 and sends nothing itself; the move below must be heard again.
  EXPECT_TRUE(kinds.empty());
  set.First();
  EXPECT_FALSE(kinds.empty()) << "the set is heard again after a failed pass";
}

TEST(StaticSet, ValueComparisonHookDecidesTheIndexOrder) {
  TStaticSet set;
  Fill(set, kRows);
  // Order names by their length, then as usual.
  set.OnCompareValues = [](TStaticSet&, const TField& f, RecBuf a, RecBuf b, int& result) {
    if (f.FieldName() != "Name") return false;
    const auto la = f.Sector().AsString(a).size(), lb = f.Sector().AsString(b).size();
    if (la == lb) return false;
    result = la < lb ? -1 : 1;
    return true;
  };
  set.SetIndexFieldNames("Name");
  EXPECT_EQ(Ids(set), (std::vector<int>{1, 2, 5, 4, 3}));  // one two | five four | three
}

// The fields read the pumped record while the hook runs (a listener that knows only the set finds
// it there), and the current record again afterwards, also when the hook fails.
TEST(StaticSet, RecordPumpedHookAndItsEventKind) {
  TStaticSet set;
  Fill(set, kRows);
  set.Last();
  std::vector<int> seen;
  set.OnRecordPumped = [&](TStaticSet& s, RecBuf buffer, int index, int count) {
    EXPECT_EQ(s.FieldByName("ID").AsInteger(), s.SectorByName("ID").AsInteger(buffer));
    // Packs the three values into one number: ID 1 at index 0 of 2 gives 102, ID 2 at index 1 of 2
    // gives 212. The third call, made while these events are off, must add nothing.
    seen.push_back(static_cast<int>(s.FieldByName("ID").AsInteger()) * 100 + index * 10 + count);
  };
  set.FireRecordPumped(set.RecordBuffers()[0], 0, 2);
  set.FireRecordPumped(set.RecordBuffers()[1], 1, 2);
  set.DisableEvents(SetEvents::Pumped);
  set.FireRecordPumped(set.RecordBuffers()[2], 2, 3);
  set.EnableEvents(SetEvents::Pumped);
  EXPECT_EQ(seen, (std::vector<int>{102, 212}));
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 5);

  set.OnRecordPumped = [](TStaticSet&, RecBuf, int, int) { throw EStaticSetError("отказ"); };
  EXPECT_THROW(set.FireRecordPumped(set.RecordBuffers()[0], 0, 1), EStaticSetError);
  // The hook threw while the fields were reading the pumped record, and they must still be back on
  // the current one, ID 5.
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 5);
}

// Many rows of close-together whole numbers (with nulls) and far-apart ones, under indexes that
// mix them with texts and descending keys: the view holds them in key order, ties in the order
// they were added. "Block" is added in key order already, in runs of ties.
TEST(StaticSet, LargeIndexedViewsKeepKeyOrderAndTies) {
  // A plain copy of each record, from which the expected order is computed without asking the set.
  // An empty optional stands for a null.
  struct Row {
    std::optional<int32_t> year;
    std::optional<int64_t> code;
    std::string name;
    int32_t wide;
    int32_t block;
    int64_t huge;
  };
  TStaticSet set;
  set.AddField("ID", FieldType::Integer);
  set.AddField("Year", FieldType::Integer);
  set.AddField("Code", FieldType::LargeInt);
  set.AddField("Name", FieldType::String, 10);
  set.AddField("Wide", FieldType::Integer);
  set.AddField("Block", FieldType::Integer);
  set.AddField("Huge", FieldType::LargeInt);
  set.Open();
  std::vector<Row> rows;
  uint32_t seed = 7;
  // A small generator with a fixed seed, so that a failure can be repeated. The unsigned
  // arithmetic wraps around by definition, so there is no overflow to guard against.
  auto next = [&](uint32_t n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
  for (int id = 0; id < 600; ++id) {
    // Year and Code lie close together with some nulls, Wide is 0 or 1000000000, and Block repeats
    // in runs of ten. Above 2^60 neighbouring doubles are 256 apart, so Huge values that differ by
    // less than 100 may become equal if they are compared as doubles.
    Row row{next(9) ? std::optional<int32_t>(2000 + next(4)) : std::nullopt,
            next(7) ? std::optional<int64_t>(int64_t{1} << 40 | next(50)) : std::nullopt,
            std::string(1, static_cast<char>('a' + next(3))), static_cast<int32_t>(next(2)) * 1000000000,
            id / 10 * 1000003,
            // Beyond 2^53, and too far apart to be counted: neighbours tie as doubles.
            (int64_t{1} << 60) + static_cast<int64_t>(next(5)) * (int64_t{1} << 40) + next(100)};
    rows.push_back(row);
    set.Append();
    set.FieldByName("ID").SetAsInteger(id);
    // A missing year or code is not written at all, which leaves the field null.
    if (row.year) set.FieldByName("Year").SetAsInteger(*row.year);
    if (row.code) set.FieldByName("Code").SetAsInteger(*row.code);
    set.FieldByName("Name").SetAsString(row.name);
    set.FieldByName("Wide").SetAsInteger(row.wide);
    set.FieldByName("Block").SetAsInteger(row.block);
    set.FieldByName("Huge").SetAsInteger(row.huge);
    set.Post();
  }
  // Nulls first, last when descending.
  auto compare = [](const auto& a, const auto& b, bool descending) {
    const int c = !a ? (b ? -1 : 0) : !b ? 1 : (*a < *b ? -1 : (*b < *a ? 1 : 0));
    return descending ? -c : c;
  };
  using Key = std::function<int(const Row&, const Row&)>;
  const Key year = [&](const Row& a, const Row& b) { return compare(a.year, b.year, false); };
  const Key yearDown = [&](const Row& a, const Row& b) { return compare(a.year, b.year, true); };
  const Key code = [&](const Row& a, const Row& b) { return compare(a.code, b.code, false); };
  const Key codeDown = [&](const Row& a, const Row& b) { return compare(a.code, b.code, true); };
  const Key name = [](const Row& a, const Row& b) { return a.name.compare(b.name); };
  const Key wide = [](const Row& a, const Row& b) { return a.wide < b.wide ? -1 : (a.wide > b.wide ? 1 : 0); };
  const Key block = [](const Row& a, const Row& b) { return a.block < b.block ? -1 : (a.block > b.block ? 1 : 0); };
  // Swapping the arguments reverses the order but still gives 0 for equal blocks, so the ties
  // within a run stay in the order they were added.
  const Key blockDown = [&](const Row& a, const Row& b) { return block(b, a); };
  const Key huge = [](const Row& a, const Row& b) { return a.huge < b.huge ? -1 : (a.huge > b.huge ? 1 : 0); };
  const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
      {"Year", {year}},
      {"-Year;Code", {yearDown, code}},
      {"Year;-Code;Name", {year, codeDown, name}},
      {"Code;Year", {code, year}},
      {"Year;Name;Code", {year, name, code}},
      {"Wide;Year", {wide, year}},
      {"Block", {block}},
      {"Block;Name", {block, name}},
      {"Block;-Year;Code", {block, yearDown, code}},
      {"-Block", {blockDown}},
      {"Huge;Name", {huge, name}},
  };
  for (const auto& [index, keys] : cases) {
    std::vector<int> expected(rows.size());
    // IDs were given as 0 to 599 in the order of rows, so a position in rows is also the ID and
    // the list can be compared with Ids directly.
    for (size_t i = 0; i < rows.size(); ++i) expected[i] = static_cast<int>(i);
    // The sort has to be stable: rows equal in every key keep the order they were added in, which
    // is the rule the view is held to. The first key that tells two rows apart decides, and later
    // keys are not asked.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      for (const Key& key : keys)
        if (const int c = key(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)])) return c < 0;
      return false;
    });
    set.SetIndexFieldNames(index);
    EXPECT_EQ(Ids(set), expected) << index;
  }
}

TEST(StaticSet, IndexedAppendsInsideAnUpdateBracketSortOnce) {
  TStaticSet set;
  Fill(set, kRows);
  set.SetIndexFieldNames("-Amount");
  set.BeginUpdate();
  for (int i = 0; i < 100; ++i) {
    set.Append();
    set.FieldByName("ID").SetAsInteger(100 + i);
    // Odd steps give i and even ones -i, so each new record belongs far from the one before it,
    // and rows left unsorted after the bracket would show in the walk below.
    set.FieldByName("Amount").SetAsFloat(i % 2 ? i : -i);
    set.Post();
  }
  set.EndUpdate();
  EXPECT_EQ(set.RecordCount(), 105);
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), 199);  // the cursor is on the last posted record
  // Higher than any Amount in the set, so the first comparison of the falling sequence holds.
  double last = 1e9;
  for (set.First(); !set.Eof(); set.Next()) {
    EXPECT_LE(set.FieldByName("Amount").AsFloat(), last);
    last = set.FieldByName("Amount").AsFloat();
  }
}

TEST(StaticSet, LargeIntegersKeepAllTheirDigits) {
  TStaticSet set;
  set.AddField("L", FieldType::LargeInt);
  set.Open();
  set.Append();
  set.FieldByName("L").SetAsString("9007199254740993");  // 2^53 + 1: no double holds it
  set.Post();
  EXPECT_EQ(set.FieldByName("L").AsInteger(), int64_t{9007199254740993});
  EXPECT_EQ(set.FieldByName("L").AsString(), "9007199254740993");
}

TEST(StaticSet, PositionGuardBringsTheRecordAndTheControlsBack) {
  TStaticSet set;
  Fill(set, kRows);
  set.First();
  set.Next();
  const int64_t id = set.FieldByName("ID").AsInteger();
  try {
    // With true as second argument the guard also disables the controls while it lives. The
    // exception leaves the block through its destructor, which must bring back both the record and
    // the controls.
    TPositionGuard guard(set, true);
    EXPECT_TRUE(set.ControlsDisabled());
    set.Last();
    throw std::runtime_error("work failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(set.FieldByName("ID").AsInteger(), id);
  EXPECT_FALSE(set.ControlsDisabled());
  {
    // A record deleted meanwhile leaves the cursor where the work left it.
    TPositionGuard guard(set);
    // The guard's record is gone when its destructor runs; it must accept that quietly, since an
    // exception leaving a destructor would normally end the program.
    set.Delete();
  }
  EXPECT_EQ(set.RecordCount(), static_cast<int>(kRows.size()) - 1);
}
