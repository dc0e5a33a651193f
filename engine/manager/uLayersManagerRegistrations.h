#pragma once
// The registration procedures of the engine's units, in the order the layers manager runs them
// when it starts: the component model first, then (after the layers factory "System.Layers")
// the units of the layer, data access, workflow and exchange, then the user-interface side, and
// last the no-action controller. Each procedure registers its unit's named controllers, views,
// layout managers, entity lists and factories in the object factory.
//
// A unit that is not built yet has its place and name here and no procedure: it registers
// nothing until the unit fills its entry.

#include <cstddef>
#include <span>

namespace mv {

struct TRegistrationProcedure {
  const char* name;
  void (*run)();  // nullptr while the unit is not built
};

// All 76, in running order.
std::span<const TRegistrationProcedure> RegistrationProcedures();

// The first five (the component model) run before the layers factory is registered; the rest
// follow it, the last one after the extension libraries are initialised.
inline constexpr size_t kComponentModelRegistrations = 5;

// The user-interface library fills its procedures here when it starts (the engine links no
// toolkit, so a headless run leaves them empty). Raises EBaseException for a name the table
// does not hold.
void SetRegistrationProcedure(const char* name, void (*run)());

}  // namespace mv
