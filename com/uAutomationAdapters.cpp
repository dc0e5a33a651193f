/*
 * Builds the adapters behind plain IDispatch pointers, so callers depend on none of the concrete
 * adapter classes, and takes engine objects back out of adapters that scripts return. Each factory
 * passes the owner and the engine object straight to the adapter's constructor.
 */
#include "com/uAutomationAdapters.h"

#include "com/uEnumStoreAdapter.h"
#include "com/uLayerAdapter.h"
#include "com/uLayerCalculatorAdapter.h"
#include "com/uLayerCustomizerAdapter.h"
#include "com/uLayerDescriptionAdapters.h"
#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

// Throws before anything else is done with the owner, so code after this call may use the pointer
// unchecked.
void CheckAdapterOwner(IAdapterOwner* owner) {
  if (!owner) throw EIllegalArgumentException("TLayersAdapter", "Не задан владелец адаптера (ILayersMan)", "Create");
}

ComPtr<IDispatch> MakeLayerAdapter(IAdapterOwner* owner, ComPtr<ILayer> layer) {
  return MakeCom<TLayerAdapter>(owner, std::move(layer));
}

ComPtr<IDispatch> MakeLayerDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerDescription> description) {
  return MakeCom<TLayerDescriptionAdapter>(owner, std::move(description));
}

ComPtr<IDispatch> MakeFieldsDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerFieldsDescription> fields) {
  return MakeCom<TLayerFieldsDescriptionAdapter>(owner, std::move(fields));
}

ComPtr<IDispatch> MakeLayerCustomizerAdapter(IAdapterOwner* owner, ComPtr<ILayerCustomizer> customizer) {
  return MakeCom<TLayerCustomizerAdapter>(owner, std::move(customizer));
}

// The store is passed by reference and must outlive the adapter.
ComPtr<IDispatch> MakeEnumStoreAdapter(IAdapterOwner* owner, TEnumStore& store) {
  return MakeCom<TEnumStoreAdapter>(owner, store);
}

ComPtr<IDispatch> MakeLayerCalculatorAdapter(IAdapterOwner* owner, std::unique_ptr<TLayerCalculator> calculator) {
  return MakeCom<TLayerCalculatorAdapter>(owner, std::move(calculator));
}

// An adapter is recognised by its internal interface and gives up the description it wraps; any
// other object is asked for the engine interface directly, with null as the answer when it has
// none.
ComPtr<ILayerDescription> EngineDescriptionOf(IUnknown* object) {
  if (auto adapter = QueryAs<ILayerDescriptionAdapterInternal>(object)) return adapter->WrappedDescription();
  return QueryAs<ILayerDescription>(object);
}

ComPtr<ILayerFieldsDescription> EngineFieldsDescriptionOf(IUnknown* object) {
  if (auto adapter = QueryAs<ILayerFieldsDescriptionAdapterInternal>(object)) return adapter->WrappedFields();
  return QueryAs<ILayerFieldsDescription>(object);
}

}  // namespace mv
