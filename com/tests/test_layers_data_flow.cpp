// "LayersDataFlow" on throw-away databases: batches kept and undone on the main connection and
// on an additional database, the error flag, statements, empty datasets, the connection an
// alias names, and record locks by the host or on the application server.

#include <gmock/gmock.h>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uLayersLib.h"
#include "com/uRecordLocks.h"
#include "engine/dataaccess/tests/uRegistrationLayersFixture.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDispatch.h"
#include "platform/zelmar5/uAppServerItf.h"

using namespace mv;
using namespace mv::scripttest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// `ARCHIVE` is created here and `NOTES` in the main fixture, so reading the table back shows which
// connection a statement reached.
constexpr const char* kRemoteFixture = R"(
create table ARCHIVE (ID integer not null primary key, NAME varchar(20));
insert into ARCHIVE values (1, 'старое');
)";

std::string MainFixture(const std::string& remotePath) {
  // The raw string is cut at `SERVER NAME=` to splice in the path of the second database; this row
  // is what makes the alias `Remote` known.
  return std::string(mv::testing::kRegistrationLayersSql) + R"(
create table NOTES (ID integer not null primary key, NAME varchar(20));
insert into NOTES values (1, 'первая');
insert into META_DBS values (1, 1, 'Remote', 'INTRBASE', '"SERVER NAME=)" + remotePath + R"("', '', '');
insert into META_DBUSERS values (1, 1, 'tester', 'SYSDBA', '', 0);
)";
}

constexpr uint16_t kManager = TLayersTransactionsManagerImpl::kManagerClass;
// Member numbers as `CallLibrary` takes them; `kError` serves both reading and assigning, told
// apart by the last argument of that call.
enum : int32_t { kBegin = 1, kEnd = 2, kExec = 3, kTable = 4, kError = 5, kRollBack = 6, kLock = 7 };

class LayersDataFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(main_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    // The fixture drops its own reference to the manager before the global state is freed.
    manager_.Reset();
    FreeGlobalVars();
  }

  // Calls a member of "Слойница" on the manager; raises the library's failure.
  Variant Call(int32_t member, std::vector<Variant> args = {}) {
    TTestCallContext context;
    context.self = manager_.As<IUnknown>();
    context.args = std::move(args);
    const TCallOutcome outcome = CallLibrary(*library_, context, member, kManager);
    // A failure code becomes an exception with the library's text, which is what `Failure`
    // catches; a call that succeeds must also report itself handled with -1.
    if (Failed(outcome.code)) throw EComError(outcome.code, outcome.error);
    EXPECT_EQ(outcome.handled, -1);
    return context.slot;
  }
  void Assign(int32_t member, std::vector<Variant> args, const Variant& value) {
    TTestCallContext context;
    context.self = manager_.As<IUnknown>();
    context.args = std::move(args);
    // For an assignment the slot carries the value in, where in `Call` it carries the result out.
    context.slot = value;
    const TCallOutcome outcome = CallLibrary(*library_, context, member, kManager, true);
    ASSERT_EQ(outcome.code, S_OK) << outcome.error;
    EXPECT_EQ(outcome.handled, -1);
  }
  std::string Failure(int32_t member, std::vector<Variant> args) {
    try {
      Call(member, std::move(args));
    } catch (const EComError& e) {
      return e.what();
    }
    // An empty text means the call did not fail, so a test that expects a message fails on the
    // comparison.
    return "";
  }
  static std::string NameIn(TestDatabase& db, const char* table) {
    TStaticSet rows;
    // This query manager is made from the database settings, apart from the host's connection, so
    // it sees committed work and not a batch that is still open.
    MakeCom<TQueryManager>(db.Settings())
        ->FetchInto(std::string("select NAME from ") + table + " where ID = 1", {}, rows);
    return rows.Fields(0).AsString();
  }

  // `remote_` must be declared before `main_`: members are built in order of declaration, and the
  // main fixture needs the path of the second database.
  TestDatabase remote_{kRemoteFixture};
  TestDatabase main_{MainFixture(remote_.Settings().database)};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<IScriptLibrary> library_ = MakeCom<TLayersTransactionsManagerImpl>().As<IScriptLibrary>();
};

// A host database access that offers the server's tools itself, and a query manager over an
// application server: the roads to record locks besides the host's own.
class TLockingTools : public ComImplements<ComObjectRoot, IDBTools> {
 public:
  std::vector<std::string> calls;
  bool refuse = false;
  HRESULT LockRecords(const std::string& table, const std::string& ids, const std::string& key,
                      const std::string& version) override {
    // The request is noted before the refusal is decided, so refused requests are listed too.
    calls.push_back(table + "|" + ids + "|" + key + "|" + version);
    if (!refuse) return S_OK;
    // The error info is the channel for the reason: the caller puts this description under its own
    // conflict message.
    SetErrorInfo({"сервер", "запись 7 занята пользователем ivanov"});
    return E_FAIL;
  }
  HRESULT GetConnectionSetting(int32_t, int32_t, std::string&) override { return E_NOTIMPL; }
};

// Host query and lock tools in one object, so a lock request can be answered without a database;
// asking for the connection throws, so a road that needed one would show.
class TLockingHost : public ComImplements<TLockingTools, IHostQuery> {
 public:
  FbConnection& Connection() override { throw EComError(E_UNEXPECTED, "не нужно"); }
  const ConnectionSettings& Settings() override { throw EComError(E_UNEXPECTED, "не нужно"); }
};

// A host database access that offers no record locks at all.
class TBareHost : public ComImplements<ComObjectRoot, IHostQuery> {
 public:
  FbConnection& Connection() override { throw EComError(E_UNEXPECTED, "не нужно"); }
  const ConnectionSettings& Settings() override { throw EComError(E_UNEXPECTED, "не нужно"); }
};

class TAppServerManager : public ComImplements<TQueryManager, IAppServerQueryManager> {
 public:
  using ComImplements::ComImplements;
  // Stays null until a test sets it, which is how a server without locks is played.
  ComPtr<IUnknown> server;
  ComPtr<IUnknown> GetAppServer() override { return server; }
};

}  // namespace

TEST_F(LayersDataFlow, ABatchIsKeptOrUndoneOnTheMainConnectionOrTheDatabaseAnAliasNames) {
  EXPECT_EQ(Call(kBegin), Variant(true));
  EXPECT_EQ(Call(kExec, {Variant("update NOTES set NAME = 'вторая' where ID = 1")}), Variant(true));
  // Undoing the work leaves the batch open, so the following `kEnd` still answers true.
  EXPECT_EQ(Call(kRollBack, {Variant("")}), Variant(true)) << "an empty alias is the main connection";
  EXPECT_EQ(Call(kEnd), Variant(true));
  EXPECT_EQ(NameIn(main_, "NOTES"), "первая") << "the undone work is gone";

  // The batch is begun as `remote` but used and ended as `Remote`: the case of the alias does not
  // matter.
  EXPECT_EQ(Call(kBegin, {Variant("remote")}), Variant(true));
  EXPECT_EQ(Call(kExec, {Variant("update ARCHIVE set NAME = 'новое' where ID = 1"), Variant("Remote")}),
            Variant(true));
  EXPECT_EQ(Call(kExec, {Variant("update NOTES set NAME = 'третья' where ID = 1")}), Variant(true))
      << "the main connection runs its statement by itself";
  EXPECT_EQ(Call(kEnd, {Variant("Remote")}), Variant(true));
  EXPECT_EQ(NameIn(remote_, "ARCHIVE"), "новое");
  EXPECT_EQ(NameIn(main_, "NOTES"), "третья");

  EXPECT_EQ(Call(kExec, {Variant("  ")}), Variant(false)) << "an empty statement is answered, not raised";
  EXPECT_EQ(Call(kEnd), Variant(false)) << "no batch open";
  EXPECT_THAT(Failure(kExec, {Variant("update NOWHERE set X = 1")}), HasSubstr("NOWHERE"));
}

TEST_F(LayersDataFlow, TheErrorFlagIsSetOnTheMainConnectionAndUndoesItsBatch) {
  ASSERT_EQ(Call(kBegin), Variant(true));
  ASSERT_EQ(Call(kBegin, {Variant("Remote")}), Variant(true));
  Call(kExec, {Variant("update NOTES set NAME = 'сбой' where ID = 1")});
  EXPECT_EQ(Call(kError), Variant(int32_t{0}));
  // The alias is given, yet the flag lands on the main connection; `Remote` still reads 0, so its
  // batch can be kept below.
  Assign(kError, {Variant("Remote")}, Variant(int32_t{1}));
  EXPECT_EQ(Call(kError), Variant(int32_t{1})) << "assigning ignores the alias";
  EXPECT_EQ(Call(kError, {Variant("Remote")}), Variant(int32_t{0}));
  EXPECT_EQ(Call(kEnd), Variant(false)) << "the failed batch was undone";
  EXPECT_EQ(Call(kEnd, {Variant("Remote")}), Variant(true));
  EXPECT_EQ(NameIn(main_, "NOTES"), "первая");
  Assign(kError, {}, Variant(int32_t{0}));
  EXPECT_EQ(Call(kError), Variant(int32_t{0}));
}

TEST_F(LayersDataFlow, AnAliasWithoutADatabaseIsNamedInTheRefusal) {
  // Each call names the unknown alias where its member expects it: first for a batch or a table,
  // second for a statement, third for a lock.
  for (const auto& [member, args] : std::vector<std::pair<int32_t, std::vector<Variant>>>{
           {kBegin, {Variant("Нет")}},
           {kExec, {Variant("delete from NOTES"), Variant("Нет")}},
           {kTable, {Variant("Нет")}},
           {kLock, {Variant("NOTES"), Variant("1"), Variant("Нет")}},
       }) {
    const std::string message = Failure(member, args);
    // Just the start is compared, as the reason follows after the line break; `member` tells which
    // call went wrong.
    EXPECT_THAT(message, StartsWith("Не удалось получить объект доступа к БД для подключения Нет\r\n")) << member;
  }
  // The `delete` did not fall back to the main connection when its alias was unknown.
  EXPECT_EQ(NameIn(main_, "NOTES"), "первая");
}

TEST_F(LayersDataFlow, TheManagerAndEmptyTablesAreHandedToScripts) {
  TTestCallContext global;
  // Class 0 with member 1 is called without an object, and the slot answers with the manager.
  ASSERT_EQ(CallLibrary(*library_, global, 1, 0).handled, -1);
  EXPECT_TRUE(SameObject(global.slot.AsUnknown().Get(), manager_.Get()));

  for (const Variant& alias : {Variant(), Variant("Remote")}) {
    // An empty variant here means leaving the argument out, not passing an empty one.
    const Variant table = alias.IsEmpty() ? Call(kTable) : Call(kTable, {alias});
    ComPtr<IDispatch> adapter = table.AsUnknown().As<IDispatch>();
    ASSERT_TRUE(adapter);
    std::vector<Variant> none;
    EXPECT_EQ(adapter->Invoke("RecordCount", DispatchKind::PropertyGet, none).AsInt32(), 0);
  }
}

TEST_F(LayersDataFlow, TheHostLocksRecordsForTheBatchOfTheMainConnection) {
  EXPECT_EQ(Failure(kLock, {Variant("NOTES"), Variant("1")}),
            "Записи блокируются только внутри пакета изменений: начните его перед блокировкой");
  ASSERT_EQ(Call(kBegin), Variant(true));
  // The list is cut at commas and semicolons: `1` passes, `2)` is refused and named, and the
  // message comes without the line about a conflict.
  EXPECT_EQ(Failure(kLock, {Variant("NOTES"), Variant("1,2);drop table NOTES")}),
            "Неверный ID записи в перечне: \"2)\"")
      << "a wrong list is no conflict with another user";
  Call(kLock, {Variant("NOTES"), Variant("1")});

  // Another workplace on the same database, its query manager bound to its own project.
  ComPtr<THostProject> colleague = mv::testing::TestHostProject(main_);
  // Bound to a host project of its own, this manager can lock as the host does; a separate
  // database connection could not, as the next test shows for `Remote`.
  auto theirs = MakeCom<TQueryManager>(ComPtr<IHostQuery>(colleague.As<IHostQuery>()));
  ASSERT_TRUE(theirs->BeginUpdates());
  try {
    LockRecordsOnServer(*theirs, "NOTES", "1");
    ADD_FAILURE() << "the record is locked by the script's batch";
  } catch (const EBaseException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Одна или несколько записей уже заблокированы для изменения другим пользователем\r\n"
              "Запись с ID = 1 таблицы NOTES изменяется или заблокирована в незавершённом пакете изменений другого "
              "подключения");
  }
  EXPECT_EQ(Call(kRollBack), Variant(true)) << "undoing the batch's work frees its locks";
  // The same request as before; it would raise if the lock were still held, so returning is the
  // check.
  LockRecordsOnServer(*theirs, "NOTES", "1");
  EXPECT_TRUE(theirs->EndUpdates());
  EXPECT_EQ(Call(kEnd), Variant(true));
  EXPECT_EQ(NameIn(main_, "NOTES"), "первая");
}

TEST_F(LayersDataFlow, OtherConnectionsLockOnlyThroughAnApplicationServer) {
  // The number in brackets tells which road refused: 1 for a database connection of its own, 2 for
  // an application server, 3 for a host.
  EXPECT_EQ(Failure(kLock, {Variant("ARCHIVE"), Variant("1"), Variant("Remote")}),
            "Тип подключения не поддерживает данный метод (1)")
      << "a database connection of its own cannot lock";
  try {
    LockRecordsOnServer(*MakeCom<TQueryManager>(MakeCom<TBareHost>().As<IHostQuery>()), "NOTES", "1");
    ADD_FAILURE() << "a host database access without locks";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Тип подключения не поддерживает данный метод (3)");
  }

  auto host = MakeCom<TLockingHost>();
  auto hostBound = MakeCom<TQueryManager>(host.As<IHostQuery>());
  // The list goes to the tools as written, `1;2`, and the key and version columns are filled in as
  // `ID` and `UpdateDate`.
  LockRecordsOnServer(*hostBound, "NOTES", "1;2");
  host->refuse = true;
  try {
    LockRecordsOnServer(*hostBound, "NOTES", "7");
    ADD_FAILURE() << "a refused lock raises";
  } catch (const EBaseException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Одна или несколько записей уже заблокированы для изменения другим пользователем\r\n"
              "запись 7 занята пользователем ivanov");
  }
  EXPECT_EQ(host->calls, (std::vector<std::string>{"NOTES|1;2|ID|UpdateDate", "NOTES|7|ID|UpdateDate"}));

  auto overServer = MakeCom<TAppServerManager>(remote_.Settings());
  try {
    LockRecordsOnServer(*overServer, "ARCHIVE", "1");
    ADD_FAILURE() << "a server without locks";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Тип подключения не поддерживает данный метод (2)");
  }
  auto tools = MakeCom<TLockingTools>();
  // The same manager locks once it has a server, so the server is asked for at the lock request
  // and not remembered from the refusal.
  overServer->server = tools.As<IUnknown>();
  LockRecordsOnServer(*overServer, "ARCHIVE", "1");
  EXPECT_EQ(tools->calls, std::vector<std::string>{"ARCHIVE|1|ID|UpdateDate"});
}
