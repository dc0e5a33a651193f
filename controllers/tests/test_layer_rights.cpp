// Rights on layers on a throw-away database (the users of rights_fixture.sql, ivanov logged in,
// and the budget lines of uBudgetLinesFixture.h): the restriction the rights rows impose, the
// rights provider of layers, the edit lock and its registration.

#include "controllers/tests/uBudgetLinesFixture.h"
#include "controllers/uLayerEditLock.h"
#include "controllers/uLayerRightSystemInfoProvider.h"
#include "controllers/uLayerRights.h"
#include "controllers/uLayerControllersCatalogue.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/components/uVariablesUtils.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::BudgetLinesTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {


// Stores rights rows and checks what they become in three places: a condition joined into a
// parameter collection, a yes or no for the layer's current record, and locks in a lock schema.
// Grant writes a row, and RefreshCache has to follow before the next question, since rows already
// read are kept. In a row, 1 grants a right, 0 or null denies it and 2 leaves it out. Restriction
// and MayChange then ask through the registered controller and the rights service.
class LayerRights : public BudgetLinesTest {
 protected:
  // The insert is built as text, so apostrophes within a filter are doubled: a'b is written as
  // 'a''b'.
  static std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
  }
  // A row of a user (login) or of a group (group name); a null right is written as -1.
  void Grant(const char* table, const std::string& alias, const std::string& who, const char* filter, int view,
             int edit = 2) {
    // One counter for both tables and all tests of the run, so an ID is not used twice.
    static int id = 0;
    auto cell = [](int value) { return value == -1 ? std::string("null") : std::to_string(value); };
    // table is a pointer, so it is compared as a string to choose the column. USE_ and REJECT_ are
    // the same in each row, 2 and 0: a test can ask for Отклонение and find that even a denial
    // there restricts nothing.
    Execute(std::string("insert into ") + table + " (ID, ALIAS, " + (table == std::string("LR_USERS") ? "LOGIN" : "GROUP_NAME") +
            ", FILTER_, VIEW_, EDIT_, USE_, REJECT_) values (" + std::to_string(++id) + ", '" + alias + "', '" + who +
            "', " + (filter ? Quoted(filter) : std::string("null")) + ", " + cell(view) + ", " +
            cell(edit) + ", 2, 0)");
  }
  // The restriction the controller joins into a new parameter collection; "-" for none.
  std::string Restriction(const std::string& alias, const char* right = nullptr, const char* existing = nullptr) {
    // The controller writes into target through the reference held in params, so the answer is
    // read from target after the run.
    auto target = MakeCom<TParamValues>();
    if (existing) target->Set_AsString("Condition", existing);
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Параметры", target);
    params->Set_AsString("АлиасСлоя", alias);
    if (right) params->Set_AsString("ТипПрав", right);
    Run("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", params.Get());
    if (!target->HasValue("Condition")) return "-";
    return target->Get_Value("Condition").AsInterface<IDocCondition>()->Text();
  }
  // Parses and writes out an expected condition, so that brackets and spacing come from the same
  // writer as the answer's.
  static std::string Text(const char* condition) { return MakeCom<TConditionConstructor>()->ParseCondition(condition)->Text(); }
  // The answer depends on the record the layer's data stands on, so callers with filtered rows
  // move to a line first.
  bool MayChange(ILayer& layer, const char* login = "ivanov") {
    return CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager")->CheckRights("Слой", &layer, login, "Изменение");
  }
};

TEST_F(LayerRights, TheRightsRowsRestrictTheLayer) {
  struct Case {
    const char* name;
    std::function<void(const std::string& alias)> rows;
    const char* right;
    const char* expected;  // "-": no restriction
  } cases[] = {
      {"no rows", [](const std::string&) {}, nullptr, "-"},
      {"a group of the user denies a filter",
       [&](const std::string& a) { Grant("LR_GROUPS", a, "Экономисты", "Код > 10", 0); }, nullptr, "not(Код > 10)"},
      {"an unfiltered denial of the user, whatever is granted",
       [&](const std::string& a) {
         // Neither the user's filtered grant nor the group's softens the unfiltered denial: the
         // answer is 1=0, which no row meets.
         Grant("LR_USERS", a, "ivanov", "Сумма > 0", 1);
         Grant("LR_USERS", a, "ivanov", nullptr, 0);
         Grant("LR_GROUPS", a, "Плановики", "Код > 5", 1);
       },
       nullptr, "1=0"},
      {"a repeated filter counts once",
       [&](const std::string& a) {
         // The two filters differ only in letter case and count as the same one; the user's grant
         // stands and the group's denial is dropped.
         Grant("LR_USERS", a, "ivanov", "Сумма > 0", 1);
         Grant("LR_GROUPS", a, "Экономисты", "сумма > 0", 0);
       },
       nullptr, "Сумма > 0"},
      {"denials first, then grants",
       [&](const std::string& a) {
         // The grant is inserted first, yet the denial leads in the answer. The -1 in the next row
         // stores null, and a null right denies.
         Grant("LR_USERS", a, "ivanov", "Сумма > 0", 1);
         Grant("LR_GROUPS", a, "Плановики", "Код = \"0701\"", -1);
       },
       nullptr, "(not(Код = \"0701\")) and (Сумма > 0)"},
      {"an unfiltered grant adds nothing; a row that leaves the right out is skipped",
       [&](const std::string& a) {
         Grant("LR_USERS", a, "ivanov", nullptr, 1);
         Grant("LR_USERS", a, "ivanov", "Сумма > 0", 2);
       },
       nullptr, "-"},
      {"rows of others and of groups the user is not in",
       [&](const std::string& a) {
         Grant("LR_USERS", a, "petrov", nullptr, 0);
         Grant("LR_GROUPS", a, "Аудиторы", nullptr, 0);
       },
       nullptr, "-"},
      {"the right asked for", [&](const std::string& a) { Grant("LR_USERS", a, "ivanov", "Сумма > 0", 2, 0); }, "Изменение",
       "not(Сумма > 0)"},
      {"an empty right is Просмотр", [&](const std::string& a) { Grant("LR_USERS", a, "ivanov", "Сумма > 0", 0, 2); }, "",
       "not(Сумма > 0)"},
      {"rights not served", [&](const std::string& a) { Grant("LR_USERS", a, "ivanov", nullptr, 0, 0); }, "Отклонение",
       "-"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new alias per case keeps the rows of earlier cases, which stay in the table, out of the
    // answer.
    const std::string alias = "Слой." + std::to_string(++n);
    c.rows(alias);
    manager_->RefreshCache();
    EXPECT_EQ(Restriction(alias, c.right), c.expected[0] == '-' ? "-" : Text(c.expected));
  }
}

TEST_F(LayerRights, ARestrictionEventGetsTheViewRightsOfTheAskingLayer) {
  // The layer comes in as the sender of a restriction event instead of by alias, and the condition
  // comes back as the result instead of being joined into a collection.
  auto answer = [&] {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("ОписаниеОграничений",
                      MakeCom<TConditionEvent>(ComPtr<IUnknown>(lines_), ComPtr<IUnknown>(lines_->GetContextParams()), 1));
    Run("Платформа.Слои.Права.ПолучитьОграниченияПоПравам", params.Get());
    EXPECT_TRUE(params->HasValue("Результат")) << "the answer is written, also when empty";
    ComPtr<IDocCondition> condition = params->Get_Value("Результат").AsInterface<IDocCondition>();
    return condition ? condition->Text() : std::string("-");
  };
  EXPECT_EQ(answer(), "-") << "no rights rows";
  // View is denied and edit granted, so the answer shows that only the view right counts here.
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", "Сумма > 15", 0, 1);
  manager_->RefreshCache();
  EXPECT_EQ(answer(), Text("not(Сумма > 15)"));
}

TEST_F(LayerRights, AnExistingConditionIsJoinedAndValuesAreBound) {
  Grant("LR_GROUPS", "Бюджет.Строки", "Экономисты", "Код > 10", 0);
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", "Наименование = 'x'' or ''1''=''1'", 1);
  manager_->RefreshCache();
  // Each new condition is joined to what stands there already, hence the brackets to the left: the
  // existing one, then the denial, then the grant.
  EXPECT_EQ(Restriction("Бюджет.Строки", nullptr, "Сумма < 100"),
            Text("((Сумма < 100) and (not(Код > 10))) and (Наименование = 'x'' or ''1''=''1')"));

  auto target = MakeCom<TParamValues>();
  GenerateRestrictionsByRights(target.Get(), "Бюджет.Строки", "ivanov", "Просмотр");
  std::vector<Variant> values;
  const std::string sql = target->Get_Value("Condition").AsInterface<IDocCondition>()->SqlText(values);
  EXPECT_THAT(sql, Not(HasSubstr("1'='1"))) << "values are parameters: " << sql;
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].AsInt32(), 10);
  EXPECT_EQ(values[1].AsString(), "x' or '1'='1");
}

TEST_F(LayerRights, TheControllerWritesIntoAContextAndNowhereElse) {
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", nullptr, 0);
  manager_->RefreshCache();
  auto context = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметры", Variant(ComPtr<IUnknown>(context)));
  params->Set_AsString("АлиасСлоя", "Бюджет.Строки");
  Run("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", params.Get());
  ASSERT_TRUE(context->Has("Condition"));
  EXPECT_EQ(context->Get("Condition").AsInterface<IDocCondition>()->Text(), Text("1=0"));

  // The earlier row still stands, but its edit right is 2, the default of Grant, so for Изменение
  // only this filter counts.
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", "Сумма > 0", 2, 0);
  manager_->RefreshCache();
  auto target = MakeCom<TParamValues>();
  target->Set_AsString("ТипПрав", "Изменение");
  params->Set_AsItf("Параметры", target);
  Run("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", params.Get());
  EXPECT_EQ(target->Get_Value("Condition").AsInterface<IDocCondition>()->Text(), Text("not(Сумма > 0)"))
      << "the right the collection names, when the controller is given none";

  params->Set_Value("Параметры", Variant("текст"));
  Run("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", params.Get());  // nothing to write into

  SystemProperties().Set("ТипСистемы", "СерверУРМ");
  target = MakeCom<TParamValues>();
  params->Set_AsItf("Параметры", target);
  Run("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", params.Get());
  EXPECT_FALSE(target->HasValue("Condition")) << "the workplace server restricts nothing";
  // Put back, as the property is shared with the controllers and would switch off the restrictions
  // in whatever runs next.
  SystemProperties().Set("ТипСистемы", "");

  params->RemoveValue("АлиасСлоя");
  EXPECT_THAT(FailureOf([&] { Run("Платформа.Слои.Права.ДобавитьПараметрыДляСлоя", params.Get()); }),
              HasSubstr("АлиасСлоя"));
}

// The provider answers from the rows that apply to the layer's current record, kept until a refresh.
TEST_F(LayerRights, TheProviderAppliesFilteredRowsToTheCurrentRecord) {
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", "Сумма > 15", 2, 0);
  manager_->RefreshCache();
  GoToLine(1);
  EXPECT_TRUE(MayChange(*lines_)) << "Сумма 10: the denying row does not apply";
  GoToLine(2);
  EXPECT_FALSE(MayChange(*lines_)) << "Сумма 20";

  // Changes the table behind the kept rows: 1 would allow the edit, but the answer follows only
  // after the refresh.
  Execute("update LR_USERS set EDIT_ = 1");
  EXPECT_FALSE(MayChange(*lines_)) << "the rows are kept";
  manager_->RefreshCache();
  EXPECT_TRUE(MayChange(*lines_)) << "and read again after a refresh";

  // A filter on a field the layer lacks raises an error naming it, rather than passing for a grant
  // or a denial.
  Execute("update LR_USERS set FILTER_ = 'НетТакого > 1'");
  manager_->RefreshCache();
  EXPECT_THAT(FailureOf([&] { MayChange(*lines_); }), HasSubstr("НетТакого"));
}

// One filter text serves the restriction of the data (its values bound) and the provider's
// evaluation over a record.
TEST_F(LayerRights, TheRestrictionAndTheProviderReadOneFilterAlike) {
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", "КодКБК = \"9999\" or Сумма >= 30", 2, 0);
  manager_->RefreshCache();
  for (int id : {1, 2, 3, 4, 5}) {
    GoToLine(id);
    EXPECT_EQ(MayChange(*lines_), id == 1 || id == 5) << id;
  }
  auto target = MakeCom<TParamValues>();
  GenerateRestrictionsByRights(target.Get(), "Бюджет.Строки", "ivanov", "Изменение");
  ComPtr<IDocCondition> condition = target->Get_Value("Condition").AsInterface<IDocCondition>();
  std::vector<Variant> values;
  condition->SqlText(values);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].AsString(), "9999");
  EXPECT_EQ(values[1].AsInt32(), 30);
  // The condition made for the database is turned to text and used as the filter of the loaded
  // lines; it must leave two, as many as the provider allowed.
  Lines().SetFilter(condition->Text());
  Lines().SetFiltered(true);
  EXPECT_EQ(Lines().RecordCount(), 2) << "the lines he may change: " << condition->Text();
}

TEST_F(LayerRights, RegistrationPutsTheLayerProviderIntoTheRightsService) {
  Grant("LR_GROUPS", "Бюджет.Строки", "Плановики", nullptr, 2, 1);
  manager_->RefreshCache();
  EXPECT_TRUE(MayChange(*lines_)) << "ivanov's group Плановики may";
  EXPECT_TRUE(MayChange(*lines_, "kozlov"));
  EXPECT_FALSE(MayChange(*lines_, "petrov")) << "a group row sets the right, none for his group";
  EXPECT_TRUE(CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager")->HasRightsDefined("Слой", lines_.Get()));

  // Registration needs this service to hold the layer provider; without it, it must raise an error
  // carrying the missing class name.
  ObjectFactory()->UnregisterObject("RightSystemInfoManager");
  try {
    RegisterLayerControllers();
    FAIL() << "registered without the rights service";
  } catch (const EClassNotSupported& e) {
    EXPECT_EQ(e.ClassName(), "RightSystemInfoManager");
  }
  EXPECT_TRUE(CreateController("Платформа.Слои.Права.РазрешитьРедактирование")) << "after the controllers";
}

TEST_F(LayerRights, AUserWithoutChangeFindsTheLayerBlocked) {
  // True means that editing is forbidden, the reverse of what the controller's name suggests.
  auto blocked = [&] {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines_);
    Run("Платформа.Слои.Права.РазрешитьРедактирование", params.Get());
    EXPECT_FALSE(params->HasValue("ЗапретитьКэшированиеРезультата"));
    return params->Get_AsBoolean("Результат");
  };
  EXPECT_FALSE(blocked()) << "no rows";
  Grant("LR_USERS", "Бюджет.Строки", "ivanov", nullptr, 2, 0);
  manager_->RefreshCache();
  EXPECT_TRUE(blocked());

  auto check = MakeCom<TIsBlockedLayer>();
  // Starts as true, so that finding it false shows that CheckLock sets it.
  bool noCache = true;
  // No rights row is written for this layer: it is blocked only while lines_ is passed as the main
  // layer.
  ComPtr<ILayer> other = OpenLayer(mv::testing::kHandbookAlias);
  EXPECT_TRUE(check->CheckLock(other.Get(), lines_.Get(), noCache)) << "the main layer is asked as well";
  EXPECT_FALSE(noCache);
  EXPECT_FALSE(check->CheckLock(other.Get(), other.Get(), noCache));
}

TEST_F(LayerRights, TheEditLockForbidsEveryOperationOnTheLayerAndBelowIt) {
  auto locks = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  ASSERT_TRUE(locks) << "the engine registers the lock builder";
  ComPtr<ILockSchema> schema = locks->CreateLockSchema();
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СхемаБлокировок", schema);
  params->Set_AsString("АлиасСлоя", "Бюджет.Строки");
  Run("Платформа.Слои.Права.ПодключитьРазрешениеРедактирования", params.Get());
  // A layer without rights rows gets no lock at all, so the schema is still empty for the second
  // run.
  EXPECT_EQ(schema->GetLockCount(), 0) << "no rights rows for the layer";

  Grant("LR_GROUPS", "Бюджет.Строки", "Плановики", nullptr, 2, 0);
  manager_->RefreshCache();
  Run("Платформа.Слои.Права.ПодключитьРазрешениеРедактирования", params.Get());
  ASSERT_EQ(schema->GetLockCount(), 2);
  std::vector<std::string> paths;
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<ILockInfo> lock = schema->GetLock(i);
    EXPECT_EQ(lock->GetName(), "БлокировкаДляПрав");
    // The largest int32 value, the same for both locks, so their places in the schema come from
    // the order of adding.
    EXPECT_EQ(lock->GetOrder(), 2147483647);
    EXPECT_EQ(lock->GetFieldInfoCount(), 0);
    ASSERT_EQ(lock->GetActionInfoCount(), 1);
    EXPECT_EQ(lock->GetActionInfo(0)->GetLayerAction(), 3);
    EXPECT_EQ(lock->GetActionInfo(0)->GetLockAction(), 1);
    paths.push_back(lock->GetActionInfo(0)->GetPath());
    bool noCache = false;
    // The lock does not hold for everyone: its controllers look up the rights of the logged-in
    // user.
    EXPECT_TRUE(lock->GetControllers()->CheckLock(lines_.Get(), lines_.Get(), noCache)) << "ivanov may not change it";
  }
  EXPECT_THAT(paths, ElementsAre("*", "")) << "of equal orders the lock added later comes first";
  // Each lock has a controllers object of its own, so a change to one does not reach the other.
  EXPECT_NE(schema->GetLock(0)->GetControllers().Get(), schema->GetLock(1)->GetControllers().Get());
}

}  // namespace
