#pragma once
// TLayerSolveContext: the context of one calculation of a layer (ILayerSolveContext,
// engine/layer/uLayerItf.h). The calculation controller gives a layer a new one before every
// calculation; the solver fills its sources and buffer, the executor its control bookkeeping.
//
// Threads: the calculating thread only.

#include <memory>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLayerSolveContext : public ComImplements<TBaseObject, ILayerSolveContext> {
 public:
  TLayerSolveContext();
  ~TLayerSolveContext() override;

  ComPtr<ILayer> GetSourceLayer(const std::string& name) override;
  void AddSourceLayer(ILayer* layer, const std::string& name) override;
  ComPtr<IInterfaceMap> GetSources() override { return sources_; }
  TStaticSet& GetBuffer() override { return *buffer_; }
  void AddControlledLayer(ILayer* layer) override;
  bool IsControlledLayer(ILayer* layer) override;
  ComPtr<IInterfaceMap> GetControlSources() override { return controlSources_; }
  bool GetConsistAnalizeMode() override { return consistAnalizeMode_; }
  void SetConsistAnalizeMode(bool on) override { consistAnalizeMode_ = on; }
  TStaticSet* GetControlData(bool create) override;
  int32_t NextTempID() override { return --tempIDCounter_; }
  void SetTempIDCounter(int32_t value) override { tempIDCounter_ = value; }
  void Clear() override;

 private:
  ComPtr<IInterfaceMap> sources_;
  std::unique_ptr<TStaticSet> buffer_;
  std::vector<ComPtr<ILayer>> controlledLayers_;
  ComPtr<IInterfaceMap> controlSources_;
  std::unique_ptr<TStaticSet> controlData_;
  bool consistAnalizeMode_ = false;
  int32_t tempIDCounter_ = 0;
};

}  // namespace mv
