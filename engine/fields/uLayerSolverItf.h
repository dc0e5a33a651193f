#pragma once
// The layer solver as the rest of the engine reaches it: the one solver of the layers manager,
// kept in the object factory under kLayerSolverName (GetLayerSolver); the same object answers
// the layer customizer's ILayerFieldsSolver.
//
// Threads: the calling host thread; calculations of sources nest inside their consumer's.
// Errors: EBaseException with the solver's messages; with the switch "SolverStack" on, the
// innermost failing calculation appends "[Стек вычислений]" and the stack of layers being
// calculated to the message.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerFieldsSolverItf.h"
#include "engine/layer/uLayerItf.h"

namespace mv {

struct ILayerSolver : virtual IUnknown {
  MV_INTERFACE("{0C3E9A52-7F1B-4B9E-8D25-6E4A1F2B7C93}", IUnknown);
  // Calculates the layer (normally given a fresh solve context by the calculation step; one is
  // made when it has none) from its sources: the control
  // source (may be null) stands in for the source of its alias, `sourceLayers` (may be null)
  // gives sources formed by the caller. True when the control source was used.
  virtual bool CalculateLayer(ILayer* layer, ILayer* controlSource, IInterfaceMap* sourceLayers) = 0;
  // Runs the layer's macros (its description's MacrosName): those marked "+" when `after`, the
  // others otherwise. False when the layer names none.
  virtual bool RunLayerMacros(ILayer* layer, ILayer* controlSource, IInterfaceMap* sourceLayers, bool after) = 0;
  // Recalculates the records of `record` by one operation of the layer (its OperationID; 0 for
  // the current one); with `copy` the current record is copied into the buffer and changed
  // values are copied back. Nothing without a solve context on the layer.
  virtual void CalculateRecord(ILayer* layer, TStaticSet* record, bool copy, int32_t operationID) = 0;
  // Runs the macro `macroName` of the module `macroPath` (below the system's root branch) with
  // `variables` as its one argument, the layer's data (a dataset adapter) added to them as
  // "LayerData" when a layer is given. Raises "Сервер АБЛ не доступен" when the project has no
  // script executor; the macro's errors pass through.
  virtual void RunMacro(ILayer* layer, IVariables* variables, const std::string& macroName,
                        const std::string& macroPath) = 0;
  // Drops the cached solve information of one layer ID / of every layer.
  virtual void RemoveSolveInfo(int32_t layerID) = 0;
  virtual void ClearSolveInfos() = 0;
};

}  // namespace mv
