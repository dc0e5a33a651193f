#pragma once
// The automation face of an engine layer: what scripts and the host receive for it. The library
// surface makes it (ILayersMan.CreateNewAdapter); the engine reaches that surface through the
// project bound to the layers manager, which answers ILayersMan once a layers-manager automation
// object is bound to it. So the engine needs only the interface's ID, not the library.

#include "engine/layer/uLayerItf.h"
#include "platform/com/uGuid.h"
#include "platform/com/uVariant.h"

namespace mv {

// The ID of the dispatch interface ILayersMan of the type library "Layers".
constexpr GUID kILayersManIID = GuidLiteral("{A9E0BDB6-B729-44D0-8BFF-D24315E26536}");

// A new automation adapter over `layer` (a variant holding its IDispatch) asked from the
// `project`'s ILayersMan; empty when there is no project or it does not answer ILayersMan, the
// adapter's failure otherwise.
Variant FindLayerAutomationFace(ILayer& layer, IUnknown* project);
// As FindLayerAutomationFace for callers that need the adapter. Raises "TLayer.GetImplementator:
// Не могу получить интерфейс ILayersMan" when there is no project or it does not answer ILayersMan.
Variant MakeLayerAutomationFace(ILayer& layer, IUnknown* project);

}  // namespace mv
