#pragma once
// TLayerSolver: calculates a layer from its source layers and from itself (ILayerSolver,
// uLayerSolverItf.h), and serves the layer customizer's calculated fields (ILayerFieldsSolver,
// engine/layer/uLayerFieldsSolverItf.h) from the same solve information. It builds and caches the solve information of every layer ID
// (uSolveInfoBuilder.h), forms the sources a calculation needs (opening and calculating them in
// turn), fills the calculation buffer, runs the operations (uSolverExecutor.h) and writes its
// progress to the engine log. Metadata steers it through the layer's context values
// "$Solver.*" and the events "ПередачаПараметров", "ПолучениеИсточникаДляВычисления" and
// "НастройкаСлояИсточника".
//
// A source is taken, in this order, from a handler of "ПолучениеИсточникаДляВычисления", from the
// header of a detail that reads its header's alias (a copy of the header's rows in memory, made
// for each calculation), from the layer cache of the calculated layer's entity manager (keyed by
// the source's variables, "$Solver.НеобходимыеПоля" among them; only for calculations without a
// control source and without sources the caller gives, and not with
// "$Solver.ОтключитьКэширование"), or else it is opened and calculated, with the linked fields of
// the needed fields only, and left in that cache.
//
// The layers manager owns it and registers it as kLayerSolverName.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fields/uLayerSolveInfo.h"
#include "engine/fields/uLayerSolverItf.h"
#include "engine/fields/uSolveInfoBuilder.h"
#include "engine/fields/uSolverExecutor.h"
#include "engine/fields/uSolverLog.h"

namespace mv {

struct ILayersManager;

class TLayerSolver : public ComImplements<TBaseObject, ILayerSolver, ILayerFieldsSolver> {
 public:
  // `project` answers the host project; `solverStack` the switch "SolverStack".
  TLayerSolver(ILayersManager& manager, std::function<ComPtr<IUnknown>()> project, std::function<bool()> solverStack);
  ~TLayerSolver() override;

  bool CalculateLayer(ILayer* layer, ILayer* controlSource, IInterfaceMap* sourceLayers) override;
  bool RunLayerMacros(ILayer* layer, ILayer* controlSource, IInterfaceMap* sourceLayers, bool after) override;
  void CalculateRecord(ILayer* layer, TStaticSet* record, bool copy, int32_t operationID) override;
  void RunMacro(ILayer* layer, IVariables* variables, const std::string& macroName,
                const std::string& macroPath) override;
  void RemoveSolveInfo(int32_t layerID) override;
  void ClearSolveInfos() override { solveInfos_.clear(); }

  TStaticSet* GetSolveOperations(ILayer* layer) override { return &GetSolveInfo(*layer, false).Operations(); }
  void RecomputeOperation(ILayer* layer, int32_t operationID, TStaticSet& dataset) override {
    CalculateRecord(layer, &dataset, true, operationID);
  }

  // The solve information to calculate the layer with: the shared one of its ID, or, for a
  // layer whose formulas depend on its context, its own (built again when `rebuild`).
  TLayerSolveInfo& GetSolveInfo(ILayer& layer, bool rebuild);
  // The shared solve information of the ID, built from the prototype when absent.
  TLayerSolveInfo& GetSolveInfoByID(int32_t layerID);
  // The shared solve information of the layer's ID, built from the layer itself when absent.
  TLayerSolveInfo& GetSolveInfoForLayer(ILayer& layer);

  // The record number of the last operation that must run to produce the required fields
  // (comma list); -1 when none needs to.
  static int32_t FindLastNeededOperation(TLayerSolveOperations& operations, const std::string& required);
  // The stack of layers being calculated, one line each: "alias [fields]".
  std::string DumpCalcStack() const;

 private:
  struct TStackRow {
    std::string alias;
    std::string fields;
    ILayer* layer;
  };
  // Field names each source's operations read, by source name.
  using TSourceNeeds = std::vector<std::pair<std::string, std::vector<std::string>>>;

  TLayerSolveInfo* FindCached(int32_t layerID);
  TLayerSolveInfo& Cache(ComPtr<TLayerSolveInfo> info);
  void PushCalcStack(ILayer& layer, const std::string& required);
  void PopCalcStack(ILayer& layer);
  void ResetCalculatedFields(ILayer& layer);
  TSourceNeeds CollectSourceNeeds(ILayer& layer, TLayerSolveOperations& operations, int32_t last);
  std::string KeysSourceFields(ILayer& layer, const std::string& keys);
  std::string IdentifiersOf(ILayer& layer, const std::string& expression);
  void RegisterSources(ILayer& layer, TLayerSolveInfo& info, ILayerSolveContext& context, const TSourceNeeds& needs,
                       ILayer* controlSource, IInterfaceMap* sourceLayers, bool& used);
  void PrepareBuffer(ILayer& layer, TLayerSolveInfo& info, ILayerSolveContext& context);
  void FormSources(ILayer& layer, TLayerSolveInfo& info, ILayerSolveContext& context, const TSourceNeeds& needs,
                   ILayer* controlSource, IInterfaceMap* sourceLayers, bool& used);
  ComPtr<IVariables> PrepareSourceParams(ILayer& layer, const std::string& mapping, ILayer& source);
  ComPtr<ILayer> AcquireSourceLayer(ILayer& layer, ILayer* controlSource, IInterfaceMap* sourceLayers,
                                    const std::string& aliasUsed, IVariables* variables, const std::string& neededFields,
                                    ComPtr<ILayer> source, bool& sourceUsed);
  ComPtr<ILayer> HeaderInMemory(ILayer& layer, const std::string& aliasUsed);
  void RunCalculation(ILayer& layer, TLayerSolveInfo& info, ILayer* controlSource, IInterfaceMap* sourceLayers,
                      const std::string& required, int32_t last, bool& used);

  ILayersManager& manager_;
  std::function<ComPtr<IUnknown>()> project_;
  std::function<bool()> solverStack_;
  TSolveInfoBuilder builder_;
  TSolverLog log_;
  TSolverExecutor executor_{log_};
  std::vector<ComPtr<TLayerSolveInfo>> solveInfos_;
  std::vector<TStackRow> stack_;
  bool stackAppended_ = false;
};

// The solver registered as "TLayerSolver"; raises when there is none.
ComPtr<ILayerSolver> GetLayerSolver();

}  // namespace mv
