#pragma once
// The balancing manager of request 12 with its operations (operations_fixture.sql): the real
// grouping of the shown operations into the basis, no other amendments applied, and line A of
// "Тест.Базис1" starting from 190 (170 + 20), so that with request 11's 10 its amount before this
// request is 200. Operation 121 (number 0) adds 50 to A; operation 123 (number 1, indexing by
// 10%) names line A without deltas.

#include <unistd.h>

#include <fstream>
#include <string>

#include "amendments/balancing/tests/uBalancingFixture.h"
#include "amendments/balancing/uBasisOperations.h"
#include "platform/zelmar5/db/uFbScript.h"

namespace mv::testing {

// The balancing fixture followed by the operations fixture, as one script in a file of its own.
inline std::string OperationsFixtureScript() {
  // One file per process: test programs run side by side.
  const std::string path = ::testing::TempDir() + "balancing_operations_fixture_" + std::to_string(::getpid()) + ".sql";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const char* part : {MV_BALANCING_FIXTURE, MV_OPERATIONS_FIXTURE}) {
    std::ifstream in(part, std::ios::binary);
    out << in.rdbuf() << "\n";
  }
  out << "UPDATE TB_BASIS1 SET SUM0 = 170 WHERE ID = 1;\n";
  return path;
}

class BasisOperations : public BalancingManager {
 protected:
  BasisOperations() : BalancingManager(OperationsFixtureScript()) {}
  // The same fixture followed by more of its own (`fixturePath` begins with OperationsFixtureScript()).
  explicit BasisOperations(std::string fixturePath) : BalancingManager(std::move(fixturePath)) {}
  void SetUp() override {
    BalancingManager::SetUp();
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kGroupOperationsController, MakeCom<TGroupOperDataToBasisController>());
    registrator->RegisterInstance(kApplyAmendmentsController, MakeController([](IParamValues*) {}));
  }

  // Request 12 read again, with operations as stored.
  void FreshRequest() {
    requests_ = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
    ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int32_t{12})));
  }
  ComPtr<ILayer> Basis(const ComPtr<ITruncBalanceManItf>& manager) {
    return Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  }
  // The manager's operations list on the operation of that "ИД".
  static ComPtr<ILayer> OnOperation(const ComPtr<ITruncBalanceManItf>& manager, int32_t id) {
    ComPtr<ILayer> list = manager->GetOpersList();
    EXPECT_TRUE(list->GetData()->Locate("ИД", Variant(id))) << id;
    return list;
  }
  // The current operation's data rows as "key:S/S1/S2 " in storage order.
  static std::string OperationRows(ILayer& list) {
    TStaticSet& data = *list.GetDetail("ОписаниеОперации", false, false)->GetData();
    std::string out;
    for (data.First(); !data.Eof(); data.Next())
      out += data.FieldByName("КБК").AsString() + ":" + data.FieldByName("Сумма").AsString() + "/" +
             data.FieldByName("Сумма1").AsString() + "/" + data.FieldByName("Сумма2").AsString() + " ";
    return out;
  }
  // Runs the controller registered under `name` with the manager, the list and the basis as the
  // computed operations take them, plus `more`.
  void RunOperation(const char* name, const ComPtr<ITruncBalanceManItf>& manager, const ComPtr<ILayer>& list,
                    std::initializer_list<std::pair<const char*, Variant>> more = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager));
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
    params->Set_AsItf("Таблица", ComPtr<IUnknown>(manager->GetCurrentBasis()));
    for (const auto& [key, value] : more) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
  }
  // Replaces the current operation's properties by these name/value rows.
  static void SetProperties(ILayer& list, std::initializer_list<std::pair<const char*, const char*>> rows) {
    TStaticSet& properties = *list.GetDetail("Свойства", false, false)->GetData();
    properties.First();
    while (!properties.Eof()) properties.Delete();
    for (const auto& [name, value] : rows) {
      properties.Append();
      properties.FieldByName("Имя").SetAsString(name);
      properties.FieldByName("Значение").SetAsString(value);
      properties.Post();
    }
  }
};

}  // namespace mv::testing
