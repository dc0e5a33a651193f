#pragma once
// The tables and columns the layer-description designer moves data between, as the database's
// catalogue knows them. A table or column name reaches a statement's text only after it has
// been found here and is a plain identifier (letters, digits, "_" and "$", not beginning with a
// digit): such a name means the same column in any letter case, so the statement can carry it
// as the developer wrote it. Anything else is refused before a statement is built.
//
// Threads: the caller's; the query manager's own rules apply.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uQueryManagerItf.h"

namespace mv {

// The kinds of data a table column holds, as the dataset layer tells them apart.
enum class TColumnDataType {
  Unknown,
  String,
  SmallInt,
  Integer,
  LargeInt,
  Boolean,
  Float,
  Currency,
  BCD,
  Date,
  Time,
  DateTime,
  AutoIncrement,
  Memo,
  Blob,
};

struct TTableColumn {
  std::string name;  // as the catalogue spells it
  TColumnDataType type = TColumnDataType::Unknown;
  int size = 0;  // characters of a text column; 0 for the others
};

// The kind of a catalogue column: its type code, sub-type, scale and whether it is an identity.
TColumnDataType ColumnDataTypeOf(int typeCode, int subType, int scale, bool identity);

// An unquoted catalogue name: ASCII letters, digits, "_" and "$", not beginning with a digit, at
// most 63 characters.
bool IsCatalogueIdentifier(std::string_view name);

// The columns of the user table `table` in their order; nullopt when the catalogue knows no such
// table or the name is not a plain identifier. Database errors propagate.
std::optional<std::vector<TTableColumn>> ReadTableColumns(IQueryManager& queries, const std::string& table);

// The refusal of a name that is not a plain identifier the catalogue knows.
class EUnknownTableName : public EBaseException {
 public:
  explicit EUnknownTableName(const std::string& message);
};

// The table's columns; raises EUnknownTableName "Таблица БД <table> не найдена" otherwise.
std::vector<TTableColumn> RequireTableColumns(IQueryManager& queries, const std::string& table);
// Raises EUnknownTableName "Поле БД <column> не найдено в таблице <table>" unless `columns`
// holds `column` (any letter case) and it is a plain identifier.
void RequireColumn(const std::vector<TTableColumn>& columns, const std::string& table, const std::string& column);
// The column named `name` (any letter case), or nullptr.
const TTableColumn* FindColumn(const std::vector<TTableColumn>& columns, std::string_view name);

}  // namespace mv
