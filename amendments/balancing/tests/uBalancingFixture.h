#pragma once
// The balancing table over "Тест.Базис1" and "Тест.Базис2" (balancing_fixture.sql) as its tests
// open it: the bases cursor by basis type, and the manager over request 12 with the amendments
// metadata's controllers standing in as fixtures (applying amendments adds 1000 to "Сумма" of
// every row; applying requests answers their rows of "Тест.ИзмененияЗаявок"; the operations'
// grouping puts 5 into "СуммаUpd" of line A).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "engine/manager/tests/uHostedLayersDatabase.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

namespace mv::testing {

class BalancingDatabase : public HostedLayersDatabase {
 protected:
  BalancingDatabase() : HostedLayersDatabase(MV_BALANCING_FIXTURE) {}
  // A database made from another script than the balancing fixture alone.
  explicit BalancingDatabase(std::string fixturePath) : HostedLayersDatabase(std::move(fixturePath)) {}

  ComPtr<ILayer> Opened(const char* alias) {
    auto layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
  ComPtr<IBasisesCursor> Cursor(int32_t basisType) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ТипБазиса", Variant(basisType));
    return CreateObjectAs<IBasisesCursor>(kBasisesCursorFactoryName, params.Get());
  }
  static std::string AliasOf(const Variant& layer) {
    auto basis = layer.AsInterface<ILayer>();
    return basis ? basis->GetDescription()->Get_Alias() : std::string("-");
  }
  static std::string AliasOf(const ComPtr<ILayer>& layer) {
    return layer ? layer->GetDescription()->Get_Alias() : std::string("-");
  }
};

class BalancingManager : public BalancingDatabase {
 protected:
  BalancingManager() = default;
  explicit BalancingManager(std::string fixturePath) : BalancingDatabase(std::move(fixturePath)) {}
  void SetUp() override {
    BalancingDatabase::SetUp();
    auto registrator = ControllersFactory()->Registrator();
    registrator->RegisterInstance(kApplyAmendmentsController, MakeController([this](IParamValues* p) {
                                    applied_.push_back(p->Get_AsString("Документ.ИД") + ":" + p->Get_AsString("Поправки.Список"));
                                    p->Get_AsItf("Слой").As<ILayer>()->GetData()->GroupData(nullptr, "Сумма=Сумма+1000");
                                  }));
    registrator->RegisterInstance(kApplyRequestsController, MakeController([this](IParamValues* p) {
                                    const std::string list = p->Get_AsString("Заявки.Список");
                                    requested_.push_back(list + "@" + p->Get_AsString("Слой.Алиас"));
                                    auto changes = Opened("Тест.ИзмененияЗаявок");
                                    std::string filter;
                                    for (const std::string& id : SplitText(list, ','))
                                      filter += (filter.empty() ? "" : " or ") + std::string("ЗаявкаИД = ") + id;
                                    changes->GetData()->SetFilter(filter);
                                    changes->GetData()->SetFiltered(true);
                                    p->Set_AsItf("Слой", ComPtr<IUnknown>(changes));
                                  }));
    registrator->RegisterInstance(kGroupOperationsController, MakeController([](IParamValues* p) {
                                    auto model = p->Get_AsItf("Модель").As<ITruncBalanceManItf>();
                                    TStaticSet& basis = *model->GetCurrentBasis()->GetData();
                                    if (!basis.Locate("КБК", Variant("A"))) return;
                                    basis.Edit();
                                    basis.FieldByName("СуммаUpd").SetAsFloat(5);
                                    basis.Post();
                                  }));
    requests_ = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
    ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int32_t{12})));
    descriptions_ = Opened("Тест.ОперацииПоСлоям");
  }
  // A manager and its basis layers hold each other: the window that made one finalizes it as it
  // closes, and so does the fixture for the managers it made.
  void TearDown() override {
    for (const auto& manager : made_) QueryAs<IObject>(manager.Get())->Finalize();
    made_.clear();
    BalancingDatabase::TearDown();
  }
  // A manager of request 12 as the balancing window sets it up, with its switches written
  // before the basis type.
  ComPtr<ITruncBalanceManItf> Manager(std::initializer_list<std::pair<const char*, Variant>> switches = {},
                                      const char* basisType = "0") {
    ComPtr<ITruncBalanceManItf> made = CreateObjectAs<ITruncBalanceManItf>(kTruncBalanceManFactoryName);
    auto props = QueryAs<IObjectPropsAccessor>(made.Get());
    props->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests_)));
    props->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(descriptions_)));
    for (const auto& [name, value] : switches) props->SetPropValue(name, value);
    props->SetPropValue("ТипБазиса", Variant(basisType));
    made_.push_back(made);
    return made;
  }
  static Variant Prop(const ComPtr<ITruncBalanceManItf>& manager, const char* name) {
    return QueryAs<IObjectPropsAccessor>(manager.Get())->GetPropValue(name);
  }
  static std::string Cell(ILayer& basis, const char* line, const std::string& field) {
    TStaticSet& data = *basis.GetData();
    EXPECT_TRUE(data.Locate("КБК", Variant(line))) << line;
    return data.FieldByName(field).AsString();
  }

  ComPtr<ILayer> requests_, descriptions_;
  std::vector<std::string> applied_, requested_;

 private:
  std::vector<ComPtr<ITruncBalanceManItf>> made_;
};

}  // namespace mv::testing
