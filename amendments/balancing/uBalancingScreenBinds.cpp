/*
 * Connects the operation list, operation data and basis of the balancing screen through an objects
 * bind, and serves related events: announcing the current operation, breaking a connection after a
 * deletion and choosing a row's side picture. Controllers take their objects from named parameters
 * and keep no state between calls. Those that connect put the objects into the bind first and call
 * Connect last; when a condition for connecting fails they return before touching the bind.
 */
#include "amendments/balancing/uBalancingScreenBinds.h"

#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// The same detail name is asked of the model in TConnectViewToOperData and of the operation list
// in TConnectBasisToOperData.
constexpr const char* kOperationDataDetail = "ОписаниеОперации";
constexpr const char* kBreakConnectionName = "Платформа.Компоненты.Соединения.РазорватьСоединение";

// Callers use the result without a null test and rely on SupportsOrRaise to reject a value without
// the interface.
ComPtr<IObjectsBind> BindParam(IParamValues* params, const char* name = "Связь") {
  return SupportsOrRaise<IObjectsBind>(params->Get_AsItf(name).Get(), "IObjectsBind");
}

ComPtr<IObject> ObjectParam(IParamValues* params, std::string_view name) {
  return SupportsOrRaise<IObject>(params->Get_AsItf(name).Get(), "IObject");
}

bool HasRecords(ILayer& layer) { return !layer.GetData()->IsEmpty(); }

}  // namespace

// Scans the rows by moving the layer's own cursor, which the guard puts back on the early return
// too. The alias is compared exactly, the first match wins, and "" means that no row describes the
// layer.
std::string FindDescriptionLayer(ILayer& descriptions, const std::string& alias) {
  TStaticSet& data = *descriptions.GetData();
  TPositionGuard position(data, true);
  for (data.First(); !data.Eof(); data.Next())
    if (data.FieldByName("АлиасСлоя").AsString() == alias) return data.FieldByName("СлойОписания").AsString();
  return "";
}

// The checks are ordered: a row that came wholly from the lower basis gets picture 1 even if it
// would also pass as inserted by an operation. No value means that the row needs no picture.
std::optional<std::pair<int32_t, std::string>> SidePictureOfBasisRow(const TStaticSet& data) {
  if (data.IsEmpty()) return std::nullopt;
  const TField* fromNext = data.FindField("CntRecFromNextBasis");
  const TField* count = data.FindField("Count");
  // A null Count is read as 0, while a null CntRecFromNextBasis rules the case out. With 2 of 2
  // records from below the picture is 1; with 1 of 3 the row goes on to the next check.
  const bool fromBelow =
      fromNext && count && !fromNext->IsNull() && fromNext->AsInteger() >= (count->IsNull() ? 0 : count->AsInteger());
  if (fromBelow) return std::make_pair(1, std::string("Запись вставлена из нижнего базиса"));
  const TField* id = data.FindField("ID");
  const TField* inserted = data.FindField("ЗаписьВставлена");
  // A row without an ID, or whose layer lacks that field, counts as inserted; a row with an ID
  // needs the flag set to exactly 1.
  if (!id || id->IsNull() || (inserted && !inserted->IsNull() && inserted->AsInteger() == 1))
    return std::make_pair(0, std::string("Запись вставлена операцией"));
  return std::nullopt;
}

void TConnectOpersListToDataOpers::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectOpersListToDataName, params,
                      {"Связь", "СвязьДанныеОперации", "СписокОпераций", "ПредставлениеДанныеОпераций", "Базис",
                       "СвязьДанныеОперацийСБазисом", "Операции", "Поправка"});
  ComPtr<IObjectsBind> bind = BindParam(params);
  for (const char* name : {"СвязьДанныеОперации", "СписокОпераций", "ПредставлениеДанныеОпераций", "Базис",
                           "СвязьДанныеОперацийСБазисом", "Операции", "Поправка"})
    bind->Set_Obj(name, ObjectParam(params, name));
  // The manager is optional: an absent or empty value is skipped here, because ObjectParam demands
  // an object.
  if (params->HasValue("МенеджерТаблицы") && !params->Get_Value("МенеджерТаблицы").IsNullOrEmpty())
    bind->Set_Obj("МенеджерТаблицы", ObjectParam(params, "МенеджерТаблицы"));
  bind->Connect();
}

void TSetLinkActiveFldSumsController::Execute(IParamValues* params) {
  CheckRequiredParams(kSetLinkActiveSumsName, params, {"Базис", "ПоляСумм"});
}

// Fires the list's cursor move event without moving the cursor itself, so that the listeners
// handle the current operation.
void TInsertOpersController::Execute(IParamValues* params) {
  ComPtr<ILayer> list = RequiredLayerParam(kInsertOpersName, params);
  TStaticSet& data = *list->GetData();
  // Read before the event, since afterwards the cursor may stand on another row.
  const Variant number = data.FieldByName("НомерОперации").Value();
  // Whatever the listeners of the move do, the list comes back to the operation it stood on.
  try {
    auto event = MakeCom<TParamValues>();
    event->Set_AsItf("Слой", ComPtr<IUnknown>(list));
    list->Get_ConnectionPoints()->FireEvent("СмещениеКурсора", event.Get());
  } catch (...) {
    // The row is restored before the exception goes on, so the caller finds the list in place
    // after a failure as well.
    data.Locate("НомерОперации", number);
    throw;
  }
  data.Locate("НомерОперации", number);
}

void TConnectViewToOperData::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectViewToOperDataName, params, {"Представление", "Модель", "Связь", "СписокОпераций"});
  ComPtr<ILayer> list = RequiredLayerParam(kConnectViewToOperDataName, params, "СписокОпераций");
  // With no operations there is nothing to show, and the bind keeps what it had. The parameter
  // check above has already run, so a missing parameter is reported even for an empty list.
  if (!HasRecords(*list)) return;
  ComPtr<ILayer> model = RequiredLayerParam(kConnectViewToOperDataName, params, "Модель");
  ComPtr<IObjectsBind> bind = BindParam(params);
  bind->Set_Obj("Представление", ObjectParam(params, "Представление"));
  bind->Set_Obj("Модель", ComPtr<IObject>(model->GetDetail(kOperationDataDetail, false, false)));
  bind->Connect();
}

// Connects the basis only to the data of an operation described for it. "Модель" is merely tested
// for records; the object bound under that name is the list's operation data detail.
void TConnectBasisToOperData::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectBasisToOperDataName, params,
                      {"Представление", "Модель", "Связь", "СписокОпераций", "МенеджерТаблицы"});
  ComPtr<ILayer> model = RequiredLayerParam(kConnectBasisToOperDataName, params, "Модель");
  ComPtr<ILayer> list = RequiredLayerParam(kConnectBasisToOperDataName, params, "СписокОпераций");
  if (!HasRecords(*model) || !HasRecords(*list)) return;
  ComPtr<ILayer> basis = RequiredLayerParam(kConnectBasisToOperDataName, params, "Представление");
  auto manager = SupportsOrRaise<ITruncBalanceManItf>(params->Get_AsItf("МенеджерТаблицы").Get(), "ITruncBalanceManItf");
  ComPtr<ILayer> data = list->GetDetail(kOperationDataDetail, false, false);
  ComPtr<ILayer> descriptions = manager->GetOpersForLayers();
  if (!descriptions) return;
  // The table of descriptions maps the basis's alias to a description layer, which must be the one
  // the current detail has. Otherwise the operation belongs to another layer and the bind is left
  // alone.
  if (!SameText(FindDescriptionLayer(*descriptions, AliasOf(*basis)), AliasOf(*data))) return;
  ComPtr<IObjectsBind> bind = BindParam(params);
  bind->Set_Obj("Представление", ComPtr<IObject>(basis));
  bind->Set_Obj("Модель", ComPtr<IObject>(data));
  bind->Connect();
}

void TDisconnectBindByDeleteOper::Execute(IParamValues* params) {
  CheckRequiredParams(kDisconnectByDeleteOperName, params, {"СписокОпераций", "Связь"});
  ComPtr<ILayer> list = RequiredLayerParam(kDisconnectByDeleteOperName, params, "СписокОпераций");
  TStaticSet& data = *list->GetData();
  // The empty test comes first, so the update status is asked only of an existing record. Any
  // status but Deleted leaves the connection standing.
  if (data.IsEmpty() || data.GetUpdateStatus() != UpdateStatus::Deleted) return;
  auto call = MakeCom<TParamValues>();
  // The platform's controller gets a fresh parameter set holding just the bind, not the caller's
  // whole set.
  call->Set_Value("Связь", params->Get_Value("Связь"));
  CreateController(kBreakConnectionName)->Execute(call.Get());
}

void TGetIndexSidePictureForBasis::Execute(IParamValues* params) {
  CheckRequiredParams(kBasisSidePictureName, params, {"КоллекцияКартинок", "Слой"});
  ComPtr<ILayer> basis = RequiredLayerParam(kBasisSidePictureName, params);
  // The answer goes back through the same parameters. For a row without a picture neither is
  // written, so whatever the caller had put in "Индекс" and "Хинт" stays.
  if (auto picture = SidePictureOfBasisRow(*basis->GetData())) {
    params->Set_AsInteger("Индекс", picture->first);
    params->Set_AsString("Хинт", picture->second);
  }
}

}  // namespace mv
