#pragma once
// The throw-away workplace the balancing benchmarks share: a database with the balancing
// fixture scripts run, basis tables filled with generated lines, the host project with its test
// user, the layers manager, request 12 current in the requests layer and the operation
// descriptions open. The amendments metadata's apply controllers do nothing here.
//
// Call FillLines and Execute before Start (the host project keeps its attachment open).

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostSchema.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::bench {

class TBalancingBenchDatabase {
 public:
  explicit TBalancingBenchDatabase(std::initializer_list<const char*> fixtures) {
    EnsureHostSchema(db.Connection());
    for (const char* path : fixtures) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      RunSqlScript(db.Connection(), text.str());
    }
  }

  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db.Settings())->Execute(sql, {}); }

  // SELECT `columns` over n = 1 … `count` (at most 1,000,000), for an INSERT … SELECT.
  static std::string OverLines(const std::string& columns, int count) {
    return " with recursive r (n) as (select 0 from rdb$database union all select n + 1 from r where n < 999), "
           "m (n) as (select a.n * 1000 + b.n + 1 from r a cross join r b) select " +
           columns + " from m where n <= " + std::to_string(count);
  }

  // Replaces the rows of basis table `table` (of layer `layerRef`) by `count` lines: code 'L<n>',
  // account '0101', the three sums n, 2n and 3n.
  void FillLines(const char* table, int layerRef, int count) {
    Execute(std::string("delete from ") + table);
    Execute(std::string("insert into ") + table + " (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef)" +
            OverLines("n, 'L' || n, '0101', n, 2 * n, 3 * n, " + std::to_string(layerRef), count));
  }

  void Start() {
    project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kApplyAmendmentsController, mv::testing::MakeController([](IParamValues*) {}));
    registrator->RegisterInstance(kApplyRequestsController, mv::testing::MakeController([](IParamValues*) {}));
    requests = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
    requests->GetData()->Locate("ИД", Variant(int32_t{12}));
    descriptions = Opened("Тест.ОперацииПоСлоям");
  }

  ComPtr<ILayer> Opened(const char* alias) {
    ComPtr<ILayer> layer = manager->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }

  // A balancing manager of request 12 over the descriptions, on basis type `basisType`.
  ComPtr<ITruncBalanceManItf> Manager(const char* basisType) {
    ComPtr<ITruncBalanceManItf> made = CreateObjectAs<ITruncBalanceManItf>(kTruncBalanceManFactoryName);
    auto props = QueryAs<IObjectPropsAccessor>(made.Get());
    props->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests)));
    props->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(descriptions)));
    props->SetPropValue("ТипБазиса", Variant(basisType));
    return made;
  }

  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  ComPtr<ILayer> requests, descriptions;
};

}  // namespace mv::bench
