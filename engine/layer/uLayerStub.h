#pragma once
// TLayerStub: the weak handle on a layer that the entity managers and layer caches keep for open
// layers. The layer makes its stub once and lets it go when it is destroyed; a holder that
// outlives the layer finds the stub finalized and its layer empty.
// Threads: the layer's thread.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLayerStub : public ComImplements<TBaseObject, ILayerStub> {
 public:
  explicit TLayerStub(ILayer* layer) : layer_(layer) {}

  ComPtr<ILayer> GetStubLayer() override { return ComPtr<ILayer>(layer_); }
  bool Finalized() override { return layer_ == nullptr; }
  // Forgets the layer; its destructor calls it.
  void Finalize() override;
  std::string ToString() override;

 private:
  ILayer* layer_;  // plain reference: the layer owns the stub
};

}  // namespace mv
