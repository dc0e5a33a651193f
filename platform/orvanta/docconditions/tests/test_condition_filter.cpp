// The filter form of every condition, read by the dataset's expression language over the probe
// rows, selects what the condition means.
#include <gtest/gtest.h>

#include "platform/orvanta/docconditions/tests/uConditionCases.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/uParsers.h"

using namespace mv;

namespace {

// The value of a probe column as the expression language wants it: texts as texts, numbers and
// dates as numbers, Null as nothing; an "is null" name as 1 or 0.
void ReadProbeValue(const ProbeRow& row, ExprIdentifier& identifier, ExprValue& value) {
  const Variant v = ProbeValue(row, identifier.name);
  if (value.kind == ExprValueKind::IsNullTest) {
    value.number = v.IsNull() ? 1 : 0;
  } else if (v.IsNull()) {
    value.kind = ExprValueKind::None;
  } else if (v.IsString()) {
    value.kind = ExprValueKind::String;
    value.text = v.AsString();
  } else {
    value.kind = ExprValueKind::Number;
    value.number = v.AsDouble();
  }
}

std::vector<int> SelectedRows(const std::string& filter) {
  auto expression = CreateExpressionList(filter);
  std::vector<int> ids;
  for (const ProbeRow& row : ProbeRows()) {
    const ExprValue result = CalcExpressionList(
        *expression, [&](ExprIdentifier& identifier, ExprValue& value) { ReadProbeValue(row, identifier, value); });
    if (result.kind == ExprValueKind::Number && result.number != 0) ids.push_back(row.id);
  }
  return ids;
}

TEST(ConditionFilter, TheDatasetSelectsWhatEveryConditionMeans) {
  auto constructor = MakeCom<TConditionConstructor>();
  for (const ConditionCase& c : ConditionCases()) {
    if (!c.isFilter) continue;
    SCOPED_TRACE(c.name + ": " + c.text);
    try {
      EXPECT_EQ(SelectedRows(c.build(*constructor)->Text()), c.filterRows);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

}  // namespace
