/*
 * Finds the layer behind an object and shows its rows in a modal window, within a batch of changes
 * if the object supports one.
 */
#include "devtools/qt/uShowObjectData.h"

#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uLayerAutomationItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv::devtools {

namespace {

// Null when neither route leads to a layer; ShowData turns that into false.
ComPtr<ILayer> LayerOf(IUnknown* object) {
  if (auto layer = QueryAs<ILayer>(object)) return layer;
  auto face = QueryAs<ILayerImplementator>(object);
  if (!face) return {};
  return QueryAs<ILayer>(face->GetNativeLayer().IfUnknown());
}

}  // namespace

bool ShowData(IUnknown* object) {
  ComPtr<ILayer> layer = LayerOf(object);
  if (!layer) return false;
  auto window = CreateObjectAs<ILayerResultView>(kLayerResultViewName);
  if (!window) return false;
  window->ShowModal("Данные слоя \"" + layer->GetDescription()->Get_Alias() + "\"", layer.Get(), false);
  return true;
}

bool ShowObjectData(IUnknown* object) {
  auto automation = QueryAs<ILayerAutomation>(object);
  if (!automation) return ShowData(object);
  const Variant face = automation->BeginExternalChanges();
  // A raw pointer that may point into the face, so the variant must outlive the display.
  IUnknown* shown = face.IfUnknown() ? face.IfUnknown() : object;
  bool hadData = false;
  try {
    hadData = ShowData(shown);
  } catch (...) {
    // Begin and End must pair on both paths, hence the second call here.
    automation->EndExternalChanges();
    throw;
  }
  automation->EndExternalChanges();
  return hadData;
}

}  // namespace mv::devtools
