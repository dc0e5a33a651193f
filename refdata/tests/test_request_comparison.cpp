// The administrator's comparison of requests on a throw-away database: two requests change the
// same record and field, a third change inserts a record; the comparison shows the stored copy,
// the change rows and the result row, ticks go into the change rows and the result, and the
// acceptance writes what was chosen.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "refdata/tests/uRequestComparisonSupport.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uComparisonSelection.h"
#include "refdata/uComparisonView.h"
#include "refdata/uRequestRecordStyle.h"
#include "refdata/uRequestModel.h"

using namespace mv;
using namespace mv::requests;

namespace {

constexpr const char* kAlias = mv::testing::kHandbookAlias;
using RequestComparison = mv::testing::RequestComparisonDatabase;

TEST_F(RequestComparison, ShowsTheStoredCopyEachRequestsChangeAndTheResultRow) {
  Compare();
  // Stored records nothing changes are gone; the result row heads A's folded changes.
  EXPECT_THAT(Rows(), ::testing::ElementsAre("A 1 -/- Альфа 0 1 1 1", "A 2 100/1 Альфа-1 2 1 0 -1",
                                             "A 2 200/2 Альфа-2 2 1 0 -1", "D 1 200/2 Дельта 3 1 1 -1"));
  EXPECT_THAT(Rows(false), ::testing::ElementsAre("A 1 -/- Альфа 0 1 1 1", "D 1 200/2 Дельта 3 1 1 -1"));
  ComPtr<ILayer> copy = handbook_->GetContextParams()->Get(kStoredCopyVar).AsInterface<ILayer>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetData()->RecordCount(), 2);
  // The result change row is the comparison's own: nothing is pending to be saved for it.
  EXPECT_EQ(Decision("A", Variant::Null(), Variant::Null()), "0 0");
  EXPECT_FALSE(scope_.changes->GetData()->UpdatesPending());
  // Comparison rows are the stored record's: they keep its ID.
  GoTo("A", Variant(100), Variant(1));
  EXPECT_EQ(handbook_->GetData()->FieldByName("ID").AsInteger(), 501);
}

// The rows the comparison appends take IDs of the shared generator, drawn in steps of many; a
// record added afterwards still draws an ID past every one the comparison took.
TEST_F(RequestComparison, NewRowsTakeGeneratorIDsAndLaterRecordsDrawTheirOwn) {
  Compare();
  GoTo("D", Variant(200), Variant(2));
  TStaticSet& data = *handbook_->GetData();
  const int64_t inserted = data.FieldByName("ID").AsInteger();
  EXPECT_GT(inserted, 1000) << "drawn from the generator";
  const int64_t drawn = Count("select gen_id(G_Shared, 0) from rdb$database");
  EXPECT_GE(drawn, inserted);
  data.Append();
  EXPECT_GT(data.FieldByName("ID").AsInteger(), drawn) << "an ID left over from the comparison's step";
  data.Cancel();
}

TEST_F(RequestComparison, TicksGoIntoTheChangeRowsAndTheResultFollows) {
  Compare();
  SyncSelectionFromChangeRows(scope_);
  // Nothing decided yet: no row is ticked.
  GoTo("A", Variant::Null(), Variant::Null());
  EXPECT_EQ(Show(*handbook_->GetData(), kSelection), "0");

  Tick("A", 100, 1, 1);
  EXPECT_EQ(Decision("A", Variant(100), Variant(1)), "1 2");
  EXPECT_EQ(Decision("A", Variant::Null(), Variant::Null()), "1 2");
  EXPECT_THAT(Rows(), ::testing::Contains("A 1 -/- Альфа-1 2 1 1 1"));

  // A competing value of the same field unticks the first.
  Tick("A", 200, 2, 1);
  EXPECT_EQ(Decision("A", Variant(100), Variant(1)), "0 2");
  EXPECT_EQ(Decision("A", Variant(200), Variant(2)), "1 2");
  EXPECT_THAT(Rows(), ::testing::IsSupersetOf({"A 1 -/- Альфа-2 2 1 1 1", "A 2 100/1 Альфа-1 2 0 0 -1"}));

  // Unticking the last ticked change clears the result.
  Tick("A", 200, 2, 0);
  EXPECT_EQ(Decision("A", Variant::Null(), Variant::Null()), "1 0");
  EXPECT_THAT(Rows(), ::testing::Contains("A 1 -/- Альфа 0 0 1 1"));

  // The result row decides every change of its record.
  GoTo("A", Variant::Null(), Variant::Null());
  SetComparisonSelection(scope_, 1);
  EXPECT_EQ(Decision("A", Variant(100), Variant(1)), "1 2");
  EXPECT_EQ(Decision("A", Variant(200), Variant(2)), "1 2");
  // Two selected values of one field: the result shows the later one, which acceptance writes.
  EXPECT_THAT(Rows(), ::testing::Contains("A 1 -/- Альфа-2 2 1 1 1"));
  GoTo("A", Variant::Null(), Variant::Null());
  SetComparisonSelection(scope_, 0);
  EXPECT_EQ(Decision("A", Variant(100), Variant(1)), "0 2");
  EXPECT_THAT(Rows(), ::testing::Contains("A 1 -/- Альфа 0 0 1 1"));

  // An inserted record's tick decides its own change row only.
  Tick("D", 200, 2, 1);
  EXPECT_EQ(Decision("D", Variant(200), Variant(2)), "1 3");
  EXPECT_EQ(Decision("A", Variant(200), Variant(2)), "0 2");
}

// The acceptance takes the comparison itself; the records it looks up and changes are the stored
// ones the comparison keeps, not its rows (several to a record, and D's is no stored record).
void Accept(ILayer& comparison, bool perDocument) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&comparison)));
  params->Set_AsBoolean("ПодокументнаяОбработка", perDocument);
  CreateController("НСИ.Заявки.Администратор.ПринятьЗаявки")->Execute(params.Get());
}

TEST_F(RequestComparison, AcceptingTheComparisonWritesTheTickedChangeInOneSave) {
  GrantChange(1);
  Compare();
  Tick("A", 100, 1, 1);
  Tick("D", 200, 2, 1);
  const bool pendingBefore = handbook_->GetData()->UpdatesPending();
  Accept(*handbook_, false);
  EXPECT_EQ(handbook_->GetData()->UpdatesPending(), pendingBefore) << "the comparison rows are left as they were";
  EXPECT_EQ(StoredName("A"), "Альфа") << "changed in memory until the caller saves";
  ComPtr<ILayer> stored = ComparisonStoredRecords(*handbook_);
  ASSERT_TRUE(stored);
  stored->CommitUpdates(false);
  EXPECT_EQ(StoredName("A"), "Альфа-1") << "the ticked rename, not the other request's";
  EXPECT_EQ(StoredName("D"), "Дельта");
  EXPECT_EQ(StoredName("B"), "Бета");
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 2992"), 3) << "no comparison row is written";
}

TEST_F(RequestComparison, AcceptingTheComparisonRecordByRecordWritesTheLastTickedChange) {
  GrantChange(1);
  Compare();
  Tick("A", 100, 1, 1);
  Tick("A", 200, 2, 1);
  Tick("D", 200, 2, 1);
  Accept(*handbook_, true);
  EXPECT_EQ(StoredName("A"), "Альфа-2");
  EXPECT_EQ(StoredName("D"), "Дельта");
  EXPECT_EQ(StoredName("B"), "Бета");
  // The requests' save keeps when each chosen change was accepted: the rename chosen of the two
  // competing ones and the insertion; the rename passed over stays undated.
  header_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where ACCEPT_DATE is not null"), 2);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where ACCEPT_DATE is not null and ID in (2, 3)"), 2);
}

// The decisions are saved with the requests: their change rows take them, and nothing of the
// comparison (its result rows and their field rows) reaches the tables. A change row another
// workplace wrote meanwhile refuses the save, which stays pending; nothing of it is written.
TEST_F(RequestComparison, TheDecisionsAreSavedWithTheRequestsAndNothingOfTheComparison) {
  Compare();
  const auto decisions = [this] {
    return Text("select coalesce(DECISION, -1) from NSI_CHANGES where ID = 1") + " " +
           Text("select coalesce(DECISION, -1) from NSI_CHANGES where ID = 2") + " " +
           Text("select coalesce(DECISION, -1) from NSI_CHANGES where ID = 3");
  };
  Tick("A", 100, 1, 1);
  Tick("A", 200, 2, 1);
  Tick("D", 200, 2, 1);
  ASSERT_NO_THROW(header_->CommitUpdates(false));
  EXPECT_EQ(decisions(), "0 1 1");
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 3) << "no result row is written";
  EXPECT_EQ(Count("select count(*) from NSI_FIELD_CHANGES"), 4) << "no field row of a result is written";
  EXPECT_FALSE(scope_.changes->GetData()->UpdatesPending());

  // Ticking on after a save saves again.
  Tick("A", 100, 1, 1);
  ASSERT_NO_THROW(header_->CommitUpdates(false));
  EXPECT_EQ(decisions(), "1 0 1");

  // Another administrator decides request 2's rename meanwhile.
  Execute("update NSI_CHANGES set DECISION = 1 where ID = 2");
  Tick("A", 200, 2, 1);
  EXPECT_THROW(header_->CommitUpdates(false), EBaseException);
  EXPECT_EQ(decisions(), "1 1 1") << "the refused save wrote nothing";
  EXPECT_TRUE(scope_.changes->GetData()->UpdatesPending()) << "the decisions stay to be saved";
}

// Request 13 (number 1) has no personal account: its rename is a request's change like any other,
// told from the result row by its number, shown once beside request 11 of the same number, and its
// decision is saved with it.
TEST_F(RequestComparison, ARequestWithoutAccountIsComparedLikeAnyOther) {
  AddAccountRequest(13, Variant::Null(), 1);
  Change(4, Variant::Null(), 1, "A", kModified, {{"Наименование", "Альфа-0", "Альфа"}});
  Compare();
  EXPECT_THAT(Rows(), ::testing::ElementsAre("A 1 -/- Альфа 0 1 1 1", "A 2 -/1 Альфа-0 2 1 0 -1", "A 2 100/1 Альфа-1 2 1 0 -1",
                                             "A 2 200/2 Альфа-2 2 1 0 -1", "D 1 200/2 Дельта 3 1 1 -1"));
  SyncSelectionFromChangeRows(scope_);
  GoTo("A", Variant::Null(), Variant(1));
  SetComparisonSelection(scope_, 1);
  EXPECT_EQ(Decision("A", Variant::Null(), Variant(1)), "1 2");
  EXPECT_EQ(Decision("A", Variant(100), Variant(1)), "- 2") << "the tick decides its own change, not the record's";
  EXPECT_EQ(Decision("A", Variant::Null(), Variant::Null()), "1 2");
  EXPECT_THAT(Rows(), ::testing::Contains("A 1 -/- Альфа-0 2 1 1 1"));
  ASSERT_NO_THROW(header_->CommitUpdates(false));
  EXPECT_EQ(Text("select DECISION from NSI_CHANGES where ID = 4"), "1");
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where REQUEST_NO is null"), 0);
}

TEST_F(RequestComparison, ResolutionGoesIntoTheChangeRow) {
  Compare();
  GoTo("A", Variant(200), Variant(2));
  SetComparisonResolution(scope_, "Отклонить: дубль");
  TStaticSet& changes = *scope_.changes->GetData();
  ASSERT_TRUE(changes.Locate("НатуральныйКлюч;FacialAccCls", Variant::MakeArray({Variant("A"), Variant(200)})));
  EXPECT_EQ(changes.FieldByName(kAdministratorNote).AsString(), "Отклонить: дубль");
}

TEST_F(RequestComparison, TheTreeFoldsAndUnfoldsARecordsChanges) {
  Compare();
  TStaticSet& data = *handbook_->GetData();
  GoTo("A", Variant::Null(), Variant::Null());
  data.SetFiltered(true);
  EXPECT_EQ(GroupNodeState(data), 1);
  ExpandCollapseGroup(data, 2);
  EXPECT_EQ(GroupNodeState(data), 2);
  EXPECT_EQ(data.RecordCount(), 4);
  EXPECT_EQ(Show(data, kChangeKind), "1");  // the cursor stays on the head
  ExpandCollapseGroup(data, 1);
  EXPECT_EQ(GroupNodeState(data), 1);
  EXPECT_EQ(data.RecordCount(), 2);
  ExpandCollapseGroup(data, 5);
  EXPECT_EQ(data.RecordCount(), 2);
  GoTo("D", Variant(200), Variant(2));
  EXPECT_EQ(GroupNodeState(data), 0);
}

TEST_F(RequestComparison, ChangedCellsAndTreeColumnAreColouredAndHinted) {
  Compare();
  constexpr uint32_t kPlain = 0x00FFFFFF;
  struct Case {
    const char* key;
    Variant account, number;
    const char* field;
    uint32_t color;
    const char* hint;
  } cases[] = {
      {"A", Variant(100), Variant(1), "Наименование", kChangedCellColor, "Старое значение: \r\nАльфа"},
      {"A", Variant(100), Variant(1), "Шифр", kPlain, ""},
      {"A", Variant(100), Variant(1), kGroupNote, kGroupRowColor, ""},
      {"A", Variant::Null(), Variant::Null(), kGroupNote, kGroupHeadColor, ""},
      {"A", Variant::Null(), Variant::Null(), "Наименование", kPlain, ""},
      {"D", Variant(200), Variant(2), "Наименование", kPlain, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.field);
    GoTo(c.key, c.account, c.number);
    EXPECT_EQ(ComparisonCellColor(scope_, c.field, kPlain), c.color);
    EXPECT_EQ(ComparisonOldValueHint(scope_, c.field), c.hint);
  }
}

TEST_F(RequestComparison, WithoutTheRequestsTheBuildIsRefused) {
  header_ = Layer(kHeaderLayer);
  header_->Open(nullptr, false);
  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(11)));
  handbook_ = Layer(kAlias);
  handbook_->Open(nullptr, false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Модель", Variant(handbook_));
  // Without the requests there is nothing to compare: a clear refusal, not a crash.
  EXPECT_THROW(CreateController("НСИ.Заявки.Администратор.СформироватьДеревоИзменений")->Execute(params.Get()),
               EIllegalArgumentException);
  auto none = MakeCom<TParamValues>();
  none->Set_Value("Модель", Variant::Null());
  EXPECT_THROW(CreateController("НСИ.Заявки.Администратор.СформироватьДеревоИзменений")->Execute(none.Get()),
               EIllegalArgumentException);
}

}  // namespace

namespace {

// A section S holding document D: request 21 (account 300, number 3) changes D under S, which
// counts one changed detail record.
class DetailComparison : public mv::testing::RequestEditorDatabase {
 protected:
  void TearDown() override {
    sections_.Reset();
    header_.Reset();
    RequestEditorDatabase::TearDown();
  }
  int Decision(const char* alias, const char* key, const Variant& account) {
    TStaticSet& changes = *ComparisonChangeLayer(*sections_)->GetData();
    if (!changes.Locate("Алиас;НатуральныйКлюч;FacialAccCls", Variant::MakeArray({Variant(alias), Variant(key), account})))
      return -1;
    return static_cast<int>(changes.FieldByName(kDecision).Value().AsInt64Or(0));
  }
  ComPtr<ILayer> sections_;
};

TEST_F(DetailComparison, ATickOnARecordReachesTheResultRowsOfItsDetailLevel) {
  AddHandbookRecord(600, 2994, "S", "Раздел");
  AddHandbookRecord(700, 2995, "D", "Документ");
  Execute("update LayerData set INTFIELD00 = 600 where ID = 700");
  Execute("insert into NSI_REQUESTS (ID, FacialAccCls, REQUEST_NO, LAYER_ALIAS) values (21, 300, 3, 'Тест.Раздел')");
  AddChange(1, Variant(300), 3, "Тест.Раздел", Variant(""), "S", Variant::Null(), kUnchanged);
  Execute("update NSI_CHANGES set DETAIL_CHANGES = 1 where ID = 1");
  AddChange(2, Variant(300), 3, "Тест.ДокументРаздела", Variant("S"), "D", Variant::Null(), kModified);
  header_ = Layer(kHeaderLayer);
  header_->Open(nullptr, false);
  ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(21)));
  sections_ = Layer("Тест.Раздел");
  sections_->Open(nullptr, false);
  sections_->GetContextParams()->Set(kChangeHistoryVar, Variant(header_));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Модель", Variant(sections_));
  CreateController("НСИ.Заявки.Администратор.СформироватьДеревоИзменений")->Execute(params.Get());

  TStaticSet& data = *sections_->GetData();
  data.SetFiltered(false);
  ASSERT_TRUE(data.Locate("NaturalKey;ТипИзменений", Variant::MakeArray({Variant("S"), Variant(kResultKind)})));
  SetComparisonSelection({sections_, ComparisonChangeLayer(*sections_), "Тест.Раздел", ""}, 1);
  EXPECT_EQ(Decision("Тест.Раздел", "S", Variant(300)), 1);
  EXPECT_EQ(Decision("Тест.ДокументРаздела", "D", Variant(300)), 1) << "the tick went down to the document";
  // The detail level was built as a comparison level under S.
  ASSERT_TRUE(data.Locate("NaturalKey;ТипИзменений", Variant::MakeArray({Variant("S"), Variant(kResultKind)})));
  ComPtr<ILayer> documents = sections_->GetDetail("Документы", false, false);
  TStaticSet& rows = *documents->GetData();
  rows.SetFiltered(false);
  ASSERT_TRUE(rows.Locate("NaturalKey;ТипИзменений", Variant::MakeArray({Variant("D"), Variant(kResultKind)})));
  EXPECT_EQ(rows.FieldByName(kCaptionNaturalKey).AsString(), "S");
  EXPECT_TRUE(rows.FieldByName(kSelection).AsBoolean());
}

}  // namespace
