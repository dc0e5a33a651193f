// Additional databases on throw-away databases: the registrations read from the connections and
// users layers, one adapter per database (any letter case) and exact local login, a layer of
// another Firebird database opened through the pool, drivers this build cannot reach, the login
// parameters of application servers as text, and the string hash table.

#include <gmock/gmock.h>

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/tests/uRegistrationLayersFixture.h"
#include "engine/dataaccess/uMultiDb.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "engine/manager/tests/uTestHostProject.h"

using namespace mv;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The grant names one user only. Firebird folds unquoted names to upper case, so the login
// "archivist" in the users layer matches it, and the layer can be read only when the pool logs in
// as that user.
constexpr const char* kRemoteFixture = R"(
create table EXPENSES (ID integer not null primary key, CODE varchar(20), AMOUNT double precision);
insert into EXPENSES values (1, '0701', 100.5);
insert into EXPENSES values (2, '0702', 200);
grant select on EXPENSES to user ARCHIVIST;
)";

// The connections and users layers, and a layer of the database "Remote".
std::string MainFixture(const std::string& remotePath) {
  // The path is quoted inside the parameter list because commas separate its items. Two users rows
  // share database 1 and the login "tester", which lets the tests see that the first one wins. The
  // last value of a users row is 1 only for "asker", the login whose connection has to ask.
  // Databases 2 and 3 name drivers that cannot be reached, and database 4 is answered by scripts.
  return std::string(mv::testing::kRegistrationLayersSql) + R"(
insert into META_DBS values (1, 1, 'Remote', 'INTRBASE', '"SERVER NAME=)" + remotePath + R"(",SQLDIALECT=3', 'архив', 'REMOTEDB');
insert into META_DBS values (2, 2, 'Oracle1', 'ORACLE', 'SERVER NAME=orcl', '', 'REMOTEDB');
insert into META_DBS values (3, 3, 'Quoted"Name', 'MSSQL', '', '', '');
insert into META_DBS values (4, 4, 'Scripts', 'ABL', '', '', '');
insert into META_DBUSERS values (1, 1, 'tester', 'archivist', 'Secret-Pw1', 0);
insert into META_DBUSERS values (2, 1, 'tester', 'second', 'other', 0);
insert into META_DBUSERS values (3, 1, 'ivanov', 'ivanov', '', 0);
insert into META_DBUSERS values (4, 2, 'tester', 'scott', 'Secret-Pw2', 0);
insert into META_DBUSERS values (5, 3, 'tester', 'x', '', 0);
insert into META_DBUSERS values (6, 1, 'asker', 'nobody', 'stale', 1);
insert into META_DBUSERS values (7, 4, 'tester', '', '', 0);

insert into Layers (ID, Name, TableName, Alias) values (520, 'Архив', 'Remote.EXPENSES', 'Архив.Расходы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (521, 520, 'ID', 'ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (522, 520, 'Код', 'CODE', 3, 2, 2, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (523, 520, 'Сумма', 'AMOUNT', 2, 0, 3, 0);

insert into Layers (ID, Name, TableName, Alias) values (530, 'Клиенты', 'Scripts.Clients', 'Сценарии.Клиенты');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (531, 530, 'ID', 'ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (532, 530, 'Имя', 'NAME', 3, 2, 2, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (533, 530, 'Критерии', 'CRITERIA', 3, 2, 3, 100);
)";
}

// Each test gets two new databases, a project logged in as "tester", and the pool that the layers
// manager also uses. Tests may therefore change registrations, keys and controllers without
// affecting one another.
class MultiDb : public ::testing::Test {
 protected:
  // The project comes first, since the manager is obtained from it as a registry.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(main_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    pool_ = GetDataBasePool();
  }
  // The pool and the manager are released before the global objects are freed, so the fixture
  // holds no reference to them across that call.
  void TearDown() override {
    pool_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Must stay declared before main_: members are initialized in declaration order, and the main
  // fixture writes this database's path into its registration.
  TestDatabase remote_{kRemoteFixture};
  TestDatabase main_{MainFixture(remote_.Settings().database)};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TDataBasePool> pool_;
};

}  // namespace

// The database name is matched without regard to case, the login exactly. An unknown or empty name
// or login gives null and not an exception, and quotes inside a name are plain characters.
TEST_F(MultiDb, OneAdapterPerDatabaseInAnyCaseAndPerExactLogin) {
  EXPECT_EQ(GetDataBasePool().Get(), pool_.Get()) << "one pool in the object factory";
  TMDbAdapter* adapter = pool_->GetAdapter("Remote", "tester");
  ASSERT_TRUE(adapter);
  EXPECT_EQ(pool_->GetAdapter("REMOTE", "tester"), adapter);
  EXPECT_EQ(pool_->GetAdapter("remote", "tester"), adapter);
  EXPECT_TRUE(pool_->GetAdapter("remote", "ivanov"));
  EXPECT_FALSE(pool_->GetAdapter("remote", "Ivanov")) << "local logins compare exactly";
  EXPECT_FALSE(pool_->GetAdapter("remote", ""));
  EXPECT_FALSE(pool_->GetAdapter("", "tester"));
  EXPECT_FALSE(pool_->GetAdapter("Нет.Такой", "tester"));
  EXPECT_FALSE(pool_->GetAdapter("Quoted\" or 1=1 or \"", "tester")) << "the name is no part of a condition";
  // This database's driver is unavailable, yet an adapter is returned: finding the registration
  // does not connect. The failure comes only when data access is requested.
  EXPECT_TRUE(pool_->GetAdapter("quoted\"name", "tester"));
}

// The prefix of the table name "Remote.EXPENSES" sends the layer to the registered database, and
// the login of the project's user selects the users record.
TEST_F(MultiDb, ALayerOfAnotherFirebirdDatabaseOpensThroughThePoolUnderTheFirstUserRecord) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Архив.Расходы"));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  ASSERT_EQ(data.RecordCount(), 2);
  // Sorting by ID makes the first row certain, as a SELECT without ORDER BY promises no order.
  data.SetIndexFieldNames("ID");
  data.First();
  EXPECT_EQ(data.FieldByName("Код").AsString(), "0701");
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 100.5);

  ComPtr<ILayerDataAccess> access = pool_->GetDataAccess("remote", "tester");
  // The manager takes the login from the project, so it reaches the same object as the explicit
  // call for "tester", in spite of the different case of the name.
  EXPECT_EQ(manager_->GetLayerAccess("Remote").Get(), access.Get()) << "kept until the pool is cleared";
  TStaticSet who;
  access->GetQueryManager()->FetchInto("select current_user from rdb$database", {}, who);
  EXPECT_EQ(who.Fields(0).AsString(), "ARCHIVIST") << "the remote login of the first record of the login";

  manager_->RefreshCache();
  // The local pointer still holds the old access object, so its address cannot be reused and the
  // comparison really tells two objects apart.
  EXPECT_NE(pool_->GetDataAccess("remote", "tester").Get(), access.Get()) << "refreshing clears the pool";
}

// Covers three ways for a record that asks: the login box answered, the box cancelled, and a
// registered controller, which takes the place of the box. The login in the record, "nobody", is
// only a starting value that the answer replaces.
TEST_F(MultiDb, AskingRecordsLogInThroughTheStandardLoginControllerOrTheLoginBox) {
  dialogs_->ExpectLogin("typist", "typed-Pw");
  TStaticSet who;
  ComPtr<ILayerDataAccess> access = pool_->GetDataAccess("Remote", "asker");
  access->GetQueryManager()->FetchInto("select current_user from rdb$database", {}, who);
  EXPECT_EQ(who.Fields(0).AsString(), "TYPIST") << "without a login controller the login box asks";
  EXPECT_THAT(dialogs_->LoginPrompts(), ::testing::ElementsAre("Вход в базу данных Remote (архив)"));
  // Without clearing, the pool would hand back the access it already has and nobody would be asked
  // again.
  pool_->Clear();
  dialogs_->ExpectLoginCancelled();
  try {
    pool_->GetDataAccess("Remote", "asker");
    FAIL() << "a cancelled login box connects nothing";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("Подключение к базе данных Remote отменено пользователем"));
  }
  EXPECT_FALSE(pool_->GetDataAccess("Remote", "tester")->GetQueryManager().Get() == nullptr)
      << "a record that does not ask asks nobody";

  std::vector<std::string> asked;
  // The controller receives the database name, driver type, login and password of the record and
  // answers by overwriting the last two in the same parameters. It stays registered for the rest
  // of the test, so the later call for "tester" shows that its record skips the controller.
  ControllersFactory()->Registrator()->RegisterInstance(
      kStandardLoginController, mv::testing::MakeController([&](IParamValues* p) {
        asked.push_back(p->Get_AsString("ИмяБазыДанных") + "/" + p->Get_AsString("ИмяТипаБазыДанных") + "/" +
                        p->Get_AsString("ИмяПользователя") + "/" + p->Get_AsString("ПарольПользователя"));
        p->Set_AsString("ИмяПользователя", "ARCHIVIST");
        p->Set_AsString("ПарольПользователя", "typed");
      }));
  pool_->Clear();
  access = pool_->GetDataAccess("Remote", "asker");
  TStaticSet whoNow;
  access->GetQueryManager()->FetchInto("select current_user from rdb$database", {}, whoNow);
  EXPECT_EQ(whoNow.Fields(0).AsString(), "ARCHIVIST");
  pool_->GetDataAccess("Remote", "tester");
  EXPECT_THAT(asked, ::testing::ElementsAre("Remote/INTRBASE/nobody/stale")) << "only the asking record asks";
}

// Opening a connection with a key configured seals the stored passwords of all users rows, not
// just of the one in use. The controller shows what the connection receives, and the table and the
// layer show what is stored.
TEST_F(MultiDb, PasswordsAreKeptSealedWithTheWorkplaceKeyAndOpenedForTheConnectionOnly) {
  // 64 hexadecimal digits; the mixed case shows that both forms of the letters are accepted.
  const std::string key = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
  std::vector<std::string> asked;
  ControllersFactory()->Registrator()->RegisterInstance(
      kStandardLoginController, mv::testing::MakeController([&](IParamValues* p) {
        // Only records the password and leaves the parameters alone, so the value seen is the one
        // taken from the users record.
        asked.push_back(p->Get_AsString("ПарольПользователя"));
      }));
  // What any workplace reads of the users: the layer's table, and the layer itself.
  const auto storedPasswords = [&] {
    std::vector<std::string> stored;
    TStaticSet rows;
    MakeCom<TQueryManager>(main_.Settings())->FetchInto("select REMOTE_PWD from META_DBUSERS order by ID", {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next()) stored.push_back(rows.Fields(0).AsString());
    for (const ComPtr<IEntity>& record : MetadataRecords(kDbUsersLayer, "test", "test"))
      stored.push_back(record->Get_AttributeValue("ПарольУдаленный").AsString());
    return stored;
  };
  {
    mv::testing::TestIniFile ini("[Databases]\nPasswordKey=" + key + "\n");
    // This call does the sealing; the rows are plain text until then.
    pool_->GetDataAccess("Remote", "asker");
    EXPECT_THAT(asked, ::testing::ElementsAre("stale")) << "the connection gets the password itself";
    const std::vector<std::string> stored = storedPasswords();
    // Seven users rows read in two ways give 14 texts. Rows with an empty password stay empty,
    // which is why the loop below accepts an empty text.
    ASSERT_EQ(stored.size(), 14u);
    for (const std::string& text : stored) {
      EXPECT_TRUE(text.empty() || text.starts_with("aes256gcm:")) << text;
      for (const char* password : {"Secret-Pw1", "Secret-Pw2", "other", "stale"}) EXPECT_THAT(text, Not(HasSubstr(password)));
    }

    // After clearing, the password must be read again from its sealed form. The unchanged stored
    // texts then show that sealing skips values that are already sealed.
    pool_->Clear();
    pool_->GetDataAccess("Remote", "asker");
    EXPECT_THAT(asked, ::testing::ElementsAre("stale", "stale")) << "a sealed password opens with the key";
    EXPECT_EQ(storedPasswords(), stored) << "sealed once";
  }
  // The rows are still sealed with the key from the block above. The three settings are no key, a
  // well-formed key that is not the right one, and a key of 5 digits; each has a message of its
  // own.
  const struct {
    const char* ini;
    const char* message;
  } refused[] = {
      {"", "Пароль пользователя nobody базы данных Remote зашифрован, а ключ паролей баз данных в настройках рабочего места не задан"},
      {"[Databases]\nPasswordKey=ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff\n",
       "Пароль пользователя nobody базы данных Remote не расшифровывается ключом паролей этого рабочего места"},
      {"[Databases]\nPasswordKey=12345\n",
       "Ключ паролей баз данных (Databases/PasswordKey) в настройках рабочего места должен состоять из 64 шестнадцатеричных цифр"},
  };
  for (const auto& c : refused) {
    mv::testing::TestIniFile ini(c.ini);
    // Drops the access of the previous round; a kept one would be returned without opening the
    // password.
    pool_->Clear();
    try {
      pool_->GetDataAccess("Remote", "asker");
      // Records the failure and goes on, so the remaining settings are still tried.
      ADD_FAILURE() << c.ini;
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(MultiDb, AFieldTooNarrowForASealedPasswordIsNamed) {
  // Narrows the description of the password field before the pool is first used, because sealing
  // takes the limit from the layer's field description.
  MakeCom<TQueryManager>(main_.Settings())->Execute("update LayerFields set FieldSize = 40 where ID = 514", {});
  // 64 sevens form a valid key, so the only thing left to fail is the width of the field. The
  // refusal comes as an exception that gives both the present size, 40, and the size needed, 62.
  mv::testing::TestIniFile ini("[Databases]\nPasswordKey=" + std::string(64, '7') + "\n");
  try {
    pool_->GetDataAccess("Remote", "tester");
    ADD_FAILURE() << "sealed into a field that cannot hold it";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "Поле ПарольУдаленный слоя Платформа.БазыДанных.Пользователи (40 символов) не вмещает зашифрованный "
                 "пароль: нужно не меньше 62");
  }
}

// Both databases are registered and have a users record, so the failure comes from the driver. The
// Oracle record holds a password starting with "Secret", which must not appear in the message.
TEST_F(MultiDb, AnUnreachableDriverNamesDriverAndDatabaseWithoutThePassword) {
  for (const char* name : {"Oracle1", "Quoted\"Name"}) {
    try {
      pool_->GetDataAccess(name, "tester");
      FAIL() << name;
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr(" базы данных "));
      EXPECT_THAT(e.what(), HasSubstr(" недоступен"));
      EXPECT_THAT(e.what(), Not(HasSubstr("Secret")));
    }
  }
  try {
    // Asked for in lower case, the database is reported in the spelling of its registration.
    pool_->GetDataAccess("oracle1", "tester");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("Драйвер ORACLE базы данных Oracle1 недоступен"));
  }
  try {
    // For an unknown database the manager throws, whereas the pool's GetAdapter returns null.
    manager_->GetLayerAccess("Нет.Такой");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("Невозможно создать адаптер"));
  }
}

// The script answers the criteria of the where line with rows of text.
TEST_F(MultiDb, AScriptDatabaseAnswersASelectWithItsCriteria) {
  // The node is named after the table in the FROM clause; that is how the query finds its script.
  ComPtr<IRegistryNode> node = project_->Root()->CreateNode(ExpandRootMacro("%root%") + "\\Clients");
  node->SetValueType(rvtMacro);
  // The script returns its rows as one text: "|" separates rows, ";" separates values, and the
  // first row holds the column names. For the query below it gives
  // "ID;NAME;CRITERIA|1;1-3;Year=2005,Month=1-3,Name='Ab'|2;Второй;Ab".
  node->SetValue(Variant(
      "Clients(Параметры: IVariables);\n"
      "начало\n"
      "  Параметры.Значение(\"Данные\") := \"ID;NAME;CRITERIA|1;\" + Параметры.Значение(\"Month\") + \";\" +\n"
      "    Параметры.Значение(\"Критерии\") + \"|2;Второй;\" + Параметры.Значение(\"Name\");\n"
      "конец."));
  ComPtr<IQueryManager> queries = pool_->GetDataAccess("scripts", "tester")->GetQueryManager();
  TStaticSet rows;
  // Each condition becomes a parameter named without the "ld." prefix, and BETWEEN 1 AND 3 arrives
  // as "1-3". The query selects two columns, but CRITERIA comes back as well, since the script's
  // first row decides the columns.
  queries->FetchInto("select ld.ID, ld.NAME\r\nfrom Clients ld\r\nwhere (ld.Year = 2005) and (ld.Month between 1 and 3)"
                     " and (ld.Name = 'Ab')",
                     {}, rows);
  ASSERT_EQ(rows.RecordCount(), 2);
  rows.First();
  EXPECT_EQ(rows.FieldByName("NAME").AsString(), "1-3");
  EXPECT_EQ(rows.FieldByName("CRITERIA").AsString(), "Year=2005,Month=1-3,Name='Ab'");
  rows.Next();
  // The single parameter loses its quotes, while the combined criteria text keeps them.
  EXPECT_EQ(rows.FieldByName("CRITERIA").AsString(), "Ab") << "one pair of quotes removed";

  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Сценарии.Клиенты"));
  layer->Open(nullptr, false);
  EXPECT_EQ(layer->GetData()->RecordCount(), 2) << "a layer of the script database reads the same way";

  try {
    queries->Execute("delete from Clients where ID = ?", {Variant(1)});
    FAIL() << "a script database deletes nothing";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("не поддерживается"));
  }
  // The new script never sets "Данные". It takes effect with the next query on the same query
  // manager, and the missing answer is an error, not an empty result.
  node->SetValue(Variant("Clients(Параметры: IVariables);\nначало\nконец."));
  try {
    queries->FetchInto("select * from Clients ld", {}, rows);
    FAIL() << "a script that answers nothing";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("получить источник данных не удалось!"));
  }
}

// The comma list becomes one entry per line with the quotes removed. The alias is "BPDb" plus the
// number passed, so 2 gives BPDb2; a DATABASENAME already present is dropped, and an empty
// password still gets its line.
TEST(LoginParams, PlainParametersGetAFreshAliasDriverAndLogin) {
  EXPECT_EQ(BuildLoginParams("\"SERVER NAME=db:/x.fdb\",SQLDIALECT=3", "INTRBASE", 2, "scott", "p w"),
            "SERVER NAME=db:/x.fdb\nSQLDIALECT=3\nDATABASENAME=BPDb2\nDRIVERNAME=INTRBASE\nUSER NAME=scott\n"
            "PASSWORD=p w\n");
  EXPECT_EQ(BuildLoginParams("\"SERVER NAME=a\",DATABASENAME=old", "ORACLE", 1, "u", ""),
            "SERVER NAME=a\nDATABASENAME=BPDb1\nDRIVERNAME=ORACLE\nUSER NAME=u\nPASSWORD=\n");
}

// A semicolon-separated string is only extended: the login goes in as USER ID instead of USER
// NAME, and neither the alias nor the driver name is added.
TEST(LoginParams, AConnectionStringKeepsItsFormAndTheSpacesInValues) {
  EXPECT_EQ(BuildLoginParams("Provider=SQLOLEDB;Data Source=my server;Initial Catalog=Budget", "MSSQL", 1, "sa", "pw"),
            "Provider=SQLOLEDB;Data Source=my server;Initial Catalog=Budget;USER ID=sa;PASSWORD=pw");
}

TEST(SimpleHashTable, KeysFindTheirEntriesAndTheFirstOfEqualKeysStays) {
  EXPECT_EQ(StrHash(""), 0u);
  EXPECT_EQ(StrHash("a"), 0x61u);
  // Each character is combined by XOR after the sum so far moves left by one bit: 0xC2 ^ 0x62 =
  // 0xA0.
  EXPECT_EQ(StrHash("ab"), (0x61u << 1) ^ 0x62u);
  // The first byte is shifted 24 times, which puts its highest bit in bit 31, and no other byte
  // reaches that bit. Such a hash would be negative as a signed number, so this key also checks
  // that the table finds a bucket for it.
  const std::string longKey(25, '\xff');  // sets the top bit
  EXPECT_GE(StrHash(longKey), 0x80000000u);

  struct Value : THashTableValue {
    explicit Value(int n) : n(n) {}
    int n;
  };
  TSimpleHashTable table(11);
  // Each value is the length of its key, so a lookup shows which entry was found. The empty key is
  // a valid one.
  for (const std::string& key : {std::string("mydb"), std::string("MyDB"), longKey, std::string()})
    table.Add(std::make_unique<TStrHashTableEntry>(key, std::make_unique<Value>(static_cast<int>(key.size()))));
  // Adds an equal key with a value that no length gives, so a replaced or preferred later entry
  // would be noticed.
  table.Add(std::make_unique<TStrHashTableEntry>("mydb", std::make_unique<Value>(99)));
  auto valueOf = [&](const std::string& key) {
    // The search takes a temporary entry with no value, so only the key matters. The pointer
    // returned belongs to the table; -1 stands for a key that is not found, as no length is
    // negative.
    auto* entry = static_cast<TStrHashTableEntry*>(table.Find(TStrHashTableEntry(key, nullptr)));
    return entry ? static_cast<Value*>(entry->Object())->n : -1;
  };
  EXPECT_EQ(valueOf("mydb"), 4) << "the first entry of a key stays";
  EXPECT_EQ(valueOf("MyDB"), 4);
  EXPECT_EQ(valueOf(longKey), 25);
  EXPECT_EQ(valueOf(""), 0);
  EXPECT_EQ(valueOf("MYDB"), -1) << "keys compare exactly";
  table.Clear();
  EXPECT_EQ(valueOf("mydb"), -1);
}
