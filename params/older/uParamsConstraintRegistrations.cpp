/*
 * Hands the engine's table the addresses of two registration procedures under the names it knows
 * them by; neither procedure is called here.
 */
#include "params/older/uParamsConstraintRegistrations.h"

#include "engine/manager/uLayersManagerRegistrations.h"
#include "params/older/uParamsConstraintDefs.h"
#include "params/older/uParamsConstraintFactory.h"

namespace mv {

void InstallParamsConstraintRegistrations() {
  SetRegistrationProcedure("RegisterParamsConstraintFactory", &RegisterParamsConstraintFactory);
  SetRegistrationProcedure("RegisterParamsConstraintDefs", &RegisterParamsConstraintDefs);
}

}  // namespace mv
