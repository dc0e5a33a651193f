// Restriction settings of an interface: which registry value is read, the user's changes, the
// allowed users, the permitted rights and states, the additional parameters, and the failures.

#include <gmock/gmock.h>

#include <set>

#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "metaeditors/documents/uLimitInfo.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "platform/zelmar5/tests/uQueryManagerDouble.h"

using namespace mv;
using namespace mv::documents;
using namespace mv::documents::testing;
using ::testing::HasSubstr;

namespace {

// The rights service: the groups and users granted the interface, states and rights allowed.
class TFakeProject : public ComImplements<TBaseObject, IRegistry, IRightInfo, IProjectInfo, IClsLocate> {
 public:
  std::string permitted;  // the classifier locator's answer
  std::string located;
  // Setup overwrites the trace and LocateValues appends to it, so the text always describes the
  // latest lookup, however many objects were created before.
  void Setup(int32_t classifier, const std::string& options) override {
    located = std::to_string(classifier) + options;
  }
  std::string LocateValues(const std::string& field, const std::string& condition) override {
    located += " " + field + " " + condition;
    return permitted;
  }
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
  // The first two sets hold ids that CheckRight receives as "who"; the other two hold ids that it
  // receives as the object.
  std::set<int64_t> grantedGroups, grantedUsers, allowedStates, grantedRights;
  bool hasCurrentInterface = true;
  ComPtr<TMemoryNode> currentForm = MakeCom<TMemoryNode>("Форма", "");

  ComPtr<IRegistryNode> Root() override { return root; }
  std::string GetCurrentLogin() override { return "petrov"; }
  int32_t GetCurrentUserID() override { return 3; }
  std::string GetCurrentUserName() override { return "Петров"; }
  // The group and user rights are looked up by "who" and need the users object kind; the state and
  // restriction rights need a null "who" and are looked up by object. Any other combination is
  // denied, so a call with mixed-up arguments shows as a missing grant.
  bool CheckRight(int32_t right, const Variant& who, int32_t object, int32_t kind) override {
    if (right == kRightInterfaceToGroup && kind == kObjectKindUsers) return grantedGroups.count(who.AsInt64()) > 0;
    if (right == kRightInterfaceToUser && kind == kObjectKindUsers) return grantedUsers.count(who.AsInt64()) > 0;
    if (right == kRightDocState && who.IsNull()) return allowedStates.count(object) > 0;
    if (right == kRightRestriction && who.IsNull()) return grantedRights.count(object) > 0;
    return false;
  }
  ComPtr<IUnknown> CurrentInterface() override { return hasCurrentInterface ? ComPtr<IUnknown>(currentForm) : nullptr; }
  // Only class 12 works with states, which is also the class that the fixture's Make uses by
  // default.
  bool NeedStateWork(int32_t interfaceClass) override { return interfaceClass == 12; }

  // Packs the parameters and writes them as a registry stream. It dereferences the root, so it
  // can't be used once a test has set the root to null.
  void Store(const std::string& key, const std::string& name, TStaticSet& params) {
    WriteRegistryStream(*root, key, name, WriteDataPacket(params));
  }
};

// Answers the users query and the states query from tables of its own.
class TFakeQueries : public mv::testing::TQueryManagerDouble {
 public:
  struct TUserRow {
    int32_t group, user;
    std::string name;
  };
  std::vector<TUserRow> users;
  std::vector<int32_t> states;
  std::vector<std::string> statements;

  void FetchInto(const std::string& sql, const std::vector<Variant>& params, TStaticSet& target) override {
    // Keeps each statement with its first parameter, written as " <- 12", so that a test can check
    // both in one string.
    statements.push_back(sql + (params.empty() ? "" : " <- " + params[0].AsString()));
    // The table name in the statement decides the answer; every other statement is taken for the
    // states query. The target arrives without fields, so they are added here before it is opened.
    if (sql.find("UsersInGroups") != std::string::npos) {
      target.AddField("GroupRef", FieldType::Integer);
      target.AddField("UserRef", FieldType::Integer);
      target.AddField("UserName", FieldType::String, 31);
      target.Open();
      for (const TUserRow& row : users) {
        target.Append();
        target.Fields(0).SetAsInteger(row.group);
        target.Fields(1).SetAsInteger(row.user);
        target.Fields(2).SetAsString(row.name);
        target.Post();
      }
      return;
    }
    target.AddField("ID", FieldType::Integer);
    target.Open();
    for (int32_t state : states) {
      target.Append();
      target.Fields(0).SetAsInteger(state);
      target.Post();
    }
  }
};

// Writes each parameter as its tab with "+" or "-" and a space, so expected strings end in a
// space. It moves the set's cursor to the end.
std::string VisibleTabs(TLimitInfo& info) {
  std::string out;
  TStaticSet& params = info.Parameters();
  for (params.First(); !params.Eof(); params.Next())
    out += params.FieldByName("ParamTab").AsString() + (params.FieldByName("Visible").AsBoolean() ? "+" : "-") + " ";
  return out;
}

class LimitInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each row is a group, a user and a name: ivanov belongs to groups 1 and 2, sidorov to group
    // 1, petrov to group 3. petrov is also the current login of the fake project.
    queries->users = {{1, 1, "ivanov"}, {2, 1, "ivanov"}, {1, 2, "sidorov"}, {3, 3, "petrov"}};
    queries->states = {0, 5, 6};
  }
  void StoreParams(const std::string& name, const std::vector<TParamRow>& rows) {
    TStaticSet params;
    MakeParams(params, rows, false);
    project->Store(kRestrictionsKey, name, params);
  }
  // The constructor already reads the settings and can raise, so stored values and grants have to
  // be in place before this call.
  std::unique_ptr<TLimitInfo> Make(const std::string& interfaceName = "Orders", int32_t cls = 12) {
    return std::make_unique<TLimitInfo>(project.Get(), nullptr, interfaceName, cls, queries);
  }
  ComPtr<TFakeProject> project = MakeCom<TFakeProject>();
  ComPtr<TFakeQueries> queries = MakeCom<TFakeQueries>();
};

}  // namespace

TEST_F(LimitInfo, TheInterfaceValueWinsOverTheClassValueAndNeitherRaises) {
  struct Case {
    std::vector<std::string> stored;
    std::string expected;  // the ParamTab that tells which value was read
  };
  // The last case stores a value for the right interface with another class and one for another
  // interface with the right class; neither may be taken.
  for (const Case& c : std::vector<Case>{{{"Orders_12", "12"}, "ИзOrders"}, {{"12"}, "Из12"}, {{"Orders_13", "Other_12"}, ""}}) {
    SCOPED_TRACE(c.stored.front());
    // A fresh project for each case, as values stored by the case before would otherwise still be
    // found.
    project = MakeCom<TFakeProject>();
    for (const std::string& name : c.stored) StoreParams(name, {{name == "12" ? "Из12" : "ИзOrders", false, true}});
    if (c.expected.empty()) {
      try {
        Make();
        ADD_FAILURE();
      } catch (const EBaseException& e) {
        EXPECT_STREQ(e.what(), "TLimitInfo: В реестре нет информации о параметрах ограничения интерфейса (12)");
      }
      continue;
    }
    EXPECT_EQ(VisibleTabs(*Make()), c.expected + "+ ");
  }
}

TEST_F(LimitInfo, UserChangesAddParametersAndHideOnlyThoseNotRequired) {
  StoreParams("Orders_12", {{"Бюджет", true, true}, {"Период", false, true}, {"Счет", false, false}});
  TStaticSet user;
  MakeParams(user,
             {{"Бюджет", true, false, 0},     // required: stays visible
              {"Период", false, false, 0},   // hidden by the user
              {"Счет", false, true, 1},      // known, modified: no change
              {"Новый", false, true, 2},     // unknown, modified: added
              {"Лишний", false, true, 0}},   // unknown, not modified: ignored
             true);
  project->Store(kUserRestrictionsKey, "Orders_12", user);
  auto info = Make();
  // The added "Новый" stands between "Бюджет" and "Период", so the parameters come in name order
  // and not in the order of adding. "Лишний" is absent because it was not marked as modified.
  EXPECT_EQ(VisibleTabs(*info), "Бюджет+ Новый+ Период- Счет- ");
  EXPECT_EQ(info->Variables().Get("_LimitInfo_ОбязательныеОграничения").AsString(), "@Пользователь,МультиБюджет");
  EXPECT_TRUE(info->NeedStateWork());
}

TEST_F(LimitInfo, AllowedUsersRightsAndStatesFollowTheRightsService) {
  StoreParams("12", {{"Бюджет", true, true}});
  struct Case {
    std::set<int64_t> groups, users;
    std::string allowed;
  };
  // Group 2 brings in ivanov, user 2 brings in sidorov. petrov has no grant in these cases but is
  // listed as the current user. Group 1 covers ivanov and sidorov, which with petrov makes
  // everybody, and then the list is left empty.
  for (const Case& c : std::vector<Case>{{{2}, {}, "ivanov\npetrov\n"},   // through his second group
                                         {{}, {2}, "petrov\nsidorov\n"},  // through the user himself
                                         {{1}, {}, ""}}) {                // everybody: no restriction
    project->grantedGroups = c.groups;
    project->grantedUsers = c.users;
    EXPECT_EQ(Make()->AllowedUsers(), c.allowed);
  }
  project->allowedStates = {5};
  project->grantedRights = {0, 2};
  auto info = Make();
  // Of the states 0, 5 and 6 only 5 is allowed, yet only 6 is reported: state 0 is left out of the
  // denied ones.
  EXPECT_EQ(info->DeniedStates(), "6");
  EXPECT_EQ(info->PermittedRights(), "0,2");
  EXPECT_EQ(info->PermittedClassifierEntries(), "-1") << "the locator found no entry";
  EXPECT_EQ(project->located, "78-CurrentBudget ID Right=1");
  EXPECT_THAT(queries->statements.back(), HasSubstr("(DocTypeRef = ?) order by ID asc <- 12"));

  queries->states = {};
  project->grantedRights = {};
  project->permitted = "5,7";
  info = Make();
  EXPECT_EQ(info->PermittedClassifierEntries(), "5,7");
  // The two kinds of list differ when empty: no denied state gives an empty string, while no
  // permitted right gives "-1", as does a locator that finds nothing.
  EXPECT_EQ(info->DeniedStates(), "");
  EXPECT_EQ(info->PermittedRights(), "-1");
}

TEST_F(LimitInfo, AdditionalParametersAreAddedWhenMissingAndTheVisibleOnesListed) {
  StoreParams("Orders_12", {{"Бюджет", true, true}});
  TStaticSet additional;
  MakeParams(additional, {{"Бюджет", false, false}, {"Доп1", false, true}, {"Доп2", false, false}}, false);
  // The additional parameters lie under the user key, with the class number but without the
  // interface name.
  project->Store(kUserRestrictionsKey, "ДополнительныеПараметры_12", additional);
  auto info = Make();
  EXPECT_EQ(VisibleTabs(*info), "Бюджет+ Доп1+ Доп2- ") << "a known parameter is not updated";
  // Only "Доп1" qualifies: "Доп2" is not visible, and "Бюджет" is visible only through the main
  // settings, not in the additional ones.
  EXPECT_EQ(info->VisibleAdditionalParams(), "Доп1");
}

TEST_F(LimitInfo, MissingInterfaceRegistryOrQueryManagerRaise) {
  // Valid settings are stored first, so that the failures below can't come from missing
  // parameters.
  StoreParams("12", {{"Бюджет", true, true}});
  project->hasCurrentInterface = false;
  // The inner block checks the message and throws again, so the outer macro still fails the test
  // when nothing is raised at all.
  EXPECT_THROW(
      {
        try {
          Make();
        } catch (const EBaseException& e) {
          EXPECT_STREQ(e.what(), "Невозможно получить текущий интерфейс");
          throw;
        }
      },
      EBaseException);
  // Restored so that the missing query manager is the only thing wrong in the next step.
  project->hasCurrentInterface = true;
  try {
    TLimitInfo info(project.Get(), nullptr, "Orders", 12, nullptr);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не доступен QueryManager");
  }
  // This comes last because it also drops every stored setting along with the root.
  project->root = nullptr;
  try {
    Make();
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Невозможно получить доступ к \"/\" удаленного реестра");
  }
}
