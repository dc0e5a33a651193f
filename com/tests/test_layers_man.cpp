// The layers-manager automation objects driven late-bound as scripts and the host drive them,
// over a throw-away database: binding to a project by the host item protocol, layer data as
// datasets, inserting rows, adapters, controllers, manager variables, and the connector that
// attaches to a running workplace.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "com/automation/uLayersTypeLibrary.h"
#include "com/uLayersMan.h"
#include "com/uLayersManAutoObject.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "engine/layer/uLayerAutomationItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uReportDereferencesItf.h"
#include "platform/host/uWorkplaceServerItf.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/tarvel5/uVariables.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using mv::testing::MakeController;

namespace {

// Tests of the layers manager run against a database built from this script, with the manager
// called by member name through IDispatch. A fixture creates a project over that database, hands
// it to the manager and sends haInit before the test body, then sends haDone afterwards if the
// manager is still initialised. Test bodies go through Call, which returns a Variant, and Object,
// which takes the interface out of it; Failure turns a thrown EComError into a code and message to
// compare. The expected numbers come from these rows: layers 7 and 8 read the same table EXPENSES,
// the first showing the amounts, the second the kinds as values of enumeration 5. The log level,
// system properties, class registry and controllers are reached through global calls, so they are
// not confined to one fixture.
constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT NUMERIC(18,2), KIND INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO EXPENSES (ID, CODE, AMOUNT, KIND) VALUES (1, '0701', 5000, 1);
INSERT INTO EXPENSES (ID, CODE, AMOUNT, KIND) VALUES (2, '0702', 200, 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerControlRules (ID, RecordIndex, ControlRule, ControlMessage, SoftControl) VALUES (1, 7, 'Сумма > 0', 'Нулевая сумма', 0);
INSERT INTO LayerControlRules (ID, RecordIndex, ControlRule, ControlMessage, SoftControl) VALUES (2, 7, 'Сумма < 10000', 'Большая сумма', 1);
INSERT INTO Enums (ID, Name) VALUES (5, 'Виды расходов');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (5, 1, 'Текущие');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (5, 2, 'Капитальные');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Расходы по видам', 'EXPENSES', 'Бюджет.РасходыПоВидам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, EnumRef) VALUES (82, 8, 'Вид', 'KIND', 8, 2, 0, 5);
)";

// The combined dispatch kind lets one helper both call methods and read properties, as a script
// does when it writes a name with arguments. A property write needs PropertyPut, so the variables
// test calls Invoke itself.
Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
  return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}
ComPtr<IDispatch> Object(const Variant& value) { return value.AsInterface<IDispatch>(); }

// The failure code and message of `call`.
template <class Body>
std::pair<HRESULT, std::string> Failure(Body call) {
  // Just EComError is turned into a result. Another exception leaves the helper and fails the
  // test, so it cannot pass for an expected refusal.
  try {
    call();
  } catch (const EComError& error) {
    return {error.Code(), error.what()};
  }
  // A call that succeeds gives a pair no expected refusal matches, so a failed comparison shows at
  // once that nothing was thrown.
  return {S_OK, "(no failure)"};
}

// Gives the rows as "ID:value" in the dataset's own order, so one ElementsAre checks keys, values
// and order together; the row with ID 1 and amount 5000 becomes "1:5000". The dataset needs a
// field named ID, and its cursor is left at the end.
std::vector<std::string> ColumnOf(IDispatch& data, const char* field) {
  std::vector<std::string> out;
  for (Call(data, "First"); !Call(data, "Eof").AsBool(); Call(data, "Next"))
    out.push_back(Call(data, "FieldValue", {Variant("ID")}).AsString() + ":" +
                  Call(data, "FieldValue", {Variant(field)}).AsString());
  return out;
}

class LayersMan : public ::testing::Test {
 protected:
  // The project must exist before the manager, because Bind hands it over. A fatal failure inside
  // Bind returns from Bind alone, but googletest then skips the test body.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    man_ = MakeCom<TLayersMan>();
    Bind(*man_);
  }
  // Googletest runs this even after a failed SetUp, so man_ may still be null here. A test that
  // has already sent haDone leaves the manager uninitialised, and the second condition keeps
  // haDone from being sent twice. The fixture's reference to the manager is dropped before the
  // global variables are freed.
  void TearDown() override {
    if (man_ && man_->Initialised()) Exec(*man_, haDone);
    man_.Reset();
    FreeGlobalVars();
  }
  // The order matters: the project is set first and haInit follows, so that the manager has a
  // project to publish itself in when it initialises.
  void Bind(TLayersMan& man) {
    ASSERT_EQ(man.Set_Project(static_cast<IRegistry*>(project_.Get())), S_OK) << TakeErrorInfo().description;
    Exec(man, haInit);
  }
  // The return type must be void, since ASSERT_EQ leaves the function with a bare return. A failed
  // action prints the description taken from the COM error info.
  static void Exec(IHostItem& item, int32_t action) {
    Variant result;
    ASSERT_EQ(item.ExecAction(action, Variant(0), result), S_OK) << TakeErrorInfo().description;
  }
  // Dereferences man_ unchecked, so it is valid between SetUp and TearDown.
  IDispatch& Man() { return *static_cast<IDispatch*>(man_.Get()); }

  // Declared first, therefore built first and destroyed last: the project and the manager are
  // released while the database still exists.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<TLayersMan> man_;
};

// The same manager over a database that declares an accounting register as well.
class LayersManOverARegister : public LayersMan {
 protected:
  // The register script runs before the base SetUp, so the manager is bound to a database that
  // already holds the register's tables and descriptions. The script kFixture has been handed to
  // the database earlier, when the member was constructed.
  void SetUp() override {
    std::ifstream in(MV_REGISTERS_FIXTURE, std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();
    RunSqlScript(db_.Connection(), script.str());
    LayersMan::SetUp();
  }
};

}  // namespace

TEST_F(LayersMan, BindingPublishesTheManagerThroughTheProjectUntilDone) {
  // The alias is stored as "Бюджет.Расходы" and asked for in lower case, so the lookup must ignore
  // case for Cyrillic letters too. An unknown alias gives -1 and is not a failure.
  EXPECT_EQ(Call(Man(), "GetLayerIDByAlias", {Variant("бюджет.расходы")}).AsInt32(), 7);
  EXPECT_EQ(Call(Man(), "GetLayerIDByAlias", {Variant("Нет.Такого")}).AsInt32(), -1);

  // An engine layer makes its automation face through the project's ILayersMan.
  ComPtr<ILayersManager> engine = GetLayersManager(nullptr);
  ComPtr<ILayer> layer = engine->CreateLayer(Variant("Бюджет.Расходы"));
  auto face = Object(layer.As<ILayerImplementator>()->GetImplementator());
  ASSERT_TRUE(face);
  EXPECT_EQ(Call(*face, "LayerId").AsInt32(), 7);
  // The face, the layer and the engine manager are released before haDone, so the manager is shut
  // down with none of these references held by the test.
  face.Reset();
  layer.Reset();
  engine.Reset();

  // After haDone the object still answers Invoke, but its members refuse with a message, and the
  // project no longer gives out the manager's interface. The TearDown of the fixture then finds
  // the manager uninitialised and sends no second haDone.
  Exec(*man_, haDone);
  auto [code, message] = Failure([&] { Call(Man(), "GetLayerIDByAlias", {Variant("Бюджет.Расходы")}); });
  EXPECT_EQ(message, "TLayersMan: менеджер слоёв не подключён к проекту");
  void* out = nullptr;
  EXPECT_EQ(project_->QueryInterface(kILayersManIID, &out), E_NOINTERFACE) << "withdrawn at done";
}

TEST_F(LayersMan, LayerDataComesAsAPrivateCopyAndInsertedRowsReachTheTable) {
  // The empty second argument means no parameters; the end of this test shows that an object there
  // must be a set of variables.
  auto data = Object(Call(Man(), "GetLayerData", {Variant("Бюджет.Расходы"), Variant()}));
  ASSERT_TRUE(data);
  EXPECT_THAT(ColumnOf(*data, "Сумма"), ElementsAre("1:5000", "2:200"));

  // Rows of a caller's dataset are written as inserts by InsertData, by alias or by ID.
  TStaticSet rows;
  // The fields carry the layer's names, not the column names: "Сумма" is stored in the column
  // AMOUNT. КБК is left out, so a dataset need not hold the whole field list of the layer.
  rows.AddField("ID", FieldType::Integer);
  rows.AddField("Сумма", FieldType::Float);
  rows.Open();
  for (auto [id, amount] : {std::pair{10, 70}, std::pair{11, 80}}) {
    rows.Append();
    rows.FieldByName("ID").SetValue(Variant(id));
    rows.FieldByName("Сумма").SetValue(Variant(amount));
    rows.Post();
  }
  Call(Man(), "InsertData", {Variant(7), Variant(GetDataSetAdapter(nullptr, rows))});
  // The layer is read again instead of looking into the first dataset, which is a copy taken
  // before the insert.
  auto reread = Object(Call(Man(), "GetLayerData", {Variant("Бюджет.Расходы"), Variant()}));
  EXPECT_THAT(ColumnOf(*reread, "Сумма"), ElementsAre("1:5000", "2:200", "10:70", "11:80"));
  // Rows already stored are inserted again: the table's key refuses them.
  EXPECT_NE(Failure([&] { Call(Man(), "InsertData", {Variant("Бюджет.Расходы"), Variant(reread)}); }).first, S_OK);

  // The layer is found by its ID 7, so what is refused here is the second argument: a string is no
  // dataset.
  auto [code, message] = Failure([&] { Call(Man(), "InsertData", {Variant(7), Variant("не набор")}); });
  EXPECT_EQ(message, "TLayersMan.InsertData: LayerData не является набором данных");
  // The mirror case: a dataset is a valid object, yet it is refused where GetLayerData expects
  // variables.
  std::tie(code, message) =
      Failure([&] { Call(Man(), "GetLayerData", {Variant("Бюджет.Расходы"), Variant(data)}); });
  EXPECT_EQ(message, "GetLayerData: параметры не являются набором переменных");
}

TEST_F(LayersMan, NamedLayerDataShowsEnumerationValuesByTheirNames) {
  // Field 82 of layer 8 refers to enumeration 5, so KIND 1 in the first row is shown as "Текущие"
  // and KIND 2 in the second as "Капитальные".
  auto named = Object(Call(Man(), "GetLayerNamedData", {Variant("Бюджет.РасходыПоВидам"), Variant()}));
  ASSERT_TRUE(named);
  EXPECT_THAT(ColumnOf(*named, "Вид"), ElementsAre("1:Текущие", "2:Капитальные"));
  // The same rows through GetLayerData keep the stored numbers, which shows that the names are put
  // in by GetLayerNamedData and not by the field itself.
  auto plain = Object(Call(Man(), "GetLayerData", {Variant("Бюджет.РасходыПоВидам"), Variant()}));
  EXPECT_THAT(ColumnOf(*plain, "Вид"), ElementsAre("1:1", "2:2"));
}

TEST_F(LayersMan, LayersComeInAdaptersAndOnlyEngineLayersGetOne) {
  auto layer = Object(Call(Man(), "CreateLayerByAlias", {Variant("Бюджет.Расходы")}));
  ASSERT_TRUE(layer);
  // The adapter is opened before its data are asked for; the count of 2 is the two rows of
  // EXPENSES in the script.
  Call(*layer, "Open");
  EXPECT_EQ(Call(*Object(Call(*layer, "LayerData")), "RecordCount").AsInt32(), 2);
  // The remaining ways to get an adapter, by ID, by alias with an extra argument and as a
  // prototype, must lead to the same layer 7.
  EXPECT_EQ(Call(*Object(Call(Man(), "CreateLayer", {Variant(7)})), "LayerId").AsInt32(), 7);
  EXPECT_EQ(Call(*Object(Call(Man(), "CreateLayerByAliasEx", {Variant("Бюджет.Расходы"), Variant(0)})), "LayerId")
                .AsInt32(),
            7);
  EXPECT_EQ(Call(*Object(Call(Man(), "LayerPrototype", {Variant("Бюджет.Расходы")})), "LayerId").AsInt32(), 7);
  // Here the layer is made by the engine and wrapped afterwards, so CreateNewAdapter is given an
  // engine object and not one of the automation adapters above.
  ComPtr<ILayer> engineLayer = GetLayersManager(nullptr)->CreateLayer(Variant(7));
  EXPECT_EQ(Call(*Object(Call(Man(), "CreateNewAdapter", {Variant(engineLayer)})), "LayerId").AsInt32(), 7);

  struct Case {
    const char* member;
    std::vector<Variant> args;
    HRESULT code;
    std::string message;
  };
  // Each row passes an object of the wrong sort, apart from ControlData, which gets a real layer
  // ID and still answers E_NOTIMPL. The variable layer adapts a plain layer, so it is no register,
  // no field description and no source of a mapper. Its LayerData is a dataset and not a layer.
  const std::vector<Case> cases = {
      {"CreateNewAdapter", {Call(*layer, "LayerData")}, E_FAIL, "CreateNewAdapter: объект не является слоем"},
      {"CreateNewRegisterAdapter", {Variant(layer)}, E_FAIL, "CreateNewRegisterAdapter: объект не является регистром"},
      {"ControlData", {Variant(7), Variant(layer), Variant("Контроль")}, E_NOTIMPL,
       "TLayersMan.ControlData: проверка данных слоя не реализована"},
      {"ChangeAppliedTypeInDescriptor", {Variant(layer)}, E_FAIL,
       "TLayersMan.ChangeAppliedTypeInDescriptor: Source не является описанием полей"},
      {"GetMapper", {Variant(layer)}, E_FAIL, "TLayersMan.Get_Derefernce: Не могу получить Pather"},
  };
  // Scripts see both the code and the text, so both are compared in full. The member name is
  // printed with a wrong code to tell the rows apart.
  for (const Case& c : cases) {
    auto [code, message] = Failure([&] { Call(Man(), c.member, c.args); });
    EXPECT_EQ(code, c.code) << c.member;
    EXPECT_EQ(message, c.message);
  }
  // Just the alias is looked for in the text: the message must say which layer was not found,
  // while its wording stays free.
  EXPECT_THAT(Failure([&] { Call(Man(), "CreateLayerByAlias", {Variant("Нет.Такого")}); }).second,
              HasSubstr("Нет.Такого"));
}

TEST_F(LayersMan, RulesEnumerationsPrototypesAndTheLog) {
  // The rules come as a copy: a cache refresh in between leaves the copy readable.
  auto rules = Object(Call(Man(), "GetControlConditions", {Variant(7)}));
  // The refresh comes between fetching the rules and reading them, so a rule set that pointed into
  // the cache would be caught here.
  Call(Man(), "RefreshCache");
  EXPECT_EQ(Call(*rules, "RecordCount").AsInt32(), 2);
  Call(*rules, "First");
  EXPECT_EQ(Call(*rules, "FieldValue", {Variant("ControlRule")}).AsString(), "Сумма > 0");

  auto store = Object(Call(Man(), "EnumStore"));
  // The first argument is the enumeration's ID and the second the value in it: value 2 of
  // enumeration 5 is "Капитальные".
  EXPECT_EQ(Call(*store, "GetName", {Variant(5), Variant(2)}).AsString(), "Капитальные");

  // A description registered again is refused unless it may replace the registered one.
  auto description = Call(*Object(Call(Man(), "LayerPrototype", {Variant(7)})), "Description");
  // Layer 7 is already known to the manager, so registering its own description with the replace
  // flag off is a duplicate.
  EXPECT_THAT(Failure([&] { Call(Man(), "RegisterPrototype", {description, Variant(false)}); }).second,
              HasSubstr("уже зарегистрирован"));
  // With the flag on the same description is taken, and the next line checks that the alias still
  // leads to layer 7 after the replacement.
  Call(Man(), "RegisterPrototype", {description, Variant(true)});
  EXPECT_EQ(Call(*Object(Call(Man(), "CreateLayerByAlias", {Variant("Бюджет.Расходы")})), "LayerId").AsInt32(), 7);

  // The log settings are global, so they are kept here and put back at the end for the tests that
  // follow.
  const LogLevel level = Log::Level();
  const bool showParams = Log::ShowParams();
  // Level 4 is Debug and level 2 below is Warning. The second argument is optional and without a
  // declared default, so leaving it out must switch the printing of parameters off, not keep its
  // former state.
  Call(Man(), "SetLayerLog", {Variant(4)});
  EXPECT_EQ(Log::Level(), LogLevel::Debug);
  EXPECT_FALSE(Log::ShowParams()) << "an omitted switch is off";
  Call(Man(), "SetLayerLog", {Variant(2), Variant(1)});
  EXPECT_EQ(Log::Level(), LogLevel::Warning);
  EXPECT_TRUE(Log::ShowParams());
  Log::SetLevel(static_cast<int>(level));
  Log::SetShowParams(showParams);
}

namespace {
// The host's own report dereference object: it knows the code "Год".
class THostDereferences : public ComImplements<ComObjectRoot, IReportDereferences> {
 public:
  HRESULT Get_Code(Variant& code) override { code = Variant(code_); return S_OK; }
  HRESULT Set_Code(const Variant& code) override { code_ = code.AsString(); return S_OK; }
  // Ignores both the key and the selected code, so 2024 in a test proves that the host's object
  // answered and not the layers manager.
  HRESULT Dereference(const Variant&, Variant& value) override { value = Variant(2024); return S_OK; }
  // The code is remembered even when it is not found, so a later Get_Code returns the refused code
  // too. An unknown code is reported through found with S_OK and is not a failure.
  HRESULT SelectCode(const Variant& code, bool& found) override {
    code_ = code.AsString();
    found = code_ == "Год";
    return S_OK;
  }
  // The clone starts with no selected code; the selection of this object is not carried over.
  HRESULT Clone(ComPtr<IReportDereferences>& clone) override { clone = MakeCom<THostDereferences>(); return S_OK; }
  HRESULT ClearCache() override { return S_OK; }

 private:
  std::string code_;
};
}  // namespace

TEST_F(LayersMan, TheMapperAnswersLayerCodesAndPassesTheOthersToTheHosts) {
  auto host = MakeCom<THostDereferences>();
  // One pointer is kept for publishing and withdrawing, so both calls name the same registration.
  IUnknown* hostUnknown = static_cast<IReportDereferences*>(host.Get());
  project_->PublishInterface(IReportDereferences::IID, hostUnknown);
  auto layer = Object(Call(Man(), "CreateLayerByAlias", {Variant("Бюджет.Расходы")}));
  // The mapper is built once from a layer and once from an empty argument; both must know the
  // host's codes and the layer codes alike.
  for (Variant argument : {Variant(layer), Variant()}) {
    auto mapper = Object(Call(Man(), "GetMapper", {argument}));
    ASSERT_TRUE(mapper);
    // "Год" is no layer code, so it must reach the published host object, which accepts it and
    // answers 2024 for key 1.
    EXPECT_TRUE(Call(*mapper, "SelectCode", {Variant("Год")}).AsBool());
    EXPECT_EQ(Call(*mapper, "Dereference", {Variant(1)}).AsInt32(), 2024);
    // The code names a layer, its key field after the @ and the field to return. With the key
    // "0701" in КБК the first row of EXPENSES is found, and its Сумма is 5000.
    EXPECT_TRUE(Call(*mapper, "SelectCode", {Variant("Слои[Бюджет.Расходы@КБК].Сумма")}).AsBool());
    EXPECT_EQ(Call(*mapper, "Dereference", {Variant("0701")}).AsInt32(), 5000);
  }
  // Withdrawn while the local reference still keeps the object alive, so the project is left
  // without it before the fixture is torn down.
  project_->WithdrawInterface(IReportDereferences::IID, hostUnknown);
}

TEST_F(LayersMan, ControllersAnswerThroughTheirParameters) {
  std::vector<std::string> seen;
  // This controller records the names it was given and adds up their values, so a test sees both
  // what arrived and in what order.
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Сумма", MakeController([&](IParamValues* params) {
    std::string names;
    int32_t sum = 0;
    // A value that is no integer counts as 0. The result is stored after the loop, so its own name
    // never shows up among the recorded names of the same call.
    for (const std::string& name : params->Names()) {
      names += name;
      sum += params->Get_Value(name).AsInt32Or(0);
    }
    seen.push_back(names);
    params->Set_Value("Результат", Variant(sum));
  }));

  auto vars = CoVariables::Create();
  vars->Set("А", Variant(2));
  // PerformController works on the caller's own variables: the answer appears in vars beside the
  // argument, and the sum of the single value 2 is 2.
  Call(Man(), "PerformController", {Variant("Тест.Сумма"), Variant(vars)});
  EXPECT_EQ(vars->Get("Результат").AsInt32(), 2);

  // PerformController1 takes names and values apart and gives the variables back as its result, so
  // the answer is read from there.
  auto answer = [&](Variant names, Variant values) {
    return Call(Man(), "PerformController1", {Variant("Тест.Сумма"), names, values})
        .AsInterface<IVariables>()
        ->Get("Результат")
        .AsInt32();
  };
  // The comma-separated names are paired with the array by position: А is 3 and Б is 4, together
  // 7.
  EXPECT_EQ(answer(Variant("А,Б"), Variant::MakeArray({Variant(3), Variant(4)}, 1)), 7);
  // A single name may come with a bare value instead of an array of one.
  EXPECT_EQ(answer(Variant("А"), Variant(5)), 5);
  EXPECT_EQ(answer(Variant(""), Variant()), 0);
  EXPECT_THAT(seen, ElementsAre("А", "АБ", "А", ""));

  const std::string countMismatch = "PerformController1: Число имён параметров не совпадает с числом параметров";
  const std::string noValues = "PerformController1: Не заданы параметры вызова!";
  // Two names against three values is a mismatch of counts, reported differently from values that
  // are absent.
  EXPECT_EQ(Failure([&] { answer(Variant("А,Б"), Variant::MakeArray({Variant(1), Variant(2), Variant(3)})); }).second,
            countMismatch);
  // A bare value serves just one name; with two names it counts as no values given, and so does
  // Null with one name.
  EXPECT_EQ(Failure([&] { answer(Variant("А,Б"), Variant(1)); }).second, noValues);
  EXPECT_EQ(Failure([&] { answer(Variant("А"), Variant::Null()); }).second, noValues);
  // The four records are one from PerformController and three from PerformController1; the three
  // refused calls must stop before the controller is run.
  EXPECT_EQ(seen.size(), 4u) << "no controller ran for a refused call";
}

TEST_F(LayersMan, ManagerVariablesAndSystemProperties) {
  // In a property write the index comes first and the new value last, so this sets the variable
  // "Год" to 2024.
  std::vector<Variant> put{Variant("Год"), Variant(2024)};
  Man().Invoke("Variables", DispatchKind::PropertyPut, put);
  put = {Variant("Версия"), Variant("2")};
  Man().Invoke("Variables", DispatchKind::PropertyPut, put);
  EXPECT_EQ(Call(Man(), "Variables", {Variant("Год")}).AsInt32(), 2024);
  // The names come in the order they were put; sorted by letter, "Версия" would stand first.
  EXPECT_EQ(Call(Man(), "Variables", {Variant("")}).AsString(), "Год,Версия");
  EXPECT_TRUE(Call(Man(), "CheckVariable", {Variant("Год")}).AsBool());
  EXPECT_FALSE(Call(Man(), "CheckVariable", {Variant("Нет")}).AsBool());

  SystemProperties().Set("Тест.Свойство", "значение");
  EXPECT_EQ(Call(Man(), "SystemProperties", {Variant("Тест.Свойство")}).AsString(), "значение");
  EXPECT_FALSE(Call(Man(), "IsMultiBudgetOn").AsBool());
  EXPECT_TRUE(Call(Man(), "GetBudgetsList").IsEmpty());
  // An unknown type name gives 0 here, while an unknown layer alias gives -1.
  EXPECT_EQ(Call(Man(), "GetAppliedTypeIDByName", {Variant("Нет")}).AsInt32(), 0);
}

namespace {
// The outside workplace server: answers its interface, and ILayersMan when given one.
class TWorkplace : public ComImplements<ComObjectRoot, IWorkplaceServer> {
 public:
  TWorkplace(ComPtr<IUnknown> project, ComPtr<IDispatch> layersMan)
      : project_(std::move(project)), layersMan_(std::move(layersMan)) {}
  ComPtr<IUnknown> WorkplaceProject() override { return project_; }
  // The manager's interface ID is answered with the IDispatch of another object, the manager
  // itself, and that object's QueryInterface adds the reference. With no manager given the request
  // falls through to the base class, which does not list this interface.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == kILayersManIID && layersMan_) return layersMan_->QueryInterface(IDispatch::IID, out);
    return ComImplements::QueryInterface(iid, out);
  }

 private:
  ComPtr<IUnknown> project_;
  ComPtr<IDispatch> layersMan_;
};

// Implements nothing beyond IUnknown, so it stands for a running server that is no workplace.
class TPlain : public ComImplements<ComObjectRoot, IUnknown> {};
}  // namespace

TEST_F(LayersMan, TheConnectorAttachesToARunningWorkplaceForItsCurrentUserOnly) {
  ComPtr<IUnknown> project(static_cast<IRegistry*>(project_.Get()));
  ComPtr<IDispatch> running(static_cast<IDispatch*>(man_.Get()));
  ComPtr<IUnknown> server;
  // The lambda captures server by reference, so assigning another object below changes what the
  // next Connect finds without making a new connector.
  auto connector = MakeCom<TLayersMan_AutoObject>([&] { return server; });
  IDispatch& c = *static_cast<IDispatch*>(connector.Get());
  auto connect = [&](const char* login) {
    return Call(c, "Connect", {Variant("база"), Variant(login), Variant("пароль")}).AsInt32();
  };

  // The results match the constants of ILayersMan_ErrorCodes: 1 is lmNoWorkplace, 2 lmNoManager, 3
  // lmWrongLogin and 0 lmOK. No server and a server without the workplace interface both give 1.
  server = nullptr;
  EXPECT_EQ(connect(""), 1);
  server = ComPtr<IUnknown>(MakeCom<TPlain>());
  EXPECT_EQ(connect(""), 1);
  // The workplace is recognised but has no manager to offer, which gives 2.
  server = ComPtr<IUnknown>(MakeCom<TWorkplace>(project, nullptr));
  EXPECT_EQ(connect(""), 2);
  EXPECT_TRUE(Call(c, "LayersManager").IsNullOrEmpty()) << "nothing kept on a refusal";
  server = ComPtr<IUnknown>(MakeCom<TWorkplace>(project, running));
  // The manager is available now, so the login alone causes the refusal; the connector must still
  // hold no manager afterwards.
  EXPECT_EQ(connect("другой"), 3);
  EXPECT_TRUE(Call(c, "LayersManager").IsNullOrEmpty());
  EXPECT_EQ(connect("TESTER"), 0);
  // Compared by object identity: the connector must hand out the running manager itself, not one
  // it created.
  EXPECT_TRUE(SameObject(Call(c, "LayersManager").IfUnknown(), running.Get()));
  // The project stays empty even after a successful connection: late bound it is an empty Variant,
  // through the interface a null pointer with S_OK.
  EXPECT_TRUE(Call(c, "Project").IsEmpty());
  ComPtr<IHostItem> noProject;
  EXPECT_EQ(connector->Get_Project(noProject), S_OK);
  EXPECT_FALSE(noProject);
  Call(c, "Disconnect");
  EXPECT_TRUE(Call(c, "LayersManager").IsNullOrEmpty());

  // Without a registered workplace server the call fails.
  auto registered = MakeCom<TLayersMan_AutoObject>();
  // The connector made without a lambda looks for the server in the host's class registry. A newly
  // created node has no classes, so Connect fails with an exception instead of returning 1.
  SetHostClassRegistry(project_->Root()->CreateNode("РеестрКлассов"));
  EXPECT_EQ(Failure([&] { Call(*static_cast<IDispatch*>(registered.Get()), "Connect",
                               {Variant(""), Variant(""), Variant("")}); })
                .first,
            REGDB_E_CLASSNOTREG);
  // The registry is global and points into this test's project, so it is cleared before that
  // project goes away.
  SetHostClassRegistry({});
}

TEST_F(LayersManOverARegister, ARegisterByAliasComesAsTheAutomationRegister) {
  auto adapter = Object(Call(Man(), "CreateLayerByAlias", {Variant("Рег.Расходы")}));
  ASSERT_TRUE(adapter);
  // The interface ID comes from the type library's own table, so this also checks that the adapter
  // answers the ID declared there.
  void* automation = nullptr;
  ASSERT_EQ(adapter->QueryInterface(layers_tlb::FindInterface("ILayerRegister")->iid, &automation), S_OK);
  // QueryInterface has already added a reference; the temporary pointer takes it over and releases
  // it at the end of the statement.
  ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(automation));
  void* engine = nullptr;
  ASSERT_EQ(adapter->QueryInterface(ILayerRegister::IID, &engine), S_OK) << "the engine register behind it";
  ComPtr<ILayerRegister> engineRegister = ComPtr<ILayerRegister>::Attach(static_cast<ILayerRegister*>(engine));
  EXPECT_EQ(engineRegister->GetDefinition()->GetAlias(), "Рег.Расходы");
  // The adapter itself is accepted as the source of a new register adapter, unlike the adapter of
  // a plain layer in the refusals above.
  auto again = Object(Call(Man(), "CreateNewRegisterAdapter", {Variant(ComPtr<IUnknown>(adapter))}));
  EXPECT_TRUE(again);
}

// An external editor of a register is handed the automation face of the register's internal
// layer: late bound, its data are the register's balances.
TEST_F(LayersManOverARegister, AnExternalEditorOfARegisterWorksOnTheRegistersRows) {
  // Both movements share the code '0701' and index 1 but differ in date and year, so the balance
  // by index must add them up: 100 + 20 = 120.
  RunSqlScript(db_.Connection(),
               "INSERT INTO REG_MOVES (ID, LayerRef, REG_DATE, DocStateRef, CODE, YEAR_NO, CODE_IDX, AMOUNT) "
               "VALUES (1000001, 3001, 20240110, 1, '0701', 2024, 1, 100);\n"
               "INSERT INTO REG_MOVES (ID, LayerRef, REG_DATE, DocStateRef, CODE, YEAR_NO, CODE_IDX, AMOUNT) "
               "VALUES (1000002, 3001, 20240111, 1, '0701', 2025, 1, 20);\n");
  auto adapter = Object(Call(Man(), "CreateLayerByAlias", {Variant("Рег.Расходы")}));
  ASSERT_TRUE(adapter);
  void* engine = nullptr;
  ASSERT_EQ(adapter->QueryInterface(ILayer::IID, &engine), S_OK);
  ComPtr<ILayer> layer = ComPtr<ILayer>::Attach(static_cast<ILayer*>(engine));
  // The register's layer is opened before the external changes begin, so the editor's face has
  // rows to show.
  layer->Open(nullptr, false);

  auto automation = QueryAs<ILayerAutomation>(layer);
  ASSERT_TRUE(automation);
  auto face = Object(automation->BeginExternalChanges());
  ASSERT_TRUE(face) << "the bound manager makes the face";
  auto data = Object(Call(*face, "LayerData"));
  std::vector<std::string> balances;
  // The balances are copied into strings while the external changes are open; the check follows
  // after they have ended and no longer needs the face.
  for (Call(*data, "First"); !Call(*data, "Eof").AsBool(); Call(*data, "Next"))
    balances.push_back(Call(*data, "FieldValue", {Variant("ИндексКБК")}).AsString() + " " +
                       Call(*data, "FieldValue", {Variant("Сумма")}).AsString());
  automation->EndExternalChanges();
  EXPECT_THAT(balances, ElementsAre("1 120"));
  // The layer's own data must hold the same single balance row after the editor is done, not the
  // two movements.
  EXPECT_EQ(layer->GetData()->RecordCount(), 1);
}
