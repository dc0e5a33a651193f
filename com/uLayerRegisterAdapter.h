#pragma once
// TLayerRegisterAdapter: an accounting register (uLayerRegisterItf.h) for automation callers.
// Late bound it is a layer adapter over the register's engine layer (`Layers_TLB.ILayer`); its
// own members (`Layers_TLB.ILayerRegister`) are reached by asking it for that interface, which
// a companion object serves. Queries for the engine ILayer and ILayerRegister are answered by
// the register itself, and its events (FireEvent) are the register's own, its engine layer
// being the register.

#include <string>

#include "com/uLayerAdapter.h"
#include "engine/layer/uLayerRegisterItf.h"

namespace mv {

class TLayerRegisterAdapter : public TLayerAdapter {
 public:
  // Raises EBaseException when `layerRegister` answers ILayerRegister or ILayer not.
  TLayerRegisterAdapter(IAdapterOwner* owner, ComPtr<IUnknown> layerRegister);

  HRESULT QueryInterface(const GUID& iid, void** out) override;

  // IObject
  bool Equals(IObject* other) override;
  std::string ToString() override;
  void Finalize() override;
  ComPtr<IObject> Clone() override;
  std::string GetClass() override;
  std::string GetInternalObjectName() override;
  void SetInternalObjectName(const std::string& name) override;

  // ILayerImplementator: no automation face of its own; the register as the engine object.
  Variant GetImplementator() override;
  Variant GetNativeLayer() override;

  ILayerRegister& Register() const { return *register_; }

 private:
  ComPtr<ILayerRegister> register_;
};

}  // namespace mv
