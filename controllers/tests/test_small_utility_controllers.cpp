// The small utility controllers on a throw-away database: a layer of user records, the host
// project's settings registry, and a password dialog that plays the user.

#include <gtest/gtest.h>

#include <optional>

#include "controllers/uLayerControllersCatalogue.h"
#include "controllers/uNoActionController.h"
#include "controllers/uPasswordHash.h"
#include "controllers/uSetUserPasswordFormItf.h"
#include "engine/components/tests/uScriptHostTest.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// Creates the controllers by their registered names and checks what they leave in the parameters,
// in the layer or in the raised error. The fixture first fills the global object factory with a
// manager stub, the rights manager and the layer controllers, then builds the user layer from its
// stored description and posts one record, "sidorov". Run() fills a parameter bag and executes one
// controller on it. The password tests also need PlayPasswordForm() before SetPassword(), because
// the controller obtains its dialog from the factory. The hash functions are tested on their own,
// without the fixture.
constexpr int32_t kUsersLayerId = 300;
// The layer's ID and the RecordIndex of its fields repeat kUsersLayerId as a plain 300, so the
// constant and these statements must change together.
constexpr const char* kUsersFixture = R"(
insert into Layers (ID, Name, LayerType, TableName, ReadOnly, Alias)
  values (300, 'Пользователи', 1, 'LayerData', 0, 'Тест.Пользователи');
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (1, 300, 'Логин', 3, 4, 31, 1);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (2, 300, 'Пароль', 3, 4, 255, 2);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (3, 300, 'Код', 3, 4, 20, 3);
)";

// The password dialog as the user plays it: saves with a password, or cancels.
class TPlayedPasswordForm : public ComImplements<TBaseObject, ISetUserPasswordForm> {
 public:
  explicit TPlayedPasswordForm(std::optional<std::string> typed) : typed_(std::move(typed)) {}
  void SetUserName(const std::string& userName) override { shownUser = userName; }
  // Having a value means confirmed, so an empty string would still count as a confirmed password;
  // only nullopt plays the cancel.
  bool ShowModal() override { return typed_.has_value(); }
  std::string GetPassword() override { return typed_.value_or(""); }
  // Keeps the name the controller passed in, so a test can check whom the dialog was shown for.
  std::string shownUser;

 private:
  std::optional<std::string> typed_;
};

class SmallUtilityControllersTest : public ::testing::Test {
 protected:
  // The factory entries are made before the layer is created, and the query managers are set on
  // the description and on its fields before Open loads them. Posting the record leaves the layer
  // in browse state with "sidorov" as the current row, which is where every test starts.
  SmallUtilityControllersTest() : db_(kUsersFixture) {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    ObjectFactory()->RegisterObject("TLayersManager", MakeCom<mv::scripttest::TManagerStub>(project_));
    ObjectFactory()->RegisterObject("RightSystemInfoManager", MakeCom<TRightSystemInfoManager>());
    RegisterLayerControllers();
    auto queryManager = MakeCom<TQueryManager>(db_.Settings());
    auto description = MakeCom<TLayerDescription>();
    description->Data().SetQueryManager(queryManager);
    description->Fields()->Data().SetQueryManager(queryManager);
    description->Open(kUsersLayerId);
    layer_ = TLayer::Create(description, false, 0);
    Data().Open();
    Data().Append();
    Data().FieldByName("Логин").SetAsString("sidorov");
    Data().Post();
  }
  void TearDown() override {
    layer_.Reset();
    FreeGlobalVars();
  }
  TStaticSet& Data() { return *layer_->GetData(); }
  // The default argument is evaluated anew at each call, so calls without a bag never share
  // values. A test that wants a result passes its own bag and reads it after the call.
  static void Run(const char* controller, std::initializer_list<std::pair<const char*, Variant>> values,
                  ComPtr<IParamValues> params = MakeCom<TParamValues>()) {
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    CreateController(controller)->Execute(params.Get());
  }
  // Registers a maker, not a dialog: a new form is created whenever the factory is asked for one,
  // and form_ keeps the latest so that it can be inspected once the controller is done. The lambda
  // holds the fixture pointer, so it must not be used after the test.
  void PlayPasswordForm(std::optional<std::string> typed) {
    ObjectFactory()->Registrator()->RegisterClass(kSetUserPasswordFormName, [this, typed](IParamValues*) {
      form_ = MakeCom<TPlayedPasswordForm>(typed);
      return ComPtr<IUnknown>(ComPtr<ISetUserPasswordForm>(form_));
    });
  }
  void SetPassword() {
    Run("Платформа.ЗадатьПарольПользователю",
        {{"Документ", Variant(layer_)}, {"ПолеПользователь", Variant("Логин")}, {"ПолеПароль", Variant("Пароль")}});
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayer> layer_;
  ComPtr<TPlayedPasswordForm> form_;
};

TEST_F(SmallUtilityControllersTest, RaisingAnErrorCarriesExactlyItsText) {
  try {
    Run("Платформа.ВызватьОшибку", {{"ТекстОшибки", Variant("Нет данных")}});
    FAIL() << "no exception";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Нет данных");
  }
  // The text is a required parameter: without it the controller complains about the argument
  // rather than raising an empty error.
  EXPECT_THROW(Run("Платформа.ВызватьОшибку", {}), EIllegalArgumentException);
}

TEST_F(SmallUtilityControllersTest, RegistryValuesAreReadInTheirTypeAndMissingOnesAreNull) {
  ComPtr<IRegistryNode> settings = project_->Root()->CreateNode("Бюджет\\Настройки");
  settings->CreateNode("Организация")->SetValue(Variant("Минфин"));
  settings->CreateNode("Год")->SetValue(Variant(int32_t(2027)));
  struct Case {
    const char* branch;
    const char* name;
    Variant expected;
  };
  // The first two cases read the same branch, since %ПРОЕКТ% resolves to "Бюджет" for this host
  // project. The last two differ in what is absent, the value or the whole branch, and both give
  // null.
  for (const Case& c : {Case{"%ПРОЕКТ%\\Настройки", "Организация", Variant("Минфин")},
                        Case{"Бюджет\\Настройки", "Год", Variant(int32_t(2027))},
                        Case{"Бюджет\\Настройки", "Нет", Variant::Null()},
                        Case{"Бюджет\\НетТакой", "Год", Variant::Null()}}) {
    auto params = MakeCom<TParamValues>();
    Run("Платформа.ПолучитьЗначениеИзРеестра", {{"Ветвь", Variant(c.branch)}, {"Имя", Variant(c.name)}}, params);
    // A missing value must still produce the result parameter, holding null, so its presence is
    // checked apart from its content.
    ASSERT_TRUE(params->HasValue("Результат")) << c.branch << " " << c.name;
    EXPECT_EQ(params->Get_Value("Результат"), c.expected) << c.branch << " " << c.name;
  }
  EXPECT_THROW(Run("Платформа.ПолучитьЗначениеИзРеестра", {{"Ветвь", Variant("Бюджет")}}), EIllegalArgumentException);
}

// A caller's "Реестр" source reads through the registered registry controller: a value that is
// there reaches the controller, a missing one leaves the parameter alone.
TEST_F(SmallUtilityControllersTest, TheCallersRegistrySourceReadsThroughTheRegistryController) {
  project_->Root()->CreateNode("Бюджет\\Настройки\\Организация")->SetValue(Variant("Минфин"));
  Variant seen;
  // Each entry gives a parameter name, the source after "<" and the registry path after the colon;
  // a comma parts the entries. The last step of the path is the name of the value, the rest is its
  // branch.
  auto probe = MakeCom<TAbstractControllerCaller>(
      MakeCom<TNoActionController>(),
      "Имя<Реестр:Бюджет\\Настройки\\Организация,Пусто<Реестр:Бюджет\\Настройки\\Нет");
  auto params = MakeCom<TParamValues>();
  // The registry controller itself answers null for a missing value, as the test above shows. The
  // earlier content "было" proves that the caller does not copy that null over it.
  params->Set_Value("Пусто", Variant("было"));
  probe->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("Имя"), "Минфин");
  EXPECT_EQ(params->Get_AsString("Пусто"), "было");
}

TEST_F(SmallUtilityControllersTest, ValidCharactersRestrictEditingOfTheField) {
  struct Case {
    const char* chars;
    const char* accepted;
    const char* refused;
  };
  // Each round replaces the characters set by the one before. The hyphen in "АБВ-" is an ordinary
  // character, and an empty set admits nothing but empty text.
  for (const Case& c : {Case{"0123456789", "0451", "12a"}, Case{"АБВ-", "БА-В", "АБГ"}, Case{"", "", "0"}}) {
    Run("Платформа.ЗадатьСимволыПоля",
        {{"Слой", Variant(layer_)}, {"ИмяПоля", Variant("Код")}, {"Символы", Variant(c.chars)}});
    Data().Edit();
    EXPECT_NO_THROW(Data().FieldByName("Код").SetAsString(c.accepted)) << c.chars;
    EXPECT_THROW(Data().FieldByName("Код").SetAsString(c.refused), EStaticSetError) << c.chars;
    // A refused text is dropped whole: after "12a" the field still holds "0451", not the permitted
    // beginning "12".
    EXPECT_EQ(Data().FieldByName("Код").AsString(), c.accepted) << c.chars;
    Data().Post();
  }
  EXPECT_THROW(Run("Платформа.ЗадатьСимволыПоля",
                   {{"Слой", Variant(layer_)}, {"ИмяПоля", Variant("НетТакого")}, {"Символы", Variant("1")}}),
               std::exception);
}

TEST_F(SmallUtilityControllersTest, AConfirmedPasswordIsStoredAsAHashThatVerifies) {
  PlayPasswordForm("Секрет-123");
  SetPassword();
  EXPECT_EQ(form_->shownUser, "sidorov");
  // The controller has to post its own edit, so the caller finds the record in browse state.
  EXPECT_EQ(Data().State(), DataSetState::Browse);
  const std::string stored = Data().FieldByName("Пароль").AsString();
  EXPECT_EQ(stored.find("Секрет-123"), std::string::npos);
  // A search from the end limited to position 0 is a test for the prefix, so the stored text must
  // begin with the name of the algorithm.
  EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u) << stored;
  EXPECT_TRUE(VerifyPassword("Секрет-123", stored));
  EXPECT_FALSE(VerifyPassword("Секрет-124", stored));
}

TEST_F(SmallUtilityControllersTest, ACancelledDialogLeavesTheRecordAsItWasAndNotInEdit) {
  // Stores a known value first, so that an overwritten or emptied password would show after the
  // cancel.
  Data().Edit();
  Data().FieldByName("Пароль").SetAsString("старое");
  Data().Post();
  PlayPasswordForm(std::nullopt);
  SetPassword();
  EXPECT_EQ(Data().State(), DataSetState::Browse);
  EXPECT_EQ(Data().FieldByName("Пароль").AsString(), "старое");
}

TEST_F(SmallUtilityControllersTest, APasswordNeedsTheDialogAndTheNamedFields) {
  // This has to come before PlayPasswordForm: with no dialog class registered, the factory request
  // itself fails.
  EXPECT_THROW(SetPassword(), EClassNotSupported);
  PlayPasswordForm("x");
  EXPECT_THROW(Run("Платформа.ЗадатьПарольПользователю", {{"Документ", Variant(layer_)}, {"ПолеПользователь", Variant("Логин")},
                                                         {"ПолеПароль", Variant("НетТакого")}}),
               std::exception);
  // The failure over the unknown password field must not leave the record in editing.
  EXPECT_EQ(Data().State(), DataSetState::Browse);
}

TEST(PasswordHash, OnlyTheRightPasswordAndAWellFormedStoredTextVerify) {
  // The second argument is the iteration count, which is written into the stored text and read
  // back from there when verifying.
  const std::string stored = HashPassword("пароль", 1000);
  EXPECT_NE(HashPassword("пароль", 1000), stored) << "every hash has its own salt";
  EXPECT_TRUE(VerifyPassword("пароль", stored));
  const std::vector<std::string> parts = SplitText(stored, '$');
  ASSERT_EQ(parts.size(), 4u);
  // Each entry spoils one thing: no format at all, empty text, another algorithm, a count of 1001
  // or 0, a count beyond 32 bits, a wrong last part, one that cannot be decoded, and one that is
  // absent. VerifyPassword has to answer false for all of them; an exception would fail the test.
  for (const std::string& bad :
       {std::string("пароль"), std::string(), "pbkdf2-sha1$1000$" + parts[2] + "$" + parts[3],
        "pbkdf2-sha256$1001$" + parts[2] + "$" + parts[3], "pbkdf2-sha256$0$" + parts[2] + "$" + parts[3],
        "pbkdf2-sha256$99999999999$" + parts[2] + "$" + parts[3], "pbkdf2-sha256$1000$" + parts[2] + "$" + parts[2],
        "pbkdf2-sha256$1000$" + parts[2] + "$%%%%", "pbkdf2-sha256$1000$" + parts[2]})
    EXPECT_FALSE(VerifyPassword("пароль", bad)) << bad;
  EXPECT_FALSE(VerifyPassword("Пароль", stored));
}

}  // namespace
