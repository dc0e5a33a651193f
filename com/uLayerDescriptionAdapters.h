#pragma once
// The adapters of a layer's metadata (uAutomationAdapters.h): TLayerDescriptionAdapter (the
// description as `Layers_TLB.ILayerDescription`) and TLayerFieldsDescriptionAdapter (its fields
// as `Layers_TLB.ILayerFieldsDescription`, a cursor over the field rows). Each answers an
// internal interface that gives the engine object back to the library's own code.

#include <string>

#include "com/uLayersAdapter.h"

namespace mv {

// The engine description behind a description adapter.
struct ILayerDescriptionAdapterInternal : virtual IUnknown {
  MV_INTERFACE("{1D81C433-44CB-4561-831A-95A357C8DAF1}", IUnknown);
  virtual ComPtr<ILayerDescription> WrappedDescription() = 0;
};

// The engine fields description behind a fields-description adapter.
struct ILayerFieldsDescriptionAdapterInternal : virtual IUnknown {
  MV_INTERFACE("{6AB8B6DC-7C4A-48BD-BC8B-F42CA2D9FDA4}", IUnknown);
  virtual ComPtr<ILayerFieldsDescription> WrappedFields() = 0;
};

class TLayerDescriptionAdapter
    : public ComImplements<TLayersAdapter<TLayerDescriptionAdapter>, ILayerDescriptionAdapterInternal> {
 public:
  TLayerDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerDescription> description);
  static const TAutomationTable<TLayerDescriptionAdapter>& AutomationMembers();
  ComPtr<ILayerDescription> WrappedDescription() override { return description_; }

 private:
  Variant GetParam(const std::string& name);
  void SetParam(const std::string& name, const Variant& value);
  void Pump(const Variant& source);

  ComPtr<ILayerDescription> description_;
};

class TLayerFieldsDescriptionAdapter
    : public ComImplements<TLayersAdapter<TLayerFieldsDescriptionAdapter>, ILayerFieldsDescriptionAdapterInternal> {
 public:
  TLayerFieldsDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerFieldsDescription> fields);
  static const TAutomationTable<TLayerFieldsDescriptionAdapter>& AutomationMembers();
  ComPtr<ILayerFieldsDescription> WrappedFields() override { return fields_; }

 private:
  Variant GetParam(const std::string& name);
  void SetParam(const std::string& name, const Variant& value);
  Variant AppliedTypeContextName();
  Variant Wrap(ComPtr<ILayerFieldsDescription> fields) const;

  ComPtr<ILayerFieldsDescription> fields_;
};

}  // namespace mv
