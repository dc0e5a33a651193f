#include "demo/uDemoBalancingTable.h"

#include "amendments/balancing/qt/uOperationButtons.h"
#include "engine/components/uObjectPaths.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uUserInterfaceItf.h"

namespace mv {

namespace {

constexpr const char* kOperationBindings = "Платформа.Поправки.Операции.ПривязкаКСлоям";
constexpr const char* kOperationKinds = "Демо.ПодТипыОпераций";
// Where the interface's pipeline put the operation buttons.
constexpr const char* kButtonsView = "Представление.Элемент[ПанельИнструментов]";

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
  if (!requests->GetData()->Locate("ИД", Variant(kDemoBalancedRequest)))
    throw EBaseException("ShowBalancingTable", "Нет заявки " + std::to_string(kDemoBalancedRequest));
  auto properties = QueryAs<IObjectPropsAccessor>(balancing.Get());
  properties->SetPropValue("Поправка", Variant(ComPtr<IUnknown>(requests)));
  properties->SetPropValue("ОперацииПоСлоям", Variant(ComPtr<IUnknown>(OpenedLayer(manager, kOperationBindings))));
  properties->SetPropValue("ТипБазиса", Variant("0"));
  return balancing;
}

// The operation buttons' click controllers hold the tool bar's view that holds the buttons: taking
// the buttons off as the window closes lets the tool bar, the buttons and the manager they hold go.
// A failure here leaves only memory behind, so it is logged and the window still closes.
void RemoveOperationButtons(IUserInterface& shown, ITruncBalanceManItf& balancing, const Variant& kinds) {
  try {
    auto remove = MakeCom<TParamValues>();
    remove->Set_Value("Представление", GetValueByPath(Variant(ComPtr<IUnknown>(&shown)), kButtonsView));
    remove->Set_Value("ПодТипыОпераций", kinds);
    remove->Set_Value("Кэш", QueryAs<IObjectPropsAccessor>(&balancing)->GetPropValue("Кэш"));
    CreateController(kDeleteOpersButtonsName)->Execute(remove.Get());
  } catch (const std::exception& e) {
    Log::Format(LogLevel::Error, "ShowBalancingTable", "Кнопки операций не сняты: {}", e.what());
  }
}

void ShowBalancingTable(ILayersManager& manager) {
  ComPtr<ITruncBalanceManItf> balancing = OpenDemoRequestBalancing(manager);
  auto given = MakeCom<TParamValues>();
  given->Set_AsItf("Модель", ComPtr<IUnknown>(balancing));
  given->Set_AsItf("ПодТипыОпераций", ComPtr<IUnknown>(OpenedLayer(manager, kOperationKinds)));
  const std::string caption =
      "Таблица балансировки заявки " + balancing->GetCorrection()->GetData()->FieldByName("Номер").AsString();
  auto finish = [&balancing, &given](IUserInterface* shown) {
    if (shown) {
      RemoveOperationButtons(*shown, *balancing, given->Get_Value("ПодТипыОпераций"));
      shown->Finalize();
    }
    QueryAs<IObject>(balancing.Get())->Finalize();
  };
  ComPtr<IUserInterface> table;
  try {
    table = CreateObjectAs<IUserInterface>(kDemoBalancingInterface, given.Get());
    if (!table) throw EBaseException("ShowBalancingTable", std::string("Нет интерфейса ") + kDemoBalancingInterface);
    table->ShowModal(caption);
  } catch (...) {
    finish(table.Get());
    throw;
  }
  finish(table.Get());
}

}  // namespace mv
