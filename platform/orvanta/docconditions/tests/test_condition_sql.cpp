// The SQL form of every condition, prepared and run by the database over the probe rows,
// selects what the condition means.
#include <gtest/gtest.h>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"
#include "platform/orvanta/docconditions/tests/uConditionCases.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/zelmar5/db/uFbIntegerLists.h"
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
      const Variant values[] = {row.id, row.name, row.amount, row.date, row.flag, row.code, row.code, row.date};
      for (int i = 0; i < 8; ++i) insert.Bind(i, values[i]);
      insert.Execute(transaction_);
    }
  }
  void TearDown() override {
    if (transaction_.Active()) transaction_.RollBack();
  }

  std::vector<int> SelectedRows(IDocCondition& condition) {
    std::vector<Variant> params;
    FbStatement select(transaction_, "select ID from CondProbe where " + condition.SqlText(params) + " order by ID");
    PutValueLists(transaction_, params);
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

// A long list of integers only, or of texts only, is read from the list table the client fills
// (the integers within their list's bounds, whatever the column's type);
// a long mixed list is split into lists the database takes, its integers written as literals, and
// so is a list with a text longer than the table of texts takes (bound, within the bound limit).
TEST_F(ConditionSql, LongListsAreReadFromTheListTableOrSplitWithTheirIntegersAsLiterals) {
  auto k = MakeCom<TConditionConstructor>();
  auto integers = [](int count) {
    std::vector<Variant> values;
    for (int id = count + 1; id >= 2; --id) values.push_back(id);  // rows 2..6 sit in the last run
    return values;
  };
  auto texts = [](int count, std::vector<Variant> values) {
    for (int i = 0; i < count; ++i) values.push_back(Variant("нет " + std::to_string(i)));
    return values;
  };
  const Variant longText(std::string(256, 'x'));
  const struct {
    const char* what;
    std::string field;
    std::vector<Variant> values;
    size_t bound;
    std::vector<int> rows;  // of NOT IN
    const char* start;
    bool split;
  } cases[] = {
      {"70,000 integers", "ID", integers(70000), 3, {1},
       "not ((\"ID\" between cast(? as bigint) and cast(? as bigint) and \"ID\" in (select Val from IntegerLists "
       "where ListID = ?)))",
       false},
      // 10 and 100 are listed; -3 and 0 lie outside the list's bounds, 12.5 within them.
      {"2,000 integers on a money column", "Сумма", integers(2000), 3, {2, 3, 5},
       "not ((\"Сумма\" between cast(? as bigint) and cast(? as bigint) and \"Сумма\" in (select Val from IntegerLists",
       false},
      {"5,000 texts", "Name", texts(4998, {"Иванов", "Петров"}), 1, {1, 2, 5},
       "not (\"NAME\" in (select Val from TextLists where ListID = ?))", false},
      {"integers and texts", "Code", texts(1000, integers(1600)), 1000, {1, 2, 3, 5, 6}, "not ((\"CODE\" in ('1601', ",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto listed = k->CreateCondition(coIn, {Variant(k->CreateFieldOperand(c.field)), Variant::MakeArray(c.values)});
    auto condition = k->CreateCondition(coNot, {Variant(listed)});
    EXPECT_EQ(SelectedRows(*condition), c.rows);
    std::vector<Variant> params;
    const std::string sql = condition->SqlText(params);
    EXPECT_EQ(params.size(), c.bound);
    EXPECT_TRUE(sql.starts_with(c.start)) << sql.substr(0, 60);
    EXPECT_EQ(sql.find(")) or (\"" + UpperCase(c.field) + "\" in (") != std::string::npos, c.split) << "lists of 1500 at most";
  }

  for (const auto& tooLong : {integers(100001), texts(10000, {longText})}) {
    auto listed = k->CreateCondition(coIn, {Variant(k->CreateFieldOperand("ID")), Variant::MakeArray(tooLong)});
    std::vector<Variant> params;
    EXPECT_THROW(listed->SqlText(params), EConditionError) << tooLong.size();
    EXPECT_NO_THROW(listed->Text()) << "the filter form has no such bound";
  }
}

}  // namespace
