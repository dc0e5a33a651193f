// Users, groups and rights of the metadata on a throw-away database (rights_fixture.sql): the
// users service, the routing of rights questions, and the rules of the rights rows through a
// provider of layer rights keyed by "АлиасСлоя".

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/components/uRightSystemInfo.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Rights on layers: an object is a string value holding the layer's alias.
class TTestLayerRightsProvider : public ComImplements<TCommonRightSystemInfoProvider> {
 public:
  // The two layer names and the operations are what the base class needs to read the rows; the
  // operation names must match those that the tests ask about.
  TTestLayerRightsProvider()
      : ComImplements("Тест.Права.ПользователиНаСлои", "Тест.Права.ГруппыНаСлои", {"Просмотр", "Изменение"}) {}
  // The key under which the manager finds this provider: a question about "Слой" comes here, one
  // about "Неизвестный" finds nobody.
  std::string GetObjectTypeName() override { return "Слой"; }

 protected:
  // Gives one column and its value, from which KeysFilter makes the condition on the rows, for
  // example (АлиасСлоя='Бюджет.Расходы'). The object must be a value box, as Check and Defined
  // make it.
  std::map<std::string, std::string> GetObjectKeys(IUnknown* object) override {
    return {{"АлиасСлоя", QueryAs<IValueBox>(object)->Value().AsString()}};
  }
};

class RightSystemInfo : public mv::testing::MetadataTest {
 protected:
  RightSystemInfo() : MetadataTest("rights_fixture.sql") {}
  void SetUp() override {
    // Must come first: it creates rights_, on which the provider is registered below.
    Start("ivanov");
    Execute("insert into DBUsers (ID, UserName) values (1, 'ivanov')");
    // A host user without a counterpart in the metadata, for the test that starts again under this
    // login.
    Execute("insert into DBUsers (ID, UserName) values (9, 'stranger')");
    rights_->RegisterProvider(MakeCom<TTestLayerRightsProvider>());
  }
  // Apart from SetUp so that a test can start anew as somebody else. It does not register the
  // layer provider, so after a second call just the users service and the basic questions are at
  // hand.
  void Start(const std::string& login) {
    StartAs(login);
    rights_ = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
    users_ = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  }
  void TearDown() override {
    // Both services are let go before the base class tears down the rest, so that neither outlives
    // what it works on.
    users_.Reset();
    rights_.Reset();
    MetadataTest::TearDown();
  }

  bool Check(const std::string& alias, const std::string& login, const std::string& operation = "Просмотр") {
    // The boxed alias is a temporary that lives until the end of the full expression, so the raw
    // pointer is good for the length of the call.
    return rights_->CheckRights("Слой", MakeCom<TStringValue>(alias).Get(), login, operation);
  }
  bool Defined(const std::string& alias) { return rights_->HasRightsDefined("Слой", MakeCom<TStringValue>(alias).Get()); }

  // A null list comes out as an empty vector, so where null and empty mean different things the
  // test has to check the pointer itself.
  static std::vector<std::string> Texts(IList* list) {
    std::vector<std::string> texts;
    for (int32_t i = 0; list && i < list->Size(); ++i) texts.push_back(QueryAs<IValueBox>(list->Get(i))->Value().AsString());
    return texts;
  }

  ComPtr<IRightSystemInfoManager> rights_;
  ComPtr<IUserAndGroupsManager> users_;
};

}  // namespace

TEST_F(RightSystemInfo, RulesOfTheRightsRows) {
  struct Case {
    const char* alias;
    const char* login;
    const char* operation;
    bool allowed;
    const char* rule;
  };
  // Own rows are asked first: a 0 denies, another set value allows, and 2 passes the question on
  // to the groups. There one denial outweighs a permission, and rows that exist but miss all the
  // user's groups deny as well. If nothing is set, a user who is in some group is allowed. So
  // ivanov on "Слой.СвояНеЗадана" has his 2 skipped and is then denied by a group.
  const Case cases[] = {
      {"Слой.СвояЗапрет", "ivanov", "Просмотр", false, "his own 0 overrides groups that allow"},
      {"Слой.СвояЗапрет", "petrov", "Просмотр", true, "no own row: his group allows"},
      {"Слой.СвояЗапрет", "nobody", "Просмотр", true, "own rows decide even for a login that is no user"},
      {"Слой.СвояНеЗадана", "ivanov", "Просмотр", false, "his own 2 leaves it to the groups, one denies"},
      {"Слой.СвояНеЗадана", "kozlov", "Просмотр", false, "group rows set it, none for his group"},
      {"Слой.ДвеСтроки", "ivanov", "Просмотр", false, "two own rows, 1 then 0: denied"},
      {"Слой.ДвеСтроки", "petrov", "Просмотр", true, "any non-zero own value allows over a denying group"},
      {"Слой.НиктоНеЗадал", "ivanov", "Просмотр", true, "nobody set it: allowed to a user with a group"},
      {"Слой.НиктоНеЗадал", "sidorov", "Просмотр", false, "a user in no group is denied"},
      {"Слой.ВсеНеЗаданы", "kozlov", "Просмотр", true, "every group row holds 2: as if nobody set it"},
      {"Слой.ВсеНеЗаданы", "kozlov", "Изменение", false, "the other operation is set for another group"},
      {"Слой.ВсеНеЗаданы", "petrov", "Изменение", true, "his group allows that operation"},
      {"Слой.ГруппыСпорят", "ivanov", "Просмотр", false, "one group allows, another denies: denied"},
      {"Слой.ГруппыСпорят", "petrov", "Просмотр", true, "only his allowing group"},
      {"Слой.ПустаяЯчейка", "kozlov", "Просмотр", false, "an empty group cell denies for that group"},
      {"Слой.ПустаяЯчейка", "petrov", "Просмотр", false, "an empty cell counts as set: no row for his group"},
      {"Слой.ПустаяСвоя", "petrov", "Просмотр", false, "an empty own cell denies over an allowing group"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Check(c.alias, c.login, c.operation), c.allowed) << c.alias << " " << c.login << ": " << c.rule;

  EXPECT_EQ(ErrorOf([&] { Check("Слой.НиктоНеЗадал", "nobody"); }), "Пользователь nobody не существует")
      << "a login that is no user, when his own rows do not decide";
  // The object is null here, so the missing provider has to be reported before the object is
  // looked at.
  EXPECT_EQ(ErrorOf([&] { rights_->CheckRights("Неизвестный", nullptr, "ivanov", "Просмотр"); }),
            "Не удалось найти провайдер для типа защищаемого объекта Неизвестный");
  EXPECT_EQ(ErrorOf([&] { rights_->HasRightsDefined("Неизвестный", nullptr); }),
            "Не удалось найти провайдер для типа защищаемого объекта Неизвестный");
}

TEST_F(RightSystemInfo, ObjectsAreSelectedByTheirQuotedKeys) {
  EXPECT_EQ(TCommonRightSystemInfoProvider::KeysFilter({{"АлиасСлоя", "Бюджет.Расходы"}}), "(АлиасСлоя='Бюджет.Расходы')");
  // The conditions follow the order of the names and not the order given, so "А" comes before "Б".
  // A quote inside a value is doubled, and two conditions are joined by " and" without a space
  // after it.
  EXPECT_EQ(TCommonRightSystemInfoProvider::KeysFilter({{"Б", "2"}, {"А", "it's"}}), "(А='it''s') and(Б='2')");
  EXPECT_EQ(TCommonRightSystemInfoProvider::KeysFilter({}), "");

  EXPECT_TRUE(Defined("Слой.СвояЗапрет"));
  EXPECT_TRUE(Defined("Слой.ВсеНеЗаданы")) << "group rows alone";
  EXPECT_FALSE(Defined("Слой.НиктоНеЗадал"));
  // With its quotes doubled the alias stays one literal, (АлиасСлоя='x'') or (''1''=''1'), and
  // matches no row.
  EXPECT_FALSE(Defined("x') or ('1'='1")) << "an alias cannot widen the filter";
  EXPECT_TRUE(Check("x') or ('1'='1", "petrov")) << "an alias nobody names: nothing set";
}

TEST_F(RightSystemInfo, UsersAndGroupsOfTheMetadata) {
  EXPECT_THAT(Texts(users_->GetUserLogins().Get()), ElementsAre("ivanov", "kozlov", "petrov", "sidorov"));
  EXPECT_THAT(Texts(users_->GetGroupNames().Get()), ElementsAre("Аудиторы", "Плановики", "Экономисты"));
  EXPECT_TRUE(users_->UserExists("petrov"));
  // Users and groups are looked up apart: the name of one is not found among the other.
  EXPECT_FALSE(users_->UserExists("Экономисты"));
  EXPECT_TRUE(users_->GroupExists("Экономисты"));
  EXPECT_FALSE(users_->GroupExists("petrov"));

  // Not alphabetical, unlike the full lists of logins and groups above.
  EXPECT_THAT(Texts(users_->GetUserGroups("ivanov").Get()), ElementsAre("Экономисты", "Плановики"));
  EXPECT_THAT(Texts(users_->GetUserGroups("sidorov").Get()), IsEmpty());
  // The members of a group come as display names, while users are asked for by login.
  EXPECT_THAT(Texts(users_->GetGroupUsers("Экономисты").Get()), ElementsAre("Иванов", "Петров"));
  EXPECT_EQ(users_->GetGroupUsers("Экономисты").Get(), users_->GetGroupUsers("Экономисты").Get()) << "kept";
  EXPECT_THAT(Texts(users_->GetGroupUsers("Аудиторы").Get()), IsEmpty()) << "a group without members";
  // An unknown group gives null and not an error, whereas an unknown login or an unknown ID raises
  // one.
  EXPECT_FALSE(users_->GetGroupUsers("Нет такой"));

  EXPECT_EQ(users_->GetUserLoginById(4), "kozlov");
  EXPECT_EQ(users_->GetGroupNameById(20), "Плановики");
  EXPECT_EQ(ErrorOf([&] { users_->GetUserGroups("nobody"); }), "Пользователь nobody не существует");
  EXPECT_EQ(ErrorOf([&] { users_->GetUserLoginById(77); }), "Не удалось найти пользователя с ИД=77");
  EXPECT_EQ(ErrorOf([&] { users_->GetGroupNameById(77); }), "Не удалось найти группу с ИД=77");
}

TEST_F(RightSystemInfo, TheCurrentUserIsTheProjectsLogin) {
  EXPECT_EQ(users_->GetCurrentUserLogin(), "ivanov");
  // The row is renamed and its layer invalidated, so a second look-up would bring the new login;
  // the old answer shows that it was kept.
  Execute("update RIGHTS_USERS set LOGIN = 'ivanov2' where ID = 1");
  Manager().SystemEntityManager().InvalidateLayer("Платформа.Права.Пользователи");
  EXPECT_EQ(users_->GetCurrentUserLogin(), "ivanov") << "asked of the project once";
}

TEST_F(RightSystemInfo, AHostUserMissingFromTheMetadataIsNoCurrentUser) {
  // Everything held from the first start is released before the global state is freed, and then
  // the host starts again. The database stays, so the row inserted by SetUp is still there.
  users_.Reset();
  rights_.Reset();
  manager_.Reset();
  FreeGlobalVars();
  Start("stranger");
  // The host gives ID 9 for this login, and the metadata has no user with that ID.
  EXPECT_EQ(ErrorOf([&] { users_->GetCurrentUserLogin(); }), "Не удалось найти пользователя с ИД=9");
}

TEST_F(RightSystemInfo, LeavingAGroupTakesEffectAfterARefresh) {
  EXPECT_TRUE(Check("Слой.НиктоНеЗадал", "kozlov"));
  // User 4 is kozlov, whose membership is what allows him on a layer where nobody has set rights.
  Execute("delete from RIGHTS_MEMBERS where USER_REF = 4");
  EXPECT_TRUE(Check("Слой.НиктоНеЗадал", "kozlov")) << "users are kept until a refresh";
  Manager().RefreshCache();
  EXPECT_THAT(Texts(users_->GetUserGroups("kozlov").Get()), IsEmpty());
  EXPECT_FALSE(Check("Слой.НиктоНеЗадал", "kozlov")) << "in no group now";
  // The lists of group members are rebuilt along with the users.
  EXPECT_THAT(Texts(users_->GetGroupUsers("Плановики").Get()), ElementsAre("Иванов"));
}

TEST_F(RightSystemInfo, AFailedReadingIsTriedAgain) {
  // Refers to group 99, which does not exist, so reading the memberships fails. The question about
  // a user fails too, since users and memberships are read together.
  Execute("insert into RIGHTS_MEMBERS values (5, 3, 99)");
  Manager().RefreshCache();
  // Asked twice, because an empty map left behind by the first failure would answer false the
  // second time instead of raising.
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_EQ(ErrorOf([&] { users_->UserExists("sidorov"); }), "Не найдена группа по ссылке")
        << "not kept as an empty map, attempt " << attempt;
  Execute("delete from RIGHTS_MEMBERS where ID = 5");
  Manager().RefreshCache();
  EXPECT_TRUE(users_->UserExists("sidorov"));
}

TEST_F(RightSystemInfo, RightSchemasByName) {
  auto schemas = ObjectFactory()->GetFactory("System.RightSchema");
  ASSERT_TRUE(schemas);
  ComPtr<IUnknown> schema;
  ASSERT_TRUE(schemas->CreateObjectGetItf("СХЕМА ОТЧЕТОВ", IEntity::IID, schema)) << "any letter case";
  EXPECT_EQ(QueryAs<IEntity>(schema)->Get_AttributeValue("ID").AsInt32(), 2);
  // An unknown name is answered with false and not with an error, so the caller has to check the
  // result before using the object.
  EXPECT_FALSE(schemas->CreateObjectGetItf("Нет такой", IEntity::IID, schema));
  // The names come back as they are stored, whatever letter case a request used.
  EXPECT_THAT(schemas->GetSupportedClassNames(), ElementsAre("Схема Бюджета", "Схема Отчетов"));
  EXPECT_EQ(QueryAs<IFactoryMetadataSource>(schemas)->MetadataLayerName(), "Платформа.Права.Схемы");
}
