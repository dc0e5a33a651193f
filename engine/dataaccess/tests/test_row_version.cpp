// Row versions on a throw-away database seen by two connections: a row another user changed or
// deleted after the layer read it is refused with the row-version message and the edit stays
// pending, also in a table without row versions (compared by the values read) and when the
// other change is not yet committed; the layer's own saves keep its versions current; the switch property; headers of a
// detail; cascades over many records checked in chunks; a row held under another workplace's
// record lock is refused as locked.

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "engine/dataaccess/tests/uSaveChecksFixture.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uRowVersionChecks.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"

using namespace mv;

namespace {

constexpr const char* kStale =
    "Не удалось сохранить данные слоя: \"Строки\". Возможно, другой пользователь уже изменил или удалил сохраняемые "
    "данные.";

class RowVersions : public mv::testing::SaveChecksTest {
 protected:
  std::string Amounts() {
    return Stored("select list(ID || '=' || cast(MONEYFIELD00 as integer), ' ') from (select * from LayerData order by ID)");
  }
};

}  // namespace

TEST_F(RowVersions, ARowChangedOrDeletedBehindTheLayersBackIsRefusedAndTheEditStaysPending) {
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  OtherExecutes("update LayerData set MONEYFIELD00 = 150 where ID = 11");
  Change(*lines, 11, "Сумма", Variant(111));
  Change(*lines, 12, "Сумма", Variant(222));
  EXPECT_EQ(CommitError(*lines), kStale);
  EXPECT_EQ(Amounts(), "11=150 12=200") << "nothing of the save stays";
  EXPECT_TRUE(lines->GetUpdatesPending());

  // The same for a delete, and for a row another user deleted.
  lines->Rollback(false);
  ASSERT_TRUE(lines->GetData()->Locate("ID", Variant(11)));
  lines->GetData()->Delete();
  EXPECT_EQ(CommitError(*lines), kStale);
  lines->Rollback(false);
  OtherExecutes("delete from LayerData where ID = 12");
  Change(*lines, 12, "Сумма", Variant(222));
  EXPECT_EQ(CommitError(*lines), kStale);
  EXPECT_EQ(Amounts(), "11=150");
  EXPECT_TRUE(lines->GetUpdatesPending());
}

TEST_F(RowVersions, TheLayersOwnSavesKeepItsRowVersionsCurrent) {
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  Change(*lines, 11, "Сумма", Variant(111));
  Change(*lines, 12, "Сумма", Variant(222));
  EXPECT_EQ(CommitError(*lines), "") << "a null row version matches a null one in the table";
  Change(*lines, 11, "Сумма", Variant(112));
  Change(*lines, 12, "Сумма", Variant(223));
  EXPECT_EQ(CommitError(*lines), "") << "the versions the first save gave were read back";
  EXPECT_EQ(Amounts(), "11=112 12=223");
  EXPECT_EQ(Stored("select list(RVersion, ' ') from (select RVersion from LayerData order by ID)"), "5 2");
}

TEST_F(RowVersions, AnyValueOfTheSwitchPropertyTurnsTheCheckOff) {
  SystemProperties().Set("Платформа.ОтключитьКонтрольАктуальностиДанных", "0");
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  EXPECT_FALSE(NeedsRowVersionCheck(*lines));
  OtherExecutes("update LayerData set MONEYFIELD00 = 150 where ID = 11");
  Change(*lines, 11, "Сумма", Variant(111));
  EXPECT_EQ(CommitError(*lines), "");
  EXPECT_EQ(Amounts(), "11=111 12=200");
  EXPECT_FALSE(NeedsRowVersionCheck(*OpenLayer("Тест.Статьи"))) << "no layer-data table";
}

TEST_F(RowVersions, ARecordInsertedIntoADetailIsRefusedWhenItsHeaderChanged) {
  ComPtr<ILayer> header = OpenLayer("Тест.Строки");
  ASSERT_TRUE(header->GetData()->Locate("ID", Variant(11)));
  ComPtr<ILayer> detail = OpenLayer("Тест.Строки");
  ILayer* headerLayer = header.Get();
  detail->ConnectController("ПолучитьСлойЗаголовка", mv::testing::MakeController([headerLayer](IParamValues* params) {
    params->Set_Value("Заголовок", ComPtr<ILayer>(headerLayer));
  }));
  OtherExecutes("update LayerData set MONEYFIELD00 = 150 where ID = 11");
  Add(*detail, {{"LayerRef", Variant(60)}, {"Год", Variant(2030)}});
  EXPECT_EQ(CommitError(*detail), kStale);
  EXPECT_EQ(Stored("select count(*) from LayerData"), "2");

  header->Rollback(false);
  ComPtr<ILayer> reread = OpenLayer("Тест.Строки");
  ASSERT_TRUE(reread->GetData()->Locate("ID", Variant(11)));
  ILayer* current = reread.Get();
  ComPtr<ILayer> second = OpenLayer("Тест.Строки");
  second->ConnectController("ПолучитьСлойЗаголовка", mv::testing::MakeController([current](IParamValues* params) {
    params->Set_Value("Заголовок", ComPtr<ILayer>(current));
  }));
  Add(*second, {{"LayerRef", Variant(60)}, {"Год", Variant(2030)}});
  EXPECT_EQ(CommitError(*second), "") << "a header as the database holds it";
}

TEST_F(RowVersions, ACascadeChecksItsRecordsInChunksBeforeWritingAny) {
  OtherExecutes("execute block as declare i integer = 0; begin while (i < 300) do begin "
                "insert into LayerData (ID, LayerRef, RVersion) values (1000 + :i, 60, iif(mod(:i, 3) = 0, null, mod(:i, 3))); "
                "i = i + 1; end end");
  std::string ids, versions;
  for (int i = 0; i < 300; ++i) {
    ids += (i ? "," : "") + std::to_string(1000 + i);
    versions += (i ? "," : "") + std::to_string(i % 3);
  }
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  auto fields = MakeCom<TArrayList>();
  fields->Add(MakeCom<TSectorQueryParam>(*lines->GetData(), "Сумма", false));
  auto values = MakeCom<TParamValues>();
  values->Set_AsString("Сумма", "7");
  ComPtr<IList> queries = GenerateModifySystemFieldsQuery(lines.Get(), fields.Get(), values.Get(), versions, ids);
  ASSERT_EQ(queries->Size(), 1);
  EXPECT_TRUE(queries->Get(0).As<IUpdateQuery>()->GetCheckCanExecute());

  OtherExecutes("update LayerData set MONEYFIELD00 = 1 where ID = 1299");  // in the last, short chunk
  try {
    ProcessUpdates(*queries, kNoBuffer, kNoBuffer);
    FAIL() << "a record of the set changed";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), kStale);
  }
  EXPECT_EQ(Stored("select count(*) from LayerData where MONEYFIELD00 = 7"), "0");

  versions = versions.substr(0, versions.rfind(',') + 1) + Stored("select RVersion from LayerData where ID = 1299");
  queries = GenerateModifySystemFieldsQuery(lines.Get(), fields.Get(), values.Get(), versions, ids);
  EXPECT_TRUE(ProcessUpdates(*queries, kNoBuffer, kNoBuffer)) << "a version 0 matches 0 and null";
  EXPECT_EQ(Stored("select count(*) from LayerData where MONEYFIELD00 = 7"), "300");

  auto update = MakeCom<TModifyRecordQuery>("LayerData");
  try {
    MakeCom<TRunCheckRVersionMultipleQuery>(*update, *lines, "1,2", "1");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Проверка актуальности данных: несовпадение числа ИД записи и значений RVersion");
  }
  EXPECT_THROW(MakeCom<TRunCheckRVersionMultipleQuery>(*update, *lines, "1,x", "1,2"), EIllegalArgumentException);
}

namespace {

constexpr const char* kStaleItems =
    "Не удалось сохранить данные слоя: \"Статьи\". Возможно, другой пользователь уже изменил или удалил сохраняемые "
    "данные.";

// Two workplaces on one database: each opening of a layer holds the rows as it read them.
class TwoWorkplaces : public mv::testing::SaveChecksTest, public ::testing::WithParamInterface<DatabaseReach> {
 protected:
  TwoWorkplaces() : SaveChecksTest(GetParam()) {}
  std::string Items() {
    return Stored("select list(ID || ':' || coalesce(CODE, '-') || ':' || coalesce(cast(AMOUNT as integer), '-'), ' ') "
                  "from (select * from ITEMS order by ID)");
  }
};

}  // namespace

// A table without row versions: a save reaches its row only while every column it writes holds
// what the workplace read, so the later of two saves of one row is refused, keeps its edit
// pending and goes through once the workplace has read the row again.
TEST_P(TwoWorkplaces, TheLaterSaveOfARowWithoutRowVersionIsRefusedUntilItIsReadAgain) {
  OtherExecutes("update ITEMS set AMOUNT = null where ID = 2");
  ComPtr<ILayer> first = OpenLayer("Тест.Статьи");
  ComPtr<ILayer> second = OpenLayer("Тест.Статьи");
  Change(*first, 1, "Сумма", Variant(11));
  Change(*first, 2, "Код", Variant("B 3"));
  ASSERT_EQ(CommitError(*first), "") << "a null read matches the null stored";
  ASSERT_EQ(Items(), "1:A-1:11 2:B 3:-");

  struct Edit {
    const char* what;
    std::function<void(ILayer&)> edit;
  };
  const Edit edits[] = {
      {"the same column", [](ILayer& layer) { Change(layer, 1, "Сумма", Variant(12)); }},
      {"another column of the row", [](ILayer& layer) { Change(layer, 2, "Сумма", Variant(25)); }},
      {"a delete", [](ILayer& layer) {
         ASSERT_TRUE(layer.GetData()->Locate("ID", Variant(2)));
         layer.GetData()->Delete();
       }},
  };
  for (const Edit& edit : edits) {
    edit.edit(*second);
    EXPECT_EQ(CommitError(*second), kStaleItems) << edit.what;
    EXPECT_TRUE(second->GetUpdatesPending()) << edit.what;
    EXPECT_EQ(Items(), "1:A-1:11 2:B 3:-") << edit.what;
    second->Rollback(false);
  }

  second = OpenLayer("Тест.Статьи");
  Change(*second, 1, "Сумма", Variant(12));
  Change(*second, 2, "Сумма", Variant(25));
  EXPECT_EQ(CommitError(*second), "");
  EXPECT_EQ(Items(), "1:A-1:12 2:B 3:25");
  Change(*second, 1, "Сумма", Variant(13));
  EXPECT_EQ(CommitError(*second), "") << "the workplace's own save is what it read next";
  EXPECT_EQ(Items(), "1:A-1:13 2:B 3:25");
}

// A save that meets a row another transaction has changed and not yet committed waits for it;
// when that transaction commits, the server's update conflict refuses the save with the same
// message as any record changed behind the workplace's back, with or without row versions.
TEST_P(TwoWorkplaces, ASaveThatMeetsAConcurrentUncommittedChangeIsRefusedWhenItCommits) {
  struct Case {
    const char* alias;
    int id;
    const char* otherChange;
    const char* stale;
    const char* stored;
  };
  const Case cases[] = {
      {"Тест.Статьи", 1, "update ITEMS set AMOUNT = 15 where ID = 1", kStaleItems,
       "select cast(AMOUNT as integer) from ITEMS where ID = 1"},
      {"Тест.Строки", 11, "update LayerData set MONEYFIELD00 = 150 where ID = 11", kStale,
       "select cast(MONEYFIELD00 as integer) from LayerData where ID = 11"},
  };
  for (const Case& c : cases) {
    ComPtr<ILayer> layer = OpenLayer(c.alias);
    Change(*layer, c.id, "Сумма", Variant(99));
    FbTransaction other(other_);
    other.Begin();
    FbStatement change(other, c.otherChange);
    change.Execute(other);
    std::future<void> commitLater = std::async(std::launch::async, [&other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other.End();
    });
    EXPECT_EQ(CommitError(*layer), c.stale) << c.alias;
    commitLater.get();
    EXPECT_TRUE(layer->GetUpdatesPending()) << c.alias;
    EXPECT_EQ(Stored(c.stored), c.alias == std::string("Тест.Статьи") ? "15" : "150") << c.alias;
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, TwoWorkplaces, ::testing::ValuesIn(kEveryReach), ReachInstanceName());

namespace {

// A workplace saving through a server while another workplace holds rows under record locks.
class RecordLockedRows : public mv::testing::SaveChecksTest {
 protected:
  RecordLockedRows() : SaveChecksTest(DatabaseReach::Server) {}
};

}  // namespace

// The save waits for the lock as for any row held, and when the wait runs out it is refused as
// locked, naming the holder, not as changed; the edit stays pending and goes through once the
// lock is gone.
TEST_F(RecordLockedRows, ASaveOfARowAnotherWorkplaceLockedIsRefusedAsLockedAndRetriedLater) {
  ComPtr<THostProject> holder = mv::testing::TestHostProject(db_, "holder");
  FbTransaction batch(holder->Connection());
  batch.Begin();
  ASSERT_EQ(holder->DBToolsFor(&batch)->LockRecords("ITEMS", "1", "ID", "UpdateDate"), S_OK);
  ComPtr<ILayer> layer = OpenLayer("Тест.Статьи");
  Change(*layer, 1, "Сумма", Variant(99));
  EXPECT_EQ(CommitError(*layer),
            "Запись заблокирована другим пользователем (holder): данные слоя \"Статьи\" не сохранены. Сохраните их "
            "снова, когда блокировка будет снята.");
  EXPECT_TRUE(layer->GetUpdatesPending());

  batch.RollBack();
  EXPECT_EQ(CommitError(*layer), "");
  EXPECT_EQ(Stored("select cast(AMOUNT as integer) from ITEMS where ID = 1"), "99");
}

namespace {

// A layer over ITEMS whose code field is described narrower (8 characters) than its column (40).
constexpr const char* kNarrowCodeLayer = R"(
INSERT INTO ITEMS (ID, CODE, NUM, KIND, AMOUNT) VALUES (3, 'Код длиннее описания поля', 9, 1, 30);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (70, 'Статьи кратко', 'ITEMS', 'Тест.СтатьиКратко');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (7001, 70, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (7002, 70, 'Код', 'CODE', 3, 1, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (7003, 70, 'Сумма', 'AMOUNT', 23, 2);
)";

class NarrowTextField : public mv::testing::SaveChecksTest {
 protected:
  NarrowTextField() : SaveChecksTest(DatabaseReach::Embedded, kNarrowCodeLayer) {}
};

}  // namespace

// A text field described narrower than its column shows the column's whole value, so the check of
// the values read finds the row as read and the save writes the whole text back: neither every
// save of the row refused as changed by another user, nor the stored text cut. Both ways of
// reading the layer (the first opening through the result's own columns, the next straight into
// the layer's rows) do so.
TEST_F(NarrowTextField, ShowsTheWholeValueAndSavesTheRowWithoutCuttingIt) {
  const std::string code = "Код длиннее описания поля";
  for (int opening = 0; opening < 2; ++opening) {
    ComPtr<ILayer> items = OpenLayer("Тест.СтатьиКратко");
    ASSERT_TRUE(items->GetData()->Locate("ID", Variant(3)));
    EXPECT_EQ(items->GetData()->FieldByName("Код").AsString(), code) << opening;
    Change(*items, 3, "Сумма", Variant(31 + opening));
    EXPECT_EQ(CommitError(*items), "") << opening;
    EXPECT_EQ(Stored("select CODE || ':' || cast(AMOUNT as integer) from ITEMS where ID = 3"),
              code + ":" + std::to_string(31 + opening));
  }
}

