#pragma once
// Checks of stored data against applied types: whether the columns of the fields bound to a type
// can hold its values, and whether the stored values fit its mask (uMaskRules.h). What is found
// is written into the host's output window; on request the bad values are corrected, through the
// layer or by one UPDATE per rule and field; a field whose column cannot hold the type's values
// is moved to a free suitable column of its table (the type's "РекомендуемоеПоле" first).
//
// A correction run is one bracket of the engine's query manager: when any statement or save of
// the run fails, nothing of the run stays. Table and column names reach a statement only after
// the database's catalogue knows them (uTableCatalogue.h).
//
// Threads: the host thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devtools/checks/uMaskRules.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uABLOutPutItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

inline constexpr const char* kAppTypesLayer = "Платформа.ПрикладныеТипы.ПрикладныеТипы";
inline constexpr const char* kAppTypeRowsLayer = "Платформа.ПрикладныеТипы.ОписанияПрикладныхТипов";
inline constexpr const char* kAppTypeDialogScript = "ПроверкаПрикладныхТипов_Диалог";
inline constexpr const char* kAppTypeDialogBranch = "%root%\\Объекты\\Контроллеры\\Платформа\\Интерфейсы";
inline constexpr const char* kNoReferenceControlProperty = "Платформа.ОтключитьКонтрольСсылочнойЦелостности";

// What a run checks (bits of TAppTypeCheckOptions::checks).
namespace AppTypeCheck {
inline constexpr int Mask = 1;
inline constexpr int Columns = 2;
// Records whose stored natural key differs from what their fields give are counted and, when
// correcting, get their keys recalculated.
inline constexpr int NaturalKeys = 4;
// A moved field that no block descriptor's extension re-points gets one of a client descriptor
// instead of a changed field row.
inline constexpr int DescriptorExtensions = 8;
}  // namespace AppTypeCheck

struct TAppTypeCheckOptions {
  int checks = AppTypeCheck::Mask | AppTypeCheck::Columns;
  int32_t versionSelection = 0;  // an assembly ID; -1 all versions; -2 the current version; 0 none
  int assemblyOptions = 0;       // 1 with subordinate assemblies, 2 only layers in the assembly
  bool correct = false;
  bool directSql = true;
  int conversionType = 0;
  int minimum = 0;
  int maximum = 0;
  std::string format;
};

// The statements that correct one bad field by SQL. Raises EUnknownTableName, building nothing,
// when the catalogue of `queries` does not know the table or the column as a plain identifier.
std::vector<std::string> CheckedMaskCorrectionStatements(IQueryManager& queries, const TMaskRules& rules,
                                                         const TMaskSqlTarget& target);

// "Платформа.ПрикладныеТипы.ПроверитьПоляВДанных". Parameters (all optional): "АлиасПриклТипа"
// (the type aliases; when empty "Грид" is required: a grid of the types
// answering IGridSelection, whose marked rows, or else current row, give the aliases by their
// "АлиасТипа"; anything else ends the run silently), "ВнестиИсправления" (unattended: no dialog,
// correct on), "Проверять" (checks in unattended mode, default 3), "АлиасСлоя",
// "ТипПреобразованияМаски", "МинДлинаМаски", "МаксДлинаМаски", "ФорматПреобразованияМаски",
// "ПроверитьНК" (true: the natural-key check too), "Сборка", "ВклПодчиненные", "ТолькоИзСборки".
// Interactive runs take the options from the dialog script and ask before correcting. Writes no
// "Результат".
class TCheckAppTypeFieldController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  struct TLayerCheck;
  // The check of one layer's fields of one type; `callerData` is a dataset to check and correct
  // in place instead of the layer's stored rows.
  void CheckLayer(const TLayerCheck& check, TStaticSet* callerData);
  void ResetOutputWindow();
  void WriteOutputLine(const std::string& line);
  // Reports the records of the open `layer` whose natural key would change and, when correcting,
  // reopens the layer under `context` and recalculates its keys, each error written to the
  // output window.
  void UpdateNaturalKeys(ILayer& layer, IVariables* context, const std::string& alias, int64_t records,
                         bool correct);

 private:
  bool SettleOptions(IParamValues& params, TAppTypeCheckOptions& options);
  // Points the fields of `check` whose columns cannot hold the type at free suitable columns of
  // the table and moves their stored values there (one update batch of `queries`); raises when a
  // field finds no free column.
  void MoveFieldsToSuitableColumns(const TLayerCheck& check, const std::vector<TTableColumn>& columns, int kind,
                                   const std::vector<std::string>& fieldNames, IQueryManager& queries);
  void CheckLayers(const std::string& typeIDs, const std::vector<int32_t>& ids, ILayer& typeList, ILayer& typeRows,
                   const std::string& aliases, const TAppTypeCheckOptions& options, IParamValues& params);

  ComPtr<IABLOutPut> output_;
  // Set when a run moved fields to other columns: the metadata cache is refreshed once the run
  // has committed.
  bool fieldsMoved_ = false;
};

// "Платформа.ПроверитьМаскуВДанных": "Данные" (an IStaticSet) and "Поле" (comma list of field
// names) required; "ФорматПреобразованияМаски", "МинДлинаМаски", "МаксДлинаМаски". Converts the
// bad values of those fields in the given dataset in place; writes no report, commits nothing
// and runs no SQL.
class TCheckFieldMaskInDataController : public TCheckAppTypeFieldController {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
