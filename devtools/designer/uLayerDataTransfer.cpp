/*
 * Moves a layer's stored values when its table or its fields' columns change. TransferLayerData
 * reads the stored description, makes a new and an old copy of its fields, and lays the designer's
 * rows and the column maps over them. MovedFields pairs the copies by field name, and the
 * statement builders turn the pairs into SQL text. Table and column names become part of that
 * text, so they are checked against the catalogue first. The statements then run in one update
 * batch, followed by those the caller queued.
 */
#include "devtools/designer/uLayerDataTransfer.h"

#include <algorithm>

#include "devtools/designer/uDesignerFieldRules.h"
#include "devtools/designer/uFieldColumnMaps.h"
#include "devtools/designer/uFieldTasks.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerExtensions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCancelledMessage = "Изменение описания слоёв отменено";
// Stands in for a column's length where a field's size, shared among its columns, comes to
// nothing.
constexpr int kDefaultPieceLength = 255;

// A field whose stored rows move: its columns in the new and in the old description.
struct TMovedField {
  // Both pointers lead into the field lists given to MovedFields, so those lists must outlive the
  // item and must not grow while it is in use.
  const TTransferField* newField;
  const TTransferField* oldField;
  std::vector<std::string> newColumns;
  std::vector<std::string> oldColumns;
};

// A null role is read as -1 and fails here, so such a field's values are not moved.
bool IsDataRole(int role) { return role >= 0 && role <= 2; }

const TTransferField* FindField(const TTransferFields& fields, const std::string& name) {
  for (const TTransferField& field : fields)
    if (SameText(field.name, name)) return &field;
  return nullptr;
}

// Data fields with columns on both sides; `onlyChanged` keeps those whose lists differ.
std::vector<TMovedField> MovedFields(const TTransferFields& newFields, const TTransferFields& oldFields, bool onlyChanged) {
  // A move to another table passes onlyChanged as false, since even a column that keeps its name
  // must be copied there. A move within one table passes true, because an unchanged column already
  // holds its values.
  std::vector<TMovedField> moved;
  for (const TTransferField& field : newFields) {
    // The role is taken from the new description only; the old field's role is not looked at.
    if (!IsDataRole(field.role) || IsBlobColumnList(field.dbName)) continue;
    const TTransferField* old = FindField(oldFields, field.name);
    if (!old || IsBlobColumnList(old->dbName)) continue;
    TMovedField item{&field, old, SplitColumnList(field.dbName), SplitColumnList(old->dbName)};
    // A side without columns has nothing to move from or to.
    if (item.newColumns.empty() || item.oldColumns.empty()) continue;
    // Both lists are brought to comma form first, so "A+B" and "A, B" count as the same columns.
    if (onlyChanged && ToCommaForm(field.dbName) == ToCommaForm(old->dbName)) continue;
    moved.push_back(std::move(item));
  }
  return moved;
}

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

// The new columns with the pieces of `source` each receives: the new field's size shared out
// among them, up to the old field's total.
std::vector<std::pair<std::string, std::string>> SplitPieces(const TMovedField& field, const std::string& source) {
  // MovedFields drops fields without columns on either side, so neither count can be zero in the
  // divisions below.
  const int newCount = static_cast<int>(field.newColumns.size());
  const int oldCount = static_cast<int>(field.oldColumns.size());
  int piece = field.newField->size / newCount;
  if (piece <= 0) piece = kDefaultPieceLength;
  int perOldColumn = field.oldField->size / oldCount;
  if (perOldColumn <= 0) perOldColumn = kDefaultPieceLength;
  // Example: a new size of 100 over two columns gives pieces of 50. With one old column of size
  // 100 the total is 100, and the pieces are SUBSTR(source,1,50) and SUBSTR(source,51,50).
  const int total = perOldColumn * oldCount;
  std::vector<std::pair<std::string, std::string>> pieces;
  int start = 1;
  // Stops when the old total is used up: with pieces of 100 and a total of 150, the starts are 1
  // and 101, and a third column gets no piece because 201 lies beyond the total.
  for (int i = 0; i < newCount && start <= total; ++i) {
    // The last column takes all that remains up to the total, not just one piece.
    const int length = i == newCount - 1 ? total - start + 1 : piece;
    pieces.emplace_back(field.newColumns[static_cast<size_t>(i)],
                        "SUBSTR(" + source + "," + std::to_string(start) + "," + std::to_string(length) + ")");
    start += length;
  }
  return pieces;
}

void CheckColumns(const std::vector<TTableColumn>& columns, const std::string& table,
                  const std::vector<std::string>& names) {
  for (const std::string& name : names) RequireColumn(columns, table, name);
}

TDialogButton Ask(IDialogService* dialogs, const std::string& caption, const std::string& text, uint32_t buttons) {
  // Without a dialog service the answer is Cancel, which TransferLayerData turns into an
  // exception, so a question nobody could see never leads to a deletion.
  if (!dialogs) return dbCancel;
  return dialogs->Ask({caption, text, TDialogIcon::Question, buttons});
}

// Whether `name` matches the LIKE pattern ("%" any run, "_" one character), letter case aside.
bool MatchesLike(std::string_view pattern, std::string_view name) {
  // Walks both texts once and remembers the latest "%". On a mismatch that "%" takes in one more
  // character and matching resumes behind it. For "%A1" and "AA1", the second A fails against 1,
  // the "%" swallows the first A, and the rest then matches.
  const std::string p = UpperCase(pattern), n = UpperCase(name);
  size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '_' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '%') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string::npos) {
      // Going back to the latest "%" is enough: whatever an earlier one could skip, the later one
      // can skip as well.
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  // The name is used up here, so the pattern matches only if nothing but "%" was left of it.
  return pi == p.size();
}

// Applies the block descriptors' field tasks as customizing the layer does. A task naming a field
// the description lacks sets it up; one that changes a field (not "Вставить") named exactly as in
// the description, letter case counting, gives it the task's columns. Either way the field's
// values lie in the columns the task names, and its row no longer says where. A task naming no
// column touches nothing stored.
void ApplyFieldTasks(ILayersManager& manager, TStoredLayer& layer) {
  // Tasks work on the list as earlier ones left it: a field set up by one task can get other
  // columns from a later one, and the last change stands.
  for (const TFieldTask& task : ReadFieldTasks(manager, layer.alias)) {
    if (task.disabled || task.field.empty() || !task.columns) continue;
    const std::string columns = Trim(task.columns->Get_SourceString());
    if (SplitColumnList(columns).empty()) continue;
    const auto named = std::find_if(layer.fields.begin(), layer.fields.end(),
                                    [&](const TTransferField& field) { return SameText(field.name, task.field); });
    if (named == layer.fields.end()) {
      // ID 0 marks a field without a stored row, and ApplyDesignerRows passes over such fields.
      // Role, type and size come from the task or its defaults.
      layer.fields.push_back({0, task.field, task.role, task.type, task.size, columns, true});
    } else if (!task.insert && named->name == task.field) {
      named->dbName = columns;
      named->addedByDescriptor = true;
    }
  }
}

// Compares in any letter case, as catalogue names and names typed in descriptions may differ in
// it.
bool IsUsed(const std::vector<std::string>& used, const std::string& column) {
  for (const std::string& item : used)
    if (SameText(item, column)) return true;
  return false;
}

}  // namespace

bool IsSharedDataTable(const std::string& table) { return IsTableOfLayerDataClass(table); }

// Refuses an empty name, "CalcData" in any letter case, and a name containing a dot, such as
// "A.B".
bool IsMigratableTable(const std::string& table) {
  const std::string trimmed = Trim(table);
  return !trimmed.empty() && !SameText(trimmed, "CalcData") && trimmed.find('.') == std::string::npos;
}

// For a shared table and layer 12 this is " WHERE LayerRef=12", with the leading space the callers
// rely on. For another table it is empty, so the statement built with it covers every row,
// deletions included.
std::string LayerRowsCondition(const std::string& table, int32_t layerID) {
  return IsSharedDataTable(table) ? " WHERE LayerRef=" + std::to_string(layerID) : std::string();
}

// Serves as a subquery, so it selects the ID column alone.
std::string LayerIDQuery(const std::string& table, int32_t layerID) {
  return "SELECT ID FROM " + table + LayerRowsCondition(table, layerID);
}

// Looks for rows of the new table whose IDs also occur among the layer's rows in the old table.
// The subquery reads the old table, so the check means something only while the old rows are still
// there.
std::string LeftoverCheckStatement(const std::string& newTable, const std::string& idQuery) {
  return "/*Проверка очистки данных при прошлом переносе*/\nSELECT count(*) AS cnt FROM " + newTable + "\nWHERE ID in (" +
         idQuery + ")";
}

// Takes the same ID query as the check, so it removes exactly the rows that were counted. It has
// to run before the old rows are deleted, or the subquery would find no IDs.
std::string LeftoverDeleteStatement(const std::string& newTable, const std::string& idQuery) {
  return "DELETE FROM " + newTable + " WHERE ID in (" + idQuery + ")";
}

std::string TableMoveStatement(const std::string& newTable, const std::string& oldTable, int32_t layerID,
                               const TTransferFields& newFields, const TTransferFields& oldFields) {
  // The two lists run in parallel: the source at an index fills the target at the same index, so
  // each push to one needs a push to the other.
  std::vector<std::string> targets, sources;
  for (const TMovedField& field : MovedFields(newFields, oldFields, false)) {
    // One column to one column is copied as it is, so nulls and non-text values pass unchanged.
    // The concatenation below is for fields with several columns on either side.
    if (field.newColumns.size() == 1 && field.oldColumns.size() == 1) {
      targets.push_back(field.newColumns[0]);
      sources.push_back(field.oldColumns[0]);
      continue;
    }
    std::vector<std::string> coalesced;
    // In standard SQL a null operand makes the whole "||" result null; the COALESCE keeps the text
    // of the other columns when one is empty.
    for (const std::string& column : field.oldColumns) coalesced.push_back("COALESCE(" + column + ",'')");
    const std::string joined = Joined(coalesced, "||");
    if (field.newColumns.size() == 1) {
      targets.push_back(field.newColumns[0]);
      sources.push_back(joined);
      continue;
    }
    for (auto& [column, piece] : SplitPieces(field, joined)) {
      targets.push_back(column);
      sources.push_back(piece);
    }
  }
  // An empty result means no field can be moved, and the caller then queues no insert.
  if (targets.empty()) return {};
  // Rows moved into a shared table belong to the layer by their LayerRef.
  if (IsSharedDataTable(newTable) && !IsUsed(targets, "LayerRef")) {
    // Reached only when no moved field already fills LayerRef, since a column may appear just once
    // in an insert list.
    targets.push_back("LayerRef");
    sources.push_back(std::to_string(layerID));
  }
  return "/*Перенос данных между таблицами БД*/\nINSERT INTO " + newTable + " (" + Joined(targets, ",") + ") \n\r SELECT " +
         Joined(sources, ",") + " FROM " + oldTable + LayerRowsCondition(oldTable, layerID);
}

std::string OldRowsDeleteStatement(const std::string& oldTable, int32_t layerID) {
  return "DELETE FROM " + oldTable + LayerRowsCondition(oldTable, layerID);
}

// The record IDs come from the new table, so this must run after the insert has put the layer's
// rows there.
std::string DelRecIndexesCleanupStatement(const std::string& newTable, int32_t layerID) {
  return "/*Очистка DelRecIndexes*/\nDELETE FROM DelRecIndexes\n WHERE RECORDID in (" + LayerIDQuery(newTable, layerID) +
         ")\n  AND TABLEID=174";
}

std::string FieldMoveStatement(const std::string& table, int32_t layerID, const TTransferFields& newFields,
                               const TTransferFields& oldFields, bool clearOldColumns) {
  // A field going from column B to column A gives "A=B", and with clearing on and B named by no
  // new field also "B=NULL". In standard SQL the right-hand sides all read the row as it was
  // before the update, so two fields can exchange columns in one statement.
  std::vector<std::string> assignments;
  for (const TMovedField& field : MovedFields(newFields, oldFields, true)) {
    if (field.newColumns.size() == 1 && field.oldColumns.size() == 1) {
      assignments.push_back(field.newColumns[0] + "=" + field.oldColumns[0]);
    } else {
      const std::string joined = Joined(field.oldColumns, "||");
      if (field.newColumns.size() == 1)
        assignments.push_back(field.newColumns[0] + "=" + joined);
      else
        for (auto& [column, piece] : SplitPieces(field, joined)) assignments.push_back(column + "=" + piece);
    }
    if (!clearOldColumns) continue;
    for (const std::string& column : field.oldColumns) {
      bool stillUsed = false;
      for (const TTransferField& other : newFields) stillUsed = stillUsed || StartsText(column, Trim(other.dbName));
      if (!stillUsed) assignments.push_back(column + "=NULL");
    }
  }
  // An UPDATE needs at least one assignment, so the empty text tells the caller to leave the
  // statement out.
  if (assignments.empty()) return {};
  return "/*Перенос данных между полями БД*/\nUPDATE " + table + " SET " + Joined(assignments, ",") +
         LayerRowsCondition(table, layerID);
}

// Builds the description in layers: stored rows first, then the descriptors' field extensions,
// then the field tasks. When the alias is not found it answers false and leaves `layer` as it was.
bool ReadStoredLayer(IQueryManager& queries, const std::string& alias, TStoredLayer& layer, ILayersManager* fieldTasks) {
  TStaticSet found;
  // The alias matches in any letter case, and the stored spelling is what ends up in layer.alias.
  // The cast gives the parameter a definite type inside upper().
  queries.FetchInto("select ID, Alias, TableName from Layers where upper(Alias) = upper(cast(? as varchar(255)))",
                    {Variant(alias)}, found);
  found.First();
  if (!found.Active() || found.IsEmpty()) return false;
  layer.id = static_cast<int32_t>(found.FieldByName("ID").AsInteger());
  layer.alias = found.FieldByName("Alias").AsString();
  layer.table = Trim(found.FieldByName("TableName").AsString());
  TStaticSet rows;
  // The ID settles the order of fields that share a position, so the list comes out the same each
  // time.
  queries.FetchInto("select * from LayerFields where RecordIndex = ? order by FieldPosition, ID", {Variant(layer.id)}, rows);
  // The columns the layer reads are those its descriptors' field extensions give.
  {
    // The lease lends the row set this query manager for loading the extensions; the braces end it
    // before the rows are read.
    TQueryManagerLease lease(rows, ComPtr<IQueryManager>(&queries));
    LoadLayerExtensions(LayerExtensionKind::Fields, rows, "", false);
  }
  layer.fields.clear();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // After the extensions are loaded the set may hold rows that belong to another record index;
    // those are passed over.
    if (rows.FieldByName("RecordIndex").Value().AsInt32Or(0) != layer.id) continue;
    TTransferField field;
    field.id = rows.FieldByName("ID").Value().AsInt32Or(0);
    field.name = rows.FieldByName("FieldName").AsString();
    field.dbName = rows.FieldByName("DBName").AsString();
    // A null role or type becomes -1, which is neither a data role nor one of the type codes,
    // whereas 0 would count as a data role.
    field.role = rows.FieldByName("FieldRole").Value().AsInt32Or(-1);
    field.type = rows.FieldByName("FieldType").Value().AsInt32Or(-1);
    field.size = rows.FieldByName("FieldSize").Value().AsInt32Or(0);
    // An added row has no stored ID: the extensions number theirs below zero.
    field.addedByDescriptor = field.id <= 0;
    layer.fields.push_back(std::move(field));
  }
  // Tasks come after the extensions, so where both name columns for a field the task's columns
  // win. Without a manager they are not read, and the fields they set up are missing from the
  // list.
  if (fieldTasks) ApplyFieldTasks(*fieldTasks, layer);
  return true;
}

bool LayerHasData(IQueryManager& queries, int32_t layerID, const std::string& table, const std::string& alias) {
  const std::string trimmed = Trim(table);
  // "CalcData" and an empty name are answered without a query.
  if (trimmed.empty() || SameText(trimmed, "CalcData")) return false;
  try {
    // The table name goes into the SQL text below, so it is first looked up in the catalogue, and
    // LayerRef too where the condition will use it.
    std::vector<TTableColumn> columns = RequireTableColumns(queries, trimmed);
    if (IsSharedDataTable(trimmed)) RequireColumn(columns, trimmed, "LayerRef");
    TStaticSet count;
    queries.FetchInto("SELECT count(*) cnt FROM " + trimmed + LayerRowsCondition(trimmed, layerID), {}, count);
    count.First();
    return count.Active() && !count.IsEmpty() && count.FieldByName("cnt").AsInteger() > 0;
  } catch (const std::exception& error) {
    // An error becomes a warning and the answer false, so false covers a table that could not be
    // read as well as one without rows of the layer.
    ShowWarning("LayerHasData: ошибка при обращении к слою " + alias + "\r\n" + error.what(), "LayerHasData");
    return false;
  }
}

void SetDBNamesFromMap(TTransferFields& fields, const std::string& map, bool addMissing) {
  for (const TFieldMapItem& item : SplitFieldMap(map)) {
    // The map's "+" form is turned into the comma form descriptions use: "Name=A+B" sets "A,B". An
    // item without "=" empties the field's columns, and MovedFields then leaves that field out.
    const std::string columns = ToCommaForm(item.columns);
    bool found = false;
    for (TTransferField& field : fields)
      if (SameText(field.name, item.field)) {
        field.dbName = columns;
        found = true;
        break;
      }
    // Role 2 makes MovedFields accept the added field; size 0 makes SplitPieces fall back on the
    // default piece length.
    if (!found && addMissing) fields.push_back({0, item.field, 2, 0, 0, columns});
  }
}

void ApplyDesignerRows(TTransferFields& fields, TStaticSet& designerRows, bool withTypes) {
  if (!designerRows.Active()) return;
  // A missing column and a null value give the same substitute, so the designer's set need not
  // have all the columns asked for.
  const auto intOf = [&](const char* name, int missing) {
    const TField* field = designerRows.FindField(name);
    return field ? field->Value().AsInt32Or(missing) : missing;
  };
  for (RecBuf record : designerRows.VisibleRecords()) {
    // Points the field reads below at this record, and is paired with DoneTempBuffer at the end of
    // each pass; an early exit from the loop body would have to keep that pair.
    designerRows.InitTempBuffer(record);
    const int32_t id = intOf("ID", 0);
    for (TTransferField& field : fields) {
      // ID 0 is left out because intOf gives 0 for a designer row without an ID, which would
      // otherwise match every field that has no stored row.
      if (field.id != id || id == 0) continue;
      if (withTypes) {
        field.type = intOf("ТипПоля", -1);
        field.role = intOf("РольПоля", -1);
        field.size = intOf("РазмерПоля", 0);
      } else if (const TField* name = designerRows.FindField("ИмяПоля")) {
        field.name = name->AsString();
      }
    }
    designerRows.DoneTempBuffer();
  }
}

// Walks the description with its own cursor and leaves it at the end, so a caller that needs its
// position must restore it. A column named by two fields is listed twice.
std::vector<std::string> ColumnsNamedBy(ILayerFieldsDescription& fields) {
  std::vector<std::string> named;
  for (fields.First(); !fields.Eof(); fields.Next())
    for (const std::string& column : SplitColumnList(fields.Get_DBName())) named.push_back(column);
  return named;
}

std::string FindSubstituteColumn(const std::vector<TTableColumn>& columns, const TTransferField& field,
                                 const std::vector<std::string>& usedColumns, const std::string& preferred,
                                 int columnCount) {
  // The size is shared among the columns: a field of size 300 in three columns needs 100
  // characters in each. A count of zero or less leaves the size whole.
  const int minSize = columnCount > 0 ? field.size / columnCount : field.size;
  const auto fits = [&](const TTableColumn& column) {
    return !IsUsed(usedColumns, column.name) && IsColumnCompatible(column, field.type, minSize);
  };
  // The preferred text is tried as an exact name first, since "_" is common in column names but is
  // also a pattern character. If that column exists but does not fit, the text is not tried as a
  // pattern, and the general search below follows.
  if (!preferred.empty()) {
    if (const TTableColumn* column = FindColumn(columns, preferred)) {
      if (fits(*column)) return column->name;
    } else {
      for (const TTableColumn& candidate : columns)
        if (fits(candidate) && MatchesLike(preferred, candidate.name)) return candidate.name;
    }
  }
  // The last resort is the first column in catalogue order that is unused and fits; an empty
  // answer means there is none.
  for (const TTableColumn& column : columns)
    if (fits(column)) return column.name;
  return {};
}

void RunInUpdateBatch(IQueryManager& queries, const TStatementQueue& statements) {
  // Opens a bracket that each way out must close once: the normal path at the end, the failing
  // path in the handler.
  queries.BeginUpdates();
  try {
    // Clears parameters left from earlier use of this query manager before the first statement
    // binds its own.
    queries.ResetParams();
    for (const TQueuedStatement& statement : statements) queries.Execute(statement.sql, statement.params);
  } catch (...) {
    // The surrounding save must not keep half a move.
    queries.SetUpdateError(true);
    // The error is marked and the work undone while the bracket is still open; after it is closed,
    // the original exception goes on to the caller.
    queries.RollBack();
    queries.EndUpdates();
    throw;
  }
  queries.EndUpdates();
}

// The result is true on every normal return, also when nothing was moved; failure and cancelling
// come as exceptions. The early returns leave request.queue unexecuted.
bool TransferLayerData(IQueryManager& queries, IDialogService* dialogs, const TTransferRequest& request) {
  TStoredLayer stored;
  if (!ReadStoredLayer(queries, request.alias, stored, request.manager) || !SameText(stored.alias, request.alias))
    return true;
  // A table named in the request goes before the stored one, so a caller can name the old table
  // even if the stored description gives another.
  const std::string oldTable = Trim(request.oldTable).empty() ? stored.table : Trim(request.oldTable);
  std::string newTable = Trim(request.newTable);
  // From here on an empty newTable means the values stay in their table and only columns change;
  // the checks and the choice of statements depend on it.
  if (newTable == oldTable) newTable.clear();
  if (newTable.empty() && request.newMap.empty()) return true;

  // Both copies start out equal; only the designer's rows and the two maps make them differ.
  TTransferFields newFields = stored.fields, oldFields = stored.fields;
  if (request.designerRows) {
    ApplyDesignerRows(newFields, *request.designerRows, true);
    ApplyDesignerRows(oldFields, *request.designerRows, false);
  }
  if (!request.newMap.empty()) {
    // A field the maps name that the stored description lacks (a descriptor's field task sets it
    // up, and the caller gave no layers manager to read the tasks) still has stored values to move.
    SetDBNamesFromMap(newFields, request.newMap, true);
    SetDBNamesFromMap(oldFields, request.oldMap, true);
  }

  // Every name the statements carry is checked before any of them runs.
  const std::vector<TTableColumn> oldColumns = RequireTableColumns(queries, oldTable);
  if (IsSharedDataTable(oldTable)) RequireColumn(oldColumns, oldTable, "LayerRef");
  // For a move within one table, the new columns are looked up in the old table's catalogue entry.
  const std::vector<TTableColumn> newColumns = newTable.empty() ? oldColumns : RequireTableColumns(queries, newTable);
  if (!newTable.empty() && IsSharedDataTable(newTable)) RequireColumn(newColumns, newTable, "LayerRef");
  // Uses the same onlyChanged choice as the statement built later, true for the column update and
  // false for the table move, so the checked columns are those the statement will carry.
  for (const TMovedField& field : MovedFields(newFields, oldFields, newTable.empty())) {
    CheckColumns(newColumns, newTable.empty() ? oldTable : newTable, field.newColumns);
    CheckColumns(oldColumns, oldTable, field.oldColumns);
  }

  TStatementQueue statements;
  if (!newTable.empty()) {
    const std::string idQuery = LayerIDQuery(oldTable, stored.id);
    TStaticSet leftover;
    queries.FetchInto(LeftoverCheckStatement(newTable, idQuery), {}, leftover);
    leftover.First();
    // Rows with the same IDs already lie in the new table and must go before the insert brings
    // them again. With noQuestions their deletion is queued without asking.
    if (leftover.Active() && !leftover.IsEmpty() && leftover.FieldByName("cnt").AsInteger() >= 1) {
      if (!request.noQuestions) {
        const TDialogButton answer =
            Ask(dialogs, "Старые данные",
                "В новой таблице обнаружены данные, которые возможно остались от прошлого переноса (без удаления исходных "
                "данных).\r\nТеперь выполнить перенос можно только удалив их. Удалить эти данные?",
                dbYes | dbNo | dbCancel);
        // Cancel raises and so stops the caller as well; No returns normally and leaves the values
        // where they are.
        if (answer == dbCancel) throw EBaseException("TransferLayerData", kCancelledMessage);
        if (answer != dbYes) return true;
      }
      // The order of the queue matters: leftovers go first to make room, and the insert follows
      // while the old rows still exist.
      statements.push_back({LeftoverDeleteStatement(newTable, idQuery), {}});
    }
    if (std::string insert = TableMoveStatement(newTable, oldTable, stored.id, newFields, oldFields); !insert.empty())
      statements.push_back({std::move(insert), {}});
    // Queued after the insert, which reads these very rows.
    if (request.deleteOld) statements.push_back({OldRowsDeleteStatement(oldTable, stored.id), {}});
    // Applies only when the old table is shared and the user setting does not switch it off. It
    // follows the insert because it finds its records through the new table.
    if (IsSharedDataTable(oldTable) && !GetUserBoolSetting("Updater.НеОчищатьDelRecIndexes"))
      statements.push_back({DelRecIndexesCleanupStatement(newTable, stored.id), {}});
  } else if (std::string update = FieldMoveStatement(oldTable, stored.id, newFields, oldFields, request.deleteOld);
             !update.empty()) {
    statements.push_back({std::move(update), {}});
  }
  // The caller's statements join the same batch behind the move, so a failure in one of them
  // undoes the move too.
  if (request.queue) statements.insert(statements.end(), request.queue->begin(), request.queue->end());
  RunInUpdateBatch(queries, statements);
  return true;
}

}  // namespace mv
