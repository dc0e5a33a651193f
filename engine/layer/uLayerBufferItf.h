#pragma once
// The layer buffer as the layer's automation face uses it: a copy of a layer's rows keyed by the
// layer's key fields, which callers fill, group and merge back into a layer. The exchange
// subsystem serves it through the object factory under kLayerBufferFactoryName (registered with
// the synchronization manager); without it the members that need a buffer raise the factory's
// "not supported" error.
//
// Threads: the layer's thread. Errors: exceptions of the EBaseException family.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/com/uDispatch.h"

namespace mv {

inline constexpr const char* kLayerBufferFactoryName = "TLayerBuffer";

// The buffer's own side, answered by the automation object of a buffer.
struct ILayerBufferInternal : virtual IUnknown {
  MV_INTERFACE("{AF53502C-F5A8-4D61-B65D-6F66A4DC9268}", IUnknown);
  // Merges the buffer's rows into `target` by the mode bits.
  virtual void GroupFromBuffer(ILayer* target, int32_t mode) = 0;
  // The buffer's own rows (not a copy); they live as long as the buffer.
  virtual TStaticSet& GetDataSet() = 0;
};

struct ILayerBufferFactory : virtual IUnknown {
  MV_INTERFACE("{2891737E-121F-4B87-9451-69503BFCAEBA}", IUnknown);
  // A new buffer (its `ILayerBuffer` automation object) over `layer`; `copyData` says which of
  // the layer's rows it takes at once.
  virtual ComPtr<IDispatch> CreateBuffer(ILayer* layer, int32_t copyData) = 0;
  // Groups the own rows of the automation layer `layer` through a buffer by the rule text.
  virtual void GroupDataInternal(IDispatch* layer, const std::string& mapping) = 0;
};

}  // namespace mv
