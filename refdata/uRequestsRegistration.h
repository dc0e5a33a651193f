#pragma once
// The registration of the change requests' named controllers in "System.Controllers" and of the
// shared evented parameter collection (kSharedEventedParamsName) in the process-wide object
// factory, in catalogue order. Run once by the layers manager's registration sequence (the
// product's start-up puts it in the slot "RegisterNormativeReferenceControllers").
//
// Errors: a failing registration propagates to the start-up.

namespace mv {

void RegisterNormativeReferenceControllers();

}  // namespace mv
