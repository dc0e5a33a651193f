#pragma once
// Names that the layer SQL builders write into statement texts (tables, columns, aggregate
// functions) come from metadata and layer contexts. Only plain SQL names pass: ASCII letters,
// digits, "_" and "$", not starting with a digit; anything else raises before it reaches a
// statement. Values never go into texts: they travel as bound parameters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

bool IsSqlName(std::string_view name);
// Raises EIllegalArgumentException "Недопустимое имя <what> в SQL: «name»" unless IsSqlName.
const std::string& CheckSqlName(const std::string& name, const char* what);
// A table name: SQL names joined by "." (a database part may come first).
const std::string& CheckSqlTableName(const std::string& name);

// The integers of a comma list (none for a blank text), such as record IDs from a caller. An
// item that is not an integer raises EIllegalArgumentException (sender `sender`) with the message
// `sender` + ": " + `what` + " \"<item>\"".
std::vector<int64_t> ParseIntegerList(const std::string& commaText, const std::string& sender, const std::string& what);

}  // namespace mv
