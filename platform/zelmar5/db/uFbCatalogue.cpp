#include "platform/zelmar5/db/uFbCatalogue.h"

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uFbResultSet.h"
#include "platform/zelmar5/db/uFbStatement.h"

namespace mv {

std::optional<TCatalogueTable> FindCatalogueTable(FbTransaction& transaction, const std::string& table,
                                                  const std::string& column) {
  if (CharacterCount(table) > kMaxCatalogueName) return std::nullopt;
  FbStatement lookup(transaction,
                     "select trim(r.rdb$relation_name), trim(f.rdb$field_name) "
                     "from rdb$relations r left join rdb$relation_fields f "
                     "on f.rdb$relation_name = r.rdb$relation_name "
                     "and f.rdb$field_name = upper(cast(? as varchar(63))) "
                     "where r.rdb$relation_name = upper(cast(? as varchar(63))) "
                     "and coalesce(r.rdb$relation_type, 0) = 0 "
                     "and coalesce(r.rdb$system_flag, 0) = 0");
  // A column name too long to be one names no column, but the table is still found.
  lookup.Bind(0, Variant(CharacterCount(column) > kMaxCatalogueName ? std::string() : column));
  lookup.Bind(1, Variant(table));
  FbResultSet rows = lookup.Open(transaction);
  if (!rows.Next()) return std::nullopt;
  return TCatalogueTable{rows.AsString(0), rows.IsNull(1) ? std::string() : rows.AsString(1)};
}

std::string QuotedIdentifier(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + '"';
}

}  // namespace mv
