#pragma once
// What the query managers of services that speak no SQL (a web service, the script engine) read
// from the SQL the engine generates for a layer: the kind of statement and its source, the
// where clause as the service's filter or as named criteria, and an UPDATE's values as an XML
// record.
//
// Every function is pure and bounded by the length of its input; errors are EBaseException.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

enum class StatementKind { Unknown = -1, Select = 0, Update = 1, Delete = 2, Insert = 3 };

struct TStatementTarget {
  StatementKind kind = StatementKind::Unknown;
  // The table (or the service's source token) the statement reads or writes; empty when the
  // statement names none.
  std::string source;
};

// The first of select / update / delete / insert (any letter case) among the statement's words
// gives the kind; the source is the first word after "from" (select, delete), after "into"
// (insert) or right after "update".
TStatementTarget AnalyzeStatement(std::string_view sql);

// The filter of the first line holding "where ": the text after it, the layer alias "ld."
// dropped, "starting 'Ab'" as "like 'Ab*'" and "containing 'x'" as "like '*x*'". Empty when
// the statement has no such line.
std::string WhereToFilter(std::string_view sql);

// A filter as named criteria: "(Year = 2005) and (Month between 1 and 3)" gives
// "Year=2005,Month=1-3".
std::string FilterToCriteria(std::string_view filter);

// The column each "?" of the statement is assigned to ("Name = ?" gives Name), in the order of
// the "?" outside quotes; empty for a "?" without one.
std::vector<std::string> PlaceholderColumns(std::string_view sql);

// The values of an UPDATE as an XML record: one element per name (first occurrence only) with
// the trimmed value as its text, markup characters escaped, wrapped in
// "<?xml version=\"1.0\"?><Record>...</Record>"; the empty text when there are no values.
// Raises "Недопустимое имя параметра <name> для записи XML" for a name that is no XML element
// name, and "Недопустимое значение параметра <name> для записи XML" for a value that XML cannot
// carry (control characters, broken UTF-8).
std::string BuildXmlRecord(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace mv
