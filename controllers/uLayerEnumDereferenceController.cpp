/*
 * Chooses between handing out the layer's own data and building a copy with names in place of
 * enumeration values, so the copying cost falls only on layers that have enumeration fields.
 */
#include "controllers/uLayerEnumDereferenceController.h"

#include <memory>

#include "controllers/uControllerParams.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerEnumNames.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

void TLayerEnumDereferenceController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params, "Слой");
  if (!HasEnumFields(*layer->GetData(), *layer->GetDescription()->Fields())) {
    params->Set_Value("Результат", Variant(layer->GetLayerData()));
    return;
  }
  auto named = std::make_unique<TStaticSet>();
  // CalcEnums fills the new set, which the adapter then takes over; until that move the unique
  // pointer frees it if the calculation raises.
  layer->CalcEnums(named.get());
  params->Set_Value("Результат", Variant(GetOwningDataSetAdapter(GetProjectServer().Get(), std::move(named))));
}

}  // namespace mv
