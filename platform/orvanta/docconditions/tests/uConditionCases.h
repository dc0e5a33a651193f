#pragma once
// One table of conditions shared by the tests: how each is written in both forms, and which
// rows of a small probe table it selects in the database and as a dataset filter.

#include <functional>
#include <string>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/orvanta/uDocConditionsItf.h"

namespace mv {

// The probe table: columns ID, Name, Сумма, D (date), Flag, Code; USER and DATE, named as words
// of the server, hold the values of Code and D.
struct ProbeRow {
  int id;
  Variant name, amount, date, flag, code;
};
const std::vector<ProbeRow>& ProbeRows();
// The value of a column by name, without regard to case; raises for an unknown name.
Variant ProbeValue(const ProbeRow& row, const std::string& column);
// The database table the rows go into (created in a test database).
extern const char* const kProbeTableSql;
extern const char* const kProbeInsertSql;  // parameters: the columns in order

struct ConditionCase {
  std::string name;
  std::function<ComPtr<IDocCondition>(IAdvancedConditionConstructor&)> build;
  std::string text;
  std::string sql;
  std::vector<int> sqlRows;
  // False where the text is no dataset filter: query parameters, column expressions.
  bool isFilter = true;
  // The rows the filter selects; the same as sqlRows unless the two null logics differ.
  std::vector<int> filterRows;
};
// Query-parameter objects in the cases are value boxes (IValueBox) holding what to bind.
const std::vector<ConditionCase>& ConditionCases();

}  // namespace mv
