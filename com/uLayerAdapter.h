#pragma once
// TLayerAdapter: an engine layer as `Layers_TLB.ILayer` (uAutomationAdapters.h). Besides its
// dispatch interface it answers IObject (equality and names go to the layer) and
// ILayerImplementator (itself as the automation face, the layer as the engine object); a query
// for the engine ILayer is answered by the wrapped layer itself.

#include <string>
#include <vector>

#include "com/uLayersAdapter.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/orvanta/uInterfaceCollections.h"

namespace mv {

class TLayerAdapter : public ComImplements<TLayersAdapter<TLayerAdapter>, IObject, ILayerImplementator> {
 public:
  TLayerAdapter(IAdapterOwner* owner, ComPtr<ILayer> layer);

  static const TAutomationTable<TLayerAdapter>& AutomationMembers();

  HRESULT QueryInterface(const GUID& iid, void** out) override;

  // IObject
  bool Equals(IObject* other) override;
  std::string ToString() override;
  void Finalize() override;
  ComPtr<IObject> Clone() override;
  int32_t HashCode() override;
  std::string GetClass() override;
  std::string GetInternalObjectName() override;
  void SetInternalObjectName(const std::string& name) override;

  // ILayerImplementator
  Variant GetImplementator() override;
  Variant GetNativeLayer() override;

  ILayer& Layer() const { return *layer_; }

 private:
  // A new layer adapter with the same owner; no object for no layer.
  Variant Wrap(ComPtr<ILayer> layer) const;
  ComPtr<ILayerCustomizer> Customizer() const;
  ComPtr<ILayerAttributes> Attributes() const;
  ComPtr<IDispatch> LayerData();

  void CalculateFromSource(const Variant& sourceLayers);
  bool ControlLayerData(const std::string& controlAlias, int32_t showForm);
  std::vector<int32_t> ControlLayerIDs(const std::string& controlAlias);
  bool DoControl(const Variant& controlLayer, const Variant& sources, bool analysis);
  void FireEvent(const std::string& eventName, const Variant& params);
  // Shows the layer in the handbook form under `caption` with the options of `params` (a
  // variables collection, or none); the modal result. The focus goes back where it was.
  int32_t ShowModal(const std::string& caption, const Variant& params);
  bool LocateForDetail(const Variant& detail);
  // `found` is the caller's by-reference argument.
  Variant GetHandbookForRecord(const std::string& handbookName, Variant& found);
  void FilterDetailForCaption(const std::string& detailPath, const Variant& layer);
  int32_t SetOptions(int32_t flags);
  bool CanAction(int32_t action, const std::string& fieldName);
  void DeleteAllData();
  // The layer buffer: made by the exchange subsystem's factory.
  Variant CreateBuffer(int32_t copyData);
  void GroupDataFromBuffer(const Variant& buffer, int32_t flags);
  void GroupDataAuto(const Variant& source, const std::string& mapping, int32_t flags);
  bool LocateForBuffer(const Variant& buffer, int32_t options);
  void GroupDataInternal(const std::string& mapping);

  ComPtr<ILayer> layer_;
  // Set by SetControlSources, used by the next ControlLayerData only.
  ComPtr<IInterfaceMap> controlSources_;
};

}  // namespace mv
