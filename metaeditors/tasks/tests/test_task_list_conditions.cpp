// The task list's restriction by the host's panel on a throw-away database with users and tasks:
// each panel parameter's condition, the user looked up by name, and hostile panel texts that
// must reach the statement as values or not at all.

#include <gmock/gmock.h>

#include <map>
#include <set>

#include "metaeditors/tasks/uTaskListConditions.h"
#include "platform/host/uHostSchema.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using namespace mv::tasks;
using ::testing::ElementsAre;

namespace {

// The expected IDs rest on these rows: 101 has user 3 and state 1, 102 has user 4 and state 2, 103
// has user 1 and state 3. None is given a RejectCls or CreaterUser, so a user can match only as
// owner or executer.
constexpr const char* kFixture = R"(
insert into Layers (ID, Name, LayerType) values (50, 'Расходы', 1020000);
insert into Layers (ID, Name, LayerType) values (51, 'Доходы', 2000000);
insert into LayerTasks (ID, LayerRef, OwnerUser, ExecuterUser, DocStateRef, FacialAccCls) values (101, 50, 3, 3, 1, 1000);
insert into LayerTasks (ID, LayerRef, OwnerUser, ExecuterUser, DocStateRef, FacialAccCls) values (102, 50, 4, 4, 2, 1500);
insert into LayerTasks (ID, LayerRef, OwnerUser, ExecuterUser, DocStateRef, FacialAccCls) values (103, 51, 1, 1, 3, 2000);
)";

// Users 1 and 2 differ only in letter case, which makes that name ambiguous when case is ignored.
// User 4's name holds a quote and SQL-like text, so such a name can be looked up as an ordinary
// one.
constexpr const char* kUsers = R"(
insert into DBUsers (ID, UserName) values (1, 'IVANOV');
insert into DBUsers (ID, UserName) values (2, 'ivanov');
insert into DBUsers (ID, UserName) values (3, 'PETROV');
insert into DBUsers (ID, UserName) values (4, 'X" OR 1=1');
)";

// A panel held in memory: a test fills values and checked, and reads back which parameters the
// builder marked as used.
class TTestPanel : public ComImplements<ComObjectRoot, ISharedParamsPanel> {
 public:
  std::map<int32_t, std::string> values;
  std::set<int32_t> checked;
  std::set<int32_t> highlighted;
  int resets = 0;

  // The count test comes first because operator[] on the map would insert an empty entry for a
  // parameter that was only asked about.
  std::string ParamValue(int32_t id) override { return values.count(id) ? values[id] : std::string(); }
  bool ParamCheck(int32_t id) override { return checked.count(id) > 0; }
  void HighlightParam(int32_t id) override { highlighted.insert(id); }
  void ResetColors() override {
    ++resets;
    // Marks from an earlier build go here, so a test that builds several times on one panel sees
    // only those of the latest build.
    highlighted.clear();
  }
  void SetEnabledParams(const std::vector<int32_t>&, bool) override {}
};

class TaskListConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The schema comes first, since the scripts only insert rows; users then precede the tasks
    // that refer to them by ID.
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), kUsers);
    RunSqlScript(db_.Connection(), kFixture);
  }
  TStatementMacro Build(const TTaskListContext& context = {}) { return BuildTaskListCondition(*panel_, context, *queries_); }
  // The tasks the restriction leaves, run as the list runs it.
  std::vector<int64_t> Tasks(const TStatementMacro& condition) {
    TStaticSet rows;
    // The condition text opens with "and", so it needs the "(1 = 1)" before it, and it relies on
    // the aliases lt and l. The values go along separately for its "?" marks, and the fixed order
    // lets ElementsAre compare the IDs.
    queries_->FetchInto("select lt.ID from LayerTasks lt left join Layers l on (l.ID = lt.LayerRef) where (1 = 1) " +
                            condition.text + " order by lt.ID",
                        condition.values, rows);
    std::vector<int64_t> ids;
    for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(rows.FieldByName("ID").AsInteger());
    return ids;
  }

  // Declared before queries_, whose initialiser reads its settings; members are destroyed in
  // reverse, so the database outlives this reference to the query manager.
  TestDatabase db_;
  ComPtr<IQueryManager> queries_ = ComPtr<IQueryManager>(MakeCom<TQueryManager>(db_.Settings()));
  ComPtr<TTestPanel> panel_ = MakeCom<TTestPanel>();
};

}  // namespace

TEST_F(TaskListConditions, AnEmptyPanelLeavesOnlyTheUnrejectedTasksToUsersWhoMayNotReject) {
  const TStatementMacro condition = Build();
  EXPECT_EQ(condition.text, " and (lt.RejectCls is null)");
  EXPECT_TRUE(condition.values.empty());
  EXPECT_EQ(panel_->resets, 1);
  EXPECT_TRUE(panel_->highlighted.empty());
  EXPECT_THAT(Tasks(condition), ElementsAre(101, 102, 103));
}

TEST_F(TaskListConditions, EachPanelParameterAddsItsConditionAndIsMarkedUsed) {
  struct Case {
    const char* name;
    std::map<int32_t, std::string> values;
    std::set<int32_t> checked;
    TTaskListContext context;
    std::string text;
    std::set<int32_t> highlighted;
  };
  // With mask "99.999" the code "01.000" reads as 1000. Checked gives equality; unchecked gives
  // the range 1000 to 1999, which takes in the codes below it. mayReject drops the "RejectCls is
  // null" part, leaving the account condition alone in the text.
  TTaskListContext accounts;
  accounts.facialAccMask = "99.999";
  accounts.mayReject = true;
  TTaskListContext layer;
  layer.layerId = Variant(50);
  TTaskListContext hostVersion;
  // The context's version 5 wins over the panel's 7, yet the panel parameter is still expected to
  // be marked.
  hostVersion.hostVersion = "5";
  TTaskListContext rejecting;
  rejecting.mayReject = true;
  // Under "9.99" the code "1.20" reads as 120, and an unchecked "1.00" spans 100 to 199. A checked
  // but unreadable cause falls back to unrejected tasks without a mark, while an empty unchecked
  // one adds nothing.
  rejecting.rejectMask = "9.99";
  const std::vector<Case> cases = {
      {"account checked: equality", {{kParamFacialAcc, "01.000"}}, {kParamFacialAcc}, accounts,
       " and (lt.FacialAccCls = 1000)", {kParamFacialAcc}},
      {"account unchecked: its subtree", {{kParamFacialAcc, "01.000"}}, {}, accounts,
       " and (lt.FacialAccCls between 1000 and 1999)", {kParamFacialAcc}},
      {"account not a code: left out", {{kParamFacialAcc, "01.x"}}, {kParamFacialAcc}, accounts, "", {}},
      {"layer type range", {{kParamLayerType, "01.02"}}, {}, {}, " and (l.LayerType between 1020000 and 1029999) and (lt.RejectCls is null)",
       {kParamLayerType}},
      {"layer type equality", {{kParamLayerType, "01.02"}}, {kParamLayerType}, {},
       " and (l.LayerType = 1020000) and (lt.RejectCls is null)", {kParamLayerType}},
      {"panel version", {{kParamTaskVersion, "7"}}, {}, {}, " and (lt.LayerVersion = 7) and (lt.RejectCls is null)",
       {kParamTaskVersion}},
      {"host version first", {{kParamTaskVersion, "7"}}, {}, hostVersion,
       " and (lt.LayerVersion = 5) and (lt.RejectCls is null)", {kParamTaskVersion}},
      {"version not a number", {{kParamTaskVersion, "7 or 1=1"}}, {}, {}, " and (lt.RejectCls is null)", {}},
      {"states", {{kParamDocStates, "1, 2"}}, {}, {}, "  and (lt.DocStateRef in (1,2)) and (lt.RejectCls is null)",
       {kParamDocStates}},
      {"panel layer", {}, {}, layer, " and (lt.LayerRef = 50) and (lt.RejectCls is null)", {}},
      {"reject cause checked", {{kParamRejectCls, "1.20"}}, {kParamRejectCls}, rejecting, " and (lt.RejectCls = 120)",
       {kParamRejectCls}},
      {"reject cause range", {{kParamRejectCls, "1.00"}}, {}, rejecting, " and (lt.RejectCls between 100 and 199)",
       {kParamRejectCls}},
      {"reject cause not a code, checked", {{kParamRejectCls, "z"}}, {kParamRejectCls}, rejecting,
       " and (lt.Rejectcls is null)", {}},
      {"reject cause empty, unchecked", {}, {}, rejecting, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->values = c.values;
    panel_->checked = c.checked;
    const TStatementMacro condition = Build(c.context);
    // The text is compared verbatim, so the two spaces before the states condition and the
    // spelling "Rejectcls" in the fallback are part of the expectation.
    EXPECT_EQ(condition.text, c.text);
    EXPECT_EQ(panel_->highlighted, c.highlighted);
    // Running the statement catches what a text comparison cannot, such as a column name the
    // database does not know.
    EXPECT_NO_THROW(Tasks(condition)) << "the statement the list runs";
  }
}

TEST_F(TaskListConditions, TheUserNameFindsTheOneUserOfThatNameWhateverItsCase) {
  EXPECT_EQ(FindTaskUserID(*queries_, "petrov"), 3);
  // -1 answers both an ambiguous name and an unknown one, so a caller cannot tell the two apart.
  EXPECT_EQ(FindTaskUserID(*queries_, "Ivanov"), -1) << "two users of that name";
  EXPECT_EQ(FindTaskUserID(*queries_, "nobody"), -1);

  panel_->values = {{kParamTaskUser, "petrov"}};
  TStatementMacro condition = Build();
  EXPECT_EQ(condition.text,
            "and ((lt.CreaterUser = ?) or (lt.ExecuterUser = 3) or (lt.OwnerUser = 3)) and (lt.RejectCls is null)");
  ASSERT_EQ(condition.values.size(), 1u);
  EXPECT_EQ(condition.values[0].AsString(), "petrov") << "the name as typed";
  EXPECT_EQ(panel_->highlighted, std::set<int32_t>{kParamTaskUser});
  // Task 101 is found through user 3 as owner and executer, the resolved ID, since its creator was
  // never filled in.
  EXPECT_THAT(Tasks(condition), ElementsAre(101));

  panel_->values = {{kParamTaskUser, "ivanov"}};
  condition = Build();
  // An unresolved name keeps its condition with -1, an ID no fixture user has, so the list comes
  // out empty instead of unrestricted.
  EXPECT_EQ(condition.text,
            "and ((lt.CreaterUser = ?) or (lt.ExecuterUser = -1) or (lt.OwnerUser = -1)) and (lt.RejectCls is null)");
  EXPECT_THAT(Tasks(condition), ElementsAre());
}

TEST_F(TaskListConditions, HostilePanelTextsReachTheStatementAsValuesOnly) {
  // The first text equals user 4's name apart from case, so it resolves to ID 4 while the typed
  // text itself travels as a bound value. The states text is cut to 1 and 2, and only task 102 has
  // both user 4 and one of those states.
  panel_->values = {{kParamTaskUser, "x\" or 1=1"}, {kParamDocStates, "1,2) or (1=1"}};
  const TStatementMacro condition = Build();
  EXPECT_EQ(condition.text,
            "and ((lt.CreaterUser = ?) or (lt.ExecuterUser = 4) or (lt.OwnerUser = 4))  and (lt.DocStateRef in (1,2)) "
            "and (lt.RejectCls is null)");
  EXPECT_EQ(condition.text.find("1=1"), std::string::npos);
  EXPECT_THAT(Tasks(condition), ElementsAre(102)) << "only that user's task";

  // No item of the states text starts with a number, so the whole condition goes, not just its
  // list; an empty "in ()" would not be valid SQL.
  panel_->values = {{kParamDocStates, "drop table LayerTasks"}, {kParamFacialAcc, "1' or '1'='1"}};
  EXPECT_EQ(Build().text, " and (lt.RejectCls is null)") << "nothing readable: both left out";
}

TEST(TaskStateList, ItemsAreReadUpToTheirFirstNonDigit) {
  EXPECT_THAT(ParseStateList("1,2) or (1=1"), ElementsAre(1, 2));
  // Blanks around an item and a leading minus are accepted, and empty items are skipped. "x5"
  // yields nothing because it does not begin with a digit, while "6x" yields 6.
  EXPECT_THAT(ParseStateList(" 3 , -4,,x5,6x"), ElementsAre(3, -4, 6));
  EXPECT_THAT(ParseStateList(""), ElementsAre());
  // A number too large is dropped like an unreadable item, not clamped to the largest value.
  EXPECT_THAT(ParseStateList("99999999999999999999999"), ElementsAre()) << "out of range";
}
