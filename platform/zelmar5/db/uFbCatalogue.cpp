/*
 * Looks table and column names up in the catalogue as bound values and quotes the spelling found
 * there for use in statement text.
 */
#include "platform/zelmar5/db/uFbCatalogue.h"

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uFbResultSet.h"
#include "platform/zelmar5/db/uFbStatement.h"

namespace mv {

std::optional<TCatalogueTable> FindCatalogueTable(FbTransaction& transaction, const std::string& table,
                                                  const std::string& column) {
  if (CharacterCount(table) > kMaxCatalogueName) return std::nullopt;
  FbStatement lookup(transaction, kCatalogueTableSelect);
  // A column name too long to be one names no column, but the table is still found.
  lookup.Bind(0, Variant(CharacterCount(column) > kMaxCatalogueName ? std::string() : column));
  lookup.Bind(1, Variant(table));
  FbResultSet rows = lookup.Open(transaction);
  if (!rows.Next()) return std::nullopt;
  // The left join yields a null column when the table lacks it, reported as an empty string.
  return TCatalogueTable{rows.AsString(0), rows.IsNull(1) ? std::string() : rows.AsString(1)};
}

std::string QuotedIdentifier(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    out += c;
    // An inner quote would otherwise end the identifier: a"b becomes "a""b".
    if (c == '"') out += '"';
  }
  return out + '"';
}

}  // namespace mv
