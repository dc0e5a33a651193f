// Speed of a metadata lookup by name through an entity manager's layer cache: the entity list
// of a metadata layer of 10,000 rows asked for by its name and searched for one "Имя", with the
// copy already kept (warm) and after the cache was emptied (cold: the layer is read again).
// Both beside a direct Locate on a dataset holding the same rows; the cold one also beside what it
// must cost, one read of the layer: the SELECT the layer runs, its rows fetched through the
// database's client interface (the layer's description is read once per layers manager, not per
// copy). Prints the ratios at the end.
//
//   build/bin/bench_layer_cache [--benchmark_filter=...]

#include <benchmark/benchmark.h>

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
constexpr const char* kLayer = "Платформа.Тест.Справочник";

constexpr const char* kFixture = R"(
CREATE TABLE META_ITEMS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100), KIND INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Справочник', 'META_ITEMS', 'Платформа.Тест.Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ИД', 'ITEM_ID', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (22, 2, 'Имя', 'NAME', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (23, 2, 'Вид', 'KIND', 1, 2, 0);
)";

std::string NameOf(int i) { return "Элемент." + std::to_string(i); }

void FillItems(TestDatabase& db) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement insert(transaction, "insert into META_ITEMS values (?, ?, ?, ?)");
  for (int i = 0; i < kRows; ++i) {
    insert.Bind(0, Variant(i + 1));
    insert.Bind(1, Variant(i + 1));
    insert.Bind(2, Variant(NameOf(i)));
    insert.Bind(3, Variant(i % 7));
    insert.Execute(transaction);
  }
  transaction.End();
}

struct Bench {
  TestDatabase db{kFixture};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  TStaticSet plain;  // the same rows, for the baseline

  Bench() {
    FillItems(db);
    THostProjectOptions options;
    options.connection = db.Settings();
    options.login = "bench";
    project = MakeCom<THostProject>(std::move(options));
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    TStaticSet& data = *manager->GetSystemEntityManager()->GetEntityList(kLayer)->GetLayer()->GetData();
    plain.AssignFields(data);
    plain.Open();
    plain.PumpData(data, UpdateStatus::Unmodified);
  }
};

Bench& Shared() {
  static Bench* bench = new Bench();
  return *bench;
}

// The names looked up, spread over the rows.
const std::string& Wanted(int64_t iteration) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kRows; i += 97) all.push_back(NameOf(i));
    return all;
  }();
  return names[static_cast<size_t>(iteration) % names.size()];
}

bool LookUp(ILayersEntityManager& entities, const std::string& name) {
  ComPtr<IUnknown> found;
  return entities.GetEntityList(kLayer)->FindByKeyFields("Имя", Variant(name), IEntity::IID, found);
}

void BM_WarmLookup(benchmark::State& state) {
  ComPtr<ILayersEntityManager> entities = Shared().manager->GetSystemEntityManager();
  int64_t i = 0;
  for (auto _ : state)
    if (!LookUp(*entities, Wanted(i++))) state.SkipWithError("not found");
}
BENCHMARK(BM_WarmLookup)->Unit(benchmark::kMicrosecond);

void BM_ColdLookup(benchmark::State& state) {
  ComPtr<ILayersEntityManager> entities = Shared().manager->GetSystemEntityManager();
  int64_t i = 0;
  for (auto _ : state) {
    entities->InvalidateLayer(kLayer);
    if (!LookUp(*entities, Wanted(i++))) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_ColdLookup)->Unit(benchmark::kMicrosecond);

void BM_LocateBaseline(benchmark::State& state) {
  TStaticSet& plain = Shared().plain;
  int64_t i = 0;
  for (auto _ : state)
    if (!plain.Locate("Имя", Variant(Wanted(i++)), LocateOptions{.caseInsensitive = true})) state.SkipWithError("not found");
}
BENCHMARK(BM_LocateBaseline)->Unit(benchmark::kMicrosecond);

// The SELECT a copy of the layer runs (its fields in the description's order, and "ID").
constexpr const char* kLayerSelect = "select ld.ITEM_ID, ld.NAME, ld.KIND, ld.ID from META_ITEMS ld";

// One read of the layer: a transaction, the SELECT prepared, every row read, all on the client
// interface, the values kept only as a checksum.
class RawLayerRead : public RawStatement {
 public:
  RawLayerRead(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
      : RawStatement(attachment, transaction, kLayerSelect, Message::Output) {}
  int64_t Run(Firebird::ITransaction* transaction) {
    int64_t check = 0;
    FetchAll(transaction, [&] {
      check += Get<int32_t>(0) + static_cast<int64_t>(Text(1).size()) + Get<int32_t>(2) + Get<int32_t>(3);
    });
    return check;
  }
};

void BM_ReadLayerBaseline(benchmark::State& state) {
  TestDatabase& db = Shared().db;
  Firebird::IAttachment* attachment = db.Connection().Attachment();
  RawTransactions transactions(attachment);
  for (auto _ : state) {
    Firebird::ITransaction* transaction = transactions.Start();
    int64_t check = 0;
    {
      RawLayerRead read(attachment, transaction);
      check = read.Run(transaction);
    }
    transactions.Commit(transaction);
    benchmark::DoNotOptimize(check);
  }
}
BENCHMARK(BM_ReadLayerBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_WarmLookup", "BM_LocateBaseline");
    reporter.PrintRatio("BM_ColdLookup", "BM_LocateBaseline");
    reporter.PrintRatio("BM_ColdLookup", "BM_ReadLayerBaseline");
  });
}
