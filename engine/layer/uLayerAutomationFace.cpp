/*
 * Gets a layer's automation adapter by a late-bound call through the project, with one entry
 * tolerating absence and the other raising.
 */
#include "engine/layer/uLayerAutomationFace.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uDispatch.h"

namespace mv {

Variant FindLayerAutomationFace(ILayer& layer, IUnknown* project) {
  void* layersMan = nullptr;
  // A successful query returns a counted reference, which Attach takes over, so the smart pointer
  // releases it once.
  if (!project || Failed(project->QueryInterface(kILayersManIID, &layersMan)) || !layersMan) return {};
  // A dispatch interface's ID answers the IDispatch pointer.
  auto dispatch = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(layersMan));
  std::vector<Variant> args{Variant(ComPtr<ILayer>(&layer))};
  return dispatch->Invoke("CreateNewAdapter", DispatchKind::Method, args);
}

Variant MakeLayerAutomationFace(ILayer& layer, IUnknown* project) {
  Variant face = FindLayerAutomationFace(layer, project);
  // Only emptiness is tested, so an empty result from CreateNewAdapter raises here too.
  if (face.IsEmpty())
    throw EBaseException("TLayer", "TLayer.GetImplementator: Не могу получить интерфейс ILayersMan", "GetImplementator");
  return face;
}

}  // namespace mv
