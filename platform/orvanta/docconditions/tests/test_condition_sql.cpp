// The SQL form of every condition, prepared and run by the database over the probe rows,
// selects what the condition means.
#include <gtest/gtest.h>

#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/docconditions/tests/uConditionCases.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

class ConditionSql : public ::testing::Test {
 protected:
  void SetUp() override {
    transaction_.Begin();
    FbStatement insert(transaction_, kProbeInsertSql);
    for (const ProbeRow& row : ProbeRows()) {
      const Variant values[] = {row.id, row.name, row.amount, row.date, row.flag, row.code};
      for (int i = 0; i < 6; ++i) insert.Bind(i, values[i]);
      insert.Execute(transaction_);
    }
  }
  void TearDown() override {
    if (transaction_.Active()) transaction_.RollBack();
  }

  std::vector<int> SelectedRows(IDocCondition& condition) {
    std::vector<Variant> params;
    FbStatement select(transaction_, "select ID from CondProbe where " + condition.SqlText(params) + " order by ID");
    for (size_t i = 0; i < params.size(); ++i) {
      // Query parameters of the cases are value boxes holding what the data access would bind.
      auto box = params[i].IsUnknown() ? params[i].AsInterface<IValueBox>() : nullptr;
      select.Bind(static_cast<int>(i), box ? box->Value() : params[i]);
    }
    std::vector<int> ids;
    for (FbResultSet rows = select.Open(transaction_); rows.Next();) ids.push_back(rows.AsInt32(0));
    return ids;
  }

  TestDatabase db_{kProbeTableSql};
  FbTransaction transaction_{db_.Connection()};
};

TEST_F(ConditionSql, TheDatabaseSelectsWhatEveryConditionMeans) {
  auto constructor = MakeCom<TConditionConstructor>();
  for (const ConditionCase& c : ConditionCases()) {
    SCOPED_TRACE(c.name + ": " + c.sql);
    try {
      EXPECT_EQ(SelectedRows(*c.build(*constructor)), c.sqlRows);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(ConditionSql, ListsLongerThanTheDatabaseTakesAreSplit) {
  auto k = MakeCom<TConditionConstructor>();
  std::vector<Variant> ids;
  for (int id = 3001; id >= 2; --id) ids.push_back(id);  // rows 2..6 sit in the last of three runs
  auto listed = k->CreateCondition(coIn, {Variant(k->CreateFieldOperand("ID")), Variant::MakeArray(ids)});
  auto condition = k->CreateCondition(coNot, {Variant(listed)});
  EXPECT_EQ(SelectedRows(*condition), (std::vector<int>{1}));
  std::vector<Variant> params;
  const std::string sql = condition->SqlText(params);
  EXPECT_EQ(params.size(), 3000u);
  EXPECT_TRUE(sql.starts_with("not ((ID in (?, ?")) << sql.substr(0, 40);
  EXPECT_NE(sql.find("?)) or (ID in (?"), std::string::npos);
}

}  // namespace
