#pragma once
// The automation adapters: each wraps one engine object (a layer, a layer description, a fields
// description, a customizer, the enumeration store, a layer calculator, an accounting register)
// and serves it to scripts, the host and the second library through its dispatch interface of
// the type library "Layers". An adapter keeps no state of its own beyond its engine object: its
// members convert their arguments, call one engine operation and wrap what comes back in a new
// adapter. Adapters are never cached; two calls that return the same engine object return two
// adapters over it.
//
// Every adapter is made for the layers-manager automation object that handed it out (its owner,
// what the adapter's `Manager` answers) and holds it for its whole life.
//
// Threads: adapters run on their caller's thread and take no locks, as their owner does.
// Errors: every member is a safe call: an engine exception becomes the failed result of the call
// with the engine's message.

#include <memory>

#include "engine/fields/uEnumStore.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/com/uDispatch.h"

namespace mv {

// What an adapter needs of the layers-manager automation object that owns it.
struct IAdapterOwner : virtual IUnknown {
  MV_INTERFACE("{CEC27BA2-D38C-44B7-BD2C-D1A39995EC39}", IUnknown);
  // The owner as `ILayersMan` (what the adapters' `Manager` answers). Its "GetAppliedTypeProperty"
  // serves the fields description's "AppliedTypeContextName".
  virtual ComPtr<IDispatch> LayersManDispatch() = 0;
  // The engine manager the owner is bound to; raises when it is bound to none.
  virtual ComPtr<ILayersManager> EngineManager() = 0;
};

// `owner` is required for every factory (a null one raises EIllegalArgumentException).
//
// A layer adapter (`Layers_TLB.ILayer`). The wrapped layer lives as long as the adapter. A layer
// without an engine layer raises.
ComPtr<IDispatch> MakeLayerAdapter(IAdapterOwner* owner, ComPtr<ILayer> layer);
// An accounting-register adapter (`Layers_TLB.ILayerRegister` early bound, `Layers_TLB.ILayer`
// late bound) over an engine register: an object answering the register subsystem's
// ILayerRegister (uLayerRegisterAdapter.h) and the engine ILayer. Raises when it answers neither.
ComPtr<IDispatch> MakeLayerRegisterAdapter(IAdapterOwner* owner, ComPtr<IUnknown> layerRegister);
// A description adapter (`Layers_TLB.ILayerDescription`).
ComPtr<IDispatch> MakeLayerDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerDescription> description);
// A fields-description adapter (`Layers_TLB.ILayerFieldsDescription`), a cursor over the rows.
ComPtr<IDispatch> MakeFieldsDescriptionAdapter(IAdapterOwner* owner, ComPtr<ILayerFieldsDescription> fields);
// A customizer adapter (`Layers_TLB.ILayerCustomizer`).
ComPtr<IDispatch> MakeLayerCustomizerAdapter(IAdapterOwner* owner, ComPtr<ILayerCustomizer> customizer);
// The enumeration-store adapter (`IEnumStore`). The store is not owned: it belongs to the engine
// manager, which the owner keeps alive.
ComPtr<IDispatch> MakeEnumStoreAdapter(IAdapterOwner* owner, TEnumStore& store);
// A calculator adapter (`ILayerCalculator`); the adapter owns the calculator.
ComPtr<IDispatch> MakeLayerCalculatorAdapter(IAdapterOwner* owner, std::unique_ptr<TLayerCalculator> calculator);

// The engine objects behind what a caller passes back: an adapter of this library, or (for the
// layer) anything that answers ILayerImplementator, or the engine object itself. Null when the
// object is none of these.
ComPtr<ILayer> EngineLayerOf(IUnknown* object);
ComPtr<ILayerDescription> EngineDescriptionOf(IUnknown* object);
ComPtr<ILayerFieldsDescription> EngineFieldsDescriptionOf(IUnknown* object);

}  // namespace mv
