// The budgets list of multi-budget mode on a throw-away database: rows filtered by the user's
// rights (asked of the project, for every row, with no privileged login), the database's and the
// user's current budget marked, a new copy per call.

#include "engine/components/uProjectUtils.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/uQueryManager.h"
#include "engine/manager/tests/uTestHostProject.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Checks which budgets a user gets to see and which one is marked as current. Rights are written
// to the database as plain rows, the manager then builds the list, and Rows turns it into short
// texts to compare. The mode switch must be on for a list to exist, and the current budget is set
// separately through SetCurrentBudget.
class BudgetsList : public mv::testing::EntitiesTest {
 protected:
  void SetUp() override {
    EntitiesTest::SetUp();
    Execute("insert into DBUsers (ID, UserName) values (1, 'tester')");
    Execute("insert into DBRights (ID, RightKindRef, ObjectKindRef, Name) values (1, 13000000, 4, 'Бюджеты')");
    SystemProperties().Set("Платформа.ВключитьМногобюджетность", "1");
  }

  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // Adds a right on one budget for user 1, with a row id of 100 plus the budget's id: budget 3
  // gives row 103. The id 0 stands for every budget.
  void Grant(int32_t budgetID) {
    Execute("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef) values (" +
            std::to_string(100 + budgetID) + ", 1, 1, 4, " + std::to_string(budgetID) + ")");
  }

  // "IDExt:ID:CURRENTBUDGET" of every row.
  static std::vector<std::string> Rows(ILayer& layer) {
    TStaticSet& data = *layer.GetData();
    std::vector<std::string> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName("IDExt").AsString() + ":" + data.FieldByName("ID").AsString() + ":" +
                     data.FieldByName("CURRENTBUDGET").AsString());
    // Sorted as text, so the checks do not depend on the order in which the layer holds its rows.
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

}  // namespace

TEST_F(BudgetsList, OnlyGrantedBudgetsAndEveryRowIsChecked) {
  Grant(3);
  Grant(4);
  mv::SetCurrentBudget(3, 3);
  ComPtr<ILayer> budgets = Manager().GetBudgetsList();
  ASSERT_TRUE(budgets);
  EXPECT_THAT(Rows(*budgets), ElementsAre("3:3:1", "4:4:0"))
      << "the denied budgets 1 and 2 follow each other: neither escapes its check";
  EXPECT_FALSE(budgets->GetUpdatesPending());
  EXPECT_FALSE(budgets->GetData()->QueryManager()) << "detached";

  ComPtr<ILayer> again = Manager().GetBudgetsList();
  EXPECT_NE(again.Get(), budgets.Get()) << "a new layer per call";
  EXPECT_THAT(Rows(*again), ElementsAre("3:3:1", "4:4:0"));

  // No right has changed, only the current budget, and the mark must move from row 3 to row 4.
  mv::SetCurrentBudget(4, 4);
  EXPECT_THAT(Rows(*Manager().GetBudgetsList()), ElementsAre("3:3:0", "4:4:1")) << "the kept list follows the user";
}

TEST_F(BudgetsList, SeeingAllBudgetsIsARightNotALogin) {
  for (const char* login : {"KOLVIR", "tester"}) {
    // The manager and the global objects go before the next login, so nothing kept for the
    // previous user can answer. The mode switch is set again afterwards for the new project.
    manager_.Reset();
    FreeGlobalVars();
    project_ = mv::testing::TestHostProject(db_, login);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    SystemProperties().Set("Платформа.ВключитьМногобюджетность", "1");
    if (std::string(login) == "KOLVIR") {
      EXPECT_THAT(Rows(*Manager().GetBudgetsList()), IsEmpty()) << "no login sees every budget by itself";
      // Written in the first pass after its check, and it takes effect in the second: the database
      // lives through both.
      Grant(0);  // the right on every budget, for the user "tester"
    } else {
      mv::SetCurrentBudget(2, 2);
      // IDExt keeps the budget's number while ID may be changed: the row "1:0:0" is budget 1 shown
      // with the ID 0.
      EXPECT_THAT(Rows(*Manager().GetBudgetsList()), ElementsAre("1:0:0", "2:2:1", "3:3:0", "4:4:0", "5:-1:0"))
          << "the database's current budget stands as 0, the consolidated level as -1";
    }
  }
}

TEST_F(BudgetsList, NoListInSingleBudgetMode) {
  // With the switch off the answer is nil and not an empty list, so callers must test for it.
  SystemProperties().Set("Платформа.ВключитьМногобюджетность", "0");
  EXPECT_FALSE(Manager().GetBudgetsList());
}
