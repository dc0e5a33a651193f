// Record locks of the host's database access between workplaces: two projects on one database
// (embedded and through a server), each locking in a batch of its own connection; and a workplace
// process that dies holding locks.

#include <gmock/gmock.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostRecordLocks.h"
#include "platform/host/uHostSql.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uTestDatabase.h"

// Checks that record locks taken in one batch refuse other connections, last until that batch ends
// and are not left behind by a refused call. Two projects on one test database run batches on
// connections of their own; a batch begins its transaction when constructed, locks through the
// project's tools and leaves the error text in one shared message that the assertions read. The
// parser of ID lists is tested without a database. The last test starts a separate process that
// holds locks, kills it and polls until they are gone; the environment declared here is handed on
// to that process.
extern char** environ;

using namespace mv;
using ::testing::HasSubstr;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kFixture = R"(
create table NOTES (ID integer not null primary key, NAME varchar(20), UpdateDate timestamp);
create view NOTES_VIEW as select ID, NAME from NOTES;
insert into NOTES (ID, NAME) values (1, 'первая');
insert into NOTES (ID, NAME) values (2, 'вторая');
insert into NOTES (ID, NAME) values (3, 'третья');
insert into NOTES (ID, NAME) values (4, 'четвёртая');
)";

ComPtr<THostProject> OpenProject(const TestDatabase& db) {
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = "tester";
  return MakeCom<THostProject>(std::move(options));
}

// A workplace's batch: a transaction running on its project's connection.
class Batch {
 public:
  explicit Batch(THostProject& project) : project_(project), transaction_(project.Connection()) {
    transaction_.Begin();
  }
  // Locks through the project's tools; the code, with the message left in Message().
  HRESULT Lock(const std::string& ids, const std::string& table = "NOTES", const std::string& key = "ID") {
    return LockIn(project_, &transaction_, ids, table, key);
  }
  // Static so that a null batch or a transaction not yet begun can be passed too, since
  // constructing a Batch already begins one. Old error information is cleared first, so the text
  // taken after a failure belongs to this call; a success leaves the message empty.
  static HRESULT LockIn(THostProject& project, FbTransaction* batch, const std::string& ids,
                        const std::string& table = "NOTES", const std::string& key = "ID") {
    ClearErrorInfo();
    const HRESULT code = project.DBToolsFor(batch)->LockRecords(table, ids, key, "UpdateDate");
    message_ = Failed(code) ? TakeErrorInfo().description : std::string();
    return code;
  }
  static const std::string& Message() { return message_; }
  void Rename(int id, const std::string& name) {
    FbStatement update(transaction_, "update NOTES set NAME = ? where ID = ?");
    update.Bind(0, Variant(name));
    update.Bind(1, Variant(int32_t{id}));
    update.Execute(transaction_);
  }
  FbTransaction& Transaction() { return transaction_; }

 private:
  THostProject& project_;
  FbTransaction transaction_;
  // One message for all batches: it tells of the latest lock call, whichever batch made it, so it
  // has to be read before the next one.
  static inline std::string message_;
};

// Reads through the test database's own connection, so a batch's change shows here once it is
// committed. The first row is taken unchecked, so the record must exist.
std::string NameOf(TestDatabase& db, int id) {
  return QuerySql(db.Connection(), "select NAME from NOTES where ID = ?", {Variant(int32_t{id})})[0][0].AsString();
}

class RecordLocks : public ::testing::TestWithParam<DatabaseReach> {
 protected:
  // Declared before the projects, so that it is destroyed after them and their connections do not
  // outlive the database.
  TestDatabase db_{kFixture, GetParam()};
  ComPtr<THostProject> first_ = OpenProject(db_);
  ComPtr<THostProject> second_ = OpenProject(db_);
};

TEST_P(RecordLocks, AnotherConnectionIsRefusedAtOnceUntilTheBatchEnds) {
  // Both ways of ending a batch must free its locks. Each pass leaves all records unlocked for the
  // next one.
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    Batch mine(*first_);
    ASSERT_EQ(mine.Lock("1, 2"), S_OK) << Batch::Message();

    Batch theirs(*second_);
    const Clock::time_point asked = Clock::now();
    // Record 3 is free and 2 is held, so the call gets through part of its list before it must
    // refuse the whole of it.
    EXPECT_EQ(theirs.Lock("3;2"), E_FAIL);
    // The transactions wait 30 s for a held row; the refusal does not.
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
    EXPECT_EQ(Batch::Message(),
              "Запись с ID = 2 таблицы NOTES изменяется или заблокирована в незавершённом пакете изменений другого "
              "подключения");
    // The refused batch is still open here. Were record 3 still locked by it, this second
    // transaction on the same connection would be refused too.
    Batch another(*second_);
    EXPECT_EQ(another.Lock("3"), S_OK) << "the refused call locked nothing: " << Batch::Message();
    another.Transaction().End();

    // What the batch holds already, locked or changed by it, it may lock again.
    mine.Rename(4, "своя");
    EXPECT_EQ(mine.Lock("1,2,4"), S_OK) << Batch::Message();

    if (commit)
      mine.Transaction().End();
    else
      mine.Transaction().RollBack();
    // This batch began before the other one ended and was refused once, yet it can go on and take
    // the locks, also on record 4, which the other batch changed.
    EXPECT_EQ(theirs.Lock("1,2,4"), S_OK) << "the locks ended with the batch: " << Batch::Message();
    theirs.Transaction().RollBack();
    EXPECT_EQ(NameOf(db_, 1), "первая") << "a lock changes nothing";
  }
}

// Whether a statement of another connection waits for a row lock.
bool AnotherConnectionWaits(const FbConnection& connection) {
  // Asks the server's monitoring tables for a running statement of an attachment other than this
  // one whose statistics show record waits. It lets a test act while a save is blocked instead of
  // guessing with a fixed pause.
  return QuerySql(connection,
                  "select count(*) from mon$statements s join mon$record_stats r on r.mon$stat_id = s.mon$stat_id "
                  "where s.mon$attachment_id <> current_connection and s.mon$state = 1 and r.mon$record_waits > 0")[0][0]
             .AsInt64() > 0;
}

TEST_P(RecordLocks, ASaveOfALockedRecordIsRefusedNotWrittenOverAndCanBeRetried) {
  Batch mine(*first_);
  ASSERT_EQ(mine.Lock("1"), S_OK) << Batch::Message();

  Batch theirs(*second_);
  bool refused = false;
  // The save blocks until the lock's owner ends its batch, which this thread has to do, so it runs
  // in a thread of its own. The exception is caught there because one leaving a thread function
  // ends the program.
  std::thread save([&] {
    try {
      theirs.Rename(1, "чужая");
    } catch (const EDatabaseError& e) {
      refused = e.ConcurrentUpdate();
    }
  });
  // The commit must come while the save is waiting, as that is the case under test. The limit of
  // 20 s keeps a save that never shows as waiting from hanging the test, and is shorter than the
  // 30 s the transactions wait for a row.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!AnotherConnectionWaits(first_->Connection()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  mine.Rename(1, "своя");
  mine.Transaction().End();
  // The flag is written by the other thread, so it may be read only after the join.
  save.join();
  EXPECT_TRUE(refused) << "the save waited for the lock and was refused when the batch committed";
  theirs.Transaction().RollBack();
  EXPECT_EQ(NameOf(db_, 1), "своя");

  // The retry needs a new batch: the refused one was rolled back.
  Batch again(*second_);
  again.Rename(1, "чужая");
  again.Transaction().End();
  EXPECT_EQ(NameOf(db_, 1), "чужая") << "once the lock is gone the save goes through";
}

TEST_P(RecordLocks, TablesKeysAndIdListsAreCheckedBeforeAnythingIsLocked) {
  struct Case {
    const char* table;
    const char* ids;
    const char* key;
    const char* message;
  };
  // Lists are split at commas and semicolons, so in the first case "1" passes and "2)" is the
  // first wrong item. Views, system tables and the host's own tables get the same answer as a
  // table that does not exist, in whatever letter case they are named. In "2, 99" the first record
  // exists and the second does not, and the whole call fails.
  for (const Case& c : std::vector<Case>{
           {"NOTES", "1,2);drop table NOTES", "ID", "Неверный ID записи в перечне: \"2)\""},
           {"NOTES where 1=1", "1", "ID", "Таблица NOTES where 1=1 не найдена в базе данных"},
           {"NOTES_VIEW", "1", "ID", "Таблица NOTES_VIEW не найдена в базе данных"},
           {"RDB$RELATIONS", "1", "ID", "Таблица RDB$RELATIONS не найдена в базе данных"},
           {"DBUsers", "1", "ID", "Таблица DBUsers не найдена в базе данных"},
           {"HOSTREGISTRY", "0", "ID", "Таблица HOSTREGISTRY не найдена в базе данных"},
           {"usersrights", "1", "ID", "Таблица usersrights не найдена в базе данных"},
           {"NOTES", "1", "ID = ID or 1", "В таблице NOTES нет поля ID = ID or 1"},
           {"NOTES", "2, 99", "ID", "В таблице NOTES нет записи с ID = 99"},
           {"NOTES", " ", "ID", "Не задан перечень ID блокируемых записей"},
       }) {
    SCOPED_TRACE(std::string(c.table) + " / " + c.ids + " / " + c.key);
    Batch mine(*first_);
    EXPECT_EQ(mine.Lock(c.ids, c.table, c.key), E_INVALIDARG);
    EXPECT_EQ(Batch::Message(), c.message);
    mine.Transaction().RollBack();
    Batch theirs(*second_);
    EXPECT_EQ(theirs.Lock("1,2"), S_OK) << "nothing stayed locked: " << Batch::Message();
    theirs.Transaction().RollBack();
  }
  Batch lowerCase(*first_);
  EXPECT_EQ(lowerCase.Lock("1", "notes", "id"), S_OK) << "names resolve as unquoted names do: " << Batch::Message();
  // All four records are still there, so the text after the semicolon was not run as a statement.
  EXPECT_EQ(QuerySql(db_.Connection(), "select count(*) from NOTES")[0][0].AsInt64(), 4);
}

TEST_P(RecordLocks, NoLockIsTakenOutsideABatch) {
  // Constructed but without Begin, so there is a transaction object and no running transaction; it
  // must be refused just as a null one is.
  FbTransaction notBegun(first_->Connection());
  for (FbTransaction* batch : {static_cast<FbTransaction*>(nullptr), &notBegun}) {
    EXPECT_EQ(Batch::LockIn(*first_, batch, "1"), E_UNEXPECTED);
    EXPECT_EQ(Batch::Message(), "Записи блокируются только внутри пакета изменений: начните его перед блокировкой");
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, RecordLocks, ::testing::ValuesIn(kEveryReach), ReachInstanceName());

TEST(RecordLockIds, AreWholeNumbersEachOnceAndCapped) {
  EXPECT_EQ(ParseLockedRecordIds("1,2"), (std::vector<int64_t>{1, 2}));
  // Spaces around numbers are dropped, both separators may be mixed, and a repeated ID keeps its
  // first place: 7, 3, 7, -5 gives 7, 3, -5.
  EXPECT_EQ(ParseLockedRecordIds(" 7 ; 3,7 ,-5 "), (std::vector<int64_t>{7, 3, -5}));
  EXPECT_EQ(ParseLockedRecordIds("9223372036854775807"), (std::vector<int64_t>{INT64_MAX}));
  std::string most, tooMany;
  // Ends with a comma, which alone would be refused as an empty last item, so both uses below
  // append one more number: a repeated 1 stays at the cap, a new number goes one over it.
  for (size_t i = 1; i <= kMaxLockedRecords; ++i) most += std::to_string(i) + ",";
  EXPECT_EQ(ParseLockedRecordIds(most + "1").size(), kMaxLockedRecords) << "repeats do not count";
  tooMany = most + std::to_string(kMaxLockedRecords + 1);
  for (const std::string& wrong : std::vector<std::string>{"", "1,,2", "1,", "1.5", "0x10", "1 2", "+1", "abc",
                                                           "9223372036854775808", "1,2);drop", tooMany}) {
    EXPECT_THROW(ParseLockedRecordIds(wrong), EIllegalArgumentException) << wrong.substr(0, 40);
  }
}

// Starts the lock holder on `db` with the records `ids` of NOTES; its input and output are
// pipes, so the test reads its word and the holder ends when the test does.
struct Holder {
  pid_t pid = -1;
  int input = -1;
  FILE* output = nullptr;
};

// The password travels in the environment, the other settings as arguments. The strings must stay
// alive until the spawn, because the pointer arrays refer to their buffers, and both arrays must
// end with a null pointer.
Holder StartHolder(const TestDatabase& db, const std::string& ids) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child must not keep the writing end of its own input, or it would not see the input end
  // when the test closes or dies.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args{MV_RECORD_LOCK_HOLDER, db.Settings().database, db.Settings().userName, "NOTES", ids};
  std::vector<std::string> environment{"MV_LOCK_HOLDER_PASSWORD=" + db.Settings().password};
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  std::vector<char*> argv, envp;
  for (std::string& arg : args) argv.push_back(arg.data());
  for (std::string& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  Holder holder;
  const int spawned = posix_spawn(&holder.pid, MV_RECORD_LOCK_HOLDER, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed here, so that reading its output meets the end of file if it dies,
  // instead of blocking.
  close(in[0]);
  close(out[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn");
  holder.input = in[1];
  holder.output = fdopen(out[0], "r");
  return holder;
}

TEST(RecordLocksOfADeadWorkplace, AreFreedWhenTheServerDropsItsConnection) {
  TestDatabase db(kFixture, DatabaseReach::Server);
  ComPtr<THostProject> project = OpenProject(db);
  Holder holder = StartHolder(db, "1,2");
  char line[512] = {};
  // Blocks until the holder reports, so its locks exist before the test tries one.
  ASSERT_TRUE(fgets(line, sizeof line, holder.output));
  EXPECT_STREQ(line, "locked\n");
  {
    Batch mine(*project);
    EXPECT_EQ(mine.Lock("2"), E_FAIL) << "the holder has it";
  }

  // SIGKILL cannot be caught, so the holder gets no chance to end its transaction; freeing the
  // locks is left to the server. Waiting for the process then makes sure it is gone.
  kill(holder.pid, SIGKILL);
  int status = 0;
  waitpid(holder.pid, &status, 0);
  fclose(holder.output);
  close(holder.input);

  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  HRESULT code = E_FAIL;
  while (Failed(code) && Clock::now() < deadline) {
    // Each attempt is a new batch, which ends with the loop's pass. A refusal is expected until
    // the server notices the lost connection, hence the retries up to the deadline.
    Batch mine(*project);
    code = mine.Lock("1,2");
    if (Failed(code)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(code, S_OK) << "the locks of the killed workplace are gone within seconds: " << Batch::Message();
}

}  // namespace
