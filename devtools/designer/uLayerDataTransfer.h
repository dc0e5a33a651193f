#pragma once
// Moving a layer's stored rows when its description changes: to a new table (one INSERT ...
// SELECT inside the database) or between columns of the same table (one UPDATE), with the
// statements that re-point the description queued to run in the same update batch.
//
// The operations work while the changed description is not stored yet: the stored description
// is read from LAYERS / LAYERFIELDS with the block descriptors' field extensions applied and,
// given the layers manager, their field tasks (uFieldTasks.h): the fields they add move like the
// layer's own, a field whose columns a task sets moves from and to the task's columns. The
// designer's field rows and the maps of changed columns say what it becomes; a field only the
// maps name moves by them.
//
// Which rows belong to the layer: in a shared table (one that holds the rows of many layers,
// IsTableOfLayerDataClass) the rows whose LayerRef is the layer's ID; in a table of its own every
// row. The same condition is used by every statement that reads, deletes or updates the layer's
// rows, and a row moved into a shared table gets the layer's ID as its LayerRef.
//
// Every table and column name is checked against the database's catalogue (uTableCatalogue.h)
// before a statement is built; values travel as bound parameters. A refused name raises
// EUnknownTableName and nothing runs.
//
// Threads: the user-interface thread of the designer; the query manager's rules apply.

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/designer/uTableCatalogue.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

class TStaticSet;
struct ILayerFieldsDescription;
struct ILayersManager;

// A statement waiting to run in the batch of a data move, with its bound values.
struct TQueuedStatement {
  std::string sql;
  std::vector<Variant> params;
};
using TStatementQueue = std::vector<TQueuedStatement>;

// A field of a layer description as a data move sees it.
struct TTransferField {
  int32_t id = 0;
  std::string name;
  int role = -1;
  int type = -1;
  int size = 0;
  std::string dbName;  // the comma list of its columns
  // A field a block descriptor's extension or field task adds, or one whose columns its field task
  // sets: the descriptor says where its values lie, not a field row.
  bool addedByDescriptor = false;
};
using TTransferFields = std::vector<TTransferField>;

// Whether the table holds the rows of many layers, told apart by LayerRef.
bool IsSharedDataTable(const std::string& table);
// Tables never migrated: empty names, "CalcData" (any case) and names with a point.
bool IsMigratableTable(const std::string& table);

// --- Statement texts (names already checked) ----------------------------------------------
// " WHERE LayerRef=<id>" for a shared table, "" for a table of its own.
std::string LayerRowsCondition(const std::string& table, int32_t layerID);
// "SELECT ID FROM <table>" and the condition.
std::string LayerIDQuery(const std::string& table, int32_t layerID);
// The count of rows of the new table that carry IDs of the layer's rows in the old one.
std::string LeftoverCheckStatement(const std::string& newTable, const std::string& idQuery);
std::string LeftoverDeleteStatement(const std::string& newTable, const std::string& idQuery);
// The INSERT ... SELECT of a table move; empty when no field has columns on both sides.
std::string TableMoveStatement(const std::string& newTable, const std::string& oldTable, int32_t layerID,
                               const TTransferFields& newFields, const TTransferFields& oldFields);
std::string OldRowsDeleteStatement(const std::string& oldTable, int32_t layerID);
// The clean-up of the deleted-row marks of the moved rows.
std::string DelRecIndexesCleanupStatement(const std::string& newTable, int32_t layerID);
// The UPDATE of a field move; empty when no field's columns changed.
std::string FieldMoveStatement(const std::string& table, int32_t layerID, const TTransferFields& newFields,
                               const TTransferFields& oldFields, bool clearOldColumns);

// --- Reading what is stored --------------------------------------------------------------------
struct TStoredLayer {
  int32_t id = 0;
  std::string alias;
  std::string table;
  TTransferFields fields;
};
// The stored description of the layer `alias` (any letter case) as layers are built from it: its
// field rows with the block descriptors' field extensions applied, the fields they add among
// them. With `fieldTasks`, the enabled field tasks of its descriptors read there add the fields
// the description lacks, each with the columns, role, type and size the task gives (role 2, type
// and size 0 when it gives none), and a task that changes a field named exactly (letter case
// counts, not "Вставить") gives it the task's columns; a task naming no column changes nothing.
// False when there is no description.
bool ReadStoredLayer(IQueryManager& queries, const std::string& alias, TStoredLayer& layer, ILayersManager* fieldTasks);
// Whether `table` holds rows of the layer. Not for an empty table name or "CalcData"; a failing
// count is a warning ("LayerHasData: ошибка при обращении к слою <alias>" and the error) and false.
bool LayerHasData(IQueryManager& queries, int32_t layerID, const std::string& table, const std::string& alias);

// --- Field rows and maps ---------------------------------------------------------------------
// Writes each map item's columns (comma form) as the DBName of the field of that name (any
// case); with `addMissing`, a name no field has is added with role 2 and type 0.
void SetDBNamesFromMap(TTransferFields& fields, const std::string& map, bool addMissing);
// The designer's field rows ("ID", "ИмяПоля", "РольПоля", "ТипПоля", "РазмерПоля") over the
// stored ones, matched by ID: `withTypes` takes type, role and size, else the name.
void ApplyDesignerRows(TTransferFields& fields, TStaticSet& designerRows, bool withTypes);

// Every column the fields name, whatever their role: the system fields a layer does not show (a
// row's control message, its author) keep their values there too, so none is free for a field.
std::vector<std::string> ColumnsNamedBy(ILayerFieldsDescription& fields);

// A free column of `columns` that can hold `field` (its size divided among `columnCount`
// columns): `preferred` first when the table has it, else as a LIKE pattern over the free
// compatible names, else the first free compatible column in table order; empty when none fits.
std::string FindSubstituteColumn(const std::vector<TTableColumn>& columns, const TTransferField& field,
                                 const std::vector<std::string>& usedColumns, const std::string& preferred,
                                 int columnCount);

// --- The move ------------------------------------------------------------------------------------
struct TTransferRequest {
  std::string alias;
  std::string newTable;  // empty: the table stays
  std::string oldTable;
  TStaticSet* designerRows = nullptr;  // the designer's field rows, or none
  bool noQuestions = false;
  bool deleteOld = false;  // delete the moved rows / clear the columns no longer used
  std::string oldMap;
  std::string newMap;
  TStatementQueue* queue = nullptr;  // runs after the data statements; may be none
  ILayersManager* manager = nullptr;  // reads the fields block descriptors' field tasks set up; may be none
};

// Moves the layer's rows as the request says, in one update batch of `queries` together with the
// queued statements. A failing statement marks the batch failed (SetUpdateError) and undoes it,
// so a surrounding bracket (the designer's save) is undone as a whole; the error propagates.
// The question about rows a former move left in the new table goes to `dialogs` (caption
// "Старые данные"): Cancel raises "Изменение описания слоёв отменено", No moves nothing.
// Answers true (also when there is nothing to move).
bool TransferLayerData(IQueryManager& queries, IDialogService* dialogs, const TTransferRequest& request);

// Runs the statements in one update batch as above.
void RunInUpdateBatch(IQueryManager& queries, const TStatementQueue& statements);

}  // namespace mv
