#pragma once
// The layer SELECT: the one text in which the engine reads a layer table, and the mapping that
// moves its result columns into the layer's dataset fields.
//
// The text:
//   /*<alias>*/
//   select@pDistinct
//    ld.<column>,            one line per table field (blob fields from LayerBlobs lbN)
//   from
//       <table> ld
//       left join LayerBlobs lbN on ...
//   @pJoins @pFilter
//   [GROUP BY ...]
// "@pDistinct", "@pJoins" and "@pFilter" are macros of the dataset that runs it.
//
// Field roles: 0, 1 and 2 are table columns (1 and 2 the grouping columns, 0 read as MAX when
// rows are grouped); other roles are not read from the table. A field flagged not in table
// (FieldFlags holds 2) is read as a typed null under its column name.
//
// Names written into the text (table, columns, aggregate functions, the caller's field list)
// are checked SQL names; anything else raises (uSqlNames.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tarvel5/uVariables.h"

namespace mv {

class TStaticSet;

// One field of a layer description as the SELECT needs it.
struct TSelectField {
  std::string fieldName;  // the name in the layer dataset
  std::string dbName;     // the column; a comma list for a field kept in several columns
  int32_t fieldType = 0;  // code of the field-type registry
  int32_t fieldRole = 0;
  int32_t fieldSize = 0;
  int32_t fieldFlags = 0;
  bool validateValues = false;
};

// A layer description as the SELECT needs it.
struct TSelectSource {
  int32_t id = -1;
  std::string name;
  std::string alias;
  std::string tableName;
  std::vector<TSelectField> fields;
};

inline constexpr int32_t kFieldNotInTable = 2;  // FieldFlags bit

// A blob field's DBName of "BLOB" followed by digits only: its fixed value index in LayerBlobs
// (it has no column of its own); -1 otherwise.
int FixedBlobIndex(const std::string& dbName);

// "integer" (codes 1, 6, 7, 8), "float" (2, 4, 5, 11) or "varchar(2048)".
std::string SqlCastTypeOfFieldType(int32_t fieldType);

// The SELECT of the layer. `aggregates` (may be null) maps a field name to the aggregate function
// that reads it ("sum", "min", "max", "avg", "count", "list"); `grouping` groups by the role 1
// and 2 columns; `groupBy` (a comma list of field names) groups by those fields instead;
// `fieldList` (comma list of column names) replaces the generated column list.
// Under a group-by list every column is read as MAX unless an aggregate is asked for it.
// Raises the description's "TLayerFieldsDescription.FindByName: описание поля с именем X не
// найдено" for an unknown group-by field.
std::string BuildSelectSQL(const TSelectSource& source, IVariables* aggregates, bool grouping,
                           const std::string& groupBy, const std::string& fieldList);

// "target=source;..." items for TStaticSet::GroupData that move result columns into the layer's
// fields. With `result` given, fields whose column the result lacks get no item.
std::string BuildFieldMapping(const TSelectSource& source, bool grouping, const TStaticSet* result);

// A layer field that takes the value of one result column as it is.
struct TColumnCopy {
  std::string fieldName;
  std::string column;
};
// The ungrouped mapping (BuildFieldMapping without a result) when it copies single columns and
// writes no value of its own but the layer's ID.
struct TPlainMapping {
  std::vector<TColumnCopy> copies;
  std::string layerRefField;  // the field that takes the layer's ID; empty for none
};
// Nothing when an item of the mapping reads several columns or writes another value.
std::optional<TPlainMapping> PlainMapping(const TSelectSource& source);

}  // namespace mv
