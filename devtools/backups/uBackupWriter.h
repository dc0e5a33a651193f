#pragma once
// Writing backup copies: the header of a new copy, and the rows of open layers (with their
// detail layers of chosen kinds) into a copy.
//
// Rows stored in the same database are copied by the database server: INSERT ... SELECT
// statements read the source table directly, at most kBackupIDsPerStatement source IDs each,
// so the data never passes through the process. The IDs of a statement travel as one list the
// query manager puts into its list table, joined through the source's ID (an ID list written
// into the text costs the server time that grows with the square of its length), so one
// prepared statement serves every chunk of a layer. Layers over "CalcData" and layers of another
// database have no stored rows there to read, and rows the system-data extensions changed hold
// values their table does not: those rows in memory are inserted one by one with bound values.
//
// Threads: the caller's (the user-interface thread), inside the query manager's bracket.

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/backups/uBackupStorage.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/com/uVariant.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

inline constexpr size_t kBackupIDsPerStatement = 512;
inline constexpr const char* kBackupCancelledMessage = "Резервное копирование прервано пользователем";

// The IDs in lists of at most `perStatement` each, in their order: each list one array value
// of integers, as the query manager takes a long list (uIntegerListSql.h).
std::vector<Variant> ChunkIDs(const std::vector<int64_t>& ids, size_t perStatement = kBackupIDsPerStatement);

// The statement that copies rows of `sourceTable` (read as "src") into LayerData_Backup: the rows
// whose IDs the list bound to its one "?" holds. The alias is only a comment; what could end the
// comment is dropped.
std::string BackupInsertStatementText(const std::string& alias, const std::string& sourceTable,
                                      const std::vector<std::string>& insertColumns,
                                      const std::vector<std::string>& selectExpressions);

// What one write of a layer into a copy needs besides the layer.
struct TLayerWriteRequest {
  int32_t copyID = 0;
  int32_t detailKinds = 0;  // bit 0 "Объект", 1 "Элемент", 2 "Владелец", 3 "Контекст"
  bool caption = true;
  bool extensions = false;  // apply the system-data extensions to each layer before copying it
  bool perRecord = false;  // visit the details of every master row, not only of the first
  IVariables* cache = nullptr;  // the copy's working cache: alias -> backup layer ID
  IServerProgress* progress = nullptr;
  int32_t progressStart = 0;
  int32_t progressStep = 1000;
};

// Writes the layer's stored rows and, recursively, those of its detail layers of the asked
// kinds into the copy. A row already in the copy for this layer is not written twice. With
// `extensions` the system-data extensions are merged into the layer first: the rows they changed
// go into the copy with their values in memory, the others are copied from the stored rows.
// Raises kBackupCancelledMessage when the user cancels on the progress indicator.
void WriteLayerData(ILayersManager& manager, ILayer& layer, const TLayerWriteRequest& request);

// "Платформа.РезервноеКопирование.ЗаписатьСлои": "АлиасыСлоев" (required), "Версия", "Сборка",
// "ПрименитьРасширения", "НазваниеКопии", "ВключаяДетализации", "ПоказатьПрогресс",
// "ТипКопии"; answers "ИДКопии". The whole run is one bracket of the manager's query manager:
// a failure or a cancel leaves no header, catalogue or data rows. An alias that names no layer
// is refused before anything is written. Without "НазваниеКопии" (or with an empty one) the user
// is asked for the label through the dialog service's text input (ITextInputDialog); a cancel
// there ends the run with no copy and no "ИДКопии", an empty label confirmed is kept.
class TBackupLayersController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.РезервноеКопирование.ЗаписатьДанныеСлоя": "ИДКопии" and "Слой" (required),
// "ТипКопии", "ПрименитьРасширения", "ВключаяДетализации", "Стек", "Прогресс",
// "Прогресс_Шаг", "Прогресс_Старт". With "ПрименитьРасширения" the extensions' definitions are
// reread first. The caller owns the transaction.
class TBackupLayerDataController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
