// Personal-account rights on layers the layers manager builds: what a user reads and what he may
// save, as the rights and the system property say.

#include <gmock/gmock.h>

#include <algorithm>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "workflow/rights/uFacialAccRightsControllers.h"
#include "workflow/rights/uFacialAccsRightInfoItf.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr const char* kAlgorithm =
    "ПлатформаУРМ.Синхронизация.СлоиСОбобщеннымиЛицевымиСчетами.АлгоритмПолученияОбобщенногоЛС";

// Runs every test against the fixture database, started as ivanov, with four logins registered
// under the ids 1 to 4. The helpers open a layer, list its row IDs, reload the rights and try to
// save a new row.
class FacialAccRights : public mv::testing::MetadataTest {
 protected:
  FacialAccRights() : MetadataTest({"../../../engine/components/tests/rights_fixture.sql", "facial_rights_fixture.sql"}) {}
  void SetUp() override {
    StartAs("ivanov");
    int32_t id = 0;
    for (const char* login : {"ivanov", "petrov", "sidorov", "kozlov"}) mv::testing::RegisterTestUser(db_, login, ++id);
  }
  void TearDown() override {
    // Overwrites the algorithm so that a value set by one test does not carry over into the next.
    SystemProperties().Set(kAlgorithm, "");
    MetadataTest::TearDown();
  }
  // The context values are set before the layer opens, because the read condition looks for
  // "$FacialAccRights.Disable" there.
  ComPtr<ILayer> Open(const char* alias, std::initializer_list<std::pair<const char*, Variant>> values = {}) {
    auto context = CoVariables::Create();
    for (const auto& [name, value] : values) context->Set(name, value);
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(context.Get(), false);
    return layer;
  }
  static std::vector<int64_t> IDs(ILayer& layer) {
    std::vector<int64_t> ids;
    for (RecBuf record : layer.GetData()->VisibleRecords())
      ids.push_back(layer.GetData()->FieldByName("ID").Sector().AsInteger(record));
    // Sorted so that the expected lists do not depend on the order in which the layer holds its
    // rows.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The rights and the current user read again.
  static void Refresh() {
    CreateObjectAs<IRefreshable>("UserAndGroupsManager")->Refresh();
    // Drops the provider's cached codes, including the current user's; the rights rows are read
    // again at the next question.
    CreateObjectAs<IRefreshable>(kFacialAccsRightInfoName)->Refresh();
  }
  // Inserts a row of `account` into the open layer and saves it; the error, or empty.
  static std::string SaveNew(ILayer& layer, int32_t account) {
    TStaticSet& data = *layer.GetData();
    data.Append();
    data.FieldByName("FacialAccCls").SetAsInteger(account);
    // Posting only makes the row pending; the rights check runs when the updates are committed.
    data.Post();
    return ErrorOf([&] { layer.CommitUpdates(false); });
  }
};

TEST_F(FacialAccRights, AccountsCoverTheirRanges) {
  // The largest matching multiple decides: 1 020 000 is no multiple of 1 000 000 but is one of 10
  // 000, so it ends at 1 029 999. 1234 is not even a multiple of 10 and covers itself, while 0
  // counts as a multiple of 1 000 000.
  const std::pair<int32_t, int32_t> cases[] = {
      {1020000, 1029999}, {3000000, 3999999}, {1230, 1239}, {1234, 1234}, {0, 999999}};
  for (const auto& [code, end] : cases) EXPECT_EQ(AccountRangeEnd(code), end) << code;
}

// The codes 15 and 0 show that a 0 also discards the ranges joined before it. No seed is passed,
// so an empty list gives no condition at all.
TEST_F(FacialAccRights, RangesOfCodesJoinByOrAndAccountZeroLiftsThem) {
  const struct {
    std::vector<int32_t> codes;
    const char* text;  // nullptr: no condition
  } cases[] = {
      {{2000000, 15}, "(ID between 2000000 and 2999999) or (ID between 15 and 15)"},
      {{1230}, "ID between 1230 and 1239"},
      {{15, 0}, nullptr},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    ComPtr<IDocCondition> condition = AccountRangesCondition("ID", c.codes, nullptr);
    // The word "нет" stands for a missing condition on both sides, so nil and a text can be
    // compared in one expectation.
    EXPECT_EQ(condition ? condition->Text() : "нет", c.text ? c.text : "нет");
  }
}

TEST_F(FacialAccRights, UsersReadTheirAccountsAndRowsWithoutOne) {
  struct Case {
    const char* login;
    const char* alias;
    const char* algorithm;
    std::vector<int64_t> ids;
  };
  // The algorithm matters for the layer with generalized accounts, where ivanov sees row 11 or row
  // 12 depending on how his code is widened. Rows 13 and 14 are read under either algorithm.
  const Case cases[] = {
      {"ivanov", "Док.Счета", "", {1, 3, 4}},
      {"ivanov", "Док.Обобщенные", "1", {11, 13, 14}},     // widened to 1 000 000 .. 1 999 999
      {"ivanov", "Док.Обобщенные", "2", {12, 13, 14}},     // widened to the manager's 2 000 000
      {"ivanov", "Док.Обобщенные", "3", {11, 13, 14}},     // any other algorithm as "1"
      {"sidorov", "Док.Обобщенные", "1", {14}},               // no handbook row: nothing added
      {"petrov", "Док.Счета", "", {1, 2, 3, 4, 5, 6}},       // 0: every account
      {"kozlov", "Док.Счета", "", {1, 2, 3, 4, 5, 6}},  // no rows: unrestricted
  };
  for (const Case& c : cases) {
    MetadataTest::TearDown();  // a new start as the case's user
    StartAs(c.login);
    // Set before the layer opens: the provider applies the algorithm while it loads the handbook
    // and keeps the result until it is refreshed.
    SystemProperties().Set(kAlgorithm, c.algorithm);
    EXPECT_THAT(IDs(*Open(c.alias)), ElementsAreArray(c.ids)) << c.login << " " << c.alias << " " << c.algorithm;
  }
}

TEST_F(FacialAccRights, OnlyATrueDisableLiftsTheReadRestriction) {
  StartAs("ivanov");
  Refresh();
  // Covers each way a value is judged: a null or empty one, a number, and a text that is no number
  // and counts as true only when it is one of the known words.
  const std::pair<Variant, bool> cases[] = {{Variant(false), false}, {Variant(0), false}, {Variant(""), false},
                                            {Variant("нет"), false}, {Variant(true), true}, {Variant(1), true},
                                            {Variant("True"), true}};
  // Lifted, all six rows are read; otherwise ivanov gets his three.
  for (const auto& [value, lifted] : cases)
    EXPECT_EQ(IDs(*Open("Док.Счета", {{"$FacialAccRights.Disable", value}})).size(), lifted ? 6u : 3u)
        << value.AsString();
}

TEST_F(FacialAccRights, SavingAnotherAccountIsRefusedAndFollowsRightChanges) {
  StartAs("ivanov");
  Refresh();
  // The parameter lifts the read restriction alone. The layer shows all six rows, yet the save is
  // still checked against the user's accounts.
  ComPtr<ILayer> layer = Open("Док.Счета", {{"$FacialAccRights.Disable", Variant(1)}});
  EXPECT_EQ(SaveNew(*layer, 5), "Вам не разрешена запись по лицевому счёту 5!");
  // Six rows read and the refused one make seven.
  EXPECT_EQ(layer->GetData()->RecordCount(), 7) << "the view is back, the row still pending";
  // Without this the refused row of account 5 would still be pending and would make the next save
  // fail as well.
  layer->GetData()->CancelUpdates();
  EXPECT_EQ(SaveNew(*layer, 1020500), "no error");

  // Changes the stored right behind the provider's back; the refresh that follows makes the new
  // code count.
  Execute("update ACC_RIGHTS set ACC = 5 where ID = 1");
  Refresh();
  EXPECT_THAT(IDs(*Open("Док.Счета")), ElementsAre(1, 2)) << "the new rights, the saved row of 1 020 500 hidden";
  ComPtr<ILayer> again = Open("Док.Счета", {{"$FacialAccRights.Disable", Variant(1)}});
  // The two accounts have changed places: 5 was refused before and is now saved, while 1 020 000
  // is now outside the rights.
  EXPECT_EQ(SaveNew(*again, 5), "no error");
  EXPECT_EQ(SaveNew(*again, 1020000), "Вам не разрешена запись по лицевому счёту 1020000!")
      << "the check follows the new rights too";
}

// Of several refused rows the one the layer holds first is named, whatever order they changed in.
TEST_F(FacialAccRights, TheFirstRefusedRowOfTheLayerIsNamed) {
  Refresh();
  ComPtr<ILayer> layer = Open("Док.Счета", {{"$FacialAccRights.Disable", Variant(1)}});
  TStaticSet& data = *layer->GetData();
  data.Append();
  data.FieldByName("FacialAccCls").SetAsInteger(7);
  data.Post();
  // The appended row with account 7 was changed first, but the edited first record has the lower
  // record number, so the message names 6.
  data.First();
  data.Edit();
  data.FieldByName("FacialAccCls").SetAsInteger(6);
  data.Post();
  EXPECT_EQ(ErrorOf([&] { layer->CommitUpdates(false); }), "Вам не разрешена запись по лицевому счёту 6!");
  // A refused save keeps the changes, so the user can correct them and save again.
  EXPECT_TRUE(layer->GetUpdatesPending());
}

// With the read restriction on, a row the user adds for an account outside his range is not
// read back, yet it stays his until the save refuses it: recalculating the layer drops no
// pending row.
TEST_F(FacialAccRights, ARowOutsideTheReadRangeStaysPendingUntilTheSaveRefusesIt) {
  Refresh();
  ComPtr<ILayer> layer = Open("Док.Счета");
  TStaticSet& data = *layer->GetData();
  // One account outside ivanov's range and one inside it, to show that a single refused row stops
  // the whole save.
  for (int32_t account : {5, 1020500}) {
    data.Append();
    data.FieldByName("FacialAccCls").SetAsInteger(account);
    data.Post();
  }
  layer->CalculateSimple();
  EXPECT_EQ(data.RecordCount(), 5) << "the three rows read and both new ones";
  EXPECT_EQ(ErrorOf([&] { layer->CommitUpdates(false); }), "Вам не разрешена запись по лицевому счёту 5!");
  // Both new rows are still pending, including the permitted one of 1 020 500.
  EXPECT_EQ(data.ChangeLog().size(), 2u);
  // Read without the restriction, so a row that had been saved by mistake could not stay hidden
  // from the count.
  EXPECT_EQ(IDs(*Open("Док.Счета", {{"$FacialAccRights.Disable", Variant(1)}})).size(), 6u) << "nothing saved";
}

TEST_F(FacialAccRights, ProviderKeepsEachLoginsAccountsInRowOrder) {
  StartAs("ivanov");
  auto provider = CreateObjectAs<IFacialAccsRightInfo>(kFacialAccsRightInfoName);
  // The codes come in row order, not sorted, and the 0 is kept in the list. The login asked for
  // need not be the current user's.
  EXPECT_THAT(provider->GetUserRightInfo("petrov"), ElementsAre(1020000, 0));
  EXPECT_TRUE(provider->GetUserRightInfo("kozlov").empty());
}

}  // namespace
