/*
 * Fills a dataset's linked fields by running each of the customizer's linked field handlers over
 * it, optionally dropping cached handbooks first.
 */
#include "controllers/uLayerDereferenceController.h"

#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerDereferenceController";
}  // namespace

void TLayerDereferenceController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam(kSender, params, "Layer");
  TStaticSet& data = LayerStaticSet(kSender, *layer);
  // Returning here also skips the release, so an empty layer leaves the handbooks cached even when
  // a refresh was asked for.
  if (data.IsEmpty()) return;
  ComPtr<IStringKeyMap> handlers = layer->GetCustomizer()->LinkedFieldsList();
  for (ComPtr<IIterator> it = handlers->Values(); it->HasNext();) {
    ComPtr<IUnknown> handler = it->Next();
    // The release must precede the same handler's fill, or the fill would still use the old
    // handbook.
    if (refreshCache_)
      if (auto handbook = QueryAs<ILayerHandbookObject>(handler.Get())) handbook->ReleaseHandbook();
    // Handlers without this interface are passed over.
    if (auto linked = QueryAs<ILinkedFieldHandler>(handler.Get())) linked->FillDataSet(data);
  }
}

}  // namespace mv
