// Speed of the save road: committing 10,000 modified rows of a layer (the main modify statement
// built once, bound and run per row, its row count checked, the rows accepted after the commit),
// beside a plain loop of the same prepared UPDATE through the client layer in one transaction;
// and one workplace saving one edited row again and again through a Firebird server (what a save
// pays whatever its size), beside a transaction of the database's client interface running the
// same UPDATE, prepared once, for that row; and the 10,000 rows committed with an active commit-progress
// reporter whose records a progress host takes, beside the same commit without one. Prints the
// ratios at the end.
//
//   build/bin/bench_layer_commit [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <thread>

#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/layer/uLayerCommitProgress.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/bench/uRawStatement.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr int kRows = 10'000;

constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(4), YEAR_NO INTEGER, AMOUNT NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (22, 2, 'КБК', 'CODE', 3, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (23, 2, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (25, 2, 'Сумма', 'AMOUNT', 23, 2, 0);
)";

// The statement the layer's main modify query writes for this table.
constexpr const char* kUpdate =
    "update EXPENSES set\r\n    ID = ?,\r\n    CODE = ?,\r\n    YEAR_NO = ?,\r\n    AMOUNT = ?,\r\n"
    "    ControlResult = ?,\r\n    ControlMessage = ?,\r\n    LayerRef = ?,\r\n    NaturalKey = ?\r\nwhere\r\n"
    "    \"ID\" = ?";

struct Bench {
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  int round = 0;

  explicit Bench(DatabaseReach reach) : db(kFixture, reach) {
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement insert(transaction, "insert into EXPENSES (ID, CODE, YEAR_NO, AMOUNT) values (?, ?, ?, ?)");
    for (int i = 0; i < kRows; ++i) {
      insert.Bind(0, Variant(i + 1));
      insert.Bind(1, Variant(std::to_string(1000 + i % 900)));
      insert.Bind(2, Variant(2024 + i % 5));
      insert.Bind(3, Variant::FromCurrency(int64_t{i} * 1234500));
      insert.Execute(transaction);
    }
    transaction.End();
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }

  // The layer of the table, open, saving through its main modify statement.
  ComPtr<ILayer> OpenLayer() {
    ComPtr<ILayer> layer = manager->CreateLayer(Variant("Бюджет.Расходы"));
    layer->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForLayer>());
    layer->Open(nullptr, false);
    return layer;
  }
};

// Made on first use, dropped at the end of main with their databases.
std::unique_ptr<Bench> embedded;
std::unique_ptr<Bench> onServer;

Bench& Shared() {
  if (!embedded) embedded = std::make_unique<Bench>(DatabaseReach::Embedded);
  return *embedded;
}

Bench& OnServer() {
  if (!onServer) onServer = std::make_unique<Bench>(DatabaseReach::Server);
  return *onServer;
}

// The layer's UPDATE for the row of ID `id` with the amount `amount`, bound as the layer binds it.
void BindUpdate(FbStatement& update, int id, double amount) {
  const int i = id - 1;
  update.Bind(0, Variant(id));
  update.Bind(1, Variant(std::to_string(1000 + i % 900)));
  update.Bind(2, Variant(2024 + i % 5));
  update.Bind(3, Variant(amount));
  for (int k = 4; k < 8; ++k) update.Bind(k, Variant::Null());
  update.Bind(8, Variant(id));
}

// Every round edits all rows of the layer (not timed) and commits them.
void CommitModifiedRounds(benchmark::State& state, Bench& b, ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  for (auto _ : state) {
    state.PauseTiming();
    ++b.round;
    for (data.First(); !data.Eof(); data.Next()) {
      data.Edit();
      data.FieldByName("Сумма").SetAsFloat(b.round);
      data.Post();
    }
    state.ResumeTiming();
    layer.CommitUpdates(false);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CommitModifiedRows(benchmark::State& state) {
  Bench& b = Shared();
  CommitModifiedRounds(state, b, *b.OpenLayer());
}
BENCHMARK(BM_CommitModifiedRows)->Unit(benchmark::kMillisecond);

// Takes every save's records off the saving thread as a progress window would.
class TDrainingHost : public ICommitProgressHost {
 public:
  ~TDrainingHost() override {
    if (drain_.joinable()) drain_.join();
  }
  void Attach(std::shared_ptr<TCommitProgressChannel> channel) override {
    if (drain_.joinable()) drain_.join();
    drain_ = std::thread([channel] {
      while (!channel->WaitForEnd(std::chrono::milliseconds(50))) channel->Take();
      channel->Take();
    });
  }

 private:
  std::thread drain_;
};

// The same commits with a reporter whose every record goes to a progress host.
void BM_CommitModifiedRowsWithProgress(benchmark::State& state) {
  Bench& b = Shared();
  ComPtr<ILayer> layer = b.OpenLayer();
  layer->SetCommitProgress(ComPtr<IUnknown>(ComPtr<ILayerCommitProgress>(MakeCom<TLayerCommitProgress>())));
  TDrainingHost host;
  TCommitProgressHostScope bound(host);
  CommitModifiedRounds(state, b, *layer);
}
BENCHMARK(BM_CommitModifiedRowsWithProgress)->Unit(benchmark::kMillisecond);

void BM_PreparedUpdateBaseline(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    ++b.round;
    FbTransaction transaction(b.db.Connection());
    transaction.Begin();
    FbStatement update(transaction, kUpdate);
    for (int i = 0; i < kRows; ++i) {
      BindUpdate(update, i + 1, double(b.round));
      update.Execute(transaction);
    }
    transaction.End();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PreparedUpdateBaseline)->Unit(benchmark::kMillisecond);

// One row of the open layer edited and committed, again and again, through the server.
void BM_CommitOneRowOnServer(benchmark::State& state) {
  Bench& b = OnServer();
  ComPtr<ILayer> layer = b.OpenLayer();
  TStaticSet& data = *layer->GetData();
  for (auto _ : state) {
    state.PauseTiming();
    ++b.round;
    data.First();
    data.Edit();
    data.FieldByName("Сумма").SetAsFloat(b.round);
    data.Post();
    state.ResumeTiming();
    layer->CommitUpdates(false);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitOneRowOnServer)->Unit(benchmark::kMillisecond);

// The layer's UPDATE for one row, written straight into the message of the client interface.
class RawOneRowUpdate : public RawStatement {
 public:
  RawOneRowUpdate(FbTransaction& preparing) : RawStatement(preparing, kUpdate, Message::Input) {}

  void Run(Firebird::ITransaction* transaction, int id, double amount) {
    const int i = id - 1;
    const std::string code = std::to_string(1000 + i % 900);
    Put<int32_t>(0, id);
    PutText(1, code);
    Put<int32_t>(2, 2024 + i % 5);
    Put<int64_t>(3, std::llround(amount * 100));  // NUMERIC(18,2)
    for (unsigned k = 4; k < 8; ++k) SetNull(k, true);
    Put<int32_t>(8, id);
    statement_->execute(&status_, transaction, metadata_, message_.data(), nullptr, nullptr);
  }
};

// The UPDATE prepared once, then a transaction of its own for each run of it, all on the
// database's client interface.
void BM_OneRowUpdateTransactionOnServer(benchmark::State& state) {
  Bench& b = OnServer();
  FbTransaction preparing(b.db.Connection());
  preparing.Begin();
  RawOneRowUpdate update(preparing);
  preparing.End();
  RawTransactions transactions(b.db.Connection().Attachment());
  for (auto _ : state) {
    ++b.round;
    Firebird::ITransaction* transaction = transactions.Start();
    update.Run(transaction, 1, double(b.round));
    transactions.Commit(transaction);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneRowUpdateTransactionOnServer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int result = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_CommitModifiedRows", "BM_PreparedUpdateBaseline");
    reporter.PrintRatio("BM_CommitModifiedRowsWithProgress", "BM_CommitModifiedRows");
    reporter.PrintRatio("BM_CommitOneRowOnServer", "BM_OneRowUpdateTransactionOnServer");
  });
  embedded.reset();
  onServer.reset();
  FreeGlobalVars();
  return result;
}
