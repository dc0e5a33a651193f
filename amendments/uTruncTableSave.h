#pragma once
// Filling the amendments table from its operations and saving the typed amounts back.
//
// "РеестрПоправок.ТаблицаПоправок.ПрименитьПоправки" (TApplyOperationsInTruncTable), required
// "Поправки", "Таблица", "ОписанияОпераций", "ПолеСуммы" (chosen sum fields) and "СкрытыеПоля"
// (key fields the merge must not match by): merges every operation's data rows (its
// "ОписаниеОперации" detail) into the table by the binding's keys, each amount into the operation's
// data column (lines only an operation knows are added), recalculates the chains, and on the
// summary form fills the summary columns from the paired data version.
//
// "РеестрПоправок.ТаблицаПоправок.СформироватьЗапросНаСохранениеОпераций"
// (TCreateModifyQueryForTruncTable), required "Слой", "Запросы", "Поправки", "ОписанияОпераций",
// "ПолеСуммы": in a table with operations the table's own statement "Основной" is dropped and each
// operation gets "SaveOperation_" + ID, which writes a saved line's data columns into the row of
// that operation's data with the line's keys. A line without such a row gets one; a line whose
// amount cannot be stored fails the save with a message naming the line and the operation, so the
// table's edits stay pending and can be saved again.
//
// Threads: the host thread. Errors: as given per routine; the layers' own pass on.

#include <string>
#include <vector>

#include "amendments/uTruncTableModel.h"
#include "engine/dataaccess/uLayerWriteBack.h"

namespace mv {

// For each pair name=value of `mapping` whose name is among `sums`: name + "_opd_%d=Sum(" + value
// + ");", the last character cut; the "%d" is left for the operation ID. Names and values must
// be plain identifiers (EIllegalArgumentException otherwise).
std::string BuildOperationDataSums(const std::string& mapping, const std::string& sums);

// The merge options of one operation (after "insert=true;default=false;"): "keys=" with the key
// pairs' table fields not in `hidden` (left out when none remain), the key pairs as items, then
// BuildOperationDataSums of "Маппинг.Параметры".
std::string BuildOperationMergeOptions(ITruncTableOperInfo& operation, const std::string& sums,
                                       const std::vector<std::string>& hidden);

// The options that fill the summary columns from the paired version ("_Сумма" + suffix …) by the
// keys of the one type-2 binding of the summary form; empty unless exactly one binding gives keys.
std::string BuildPairedSumsOptions(const std::string& suffix, const std::vector<std::string>& hidden);

// The update query that writes the table's data columns of the operation into its data rows.
ComPtr<TLayerModifyQuery> CreateOperationSaveQuery(ILayer& table, ITruncTableOperInfo& operation, const std::string& sums);

// The project of a budget assembly ("Закон.Данные.ПроектыЗаконов" by "Сборка_Код"). Raises "Не
// удалось найти ид проекта по коду сборки <code>" unless exactly one row answers.
int64_t GetProjectIdByAssembly(int32_t assemblyCode);
// The law assemblies (type 40000, any depth) under the assembly. Raises "Не удалось найти сборку
// закона для сборки БА с кодом: <code>" when there is none.
ComPtr<IList> GetLawAssemblyForBAAseembly(int32_t assemblyCode);

class TApplyOperationsInTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCreateModifyQueryForTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
