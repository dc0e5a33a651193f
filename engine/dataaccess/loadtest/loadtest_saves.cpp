// Many workplaces saving one table at once, each a process of its own with its own engine, on a
// private database server: every workplace adds 1 to the amount of a random expense line of a
// layer over its own table (no row versions) and commits, and after a refused save reads the
// layer again and redoes the edit. When the time is up the amounts in the database must add up
// to exactly the increments the workplaces were told were saved, and every workplace must have
// ended on its own.
//
// Each round runs twice: once through the layers, once as plain clients of the server doing
// the same work by "update ... set AMOUNT = AMOUNT + 1" in a transaction each (redone when the
// server reports a conflict). The second is what the server itself can commit, so the ratio of
// the two rates says what the engine costs under load.
//
//   loadtest_saves [seconds] [workplace counts]      default: 60 s, "1,5,20"
//
// Prints one line per road and round and the ratio of their commit rates; exits with 1 when a
// round lost or invented an increment, a workplace failed or hung.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

extern char** environ;

namespace mv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 100;
constexpr int kFirstLine = 1;
constexpr const char* kAlias = "Нагрузка.Расходы";
constexpr const char* kPasswordVariable = "MV_LOADTEST_PASSWORD";
// What a workplace may take beyond the round's time: starting its engine, its last save.
constexpr int kGraceSeconds = 60;

constexpr const char* kFixture = R"(
CREATE TABLE LOAD_EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(4), AMOUNT NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (70, 'Расходы под нагрузкой', 'LOAD_EXPENSES', 'Нагрузка.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (7001, 70, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (7002, 70, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (7003, 70, 'Сумма', 'AMOUNT', 23, 2);
SET TERM ^ ;
EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN
  WHILE (i <= 100) DO BEGIN
    INSERT INTO LOAD_EXPENSES (ID, CODE, AMOUNT) VALUES (:i, LPAD(:i, 4, '0'), 0); i = i + 1;
  END
END^
SET TERM ; ^
)";

struct WorkplaceResult {
  long saved = 0;
  long refused = 0;
  long failed = 0;
  std::string firstFailure;
};

bool IsRefusal(const std::string& message) {
  return message.find("Возможно, другой пользователь уже изменил или удалил сохраняемые данные") != std::string::npos;
}

// Adds 1 to random lines until the time is up: `increment` saves one. A refused increment (as
// `refused` tells from its message) is redone on the same line after `recover`; any other
// failure is counted, and the next increment takes a new line.
WorkplaceResult RepeatIncrements(int seconds, unsigned seed, const std::function<void(int line)>& increment,
                                 bool (*refused)(const std::string&), const std::function<void()>& recover) {
  std::mt19937 random(seed);
  WorkplaceResult result;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
  int line = 0;
  while (Clock::now() < end) {
    if (line == 0) line = kFirstLine + static_cast<int>(random() % kLines);
    try {
      increment(line);
      ++result.saved;
      line = 0;
    } catch (const std::exception& e) {
      if (refused(e.what())) {
        ++result.refused;
      } else {
        ++result.failed;
        if (result.firstFailure.empty()) result.firstFailure = e.what();
        line = 0;
      }
      recover();
    }
  }
  return result;
}

// How a workplace reaches the table: through a layer of the engine, or as a bare client.
enum class Road { Layer, Client };
constexpr const char* kRoadArguments[] = {"--workplace", "--client"};
constexpr const char* kRoadNames[] = {"layers", "clients"};

// One workplace: edits and commits until the time is up; a refused save is redone after the
// layer is read again.
WorkplaceResult WorkThroughLayer(const ConnectionSettings& settings, int seconds, unsigned seed) {
  THostProjectOptions options;
  options.connection = settings;
  options.login = "loadtest";
  ComPtr<THostProject> project = MakeCom<THostProject>(std::move(options));
  ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  ComPtr<ILayer> layer = manager->CreateLayerEx(Variant(kAlias), 0);
  layer->Open(nullptr, false);
  return RepeatIncrements(
      seconds, seed,
      [&](int line) {
        TStaticSet& data = *layer->GetData();
        if (!data.Locate("ID", Variant(line)))
          throw EBaseException("loadtest", "строка " + std::to_string(line) + " не найдена");
        data.Edit();
        TField& amount = data.FieldByName("Сумма");
        amount.SetAsFloat(amount.AsFloat() + 1);
        data.Post();
        layer->CommitUpdates(false);
      },
      IsRefusal,
      [&] {
        layer->Rollback(false);
        layer->Open(nullptr, false);
      });
}

bool IsConflict(const std::string& message) {
  return message.find("conflict") != std::string::npos || message.find("deadlock") != std::string::npos;
}

// One bare client: the same increments, one transaction each, redone after a conflict.
WorkplaceResult WorkAsClient(const ConnectionSettings& settings, int seconds, unsigned seed) {
  FbConnection connection = FbConnection::AttachDatabase(settings);
  FbTransaction preparing(connection);
  preparing.Begin();
  FbStatement increment(preparing, "update LOAD_EXPENSES set AMOUNT = AMOUNT + 1 where ID = ?");
  preparing.End();
  return RepeatIncrements(
      seconds, seed,
      [&](int line) {
        FbTransaction transaction(connection);
        transaction.Begin();
        increment.Bind(0, Variant(line));
        increment.Execute(transaction);
        transaction.End();
      },
      IsConflict, [] {});
}

int RunWorkplace(Road road, char** argv) {
  ConnectionSettings settings;
  settings.database = argv[2];
  settings.userName = "SYSDBA";
  if (const char* password = std::getenv(kPasswordVariable)) settings.password = password;
  const int seconds = std::atoi(argv[3]);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
  WorkplaceResult result;
  try {
    result = road == Road::Layer ? WorkThroughLayer(settings, seconds, seed) : WorkAsClient(settings, seconds, seed);
  } catch (const std::exception& e) {
    result.failed = 1;
    result.firstFailure = e.what();
  }
  std::ofstream out(argv[5]);
  out << result.saved << " " << result.refused << " " << result.failed << "\n" << result.firstFailure << "\n";
  return result.failed == 0 ? 0 : 1;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& password) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  environment.push_back(std::string(kPasswordVariable) + "=" + password);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0)
    throw EBaseException("loadtest", "не удалось запустить рабочее место");
  return pid;
}

// Waits for the workplaces until the deadline; those still running then are killed and counted.
int WaitAll(std::vector<pid_t>& pids, Clock::time_point deadline) {
  int hung = 0;
  for (pid_t pid : pids) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ++hung;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return hung;
}

struct RoundResult {
  bool passed = false;
  long saved = 0;
};

RoundResult RunRound(Road road, int workplaces, int seconds) {
  TestDatabase db(kFixture, DatabaseReach::Server);
  EnsureHostSchema(db.Connection());  // the users table the workplaces' login is registered in
  MakeCom<TQueryManager>(db.Settings())->Execute("insert into DBUsers (ID, UserName) values (1, 'loadtest')", {});
  std::vector<pid_t> pids;
  for (int i = 0; i < workplaces; ++i)
    pids.push_back(Spawn({"loadtest_saves", kRoadArguments[static_cast<int>(road)], db.Settings().database, std::to_string(seconds),
                          std::to_string(1000 + i), (db.Folder() / ("workplace-" + std::to_string(i))).string()},
                         db.Settings().password));
  const int hung = WaitAll(pids, Clock::now() + std::chrono::seconds(seconds + kGraceSeconds));

  WorkplaceResult total;
  for (int i = 0; i < workplaces; ++i) {
    std::ifstream in(db.Folder() / ("workplace-" + std::to_string(i)));
    WorkplaceResult one;
    if (!(in >> one.saved >> one.refused >> one.failed)) {
      ++total.failed;
      continue;
    }
    std::getline(in >> std::ws, one.firstFailure);
    total.saved += one.saved;
    total.refused += one.refused;
    total.failed += one.failed;
    if (total.firstFailure.empty()) total.firstFailure = one.firstFailure;
  }
  FbConnection reader = FbConnection::AttachDatabase(db.Settings());
  const long stored = static_cast<long>(QueryValue(reader, "select cast(sum(AMOUNT) as integer) from LOAD_EXPENSES").AsInt64());
  const bool exact = stored == total.saved;
  std::cout << kRoadNames[static_cast<int>(road)] << ": workplaces " << workplaces << ", " << seconds << " s: saved " << total.saved << ", in the database "
            << stored << (exact ? " (exact)" : " (MISMATCH)") << ", refused and redone " << total.refused
            << ", failed " << total.failed << ", hung " << hung << std::endl;
  if (!total.firstFailure.empty()) std::cout << "  first failure: " << total.firstFailure << std::endl;
  return {exact && total.failed == 0 && hung == 0, total.saved};
}

// Both roads with the same number of workplaces, and the ratio of their commit rates.
bool RunBothRoads(int workplaces, int seconds) {
  const RoundResult layers = RunRound(Road::Layer, workplaces, seconds);
  const RoundResult clients = RunRound(Road::Client, workplaces, seconds);
  std::cout << "  commits per second: layers " << layers.saved / seconds << ", clients " << clients.saved / seconds
            << ", ratio " << (clients.saved > 0 ? static_cast<double>(layers.saved) / clients.saved : 0.0) << std::endl;
  return layers.passed && clients.passed;
}

std::vector<int> ParseCounts(const std::string& text) {
  std::vector<int> counts;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (const int count = std::atoi(item.c_str()); count > 0) counts.push_back(count);
  return counts;
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == mv::kRoadArguments[0]) return mv::RunWorkplace(mv::Road::Layer, argv);
  if (argc == 6 && std::string(argv[1]) == mv::kRoadArguments[1]) return mv::RunWorkplace(mv::Road::Client, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const std::vector<int> counts = mv::ParseCounts(argc > 2 ? argv[2] : "1,5,20");
  if (seconds <= 0 || counts.empty()) {
    std::cerr << "usage: loadtest_saves [seconds] [workplace counts, e.g. 1,5,20]\n";
    return 2;
  }
  bool passed = true;
  try {
    for (int workplaces : counts) passed = mv::RunBothRoads(workplaces, seconds) && passed;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return passed ? 0 : 1;
}
