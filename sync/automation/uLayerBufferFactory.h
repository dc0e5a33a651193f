#pragma once
// The object factory's "TLayerBuffer" (kLayerBufferFactoryName, engine/layer/uLayerBufferItf.h):
// the layer buffers that the layer's automation face and the group-and-save controller make, and
// the collapse of an automation layer's own rows through one. Registered with the
// synchronization manager.
//
// Threads: the caller's. Errors: what the buffer raises (sync/uLayerBuffer.h).

namespace mv {

void RegisterLayerBufferFactory();

}  // namespace mv
