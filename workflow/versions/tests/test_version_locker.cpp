// The version locker on the locks of versions_fixture.sql: locks of whole assemblies and of a
// layer in an assembly, locks set through the locker, locks committed by another workplace (once
// embedded, once through a server), and aliases that a filter text must take as data.

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uVersionLockerItf.h"
#include "workflow/versions/tests/uVersionsTestSupport.h"

using namespace mv;

namespace {

class VersionLocker : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  VersionLocker() : db_(mv::testing::ReadComponentsFixture("versions_fixture.sql"), GetParam()) {}
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    locker_ = CreateObjectAs<IVersionLocker>(kVersionLockerName);
    ASSERT_TRUE(locker_) << "registered when the engine starts";
  }
  void TearDown() override {
    locker_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // Another workplace: its own connection, committing at once.
  void OtherWorkplace(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  std::string Locked(const std::string& alias, int32_t number) { return locker_->IsVersionLocked(alias, number) ? "1" : "0"; }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<IVersionLocker> locker_;
};

}  // namespace

TEST_P(VersionLocker, AVersionIsLockedByTheAssembliesThatHoldIt) {
  // 2003 is locked whole; version 3 of Бюджет.Расходы is only in 1001, whose row is not in force.
  EXPECT_EQ(Locked("Бюджет.Расходы", 2) + Locked("Бюджет.Доходы", 1) + Locked("Бюджет.Расходы", 3) +
                Locked("Бюджет.Доходы", 2) + Locked("Бюджет.Расходы", 1),
            "11000");
  OtherWorkplace("update VERSION_LOCKS set BLOCK = 1 where ID = 402");
  EXPECT_EQ(Locked("Бюджет.Расходы", 3), "1") << "the layer's row for 1001, now in force, seen without a refresh";
  OtherWorkplace("insert into VERSION_LOCKS (ID, ALIAS, VER, ASM_CODE, BLOCK) values (405, null, null, 4001, 1)");
  EXPECT_EQ(Locked("Бюджет.Доходы", 1), "1");
  EXPECT_EQ(Locked("Бюджет.Доходы", 2), "0") << "4001 holds version 1 only";
  EXPECT_EQ(locker_->GetLockedVersions("Бюджет.Прочее"), "1");
  EXPECT_EQ(locker_->GetLockedVersions("Бюджет.Нигде"), "");

  // Which assemblies hold a version the locker reads again when refreshed.
  OtherWorkplace("insert into VERSIONS_IN_ASM (ID, ASM_CODE, ALIAS, NUM) values (205, 2003, 'Бюджет.Расходы', 1)");
  EXPECT_EQ(Locked("Бюджет.Расходы", 1), "0");
  QueryAs<IRefreshable>(locker_)->Refresh();
  EXPECT_EQ(Locked("Бюджет.Расходы", 1), "1");
}

TEST_P(VersionLocker, ALockSetThroughTheLockerIsOneRowAndCounts) {
  locker_->SetVersionLock("Бюджет.Доходы", 2, true);
  EXPECT_EQ(Locked("Бюджет.Доходы", 2), "1") << "a version no assembly holds, locked by its own row";
  locker_->SetVersionLock("бюджет.доходы", 2, true);
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from VERSION_LOCKS where VER = 2 and ALIAS = 'Бюджет.Доходы'").AsInt32(), 1);
  EXPECT_EQ(locker_->GetLockedVersions("Бюджет.Доходы"), "2");
  locker_->SetVersionLock("Бюджет.Доходы", 2, false);
  EXPECT_EQ(Locked("Бюджет.Доходы", 2), "0");
  EXPECT_EQ(QueryValue(db_.Connection(), "select BLOCK from VERSION_LOCKS where VER = 2 and ALIAS = 'Бюджет.Доходы'").AsInt32(), 0)
      << "cleared, not removed";

  // Another workplace changed the row meanwhile: the locker works on what is committed.
  OtherWorkplace("update VERSION_LOCKS set BLOCK = 1 where VER = 2 and ALIAS = 'Бюджет.Доходы'");
  EXPECT_EQ(Locked("Бюджет.Доходы", 2), "1");
  locker_->SetVersionLock("Бюджет.Доходы", 2, false);
  EXPECT_EQ(Locked("Бюджет.Доходы", 2), "0");
  locker_->SetVersionLock("Бюджет.Доходы", 2, true);
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from VERSION_LOCKS where VER = 2 and ALIAS = 'Бюджет.Доходы'").AsInt32(), 1)
      << "a row not in force is found too";
}

TEST_P(VersionLocker, AnAliasIsDataInEveryFilter) {
  const std::string odd = "Слой '\"%\") or (1=1";
  locker_->SetVersionLock(odd, 5, true);
  EXPECT_EQ(Locked(odd, 5), "1");
  EXPECT_EQ(Locked("Слой '\"", 5) + Locked("Слой %", 5) + Locked("Бюджет.Расходы", 5) + Locked(odd, 4), "0000");
  EXPECT_EQ(locker_->GetLockedVersions(odd), "5");
  EXPECT_EQ(locker_->GetLockedVersions("Бюджет.Прочее"), "1");

  const std::string listed = "Бюджет.Прочее,Слой";
  locker_->SetVersionLock(listed, 2, true);
  EXPECT_EQ(locker_->GetLockedVersions(listed) + "/" + Locked(listed, 2) + Locked("Бюджет.Прочее", 2), "2/10")
      << "a comma is part of the alias";
}

INSTANTIATE_TEST_SUITE_P(Reach, VersionLocker, ::testing::ValuesIn(kEveryReach), ReachInstanceName());
