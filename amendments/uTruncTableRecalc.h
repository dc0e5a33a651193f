#pragma once
// Recalculating the amendments table: each operation result column is its sum field after the
// operation, each request change column the total change the request makes to a sum field.
//
// A sum field's chain is S followed by the result columns of S in the operations' order (blocks
// in order, operations by position), each result computed from the one before it and from the
// operation's data column: an addition adds its amount (an empty one counts as 0), a percentage
// replaces the running value by that percentage of it (an empty percentage keeps the value). The
// chain runs across blocks: a later request continues from the last result of the one before.
//
// Controllers (registered by RegisterTruncTableControllers):
//   "РеестрПоправок.ТаблицаПоправок.ПересчитатьВычислимыеСуммы"  TRecalcSummsInTruncTable:
//       "Таблица", "ПолеСуммы" required, "ОписанияОпераций" and "Поправки" optional; recalculates
//       every chain of every line (RecalcAllCalcSumms2).
//   "Платформа.Интерфейсы.ДанныеЛинейно.ПересчитатьИтоговыеСуммы"  TRecalcSummsInLinearData:
//       checks that "Таблица" and "Грид" are given and does nothing else.
//
// Threads: the host thread. Errors: as given per routine; the layers' own pass on.

#include <string>

#include "amendments/uTruncTableModel.h"

namespace mv {

// Recomputes every result column of every line for each sum field of `sums` (comma list) in one
// pass per sum, with the data's controls off and the result fields' change and validation handlers
// taken off, so that no linked-field handler runs per field and row; the handlers, the cursor and
// the controls come back however it ends. A table without rows is left alone. Every line's
// "LockCacheField" (when the table has it) becomes empty. `flag` is accepted and not used.
// Raises "RecalcAllCalcSumms2: в Table.Data требуется TStaticSet" without data.
void RecalcAllCalcSumms2(const std::string& sums, ComPtr<ILayer> table, ComPtr<ILayer> requests, int32_t flag,
                         ComPtr<ILayer> bindings);

// Gives each request change column of `sum` its "ActiveSub" handler: the request's last result
// column minus the last result column of the request before (S itself for the first request),
// both reverse links, so the change follows either.
void AddChangeLinks(ILayer& table, const std::string& sum, ITruncTableSumsHelper& sums);

// The first linked-field handler of the layer (in its list's order) for which `fieldName` is a
// reverse link; empty when none.
ComPtr<ILinkedFieldHandler> FindReverseLinkHandler(ILayer& layer, const std::string& fieldName);

// Recalculates over every line the handler FindReverseLinkHandler finds for the field, with the
// controls off and the cursor kept.
void RecalcReverseLinkedField(const std::string& fieldName, ILayer& layer);

// Over the lines that have no "NaturalKey" yet (lines the operations brought in), recalculates
// every linked-field handler whose main field is no generated result or change column; the data's
// filter comes back however it ends.
void RecalcHandlersOfNewLines(ILayer& table);

class TRecalcSummsInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TRecalcSummsInLinearData : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
