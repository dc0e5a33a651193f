#pragma once
// Configuring an object from a component definition (IEventedObjectDef: property values,
// delegates, handler connections, aspects) for the object cache and the component extensions.
// The routine that does it belongs to the value parser's unit and is installed by it; until one
// is installed, SetupComponent raises "Настройка компонентов по описанию не установлена".
// Threads: the caller's.

#include <functional>

#include "engine/components/uCoreEntitiesDef.h"
#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// Configures `object` from `definition`, value references of "Контейнер" resolving against
// `owner` (may be nil); answers the connections made (IControllerConnection items).
using ComponentSetupRoutine = std::function<ComPtr<IList>(IObject* owner, IObject* object, IEventedObjectDef* definition)>;

void InstallComponentSetup(ComponentSetupRoutine routine);
ComPtr<IList> SetupComponent(IObject* owner, IObject* object, IEventedObjectDef* definition);

}  // namespace mv
