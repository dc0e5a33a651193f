#pragma once
// Configuring an object from a component definition (IEventedObjectDef: property values,
// delegates, handler connections, aspects) for the object cache and the component extensions.
// SetupComponent runs SetupComponentFromDef of the value parser's unit; tests may install their
// own routine in its place to see which components are set up.
// Threads: the caller's; installing is for a test's set-up and tear-down only.

#include <functional>

#include "engine/components/uCoreEntitiesDef.h"
#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// Configures `object` from `definition`, value references of "Контейнер" resolving against
// `owner` (may be nil); answers the connections made (IControllerConnection items).
using ComponentSetupRoutine = std::function<ComPtr<IList>(IObject* owner, IObject* object, IEventedObjectDef* definition)>;

// An empty routine brings back SetupComponentFromDef.
void InstallComponentSetup(ComponentSetupRoutine routine);
ComPtr<IList> SetupComponent(IObject* owner, IObject* object, IEventedObjectDef* definition);

}  // namespace mv
