#pragma once
// Names that the layer SQL builders write into statement texts (tables, columns, aggregate
// functions) come from metadata and layer contexts. Only plain SQL names pass: ASCII letters,
// digits, "_" and "$", not starting with a digit; anything else raises before it reaches a
// statement. Values never go into texts: they travel as bound parameters.

#include <string>
#include <string_view>

namespace mv {

bool IsSqlName(std::string_view name);
// Raises EIllegalArgumentException "Недопустимое имя <what> в SQL: «name»" unless IsSqlName.
const std::string& CheckSqlName(const std::string& name, const char* what);
// A table name: SQL names joined by "." (a database part may come first).
const std::string& CheckSqlTableName(const std::string& name);

}  // namespace mv
