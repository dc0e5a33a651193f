/*
 * Keeps one setup routine for the whole process and runs it on each SetupComponent call, falling
 * back to SetupComponentFromDef while none is installed.
 */
#include "engine/components/uComponentSetup.h"

#include "engine/components/uPropValueParser.h"

namespace mv {

namespace {
ComponentSetupRoutine& InstalledRoutine() {
  // Built empty on first use, so initialisation order between units does not matter.
  static ComponentSetupRoutine routine;
  return routine;
}
}  // namespace

void InstallComponentSetup(ComponentSetupRoutine routine) { InstalledRoutine() = std::move(routine); }

ComPtr<IList> SetupComponent(IObject* owner, IObject* object, IEventedObjectDef* definition) {
  const ComponentSetupRoutine& routine = InstalledRoutine();
  return routine ? routine(owner, object, definition) : SetupComponentFromDef(owner, object, definition);
}

}  // namespace mv
