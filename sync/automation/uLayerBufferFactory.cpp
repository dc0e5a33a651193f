/*
 * Makes automation buffers for layers and passes on the grouping of a layer's own rows, refusing a
 * null layer in both cases before it is dereferenced.
 */
#include "sync/automation/uLayerBufferFactory.h"

#include "engine/layer/uLayerBufferItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uObjectFactory.h"
#include "sync/automation/uLayerBufferDisp.h"

namespace mv {

namespace {

class TLayerBufferFactory : public ComImplements<TBaseObject, ILayerBufferFactory> {
 public:
  // copyData is handed on unchanged as the mode of the new buffer.
  ComPtr<IDispatch> CreateBuffer(ILayer* layer, int32_t copyData) override {
    if (!layer) throw EIllegalArgumentException("TLayerBuffer", "Не задан слой", "CreateBuffer");
    // The cast picks the IDispatch side of an object that implements several interfaces.
    return ComPtr<IDispatch>(static_cast<IDispatch*>(MakeCom<TLayerBufferDisp>(*layer, copyData).Get()));
  }
  void GroupDataInternal(IDispatch* layer, const std::string& mapping) override {
    if (!layer) throw EIllegalArgumentException("TLayerBuffer", "Не задан слой", "GroupDataInternal");
    LayerGroupDataInternal(*layer, mapping);
  }
};

}  // namespace

void RegisterLayerBufferFactory() {
  // One instance serves all callers, which works because the class keeps no state.
  ObjectFactory()->RegisterObject(kLayerBufferFactoryName, ComPtr<ILayerBufferFactory>(MakeCom<TLayerBufferFactory>()));
}

}  // namespace mv
