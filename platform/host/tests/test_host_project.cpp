// The project as the engine sees it: the services it answers, generators, the current user and
// the rights query.

#include <gmock/gmock.h>

#include <set>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/tests/uHostTestSupport.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostGenerators.h"
#include "platform/host/uHostSql.h"

using namespace mv;
using namespace mv::hosttest;
using ::testing::HasSubstr;

namespace {

// Tests share the project and database of the base class and open further projects on the same
// database when they need another user.
class HostProject : public HostDatabaseTest {
 protected:
  // The cast goes through IRegistry to settle on one IUnknown, as a project answers many
  // interfaces.
  static IUnknown* Unknown() { return static_cast<IRegistry*>(&Project()); }

  // Draws the new ID from G_Shared and puts it before the given values, so the statement must name
  // ID as its first column. AddUser, for instance, passes two values for three question marks.
  static int32_t Insert(const std::string& sql, const std::vector<Variant>& params) {
    const int32_t id = QuerySql(Db().Connection(), "select Gen_Id(G_Shared, 1) from Single")[0][0].AsInt32();
    std::vector<Variant> withID{Variant(id)};
    withID.insert(withID.end(), params.begin(), params.end());
    ExecuteSql(Db().Connection(), sql, withID);
    return id;
  }
  // Without a full name the column stays NULL, and the project then shows the login as the user's
  // name.
  static int32_t AddUser(const std::string& login, const Variant& fullName = Variant::Null()) {
    return Insert("insert into DBUsers (ID, UserName, FullName) values (?, ?, ?)", {Variant(login), fullName});
  }
};

TEST_P(HostProject, AnswersTheServicesTheEngineAsksFor) {
  EXPECT_TRUE(QueryAs<IHostQuery>(Unknown()));
  EXPECT_TRUE(QueryAs<IRegistry>(Unknown()));
  EXPECT_TRUE(QueryAs<IGEN>(Unknown()));
  EXPECT_TRUE(QueryAs<IRightInfo>(Unknown()));
  EXPECT_TRUE(QueryAs<IDataBaseConnect>(Unknown()));
  EXPECT_TRUE(QueryAs<IHostNotification>(Unknown()));
  EXPECT_TRUE(QueryAs<IDialogService>(Unknown()));
  EXPECT_TRUE(QueryAs<IABLScriptExecutor>(Unknown()));
  EXPECT_FALSE(QueryAs<IServerProgress>(Unknown())) << "a headless host shows no progress";
}

TEST_P(HostProject, OpeningAgainKeepsTheHostTablesAndWhatTheyHold) {
  // Written through the first project and looked up through the second, so opening must neither
  // empty nor remake the host tables.
  Project().Root()->CreateNode("Повторно\\Открыт");
  ComPtr<THostProject> again = OpenProject("tester");
  EXPECT_TRUE(again->Root()->FindNode("Повторно\\Открыт"));
}

TEST_P(HostProject, GeneratorValuesAreDrawnFromTheDatabaseGenerator) {
  // If the generator stood at 10, the three values are 11, 12 and 13, and it then stands at 13. A
  // draw with step 0 reads that without moving it.
  const Variant values = Project().GetGenValues("G_Shared", 3);
  ASSERT_TRUE(values.IsArray());
  const VariantArray& drawn = values.Array();
  ASSERT_EQ(drawn.Count(), 3);
  EXPECT_EQ(drawn.LowBound(), 0);
  EXPECT_EQ(drawn.At(1).AsInt64(), drawn.At(0).AsInt64() + 1);
  EXPECT_EQ(drawn.At(2).AsInt64(), drawn.At(1).AsInt64() + 1);
  EXPECT_EQ(drawn.At(2).AsInt64(), QueryValue(Db().Connection(), "select Gen_Id(G_Shared, 0) from Single").AsInt64())
      << "the last value is the generator's new value";
}

TEST_P(HostProject, GeneratorNamesThatAreNoPlainIdentifierAreRefused) {
  // An empty name, a leading digit, text that would end the statement, a blank and letters outside
  // the Latin alphabet: each fails the check of the name.
  for (const char* name : {"", "1G", "G_Shared, 1) from Single; --", "G Shared", "Генератор"})
    EXPECT_THROW(Project().GetGenValues(name, 1), EIllegalArgumentException) << name;
  EXPECT_THROW(Project().GetGenValues("G_Shared", 0), EIllegalArgumentException);
  // The name is well formed and passes that check, so the error comes only when the database looks
  // for the generator.
  EXPECT_THROW(Project().GetGenValues("G_Missing", 1), EBaseException) << "the database refuses what it lacks";
}

// Each project keeps its generator statements prepared between draws: two workplaces drawing in
// turn still get values of their own, and a generator made after a refused draw is found then.
TEST_P(HostProject, KeptGeneratorStatementsDrawFreshValuesBesideAnotherWorkplace) {
  ComPtr<THostProject> other = OpenProject("tester");
  // Three rounds of two projects drawing two values each make 12; a value that came twice would
  // fail its insert and leave the set smaller.
  std::set<int64_t> drawn;
  for (int round = 0; round < 3; ++round)
    for (THostProject* project : {&Project(), other.Get()}) {
      const Variant values = project->GetGenValues("G_Shared", 2);
      for (const Variant& value : values.Array().Items())
        EXPECT_TRUE(drawn.insert(value.AsInt64()).second) << "drawn twice: " << value.AsInt64();
    }
  EXPECT_EQ(drawn.size(), 12u);

  EXPECT_THROW(Project().GetGenValues("G_Later", 1), EBaseException);
  EXPECT_THROW(Project().GetGenValues("G_Later", 1), EBaseException) << "refused again, not half-kept";
  // Made only after two refusals, by the same project that was refused: a failed statement kept
  // from before would make the next draw fail too. The first value is 1, so the refusals used
  // nothing up.
  ExecuteSql(Db().Connection(), "create sequence G_Later");
  EXPECT_EQ(Project().GetGenValues("G_Later", 1).Array().At(0).AsInt64(), 1);
}

TEST_P(HostProject, AGeneratorIsNeverDrawnPastTheRowIDs) {
  // Step 0 reads the generator without advancing it, so the check does not disturb what it
  // measures.
  const auto current = [] {
    return QueryValue(Db().Connection(), "select Gen_Id(G_LD_BACKUP, 0) from Single").AsInt64();
  };
  // The largest 32-bit count, the first count over the limit and a negative one; the limit itself
  // is still accepted below.
  for (int32_t count : {2147483647, kMaxGeneratorValues + 1, -5}) {
    const int64_t before = current();
    EXPECT_THROW(Project().GetGenValues("G_LD_BACKUP", count), EIllegalArgumentException) << count;
    EXPECT_EQ(current(), before) << "a refused count leaves the generator where it was: " << count;
  }
  EXPECT_EQ(Project().GetGenValues("G_LD_BACKUP", kMaxGeneratorValues).Array().Count(), kMaxGeneratorValues);

  // From 2147483640 eight values would end at 2147483648, one past the largest row ID, while seven
  // end exactly on 2147483647.
  ExecuteSql(Db().Connection(), "set generator G_LD_BACKUP to 2147483640");
  // Caught by hand because the message is checked as well: a bad count raises the same type, and
  // only the text tells an exhausted generator from it.
  try {
    Project().GetGenValues("G_LD_BACKUP", 8);
    FAIL() << "values past 2^31-1 are no row IDs";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("исчерпан"));
  }
  // A check made after the draw would already have moved the generator and spoiled the last seven
  // values for the next caller.
  EXPECT_EQ(current(), 2147483640) << "the generator is refused before it advances";
  const Variant last = Project().GetGenValues("G_LD_BACKUP", 7);
  EXPECT_EQ(last.Array().At(6).AsInt64(), 2147483647) << "the last row ID can still be drawn";
}

TEST_P(HostProject, TheCurrentUserIsTheLoginTheProjectWorksFor) {
  // No such user is in DBUsers. The login and the name still answer, but the ID has nothing to
  // fall back on and throws.
  ComPtr<THostProject> stranger = OpenProject("nobody");
  EXPECT_EQ(stranger->GetCurrentLogin(), "nobody");
  EXPECT_EQ(QueryAs<IDataBaseConnect>(stranger)->GetUserName(), "nobody") << "the connection's user";
  EXPECT_EQ(stranger->GetCurrentUserName(), "nobody") << "without a registered user the name is the login";
  try {
    stranger->GetCurrentUserID();
    FAIL() << "an unregistered login has no user ID";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("Пользователь \"nobody\" не зарегистрирован в базе данных"));
  }

  const int32_t id = AddUser("petrov", Variant("Петров Пётр"));
  ComPtr<THostProject> petrov = OpenProject("petrov");
  EXPECT_EQ(petrov->GetCurrentUserID(), id);
  EXPECT_EQ(petrov->GetCurrentUserName(), "Петров Пётр");
  // Differs from the first user only in the case of one letter and has no full name. A comparison
  // without regard to case could answer "Петров Пётр" here.
  AddUser("Petrov");
  EXPECT_EQ(OpenProject("Petrov")->GetCurrentUserName(), "Petrov") << "logins compare exactly";
}

TEST_P(HostProject, WithoutAGivenLoginTheProjectWorksForTheSystemUser) {
  // Only the connection is filled in, so the login is left for the project to find.
  THostProjectOptions options;
  options.connection = Db().Settings();
  ComPtr<THostProject> project = MakeCom<THostProject>(std::move(options));
  EXPECT_EQ(project->GetCurrentLogin(), OperatingSystemLogin());
  EXPECT_FALSE(OperatingSystemLogin().empty());
}

TEST_P(HostProject, RightsComeFromTheUserOrHisGroupsAndHisOwnRejectionWins) {
  constexpr int32_t kModify = 7, kLayers = 14000000, kView = 4, kBudgets = 13000000;
  // A right is a row that pairs a right kind with an object kind. Grants point to that row by its
  // ID, while CheckRight is asked with the two kinds themselves.
  const int32_t modifyLayers = Insert("insert into DBRights (ID, RightKindRef, ObjectKindRef) values (?, ?, ?)",
                                      {Variant(kModify), Variant(kLayers)});
  const int32_t viewBudgets = Insert("insert into DBRights (ID, RightKindRef, ObjectKindRef) values (?, ?, ?)",
                                     {Variant(kView), Variant(kBudgets)});
  const int32_t planners = Insert("insert into DBGroups (ID, Name) values (?, ?)", {Variant("Плановики")});
  const int32_t sidorov = AddUser("sidorov");
  const int32_t orlov = AddUser("orlov");
  // Both users are in the group, so its grant reaches both, and only a row of his own can make
  // orlov's answer differ from sidorov's.
  for (int32_t user : {sidorov, orlov})
    Insert("insert into UsersInGroups (ID, UserRef, GroupRef) values (?, ?, ?)", {Variant(user), Variant(planners)});
  auto grantGroup = [&](int32_t right, int32_t kind, int32_t object) {
    Insert("insert into GroupsRights (ID, GroupRef, RightRef, ObjectKindRef, ObjRef) values (?, ?, ?, ?, ?)",
           {Variant(planners), Variant(right), Variant(kind), Variant(object)});
  };
  // With reject 1 the row takes the right away, with 0 it grants it.
  auto grantUser = [&](int32_t user, int32_t right, int32_t kind, int32_t object, int32_t reject) {
    Insert("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef, IsReject) values (?, ?, ?, ?, ?, ?)",
           {Variant(user), Variant(right), Variant(kind), Variant(object), Variant(reject)});
  };
  // The group may modify object 100, and orlov alone is refused it. His view right is stored with
  // object 0, the same object the checks below ask for.
  grantGroup(modifyLayers, kLayers, 100);
  grantUser(orlov, modifyLayers, kLayers, 100, 1);
  grantUser(orlov, viewBudgets, kBudgets, 0, 0);

  struct Case {
    const char* what;
    int32_t user;
    int32_t rightKind;
    int32_t object;
    int32_t objectKind;
    bool holds;
  } cases[] = {
      {"through the group", sidorov, kModify, 100, kLayers, true},
      {"his own rejection beats the group", orlov, kModify, 100, kLayers, false},
      {"his own grant", orlov, kView, 0, kBudgets, true},
      {"another object", sidorov, kModify, 101, kLayers, false},
      {"another right kind on the object", sidorov, kView, 100, kLayers, false},
      {"nobody granted it", sidorov, kView, 0, kBudgets, false},
  };
  // Each case departs from a grant in one respect. Asking for object 101 fails because the group's
  // row names 100, and asking for the view kind on 100 fails because the row is for the modify
  // kind.
  for (const auto& c : cases)
    EXPECT_EQ(Project().CheckRight(c.rightKind, Variant(c.user), c.object, c.objectKind), c.holds) << c.what;

  EXPECT_TRUE(OpenProject("orlov")->CheckRight(kView, Variant::Null(), 0, kBudgets))
      << "Null asks for the current user";
  EXPECT_FALSE(OpenProject("nobody")->CheckRight(kView, Variant::Null(), 0, kBudgets))
      << "an unregistered login holds no rights";
  // The user may be given as an ID, as in the table above, as a login or as Null for the current
  // one; a login that is not registered gives false and no error.
  EXPECT_TRUE(Project().CheckRight(kView, Variant("orlov"), 0, kBudgets)) << "a login names its user";
  EXPECT_FALSE(Project().CheckRight(kView, Variant("sidorov"), 0, kBudgets));
  EXPECT_FALSE(Project().CheckRight(kView, Variant("nobody"), 0, kBudgets)) << "an unknown login holds nothing";
}

TEST_P(HostProject, NotificationsAndQuestionsGoToTheDialogService) {
  auto dialogs = MakeCom<THeadlessDialogService>();
  // Scripts one answer for a question with this caption and a text holding "Удалить", so "Удалить
  // запись?" matches. The notification is no question and does not use it up.
  dialogs->Expect(dbYes, "Подтверждение", "Удалить");
  ComPtr<THostProject> project = OpenProject("tester", dialogs);
  project->ShowMessage("Настройки сохранены", 0, 5000);
  EXPECT_THAT(dialogs->Notifications(), ::testing::ElementsAre("Настройки сохранены"));
  // Asked through the project and not through dialogs, so the answer proves that the project
  // passes on the service it was given.
  ComPtr<IDialogService> service = QueryAs<IDialogService>(static_cast<IRegistry*>(project.Get()));
  EXPECT_EQ(service->Ask({"Подтверждение", "Удалить запись?", TDialogIcon::Question, dbYes | dbNo}), dbYes);
  EXPECT_EQ(dialogs->PendingQuestions(), 0u);
}

TEST_P(HostProject, AnswersTheInterfacesItsItemsPublishUntilTheyWithdrawThem) {
  auto project = QueryAs<IHostItemInterfaces>(Unknown());
  ASSERT_TRUE(project);
  // A headless dialog service also answers ILoginDialog, which the project itself does not, so two
  // of them can stand for items that publish it.
  auto item = MakeCom<THeadlessDialogService>();
  auto later = MakeCom<THeadlessDialogService>();
  IUnknown* itemUnknown = static_cast<IDialogService*>(item.Get());
  IUnknown* laterUnknown = static_cast<IDialogService*>(later.Get());
  EXPECT_FALSE(QueryAs<ILoginDialog>(Unknown()));

  project->PublishInterface(ILoginDialog::IID, itemUnknown);
  auto answered = QueryAs<ILoginDialog>(Unknown());
  EXPECT_EQ(answered.Get(), QueryAs<ILoginDialog>(itemUnknown).Get());
  // A later item replaces the earlier; the earlier's withdrawal leaves the later's in place.
  project->PublishInterface(ILoginDialog::IID, laterUnknown);
  // Withdrawal names the item as well as the interface. Removing by interface alone would take
  // away the later item's entry here.
  project->WithdrawInterface(ILoginDialog::IID, itemUnknown);
  EXPECT_EQ(QueryAs<ILoginDialog>(Unknown()).Get(), QueryAs<ILoginDialog>(laterUnknown).Get());
  project->WithdrawInterface(ILoginDialog::IID, laterUnknown);
  EXPECT_FALSE(QueryAs<ILoginDialog>(Unknown()));
  // The project's own services cannot be taken over.
  project->PublishInterface(IRegistry::IID, itemUnknown);
  // Publishing an interface the project answers itself raises no error, but a query still gets the
  // project's own.
  EXPECT_EQ(QueryAs<IRegistry>(Unknown()).Get(), static_cast<IRegistry*>(&Project()));
  project->WithdrawInterface(IRegistry::IID, itemUnknown);
}

// Runs every test of the suite once for each way of reaching the database in kEveryReach.
INSTANTIATE_TEST_SUITE_P(Reach, HostProject, ::testing::ValuesIn(kEveryReach), ReachInstanceName());

}  // namespace
