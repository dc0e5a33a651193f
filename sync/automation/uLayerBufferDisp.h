#pragma once
// TLayerBufferDisp: the automation face of a layer buffer (sync/uLayerBuffer.h),
// `Layers_TLB.ILayerBuffer` as the type library's table declares it, and the engine side
// `ILayerBufferInternal` (the merge into a layer, the buffer's dataset). It owns its buffer.
//
// Every member answers a failure as the failed result of the call carrying the buffer's message;
// nothing leaves dispatch as a C++ exception. `Data` is one dataset adapter, made on first use
// and kept; it refers to the buffer's dataset by its object handle, so a script that keeps it
// after the buffer is gone gets an error instead of a freed dataset. `SystemFields` and
// `UpdatableFields` are live views of the buffer's lists.
//
// Threads: the caller's (the layer's) thread.

#include "com/automation/uAutomationObject.h"
#include "engine/layer/uLayerBufferItf.h"
#include "sync/uLayerBuffer.h"

namespace mv {

class TLayerBufferDisp : public ComImplements<TAutomationObject<TLayerBufferDisp>, ILayerBufferInternal, ILayerBufferObject> {
 public:
  TLayerBufferDisp(ILayer& layer, int32_t mode);

  static const TAutomationTable<TLayerBufferDisp>& AutomationMembers();

  // ILayerBufferInternal
  void GroupFromBuffer(ILayer* target, int32_t flags) override;
  TStaticSet& GetDataSet() override { return buffer_.DataSet(); }
  // ILayerBufferObject
  TLayerBuffer& Buffer() override { return buffer_; }

 private:
  ComPtr<IDispatch> Data();
  bool CreateRecord(const Variant& fieldValues, int32_t alwaysCreate);
  Variant CheckForDuplicates(int32_t action, const Variant& mapping);

  TLayerBuffer buffer_;
  ComPtr<IDispatch> data_;
  ComPtr<IDispatch> systemFields_;
  ComPtr<IDispatch> updatableFields_;
};

}  // namespace mv
