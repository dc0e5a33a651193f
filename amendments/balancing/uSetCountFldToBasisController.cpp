#include "amendments/balancing/uSetCountFldToBasisController.h"

#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {
constexpr const char* kName = "TSetCountFldToBasisController";
}  // namespace

void TSetCountFldToBasisController::Execute(IParamValues* params) {
  CheckRequiredParams(kName, params, {"Слой"});
  TStaticSet& data = *RequiredLayerParam(kName, params, "Слой")->GetData();
  // The counter is read-only to the user; it is set on the record itself, as pumped values are.
  data.SectorByName("Count").SetInteger(data.ActiveBuffer(), 1);
}

void PumpCountedRows(ILayer& layer, TStaticSet& rows) {
  auto counter = MakeCom<TSetCountFldToBasisController>();
  layer.ConnectController(LayerEvent::RecordPumped, counter);
  struct Disconnect {
    ILayer& layer;
    IController* counter;
    ~Disconnect() { layer.DisconnectController(LayerEvent::RecordPumped, counter); }
  } disconnect{layer, counter.Get()};
  layer.GetData()->PumpData(rows, UpdateStatus::Unmodified);
}

}  // namespace mv
