#pragma once
// Where the subsystems above the engine give their controllers to the layers the manager makes.
//
// The layers manager connects the standard controllers of every new layer in a fixed order
// (TLayersManager::ConnectStandardControllers). The engine's own controllers it connects itself;
// those of the layer controller library, of workflow and of the later subsystems it reaches
// through the named slots below, which the library's start-up fills as it fills the
// registration procedures (uLayersManagerRegistrations.h). An empty slot connects nothing, so a
// process that runs the engine alone makes layers with the engine's controllers only.
//
// The slots, in the order the manager runs them for a new prototype:
//   ConnectDocumentConditions     restrictions of documents by state, task and open dates
//   ConnectFacialAccRights        the personal-account restriction and check before a save
//   ConnectBudgetCondition        the restriction by the current budget (multi-budget layers)
//   ConnectBudgetInit             the budget of a new record (multi-budget layers)
//   ConnectLayerFieldsCondition   the restriction by the context values of the layer's fields
//   ConnectDeletionAndUserConditions  the deletion mark and the caller's own condition
//   ConnectAssignParams           the standard parameter passing to details and handbooks
//   ConnectVersionControllers     the data-version machinery of the versioning mode in force
//   ConnectScriptHooks            the registry's restriction and passing scripts of the layer
//   ConnectAmendmentHandlers      the handlers of amended rows
//   ConnectConstantCondition      the fixed restrictions kept in their own layer
//   ConnectFixedLineControllers   the controllers of a fixed-line layer
//   ConnectCascadeDeleteGuards    the guards of rows other rows are calculated from
// A layer made with its conditions only (CreateLayerWithConditions) gets the budget and fields
// conditions; a layer made from a bare description the fields condition.
//
// Threads: slots are filled before the first layers manager is made and read on the host
// thread. Errors: SetLayerConnection raises EBaseException for a name the table does not hold;
// a slot raises what its controllers raise.

#include <span>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// What a slot may need besides the layer.
struct TLayerConnectionContext {
  IUnknown* project = nullptr;            // the host project the manager is bound to; may be nil
  TStaticSet* solveOperations = nullptr;  // the prototype's calculation (ConnectCascadeDeleteGuards)
};

using TLayerConnect = void (*)(ILayer& layer, const TLayerConnectionContext& context);

struct TLayerConnectionSlot {
  const char* name;
  TLayerConnect connect;  // nullptr while nothing fills the slot
};

// All slots, in running order.
std::span<const TLayerConnectionSlot> LayerConnectionSlots();

// Fills the slot `name` (nullptr empties it).
void SetLayerConnection(const char* name, TLayerConnect connect);

// Runs the slot `name` on `layer` when it is filled; does nothing otherwise.
void ConnectFromSlot(const char* name, ILayer& layer, const TLayerConnectionContext& context = {});

}  // namespace mv
