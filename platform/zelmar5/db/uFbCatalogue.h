#pragma once
// Names a statement carries where a value cannot be bound (a table, a column), checked against
// the database's catalogue: only a name the catalogue knows, as the catalogue spells it and
// quoted, ever goes into a statement's text. Outside text (a parameter, a user's entry) is only
// ever looked up here, never pasted.

#include <optional>
#include <string>

#include "platform/zelmar5/db/uFbTransaction.h"

namespace mv {

// The catalogue keeps names of at most this many characters: a longer text names nothing.
inline constexpr size_t kMaxCatalogueName = 63;

// The lookup FindCatalogueTable runs, for callers that reach the database through a query
// manager: two values, the column and then the table name (each of at most kMaxCatalogueName
// characters); one row (the table and the column or null, as the catalogue spells them) when the
// user table exists, none otherwise.
inline constexpr const char* kCatalogueTableSelect =
    "select trim(r.rdb$relation_name) as TableName, trim(f.rdb$field_name) as ColumnName "
    "from rdb$relations r left join rdb$relation_fields f "
    "on f.rdb$relation_name = r.rdb$relation_name "
    "and f.rdb$field_name = upper(cast(? as varchar(63))) "
    "where r.rdb$relation_name = upper(cast(? as varchar(63))) "
    "and coalesce(r.rdb$relation_type, 0) = 0 "
    "and coalesce(r.rdb$system_flag, 0) = 0";

struct TCatalogueTable {
  std::string table;   // as the catalogue spells it
  std::string column;  // as the catalogue spells it; empty when the table has no such column
};

// The user table (not a view, not a system table) named `table` and its column `column`, both
// matched without regard to letter case; nullopt when there is no such table. A name longer than
// kMaxCatalogueName names nothing. Read in `transaction`.
std::optional<TCatalogueTable> FindCatalogueTable(FbTransaction& transaction, const std::string& table,
                                                  const std::string& column);

// A catalogue name quoted for a statement (inner double quotes doubled).
std::string QuotedIdentifier(const std::string& name);

}  // namespace mv
