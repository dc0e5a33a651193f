/*
 * Stamps the context's data version on the layer's rows, one edit and post per row, and leaves
 * them alone when stamping is switched off or no version is set.
 */
#include "workflow/versions/uSetVersionController.h"

#include "controllers/uLayerHelpers.h"
#include "engine/layer/uLayerItf.h"
#include "platform/com/uHResult.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/versions/uLayerDataVersion.h"

namespace mv {

void TSetVersionController::Execute(IParamValues* params) {
  auto layer = params->Get_Value("Layer").AsInterface<ILayer>();
  if (!layer) CheckHResult(E_NOINTERFACE);
  ComPtr<IVariables> context = layer->GetContextParams();
  // TMultiVersionsCalcController sets this for the group without an assembly, whose rows may carry
  // different versions that one stamp would overwrite.
  if (ParamHasValue(context.Get(), kDontStampVersionParam)) return;
  const std::optional<int32_t> version = VersionParam(context.Get(), kDataVersionParam);
  if (!version) return;
  TStaticSet& data = *layer->GetData();
  for (data.First(); !data.Eof(); data.Next()) {
    data.Edit();
    data.FieldByName(kLayerVersionField).SetAsInteger(*version);
    data.Post();
  }
}

}  // namespace mv
