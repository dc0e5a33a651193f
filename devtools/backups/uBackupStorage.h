#pragma once
// Where the backup copies of layers live inside the database, and how one layer of one copy is
// laid out there.
//
// A copy is a header row ("Платформа.РезервноеКопирование.КопииЗаголовок"), catalogue rows
// ("Платформа.РезервноеКопирование.СлоиВКопии": one row per data field of each copied layer, the
// field's description as it was then, its DBName pointing into LayerData_Backup, the name of its
// main field and of its applied type) and data rows
// in LayerData_Backup, told apart by LayerRef (the backup layer ID of one layer in one copy).
// Because the catalogue keeps the field layout of the moment of the copy, a copy taken before
// a field was added or moved still reads back by field name.
//
// Table and column names reach statement texts only after the database's catalogue knew them
// as plain identifiers; values travel as bound parameters.
//
// Threads: the caller's (the user-interface thread); the query manager's own rules apply.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kBackupHeaderLayer = "Платформа.РезервноеКопирование.КопииЗаголовок";
inline constexpr const char* kBackupCatalogueLayer = "Платформа.РезервноеКопирование.СлоиВКопии";
inline constexpr const char* kBackupTable = "LayerData_Backup";

// The names of the set bits 0 to 3 ("Объект", "Элемент", "Владелец", "Контекст") joined by ", ";
// higher bits are ignored.
std::string DetailKindsText(int32_t kinds);
// "<alias>[резервная копия <copy ID> ]".
std::string BackupLayerAlias(const std::string& sourceAlias, int32_t copyID);

// One data field of a layer in a copy: where its values are now and where the copy keeps them.
struct TBackupColumn {
  std::string fieldName;
  int32_t role = 0;
  int32_t type = 0;
  std::vector<std::string> backupColumns;  // columns of LayerData_Backup
};

// One layer in one copy.
struct TBackupLayerInfo {
  int32_t backupLayerID = 0;  // LayerRef of its rows in LayerData_Backup
  bool caption = false;       // "ЗаголовокВКопии"
  std::vector<TBackupColumn> columns;
};

// The layout of layer `source` in copy `copyID`: read from the catalogue when the layer is in the
// copy already (the caller's `caption` is then ignored); else, unless `existingOnly`, the source's
// fields of role 1 and 2 are mapped onto free columns of LayerData_Backup, a backup layer ID is
// drawn from G_LD_BACKUP and the catalogue rows are written and saved. Answers false (and writes
// nothing) when the layer is not in the copy and `existingOnly` is set.
// Raises "Не удалось подобрать замену полям БД <DBName> для поля <name> слоя <alias>" when no
// free column fits a field; nothing of the catalogue is saved then.
bool PrepareBackupLayer(ILayersManager& manager, ILayer& source, int32_t copyID, bool existingOnly, bool caption,
                        TBackupLayerInfo& info);

// The backup layer of `source` in copy `copyID`: a read-only layer over LayerData_Backup made from
// a clone of the source's description, showing the copy's rows of that layer. Its data fields
// (roles 1 and 2) are those the catalogue keeps, as they were when the copy was taken (a field
// deleted since still shows, one added since does not), their main fields and applied types found
// again by name; fields of role 0 whose columns LayerData_Backup lacks are left out; "ID" shows
// the source row's ID,
// "Backup_RecordID" and "Backup_DocumentID" the row's own ID and its copy, the hidden "LayerRef"
// the backup layer ID. Its alias is BackupLayerAlias, its description ID the backup layer ID (so
// opening it reads exactly the copy's rows of the layer), its options 97, and it does not
// calculate. "Backup_IsCaption" in its context holds the caption flag. Created, not opened;
// empty when the copy does not hold the layer. Writes nothing.
ComPtr<ILayer> CreateBackupLayer(ILayersManager& manager, ILayer& source, int32_t copyID);
// Disconnects the layer's handlers of "ФормированиеОписанияКонвейераДляВычисленияНаСлое": the
// layer no longer calculates.
void RemoveCalculationHandlers(ILayer& layer);

// The system-data extensions (block descriptors) of "Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою":
// RefreshSystemDataExtensions makes it reread their definitions; ApplySystemDataExtensions merges
// them into the open layer's rows, with `markChanges` marking the rows they changed with 1 in
// "Extensions_RecordModified".
void RefreshSystemDataExtensions();
void ApplySystemDataExtensions(ILayer& layer, bool markChanges);

// The comma-separated columns of a DBName, trimmed, empty entries dropped.
std::vector<std::string> SplitColumns(const std::string& dbName);
// A DBName "BLOB" followed by a digit: the value lives in the blob table, not in a column.
bool IsBlobStoredColumn(const std::string& dbName);

}  // namespace mv
