#include "engine/components/uComponentSetup.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
ComponentSetupRoutine& InstalledRoutine() {
  static ComponentSetupRoutine routine;
  return routine;
}
}  // namespace

void InstallComponentSetup(ComponentSetupRoutine routine) { InstalledRoutine() = std::move(routine); }

ComPtr<IList> SetupComponent(IObject* owner, IObject* object, IEventedObjectDef* definition) {
  const ComponentSetupRoutine& routine = InstalledRoutine();
  if (!routine)
    throw EBaseException("SetupComponentFromDef", "Настройка компонентов по описанию не установлена",
                         "SetupComponentFromDef");
  return routine(owner, object, definition);
}

}  // namespace mv
