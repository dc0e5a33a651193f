#include "controllers/uLayerFixedLineControllers.h"

#include "controllers/uInitLayerRecordController.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

ComPtr<ILayer> RequiredLayer(const std::string& sender, IParamValues* params) {
  CheckRequiredParams(sender, params, {"Слой"});
  return params->Get_Value("Слой").AsInterface<ILayer>();
}

// A line that exists in the database has a positive ID.
bool IsStoredLine(TStaticSet& data) {
  TField* id = data.FindField("ID");
  return id && !id->IsNull() && id->AsInteger() > 0;
}

}  // namespace

void TLayerFixedLineLayerAfterPostController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayer(ClassName(), params);
  if (!layer) return;
  TStaticSet* data = layer->GetData();
  if (!data)
    throw EBaseException({}, "TLayerFixedLineLayerAfterPostController.Perform: в Layer.Data требуется TStaticSet");
  if (data->GetUpdateStatus() != UpdateStatus::Modified || layer->IsCalculatedLayer() || IsStoredLine(*data)) return;
  // The line was shown but never stored: the database must get it as a new record.
  // The ID goes straight into the record: posting it again would run the post handlers twice.
  data->SetUpdateStatus(UpdateStatus::Inserted);
  data->SectorByName("ID").SetInteger(data->CurrentRecord(), layer->GetCustomizer()->GetGenValue("G_Shared", 1));
  layer->RekeyNewRecordDetails();
  auto event = MakeCom<TParamValues>();
  event->Set_Value("Слой", Variant(layer));
  layer->Get_ConnectionPoints()->FireEvent("НоваяЗапись", event.Get());
}

void TLayerFixedLineCanInsertController::Execute(IParamValues* params) {
  RequiredLayer(ClassName(), params);
  params->Set_Value("ВставкаРазрешена", Variant(false));
}

void TLayerFixedLineCanDeleteController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayer(ClassName(), params);
  // A bare line carries no ID or the calculation's temporary one, never a stored one.
  params->Set_Value("УдалениеРазрешено", Variant(layer && layer->GetData() && IsStoredLine(*layer->GetData())));
}

void ConnectFixedLineControllers(ILayer& prototype) {
  prototype.ConnectController("ПослеПринятияИзменений", MakeCom<TLayerFixedLineLayerAfterPostController>());
  prototype.ConnectController("НоваяЗапись", MakeCom<TInitLayerRecordController>());
  prototype.ConnectController("МожноВставить", MakeCom<TLayerFixedLineCanInsertController>());
  prototype.ConnectController("МожноУдалить", MakeCom<TLayerFixedLineCanDeleteController>());
}

}  // namespace mv
