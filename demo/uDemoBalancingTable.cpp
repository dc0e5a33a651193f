/*
 * Builds a balancing manager for one demo request and shows it in a modal window.
 * OpenDemoRequestBalancing creates the manager and hands it the request and binding layers;
 * ShowBalancingTable passes that manager to the window as its model, next to the layer of
 * operation kinds. The caller of OpenDemoRequestBalancing gets a manager still to be finalized,
 * which ShowBalancingTable does itself.
 */
#include "demo/uDemoBalancingTable.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uUserInterfaceItf.h"

namespace mv {

namespace {

constexpr const char* kOperationBindings = "Платформа.Поправки.Операции.ПривязкаКСлоям";
constexpr const char* kOperationKinds = "Демо.ПодТипыОпераций";

ComPtr<ILayer> OpenedLayer(ILayersManager& manager, const char* alias) {
  ComPtr<ILayer> layer = manager.CreateLayer(Variant(alias));
  layer->Open(nullptr, true);
  return layer;
}

}  // namespace

ComPtr<ITruncBalanceManItf> OpenDemoRequestBalancing(ILayersManager& manager) {
  ComPtr<ITruncBalanceManItf> balancing = CreateObjectAs<ITruncBalanceManItf>(kTruncBalanceManFactoryName);
  if (!balancing) throw EClassNotSupported(kTruncBalanceManFactoryName);
  ComPtr<ILayer> requests = OpenedLayer(manager, kRequestsAlias);
  // Locate also moves the layer's cursor to the request, so it must come before the layer is
  // handed over as "Поправка"; a missing request stops here with an exception.
  if (!requests->GetData()->Locate("ИД", Variant(kDemoBalancedRequest)))
    throw EBaseException("ShowBalancingTable", "Нет заявки " + std::to_string(kDemoBalancedRequest));
  auto properties = QueryAs<IObjectPropsAccessor>(balancing.Get());
  properties->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests)));
  properties->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(OpenedLayer(manager, kOperationBindings))));
  properties->SetPropValue("ТипБазиса", Variant("0"));
  return balancing;
}

void ShowBalancingTable(ILayersManager& manager) {
  ComPtr<ITruncBalanceManItf> balancing = OpenDemoRequestBalancing(manager);
  auto given = MakeCom<TParamValues>();
  given->Set_AsItf("Модель", ComPtr<IUnknown>(balancing));
  given->Set_AsItf("ПодТипыОпераций", ComPtr<IUnknown>(OpenedLayer(manager, kOperationKinds)));
  const std::string caption =
      "Таблица балансировки заявки " + balancing->GetCorrection()->GetData()->FieldByName("Номер").AsString();
  // Finalizes the window before the manager it was given as its model. The window pointer is null
  // when its creation failed, and then just the manager is finalized.
  auto finish = [&balancing](IUserInterface* shown) {
    if (shown) shown->Finalize();
    QueryAs<IObject>(balancing.Get())->Finalize();
  };
  ComPtr<IUserInterface> table;
  try {
    table = CreateObjectAs<IUserInterface>(kDemoBalancingInterface, given.Get());
    if (!table) throw EBaseException("ShowBalancingTable", std::string("Нет интерфейса ") + kDemoBalancingInterface);
    table->ShowModal(caption);
  } catch (...) {
    // The same clean-up as on the normal path, after which the error goes on to the caller.
    finish(table.Get());
    throw;
  }
  finish(table.Get());
}

}  // namespace mv
