/*
 * Two controllers find a field's handbook handler through the shared FieldHandbook, then either
 * release its handbook or put its layer into the parameters, and do nothing more when no handler
 * is found.
 */
#include "controllers/uLayerHandbookHandlerControllers.h"

#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// The handbook handler serving "ИмяПоля" of "Слой"; every handler of the layer is looked at.
ComPtr<ILayerHandbookObject> FieldHandbook(const std::string& sender, IParamValues* params) {
  CheckRequiredParams(sender, params, {"Слой", "ИмяПоля"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  ComPtr<ILayerCustomizer> customizer = layer ? layer->GetCustomizer() : nullptr;
  if (!customizer) return nullptr;
  // A handler of another kind gives an empty pointer, the same answer as a missing customizer, so
  // one test is enough for both callers.
  return QueryAs<ILayerHandbookObject>(LinkedFieldHandlerOf(*customizer, params->Get_AsString("ИмяПоля")).Get());
}

}  // namespace

void TRefreshLayerHBO::Execute(IParamValues* params) {
  if (ComPtr<ILayerHandbookObject> handbook = FieldHandbook(ClassName(), params)) handbook->ReleaseHandbook();
}

void TGetSourceLayerHBO::Execute(IParamValues* params) {
  if (ComPtr<ILayerHandbookObject> handbook = FieldHandbook(ClassName(), params))
    params->Set_Value("СлойИсточник", Variant(handbook->GetHandbookLayer()));
}

}  // namespace mv
