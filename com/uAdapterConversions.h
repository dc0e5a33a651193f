#pragma once
// What the automation adapters do to the values they receive and hand back: engine layers from
// the objects callers pass, source maps from variables collections, object handles for the
// members that pass engine objects as integers, and the script-side views of engine caches.
//
// Text crosses unchanged: the system's strings are UTF-8 on both sides of the boundary.

#include <string>

#include "com/uAutomationAdapters.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

// The engine layer behind a variant holding an object; raises EBaseException with `message`
// when there is none.
ComPtr<ILayer> RequireEngineLayer(const Variant& value, const std::string& message);
// A map name -> engine layer from a variables collection: each variable whose value is a layer
// (an automation layer or an engine layer) under the variable's name; the others are skipped.
ComPtr<IInterfaceMap> EngineLayerMap(IVariables* variables);
// The integer that stands for an engine object inside the process (its handle, never its
// address); 0 for none.
int32_t ObjectHandleOf(IUnknown* object);
// The view scripts get of an engine cache of layers: every name with "." replaced by ",", its
// value the automation face of the layer it holds (a new layer adapter for `owner`), or
// "Нет данных" when it holds none. Null in, null out.
ComPtr<IVariables> CacheView(IAdapterOwner* owner, IVariables* cache);
// The variables collection a caller passed as an optional argument; null when none was passed
// (no object); EBaseException for an object that is no variables collection.
ComPtr<IVariables> OptionalVariables(const Variant& value);

}  // namespace mv
