/*
 * Looks up a table and its columns in the database catalogue and refuses names it cannot confirm.
 * One query finds the table and its catalogue spelling, a second reads the columns under that
 * spelling, and each column's type code is mapped to a TColumnDataType. The two Require functions
 * turn a failed lookup into EUnknownTableName. RequireColumn works on a list already read, so a
 * caller reads the table's columns first and then checks any number of names without further
 * queries.
 */
#include "devtools/designer/uTableCatalogue.h"

#include <cctype>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uFbCatalogue.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// The columns of one user table in their order, with what tells their kind apart.
constexpr const char* kTableColumnsSelect =
    "select trim(rf.rdb$field_name) as ColumnName, f.rdb$field_type as TypeCode, "
    "coalesce(f.rdb$field_sub_type, 0) as SubType, coalesce(f.rdb$field_scale, 0) as Scale, "
    "coalesce(f.rdb$character_length, 0) as CharLength, rf.rdb$identity_type as IdentityType "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = ? order by rf.rdb$field_position";

}  // namespace

EUnknownTableName::EUnknownTableName(const std::string& message) : EBaseException("TableCatalogue", message) {}

// Identity is tested first, so an identity column of code 8 is AutoIncrement, not Integer. For
// codes 7, 8 and 16 a negative scale means decimals: code 8 with scale -2 gives BCD, with scale 0
// Integer. A code not listed gives Unknown rather than an error.
TColumnDataType ColumnDataTypeOf(int typeCode, int subType, int scale, bool identity) {
  if (identity) return TColumnDataType::AutoIncrement;
  switch (typeCode) {
    case 7: return scale < 0 ? TColumnDataType::BCD : TColumnDataType::SmallInt;
    case 8: return scale < 0 ? TColumnDataType::BCD : TColumnDataType::Integer;
    case 16: return scale < 0 ? TColumnDataType::BCD : TColumnDataType::LargeInt;
    case 10:
    case 27: return TColumnDataType::Float;
    case 12: return TColumnDataType::Date;
    case 13: return TColumnDataType::Time;
    case 35: return TColumnDataType::DateTime;
    case 14:
    case 37: return TColumnDataType::String;
    case 23: return TColumnDataType::Boolean;
    case 261: return subType == 1 ? TColumnDataType::Memo : TColumnDataType::Blob;
    default: return TColumnDataType::Unknown;
  }
}

bool IsCatalogueIdentifier(std::string_view name) {
  if (name.empty() || name.size() > kMaxCatalogueName) return false;
  // A leading "$" is refused as well as a leading digit. The casts to unsigned char matter: the
  // character functions are undefined for negative values, which bytes of non-ASCII text can be.
  if (std::isdigit(static_cast<unsigned char>(name[0])) || name[0] == '$') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  return true;
}

std::optional<std::vector<TTableColumn>> ReadTableColumns(IQueryManager& queries, const std::string& table) {
  // A malformed name gives the same nullopt as an unknown table, without a query being run.
  if (!IsCatalogueIdentifier(table)) return std::nullopt;
  TStaticSet found;
  queries.FetchInto(kCatalogueTableSelect, {Variant(std::string()), Variant(table)}, found);
  found.First();
  if (!found.Active() || found.IsEmpty()) return std::nullopt;
  TStaticSet read;
  // The name comes from the row just found, not from the argument: the select compares
  // rdb$relation_name exactly, so the caller's letter case might match nothing.
  queries.FetchInto(kTableColumnsSelect, {found.FieldByName("TableName").Value()}, read);
  std::vector<TTableColumn> columns;
  for (read.First(); !read.Eof(); read.Next()) {
    TTableColumn column;
    column.name = read.FieldByName("ColumnName").AsString();
    column.type = ColumnDataTypeOf(static_cast<int>(read.FieldByName("TypeCode").AsInteger()),
                                   static_cast<int>(read.FieldByName("SubType").AsInteger()),
                                   static_cast<int>(read.FieldByName("Scale").AsInteger()),
                                   !read.FieldByName("IdentityType").IsNull());
    if (column.type == TColumnDataType::String) column.size = static_cast<int>(read.FieldByName("CharLength").AsInteger());
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<TTableColumn> RequireTableColumns(IQueryManager& queries, const std::string& table) {
  std::optional<std::vector<TTableColumn>> columns = ReadTableColumns(queries, table);
  if (!columns) throw EUnknownTableName("Таблица БД " + table + " не найдена");
  return std::move(*columns);
}

// The pointer leads into the caller's vector and is valid only while that vector lives and is not
// changed.
const TTableColumn* FindColumn(const std::vector<TTableColumn>& columns, std::string_view name) {
  for (const TTableColumn& column : columns)
    if (SameText(column.name, name)) return &column;
  return nullptr;
}

// Being in the list is not enough: a column created under a quoted name with a blank is in the
// catalogue, yet is refused because it could not stand unquoted in a statement.
void RequireColumn(const std::vector<TTableColumn>& columns, const std::string& table, const std::string& column) {
  if (!IsCatalogueIdentifier(column) || !FindColumn(columns, column))
    throw EUnknownTableName("Поле БД " + column + " не найдено в таблице " + table);
}

}  // namespace mv
