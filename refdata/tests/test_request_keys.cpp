// Header contexts and the lookups between handbook records and change rows.

#include <gmock/gmock.h>

#include <tuple>

#include "platform/belmaro/uBaseExceptions.h"
#include "refdata/tests/uRequestsTestSupport.h"
#include "refdata/uRequestKeys.h"

using namespace mv;
using namespace mv::requests;

namespace {

// Each case becomes a one-row set with fields F0, F1 and so on, and the list of those names tells
// JoinContextValues what to join and in which order.
TEST(ContextValues, JoinsAsACommaText) {
  struct Case {
    std::vector<std::string> values;
    std::string expected;
  };
  // A value holding a comma, a quote, a space or a tab is quoted, and inner quotes are doubled, so
  // the text can be split back into the same values. A single empty value is written as a pair of
  // quotes, while several empty ones are told by their commas alone: two give one comma, three
  // give two.
  const std::vector<Case> cases = {
      {{"01", "2026"}, "01,2026"},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"two words", "x"}, "\"two words\",x"},
      {{"tab\there"}, "\"tab\there\""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"", "", ""}, ",,"},
  };
  for (const Case& c : cases) {
    TStaticSet data;
    std::string fields;
    for (size_t i = 0; i < c.values.size(); ++i) {
      data.AddField("F" + std::to_string(i), FieldType::String, 100);
      fields += (i ? "," : "") + std::string("F") + std::to_string(i);
    }
    data.Open();
    data.Append();
    for (size_t i = 0; i < c.values.size(); ++i) data.Fields(static_cast<int>(i)).SetAsString(c.values[i]);
    data.Post();
    EXPECT_EQ(JoinContextValues(fields, data), c.expected) << fields;
    // The overload that takes a record buffer must give the same text as the one reading the
    // current record, since lookups by buffer compare contexts built either way.
    EXPECT_EQ(JoinContextValues(fields, data, data.CurrentRecord()), c.expected) << "from the record buffer";
  }
}

// A field added to open data keeps every row and its values, and leaves nothing pending: an
// edit not yet saved becomes part of the rows, as the rows of a freshly opened handbook are.
TEST(AddFieldKeepingRows, KeepsTheRowsAndLeavesNothingPending) {
  struct Case {
    const char* name;
    bool editSecond;
    std::vector<std::string> expected;
  };
  // The second case edits the middle row and leaves it uncommitted, so "B" has to survive the
  // rebuild as plain row data and not as an update still to be saved.
  const Case cases[] = {
      {"unchanged rows", false, {"a", "b", "c"}},
      {"a pending edit", true, {"a", "B", "c"}},
  };
  for (const Case& c : cases) {
    TStaticSet data;
    data.AddField("Name", FieldType::String, 10);
    data.Open();
    for (const char* name : {"a", "b", "c"}) {
      data.Append();
      data.FieldByName("Name").SetAsString(name);
      data.Post();
    }
    // Committing turns the three appended rows into unchanged ones. Without it the appends
    // themselves would be pending, and the first case would no longer test unchanged rows.
    data.CommitUpdates();
    data.First();
    data.Next();
    if (c.editSecond) {
      data.Edit();
      data.FieldByName("Name").SetAsString("B");
      data.Post();
    }
    AddFieldKeepingRows(data, kUpdateStatus, FieldType::Integer, 0);
    EXPECT_FALSE(data.UpdatesPending()) << c.name;
    std::vector<std::string> names;
    // Both sectors are looked up after the field is added, because the new one does not exist
    // before that. Reading through the record buffers leaves the cursor out of the check.
    const TSector name = data.SectorByName("Name"), added = data.SectorByName(kUpdateStatus);
    for (RecBuf record : data.RecordBuffers()) {
      names.push_back(name.AsString(record));
      EXPECT_TRUE(added.IsNull(record)) << c.name;
    }
    EXPECT_EQ(names, c.expected) << c.name;
    // The new field is written like any other.
    data.First();
    data.Edit();
    data.FieldByName(kUpdateStatus).SetAsInteger(2);
    data.Post();
    EXPECT_EQ(data.FieldByName(kUpdateStatus).AsInteger(), 2) << c.name;
  }
}

// Fixture for lookups between opened handbook layers and stored change rows.
class RequestKeys : public mv::testing::RequestsDatabase {
 protected:
  // A handbook opened as a request shows it: with the request fields a request view adds.
  ComPtr<ILayer> OpenHandbook(const char* alias) {
    ComPtr<ILayer> handbook = Layer(alias);
    handbook->Open(nullptr, false);
    TStaticSet& data = *handbook->GetData();
    // The owner key field is added only if the layer lacks it. AddFieldKeepingRows is used so that
    // the rows already read stay in place with nothing pending, which the tests below count on.
    if (!data.FindField(kCaptionNaturalKey)) AddFieldKeepingRows(data, kCaptionNaturalKey, FieldType::String, 1024);
    return handbook;
  }
};

TEST_F(RequestKeys, ContextFieldsFollowTheHeaderLinkAndSkipContainedNames) {
  ComPtr<ILayer> handbook = Layer("Тест.Справочник");
  EXPECT_EQ(GetContextFields(*handbook, false), "КодБК,Год")
      << "linked КодБК, then owner-like Год; БК is inside КодБК and Вид has role 4";
  EXPECT_EQ(handbook->GetContextParams()->Get(kContextFieldsVar).AsString(), "КодБК,Год");
  // No field of the handbook is expected under this name, so getting it back shows that the second
  // call reads the kept variable and does not work the list out again. Whoever changes the header
  // link must therefore clear the variable too.
  handbook->GetContextParams()->Set(kContextFieldsVar, Variant("Кэш"));
  EXPECT_EQ(GetContextFields(*handbook, false), "Кэш") << "a kept answer is returned at once";
}

TEST_F(RequestKeys, AHandbookWithoutHeaderLinkHasNoContextAndKeepsTheEmptyAnswer) {
  ComPtr<ILayer> handbook = OpenHandbook("Тест.БезКонтекста");
  EXPECT_EQ(GetContextFields(*handbook, true), "");
  // Presence is checked apart from the value, as an empty answer that was kept and a variable
  // never set could both read as an empty string. Keeping it spares a handbook without context the
  // same search on the next call.
  ASSERT_TRUE(handbook->GetContextParams()->Has(kContextFieldsVar));
  EXPECT_EQ(handbook->GetContextParams()->Get(kContextFieldsVar).AsString(), "");
}

TEST_F(RequestKeys, CaptionContextIsAddedKeepingRowsUnchangedAndFilled) {
  AddHandbookRecord(501, 2990, "A", "Первая");
  AddHandbookRecord(502, 2990, "B", "Вторая");
  Execute("update LayerData set STRFIELD02 = '01,02', INTFIELD01 = 2026 where ID = 501");
  ComPtr<ILayer> handbook = OpenHandbook("Тест.Справочник");
  TStaticSet& data = *handbook->GetData();
  // The cursor is put on record 502 so that the check after the call can tell a restored position
  // from one left on another row.
  ASSERT_TRUE(data.Locate("ID", Variant(502)));
  EnsureCaptionContext(*handbook, false);
  ASSERT_TRUE(data.FindField(kCaptionContext));
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 502) << "the current record is kept";
  EXPECT_FALSE(handbook->GetUpdatesPending()) << "rows come back as unchanged rows";
  EXPECT_EQ(data.RecordCount(), 2);
  ASSERT_TRUE(data.Locate("ID", Variant(501)));
  // The first value holds a comma itself, so it is quoted: '01,02' and 2026 give "01,02" in
  // quotes, then a comma and 2026.
  EXPECT_EQ(data.FieldByName(kCaptionContext).AsString(), "\"01,02\",2026");
}

// The key holds a quote, a semicolon and a comma, which would break a search that pasted it into
// an expression or a delimited list. Record 601 and change 1 are there to be found by mistake.
TEST_F(RequestKeys, LocatesFindAHostileNaturalKeyBothWays) {
  const std::string hostile = "a'b;c,d";
  AddHandbookRecord(601, 2992, "x", "Другая");
  AddHandbookRecord(602, 2992, hostile, "Та самая");
  AddChange(1, Variant::Null(), 1, "Тест.БезКонтекста", Variant::Null(), "x", Variant::Null());
  AddChange(2, Variant::Null(), 1, "Тест.БезКонтекста", Variant::Null(), hostile, Variant::Null());
  ComPtr<ILayer> handbook = OpenHandbook("Тест.БезКонтекста");
  EnsureCaptionContext(*handbook, false);
  ComPtr<ILayer> changes = Layer(kChangesLayer);
  changes->Open(nullptr, false);
  SetChangeKeyOrder(*changes, true);
  TStaticSet& rows = *changes->GetData();

  ASSERT_TRUE(rows.Locate("ID", Variant(2)));
  ASSERT_TRUE(LocateRecordOfChange(rows, *handbook));
  EXPECT_EQ(handbook->GetData()->FieldByName("ID").AsInteger(), 602);
  ASSERT_TRUE(LocateRecordOfChangeRow(rows, *handbook));
  // With an empty field list there is no context to split, so the natural key alone decides, and
  // change 2 leads to record 602 again.
  ASSERT_TRUE(LocateRecordByContext(rows, *handbook, ""));
  EXPECT_EQ(handbook->GetData()->FieldByName("ID").AsInteger(), 602);

  rows.First();
  ASSERT_TRUE(LocateChangeOfRecord(rows, *handbook));
  EXPECT_EQ(rows.FieldByName("ID").AsInteger(), 2);
  EXPECT_TRUE(LocateChangeOfBuffer(rows, *handbook, handbook->GetData()->CurrentRecord()));
}

// A save looks its change rows up by their key sort; it must find the row a search field by
// field finds: an owner key empty or absent, a context or none, keys differing in letter case.
TEST_F(RequestKeys, SortedChangeRowsFindTheRowAFieldSearchFinds) {
  const char* alias = "Тест.БезКонтекста";
  AddChange(1, Variant::Null(), 1, alias, Variant::Null(), "k", Variant::Null());
  AddChange(2, Variant::Null(), 1, alias, Variant(""), "e", Variant::Null());
  AddChange(3, Variant::Null(), 1, alias, Variant("h"), "k", Variant::Null());
  AddChange(4, Variant::Null(), 1, alias, Variant::Null(), "c", Variant("01"));
  AddChange(5, Variant::Null(), 1, alias, Variant::Null(), "K", Variant::Null());
  AddChange(6, Variant::Null(), 1, "Другой", Variant::Null(), "z", Variant::Null());
  // The ID is taken from the key's character code, so the five records get different ones: "K"
  // gives 875 and "k" gives 907.
  for (const char* key : {"k", "e", "c", "K", "z"}) AddHandbookRecord(800 + key[0], 2992, key, key);
  ComPtr<ILayer> handbook = OpenHandbook(alias);
  TStaticSet& records = *handbook->GetData();
  // The context field is added empty here, without EnsureCaptionContext, because each case writes
  // its own owner key and context into the record.
  AddFieldKeepingRows(records, kCaptionContext, FieldType::String, kHeaderContextSize);
  ComPtr<ILayer> changes = Layer(kChangesLayer);
  changes->Open(nullptr, false);
  TStaticSet& rows = *changes->GetData();

  struct Case {
    const char* key;
    Variant owner, context;
    int found;  // the change row's ID, 0 for none
  };
  // A null and an empty owner key count as the same: change 1 is stored with null and found by "",
  // change 2 the other way round. Context and letter case are strict: "c" without a context misses
  // change 4, which has "01", and owner "H" misses "h". Key "z" finds nothing because change 6
  // belongs to another alias.
  const Case cases[] = {
      {"k", Variant::Null(), Variant::Null(), 1}, {"k", Variant(""), Variant::Null(), 1},
      {"e", Variant::Null(), Variant::Null(), 2}, {"k", Variant("h"), Variant::Null(), 3},
      {"c", Variant::Null(), Variant("01"), 4},   {"c", Variant::Null(), Variant::Null(), 0},
      {"K", Variant::Null(), Variant::Null(), 5}, {"z", Variant::Null(), Variant::Null(), 0},
      {"k", Variant("H"), Variant::Null(), 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(records.Locate(kRecordNaturalKey, Variant(c.key)));
    records.Edit();
    records.FieldByName(kCaptionNaturalKey).SetValue(c.owner);
    records.FieldByName(kCaptionContext).SetValue(c.context);
    records.Post();
    // Both passes must give the same ID. Going back to the ID order first matters, since the
    // previous case left the rows in key order and the field by field search would otherwise not
    // be exercised.
    for (bool sorted : {false, true}) {
      if (sorted) SetChangeKeyOrder(*changes, true);
      else rows.SetIndexFieldNames("ID");
      rows.First();
      const bool found = LocateChangeOfBuffer(rows, *handbook, records.CurrentRecord());
      EXPECT_EQ(found ? rows.FieldByName("ID").AsInteger() : 0, c.found)
          << c.key << " owner " << c.owner.AsString() << (sorted ? ", sorted" : ", field by field");
    }
  }
}

TEST_F(RequestKeys, AChangeStoredWithoutContextIsFoundForARecordWithOne) {
  AddHandbookRecord(701, 2992, "k", "Запись");
  AddChange(1, Variant::Null(), 1, "Тест.БезКонтекста", Variant::Null(), "k", Variant::Null());
  ComPtr<ILayer> handbook = OpenHandbook("Тест.БезКонтекста");
  TStaticSet& records = *handbook->GetData();
  AddFieldKeepingRows(records, kCaptionContext, FieldType::String, kHeaderContextSize);
  records.First();
  records.Edit();
  // The record now has context "01" while change 1 has none, so an exact match on all keys fails.
  // LocateChangeOfRecord then tries again without the context; a caller of LocateChangeOfBuffer
  // has to allow for a miss here.
  records.FieldByName(kCaptionContext).SetAsString("01");
  records.Post();
  ComPtr<ILayer> changes = Layer(kChangesLayer);
  changes->Open(nullptr, false);
  EXPECT_TRUE(LocateChangeOfRecord(*changes->GetData(), *handbook)) << "falls back to the row without a context";
  EXPECT_FALSE(LocateChangeOfBuffer(*changes->GetData(), *handbook, records.CurrentRecord()))
      << "the buffer's lookup makes no second try";
}

// Both records share the key "k" and the first context value and differ only in the year, so the
// right one is found only if the whole context is split and compared.
TEST_F(RequestKeys, LocateByContextSplitsTheRowsContextAndRefusesAShortOne) {
  AddHandbookRecord(801, 2990, "k", "Запись 2025");
  AddHandbookRecord(802, 2990, "k", "Запись 2026");
  Execute("update LayerData set STRFIELD02 = '01,02', INTFIELD01 = 2025 where ID = 801");
  Execute("update LayerData set STRFIELD02 = '01,02', INTFIELD01 = 2026 where ID = 802");
  AddChange(1, Variant::Null(), 1, "Тест.Справочник", Variant::Null(), "k", Variant("\"01,02\",2026"));
  // The quotes make this a single value, "01,02", for two context fields. The missing second value
  // raises an exception, so an incomplete context never picks a record by the part it has.
  AddChange(2, Variant::Null(), 1, "Тест.Справочник", Variant::Null(), "k", Variant("\"01,02\""));
  ComPtr<ILayer> handbook = OpenHandbook("Тест.Справочник");
  ComPtr<ILayer> changes = Layer(kChangesLayer);
  changes->Open(nullptr, false);
  TStaticSet& rows = *changes->GetData();
  ASSERT_TRUE(rows.Locate("ID", Variant(1)));
  // Values are matched to the field names by position: "01,02" goes to КодБК and 2026 to Год,
  // which leads to record 802 and not 801. The list must be in the order the context was joined
  // in.
  ASSERT_TRUE(LocateRecordByContext(rows, *handbook, "КодБК,Год"));
  EXPECT_EQ(handbook->GetData()->FieldByName("ID").AsInteger(), 802);
  ASSERT_TRUE(rows.Locate("ID", Variant(2)));
  EXPECT_THROW(LocateRecordByContext(rows, *handbook, "КодБК,Год"), EIndexOutOfBoundsException);
}

TEST(FindRecordOfChange, ByKeyAndContextOrByKeyAloneKeepingTheOrder) {
  TStaticSet records;
  records.AddField("ID", FieldType::Integer);
  records.AddField(kRecordNaturalKey, FieldType::String, 100);
  records.AddField(kCaptionContext, FieldType::String, 100);
  records.Open();
  // Records 1 and 2 have the same key, so only the context can tell them apart; "z" exists under
  // context "01" alone.
  const std::vector<std::tuple<int, const char*, const char*>> rows = {{1, "a'b;c,d", "01"}, {2, "a'b;c,d", "02"}, {3, "z", "01"}};
  for (const auto& [id, key, context] : rows) {
    records.Append();
    records.FieldByName("ID").SetAsInteger(id);
    records.FieldByName(kRecordNaturalKey).SetAsString(key);
    records.FieldByName(kCaptionContext).SetAsString(context);
    records.Post();
  }
  const std::string order = std::string(kRecordNaturalKey) + ";" + kCaptionContext;
  records.SetIndexFieldNames(order);
  ASSERT_TRUE(FindRecordOfChange(records, Variant("a'b;c,d"), Variant("02")));
  EXPECT_EQ(records.FieldByName("ID").AsInteger(), 2);
  // A given context is binding: key "z" is there, but not under "02", and the search does not fall
  // back to the key alone. Only a null context asks for that, as the next call does.
  EXPECT_FALSE(FindRecordOfChange(records, Variant("z"), Variant("02")));
  ASSERT_TRUE(FindRecordOfChange(records, Variant("z"), Variant::Null()));
  EXPECT_EQ(records.FieldByName("ID").AsInteger(), 3);
  // The caller's sort order has to outlast the searches, including the one by key alone.
  EXPECT_EQ(records.IndexFieldNames(), order);
}

TEST_F(RequestKeys, RequiredNullsBecomeZeroWithoutValidation) {
  TStaticSet data;
  data.AddField("Обязательное", FieldType::Integer, 0, true);
  data.AddField("Текст", FieldType::String, 10, true);
  data.AddField("Необязательное", FieldType::Integer);
  data.Open();
  data.Append();
  int validations = 0;
  // The handler both counts and throws, so a fill that went through validation would fail here at
  // once. FillRequiredNullsWithZero has to write past it and still leave it attached.
  data.FieldByName("Обязательное").OnValidate = [&](TField&) { ++validations; throw EBaseException("test", "нельзя"); };
  FillRequiredNullsWithZero(data);
  EXPECT_EQ(data.FieldByName("Обязательное").AsInteger(), 0);
  EXPECT_FALSE(data.FieldByName("Обязательное").IsNull());
  // A required text field gets the character "0", as an empty string would not count as filled;
  // the optional field stays null.
  EXPECT_EQ(data.FieldByName("Текст").AsString(), "0");
  EXPECT_TRUE(data.FieldByName("Необязательное").IsNull());
  EXPECT_EQ(validations, 0);
  EXPECT_TRUE(data.FieldByName("Обязательное").OnValidate) << "the handler is back";
}

TEST_F(RequestKeys, RecordCopyTakesTheSharedGenerator) {
  AddHandbookRecord(901, 2992, "src", "Источник");
  ComPtr<ILayer> handbook = OpenHandbook("Тест.БезКонтекста");
  TStaticSet& data = *handbook->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(901)));
  TStaticSet source;
  // The source is a separate set with the handbook's fields, filled with its rows as unmodified,
  // so the copied buffer does not belong to the set being appended to.
  source.AssignFields(data);
  source.Open();
  source.PumpData(data, UpdateStatus::Unmodified);
  AppendRecordCopy(*handbook, data, source, source.RecordBuffers().front());
  // AppendRecordCopy leaves the new row open for further changes, and the caller posts it. The
  // cursor then stands on the copy, which has the source's key but an ID of its own instead of
  // 901.
  data.Post();
  EXPECT_EQ(data.FieldByName("Шифр").AsString(), "src");
  EXPECT_GT(data.FieldByName("ID").AsInteger(), 0);
  EXPECT_NE(data.FieldByName("ID").AsInteger(), 901);
}

}  // namespace
