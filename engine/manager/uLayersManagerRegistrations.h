#pragma once
// The registration procedures of the engine's units, in the order the layers manager runs them
// when it starts: the component model first, then (after the layers factory "System.Layers")
// the units of the layer, data access, workflow and exchange, then the user-interface side, and
// last the no-action controller. Each procedure registers its unit's named controllers, views,
// layout managers, entity lists and factories in the object factory.
//
// The engine's own units (the component model, layers, data access, fields) have their
// procedures here. The procedures of the subsystems above the engine (layer controllers,
// workflow, screens, parameter panels and what follows) are filled by the library's start-up
// (com/uMarvestaStartup.h) before the first manager is made; a slot whose unit is not built yet
// keeps its place and name and registers nothing.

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

// Fills the slot `name` (nullptr empties it); the start-up's way in. Raises EBaseException for a
// name the table does not hold. Threads: before the first layers manager is made.
void SetRegistrationProcedure(const char* name, void (*run)());

}  // namespace mv
