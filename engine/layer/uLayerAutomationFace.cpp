#include "engine/layer/uLayerAutomationFace.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uDispatch.h"

namespace mv {

Variant MakeLayerAutomationFace(ILayer& layer, IUnknown* project) {
  void* layersMan = nullptr;
  if (!project || Failed(project->QueryInterface(kILayersManIID, &layersMan)) || !layersMan)
    throw EBaseException("TLayer", "TLayer.GetImplementator: Не могу получить интерфейс ILayersMan", "GetImplementator");
  // A dispatch interface's ID answers the IDispatch pointer.
  auto dispatch = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(layersMan));
  std::vector<Variant> args{Variant(ComPtr<ILayer>(&layer))};
  return dispatch->Invoke("CreateNewAdapter", DispatchKind::Method, args);
}

}  // namespace mv
