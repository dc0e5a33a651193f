// Speed of an import through the synchronization manager, beside its plain counterpart in the
// same run: a document of 100,000 Объект elements with nine fields each is imported into an empty
// table by a manager taken by its name (every record inserted), and imported again with other
// values (every record matched by natural key and updated); beside them the same rows inserted,
// and updated by their number, through the database's client interface with prepared statements
// in one transaction. Parsing the document is not timed: the import starts from a parsed document.
//
//   build/bin/bench_exchange_import [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "sync/uSynchronizationManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Feeds the same generated rows into one table through the synchronization manager and through
// prepared statements, first as inserts and then as updates. Number, Text and a round number
// determine the values on both sides, so the two write equal data for equal rounds. The benchmarks
// share one table through Env() and depend on their order: the insert benchmarks empty the table
// and leave it filled, and the update benchmarks work on the rows left there.
constexpr int kRows = 100'000;
// Номер is the natural key by which the manager matches records. The index on NUM_ serves the
// client's update, which looks rows up by that column, and both sides pay for its upkeep when
// inserting.
constexpr const char* kFixture = R"(
CREATE TABLE BENCH_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NUM_ VARCHAR(20), T1 VARCHAR(40), T2 VARCHAR(40),
  T3 VARCHAR(40), T4 VARCHAR(40), T5 VARCHAR(40), N1 INTEGER, N2 INTEGER, AMOUNT DOUBLE PRECISION,
  LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255));
CREATE INDEX BENCH_ROWS_NUM ON BENCH_ROWS (NUM_);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (4300, 'Строки', 'BENCH_ROWS', 'Тест.Загрузка.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43001, 4300, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (43002, 4300, 'Номер', 'NUM_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43003, 4300, 'Текст1', 'T1', 3, 2, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43004, 4300, 'Текст2', 'T2', 3, 2, 3, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43005, 4300, 'Текст3', 'T3', 3, 2, 4, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43006, 4300, 'Текст4', 'T4', 3, 2, 5, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43007, 4300, 'Текст5', 'T5', 3, 2, 6, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43008, 4300, 'Число1', 'N1', 1, 2, 7, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43009, 4300, 'Число2', 'N2', 1, 2, 8, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43010, 4300, 'Сумма', 'AMOUNT', 2, 2, 9, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (43011, 4300, 'NaturalKey', 'NaturalKey', 3, 0, 10, 255);
)";

std::string Number(int i) { return "Н-" + std::to_string(i); }
// The round is part of the text, so another round changes all five text fields of a row: field 1
// of row 5 is "Текст 1 строки 5/0" in round 0 and ends in 5/1 in round 1.
std::string Text(int t, int i, int round) { return "Текст " + std::to_string(t) + " строки " + std::to_string(i) + "/" + std::to_string(round); }

// The document's text for one round of values.
std::string DocumentText(int round) {
  // Values are appended without escaping, which holds because the generated texts have no quotes,
  // ampersands or angle brackets. Row 5 in round 2 gets Число1 7, Число2 5 and Сумма 7.5, the
  // numbers ThroughClient binds for the same row and round.
  std::string text = "<Выгрузка Класс=\"Тест.Загрузка.Строки\" ВерсияСинхронизатора=\"100\">";
  for (int i = 1; i <= kRows; ++i) {
    text += "<Объект Номер=\"" + Number(i) + "\"";
    for (int t = 1; t <= 5; ++t) text += " Текст" + std::to_string(t) + "=\"" + Text(t, i, round) + "\"";
    text += " Число1=\"" + std::to_string((i + round) % 1000) + "\" Число2=\"" + std::to_string(i % 7) +
            "\" Сумма=\"" + std::to_string(i + round) + ".5\"/>";
  }
  return text + "</Выгрузка>";
}

// Declaration order matters: the manager and the project are destroyed before the database they
// were built on.
struct Environment {
  Environment() {
    RunSqlScript(db.Connection(), kFixture);
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
  // Makes a query manager for the one statement, apart from ThroughClient's transaction. The
  // benchmarks clear the table with it.
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db.Settings())->Execute(sql, {}); }
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
};

// One environment serves all benchmarks of the process, so the table's contents carry over from
// one benchmark to the next.
Environment& Env() {
  static Environment environment;
  return environment;
}

ComPtr<IExchangeDocument> Parsed(int round) {
  auto document = MakeCom<TExchangeDocument>();
  // The limits leave room for the big document: 268,435,456 bytes and 4,194,304 nodes. With
  // 100,001 elements and nine attributes on each record, it has about a million nodes even when
  // attributes are counted.
  document->Document() = TXmlDocument::LoadFromText(DocumentText(round), "bench", TXmlLimits{.maxBytes = 256 << 20, .maxNodes = 4 << 20});
  return ComPtr<IExchangeDocument>(document);
}

// Takes a new manager for each import, so creating it, connecting its field list controller and
// finalizing it belong to the measured time. The document is passed in already parsed.
void ImportThroughManager(ComPtr<IExchangeDocument> document) {
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  sync->ConnectController("ПолучитьСписокПолей",
                          CreateController("Платформа.Синхронизация.ЭкспортИмпорт.ОпределитьСвойства"));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ХМЛДокумент", Variant(document));
  sync->Import(params.Get());
  sync->Finalize();
}

// Every row through prepared statements in one transaction: inserted, or updated by number.
void ThroughClient(bool update, int round) {
  FbTransaction transaction(Env().db.Connection());
  transaction.Begin();
  // Prepared once and executed for each row. Both texts take the same first nine parameters, five
  // texts, two integers, the amount and the number, so one loop can bind either.
  FbStatement statement(transaction,
                        update ? "update BENCH_ROWS set T1 = ?, T2 = ?, T3 = ?, T4 = ?, T5 = ?, N1 = ?, N2 = ?, AMOUNT = ? "
                                 "where NUM_ = ?"
                               : "insert into BENCH_ROWS (T1, T2, T3, T4, T5, N1, N2, AMOUNT, NUM_, ID, LayerRef, "
                                 "NaturalKey) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4300, ?)");
  for (int i = 1; i <= kRows; ++i) {
    int column = 0;
    for (int t = 1; t <= 5; ++t) statement.Bind(column++, Variant(Text(t, i, round)));
    statement.Bind(column++, Variant((i + round) % 1000));
    statement.Bind(column++, Variant(i % 7));
    statement.Bind(column++, Variant(i + round + 0.5));
    // The ninth parameter: the search key of the update, but a stored column of the insert.
    statement.Bind(column++, Variant(Number(i)));
    // The insert has two more parameters, ID and NaturalKey. The natural key equals the number, so
    // the manager's later update can match these rows.
    if (!update) {
      statement.Bind(column++, Variant(i));
      statement.Bind(column++, Variant(Number(i)));
    }
    statement.Execute(transaction);
  }
  // Ending the transaction is inside the measured work, as the manager's import also has to store
  // its data.
  transaction.End();
}

void BM_ManagerImportInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // With rows left in the table the manager would match them by natural key and update instead
    // of inserting. The first Env() call of a full run also happens here, while the timer is
    // paused, so building the database isn't counted.
    Env().Execute("delete from BENCH_ROWS");
    ComPtr<IExchangeDocument> fresh = Parsed(0);
    state.ResumeTiming();
    ImportThroughManager(fresh);
  }
}
BENCHMARK(BM_ManagerImportInsert)->Unit(benchmark::kMillisecond);

void BM_ClientInsert(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // ThroughClient inserts IDs 1 to 100,000 each time, so rows left from an earlier pass would
    // break the primary key.
    Env().Execute("delete from BENCH_ROWS");
    state.ResumeTiming();
    ThroughClient(false, 0);
  }
}
BENCHMARK(BM_ClientInsert)->Unit(benchmark::kMillisecond);

// Doesn't clear the table: the rows to match are those the insert benchmarks left, which is why it
// is registered after them.
void BM_ManagerImportUpdate(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Rounds go 1, 2, 3 within a run, so each import brings values other than the one before it.
    // Generating and parsing the document is not timed.
    ComPtr<IExchangeDocument> document = Parsed(++round);
    state.ResumeTiming();
    ImportThroughManager(document);
  }
}
BENCHMARK(BM_ManagerImportUpdate)->Unit(benchmark::kMillisecond);

void BM_ClientUpdate(benchmark::State& state) {
  // The first round is 1001, away from the low rounds of the manager's benchmark, so the texts
  // written differ from those it left.
  int round = 1000;
  for (auto _ : state) ThroughClient(true, ++round);
}
BENCHMARK(BM_ClientUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each manager benchmark is set against the client benchmark that does the same kind of write;
  // the names must match the registered functions.
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_ManagerImportInsert", "BM_ClientInsert");
    reporter.PrintRatio("BM_ManagerImportUpdate", "BM_ClientUpdate");
  });
}
