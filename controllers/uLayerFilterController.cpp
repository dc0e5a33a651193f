#include "controllers/uLayerFilterController.h"

#include "engine/fields/uLayerCalculateController.h"
#include "engine/layer/uLayer.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerFilterController";

// Clears the rows as read that fail the restriction; the view comes back as it was. A pending
// change (a row the user added or changed) is never dropped here: it stays for the save, whose
// checks accept or refuse it with a message.
void ClearFailingRows(TStaticSet& data, const std::string& restriction) {
  TViewGuard view(data);
  data.SetFilter("not (" + restriction + ")");
  data.SetFiltered(true);
  data.SetUpdateRecordTypes(UpdateKinds::Unmodified);
  data.Clear();
}

}  // namespace

void TLayerFilterController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Layer");
  TStaticSet& data = LayerStaticSet(kSender, *layer);
  if (data.IsEmpty()) return;
  ComPtr<IVariables> context = layer->GetContextParams();
  if (context->Has("$Filter.ОтключитьПостФильтрацию")) return;
  ComPtr<IDocCondition> restriction =
      FireRestrictionEvent(*layer, "ПолучениеОграниченийДляСлоя", context.Get(), false);
  if (!restriction) return;
  const bool clean = !params->HasValue("НеОчищать") || !params->Get_Value("НеОчищать").AsBoolOr(false);
  const std::string text = restriction->Text();
  params->Set_AsString("Фильтр", text);
  if (clean && !Trim(text).empty()) ClearFailingRows(data, text);
}

}  // namespace mv
