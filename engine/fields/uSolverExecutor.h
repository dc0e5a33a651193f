#pragma once
// Running a layer's operations (its solve information) over the calculation buffer: groupings
// and pumps from source layers and inside the layer, divisor checks, positional codes, rounding
// of money fields, temporary IDs of new records and, in consistency-analysis mode, the
// bookkeeping of which source records fed which calculated records.
//
// Errors carry the calculated layer's alias: "TLayerSolver.ExecOperations: слой-источник не
// определен: <name>", "Ошибка установки фильтра при вычислении слоя ...", "Ошибка вычисления
// слоя ...", "TLayerSolver.ExecOperations: деление на ноль в поле <field>". A source's filter and
// update-record types are restored on every exit.
//
// Threads: the calculating thread only.

#include <string>
#include <vector>

#include "engine/fields/uLayerSolveInfo.h"
#include "engine/fields/uSolverLog.h"

namespace mv {

// The text with the layer's context values substituted for "<name>" and formula entities decoded.
std::string ExpandFormulaText(ILayer& layer, const std::string& text);

// Replaces every call Вычислить(name) of a filter by the context value of the name (tried as
// given, as "$Layer." + name and as "$SummaryLayer." + name; the name itself when none has it).
// A value that holds calls is expanded in turn, a bounded number of levels: values that call each
// other raise "Не корректное выражение: цикл при подстановке Вычислить(name)". Raises
// "Не корректное выражение" when the word is not followed by "(" or the ")" is missing.
std::string ExpandFilterFunctions(const std::string& text, IVariables* context);

// The grouping option text of an operation: "default=..", the keys, ";insert=false" unless
// inserting, the mapping and, for inserting groupings into a "CalcData" layer, the natural key.
std::string BuildGroupOptions(const std::string& keysAsGiven, const std::string& expandedKeys, bool insert,
                              const std::string& mapping, bool withNaturalKey);

// Rounds the money fields of every record to the decimals of their masks (half away from zero);
// the records are left without pending changes.
void RoundMoneyFields(const std::vector<std::pair<std::string, std::string>>& masks, TStaticSet& dataset);

// Gives every record without an ID the next temporary ID of the context (-1, -2, ...), or 0 for an
// editable layer in editing mode 1 that is not a "CalcData" layer; leaves no pending changes.
void AssignTemporaryIDs(ILayer& layer, TStaticSet& dataset, ILayerSolveContext& context);
// Auxiliary terms of a sum (role 3, aggregate "sum") that a row did not get from its sources
// count as 0 in the expressions over them: a row one source lacks still sums the others.
void ZeroMissingSumTerms(ILayer& layer, TStaticSet& rows);

class TSolverExecutor {
 public:
  explicit TSolverExecutor(TSolverLog& log) : log_(log) {}

  // Runs the operations up to the record number `last` (from 1) over the context's buffer and
  // writes the buffer into the layer's data.
  void ExecOperations(ILayer& layer, TLayerSolveInfo& info, int32_t last, ILayerSolveContext& context);

  // Runs the current operation of `operations` on the records of `target` (one record, by the
  // per-record formula handlers): never inserting, no bookkeeping; an operation inside the layer
  // applies its items to the records in place and rounds their money fields by `roundingInfo`.
  void ExecRecordOperation(ILayer& layer, TLayerSolveOperations& operations, TStaticSet& target,
                           TLayerSolveInfo& roundingInfo);

 private:
  struct TRun {
    ILayer& layer;
    TLayerSolveInfo& info;
    ILayerSolveContext& context;
    TStaticSet& buffer;
    TStaticSet& scratch;
  };
  void ExecGroupOperation(TRun& run, TLayerSolveOperations& operations);
  void CheckZeroDivisor(TRun& run, TLayerSolveOperations& operations);
  void GeneratePositionalCode(TRun& run, TLayerSolveOperations& operations);
  void RecordControlLinks(TRun& run, ILayer& source, const std::string& sourceName, const std::string& keys);

  TSolverLog& log_;
};

}  // namespace mv
