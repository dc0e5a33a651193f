/*
 * Puts two function pointers into the engine's registration table, each under its function's own
 * name; neither procedure is run here.
 */
#include "params/newer/uConstraintParamsRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "params/newer/uConstraintParamsControllers.h"
#include "params/newer/uConstraintParamsFactories.h"

namespace mv {

void InstallConstraintParamsRegistrations() {
  SetRegistrationProcedure("RegisterConstraintParamsDefs", &RegisterConstraintParamsDefs);
  SetRegistrationProcedure("RegisterConstraintParamsControllers", &RegisterConstraintParamsControllers);
}

}  // namespace mv
