#pragma once
// What a layer customizer asks of the layer solver for its calculated fields: the operations
// of a layer's solve information and the recalculation of one of them on the current record.
// The solver is the object registered as kLayerSolverName (the layers manager's one solver,
// which also answers ILayerSolver, engine/fields/uLayerSolverItf.h); when none answers this
// interface, layers have no calculated fields from formulas.
//
// Threads: the layer's thread. Errors: EBaseException family.

#include <cstdint>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayer;

// The object factory name of the layer solver.
inline constexpr const char* kLayerSolverName = "TLayerSolver";

struct ILayerFieldsSolver : virtual IUnknown {
  MV_INTERFACE("{C85F1A2E-6D47-4B93-9E0C-3A7B5D2F8E61}", IUnknown);
  // The operations table of the layer's solve information (columns OperationID,
  // OperationType, FieldName, SourceLayerName, Keys, InsertFlag, FieldsMapping); owned by the
  // solver, valid while the layer lives. Raises when the layer's formulas do not compile
  // (a cycle between them included).
  virtual TStaticSet* GetSolveOperations(ILayer* layer) = 0;
  // Recomputes one operation on the dataset's current record of the layer, changed values
  // written back into that record. Nothing happens before the layer was calculated (it has no
  // solve context, so no sources); an operation ID the layer lacks raises.
  virtual void RecomputeOperation(ILayer* layer, int32_t operationID, TStaticSet& dataset) = 0;
};

}  // namespace mv
