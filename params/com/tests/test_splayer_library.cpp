// The parameter panel's automation object as a host drives it, knowing only the library file, its
// entry points and dispatch IDs: "Layers.spLayer" created through the host's class registry fills
// the host's in-memory parameter collection from a layer, the user's typing reaches it through
// the parameters' events, and its restriction opens the layer with only the matching rows.

#include <dlfcn.h>
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "platform/com/uClassFactory.h"
#include "platform/com/uDispatchById.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostHandBooks.h"
#include "platform/host/uHostParamsCollection.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uHostUsers.h"
#include "platform/host/uModalForms.h"
#include "platform/host/uServerLoader.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Dispatch IDs of IspLayer ...
constexpr int32_t kCondition = 1;
// The numbers belong to their interface: 2 is kAddParams on the panel, kGetLayerData on the layers
// manager and kInit on an event handler. The object passed with the number decides what runs.
constexpr int32_t kAddParams = 2;
constexpr int32_t kAddLayerParam = 3;
constexpr int32_t kClearParams = 4;
constexpr int32_t kLayerId = 5;
// Takes one IVariables with named entries in place of the positional list of kAddLayerParam.
constexpr int32_t kAddLayerParamEx = 8;
// ... of ILayersMan ...
constexpr int32_t kGetLayerData = 2;
// ... and of IParamEventsHandler.
constexpr int32_t kInit = 2;
constexpr int32_t kOnSetValue = 4;
constexpr int32_t kOnGetResult = 5;

// These IDs are repeated as literals in the fixture SQL, in the host scripts and in an expected
// pick list item, so a change here has to be made there too.
constexpr int32_t kLinesLayer = 2240;
constexpr int32_t kOtherLayer = 2241;
constexpr int32_t kFundLinesLayer = 2440;
constexpr int32_t kExpenseLayer = 2;  // "Бюджет.Расходы" of the demo database

// Two layers of their own: lines with an integer, a fractional, a flag, an enumeration and a text
// field, and a layer of one text field to switch to.
constexpr const char* kFixture = R"(
CREATE TABLE SPL_LINES (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, RATE DOUBLE PRECISION, ACTIVE SMALLINT, KIND INTEGER, NAME VARCHAR(40),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE SPL_OTHER (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2240, 'Строки панели', 1020304, 'SPL_LINES', 'Тест.СтрокиПанели');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2241, 'Другие строки', 5, 'SPL_OTHER', 'Тест.ДругиеСтроки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22401, 2240, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22402, 2240, 'Год', 'Год', 'YEAR_NO', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22403, 2240, 'Ставка', 'Ставка', 'RATE', 2, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22404, 2240, 'Активна', 'Активна', 'ACTIVE', 7, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, EnumRef) VALUES (22405, 2240, 'Вид', 'Вид', 'KIND', 8, 1, 0, 4, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22406, 2240, 'Имя', 'Имя', 'NAME', 3, 2, 40, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22411, 2241, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (22412, 2241, 'Код', 'Код', 'CODE', 3, 1, 10, 1);
INSERT INTO SPL_LINES (ID, YEAR_NO, RATE, ACTIVE, KIND, NAME) VALUES (1, 2026, 12.5, 1, 1, 'а');
INSERT INTO SPL_LINES (ID, YEAR_NO, RATE, ACTIVE, KIND, NAME) VALUES (2, 2026, 20.0, 1, 1, 'б');
INSERT INTO SPL_LINES (ID, YEAR_NO, RATE, ACTIVE, KIND, NAME) VALUES (3, 2026, 20.0, 0, 1, 'в');
INSERT INTO SPL_LINES (ID, YEAR_NO, RATE, ACTIVE, KIND, NAME) VALUES (4, 2026, 20.0, 1, 2, 'г');
INSERT INTO SPL_LINES (ID, YEAR_NO, RATE, ACTIVE, KIND, NAME) VALUES (5, 2025, 20.0, 1, 1, 'д');
)";

// Lines by fund, a classifier field over the host's classifier SPL2_FUNDS shown through a mask,
// and a name field whose master field does not exist.
constexpr const char* kFundsFixture = R"(
CREATE TABLE SPL2_FUNDS (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(60));
INSERT INTO SPL2_FUNDS VALUES (101, 'Бюджет');
INSERT INTO SPL2_FUNDS VALUES (102, 'Внебюджет');
INSERT INTO SPL2_FUNDS VALUES (205, 'Гранты');
CREATE TABLE SPL2_LINES (ID INTEGER NOT NULL PRIMARY KEY, FUND INTEGER, FUNDNAME VARCHAR(60),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2440, 'Строки фондов', 5, 'SPL2_LINES', 'Тест.СтрокиФондов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (24401, 2440, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, HandlerName, ClsName, Mask)
  VALUES (24402, 2440, 'Фонд', 'Фонд', 'FUND', 6, 1, 0, 1, 'Cls', 'SPL2_FUNDS', '0.00');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField, LinkedName)
  VALUES (24403, 2440, 'НазваниеФонда', 'Название фонда', 'FUNDNAME', 3, 4, 60, 2, 24499, 'Name');
INSERT INTO SPL2_LINES (ID, FUND) VALUES (1, 101);
INSERT INTO SPL2_LINES (ID, FUND) VALUES (2, 102);
INSERT INTO SPL2_LINES (ID, FUND) VALUES (3, 205);
)";

// The connection script registers one handler per event; the handlers write what they saw into
// the journal the host handed over with the handler parameters.
constexpr const char* kConnectionFolder = "Бюджет\\Ресурсы\\Макросы\\Слои\\Обработчики\\ПанельПараметров\\Подключение";
// The connection script spells this path out again with single backslashes, since it is a raw
// string. The two must name the same node, or the registered handlers are not found.
constexpr const char* kHandlersNode = "Бюджет\\Тест\\ПанельСлоя";
// The first argument of ConnectEventHandler selects the event: 0 runs when the layer's parameter
// has been added, 1 when the parameters are cleared. The last passes on the handler parameters,
// which is how the journal reaches both handlers.
constexpr const char* kConnectionScript = R"(Подключить(Объект: вариант; Параметры: вариант);
начало
  Объект.ConnectEventHandler(0, "Бюджет\Тест\ПанельСлоя", "Добавлены", Параметры);
  Объект.ConnectEventHandler(1, "Бюджет\Тест\ПанельСлоя", "Очистка", Параметры);
конец.)";
// The handler gets LayerID beside the entries the host handed over, so it can copy the ID into the
// journal, where the test reads it.
constexpr const char* kAddedScript = R"(Добавлены(П: IVariables);
переменные Ж: вариант;
начало
  Ж := П.Значение("Журнал");
  Ж.Значение("Добавлен") := П.Значение("LayerID");
конец.)";
// Reads the restriction while the clearing runs: the field parameters must still be there.
constexpr const char* kClearScript = R"(Очистка(П: IVariables);
переменные Ж, У: вариант;
начало
  Ж := П.Значение("Журнал");
  У := П.Значение("Sender").Condition;
  Ж.Значение("Год при очистке") := У.Значение("$Layer.Год");
конец.)";

// Gives an empty text when the file cannot be opened, without an error of its own.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the arguments by value, so whatever the callee writes into them is lost; CallInPlace is
// for calls that answer through an argument. Tests that expect a refusal use InvokeById directly,
// because they need its HRESULT.
Variant Call(IDispatchById& object, int32_t dispid, std::vector<Variant> args = {},
             DispatchKind kind = DispatchKind::Method) {
  return InvokeDispatchId(object, dispid, kind, args);
}

// A call whose by-reference arguments come back in `args`.
void CallInPlace(IDispatchById& object, int32_t dispid, std::vector<Variant>& args) {
  InvokeDispatchId(object, dispid, DispatchKind::Method, args);
}

// googletest builds a new fixture object for each test, so every test has its own database,
// project and parameter collection. The host class registry is set for the process as a whole,
// which is why SetUp sets it and TearDown resets it.
class SpLayerLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the schema comes first, then the demo rows, then the two fixtures that
    // insert into Layers and LayerFields. All of it is in place before the project is made on the
    // same database.
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadFile(MV_DEMO_SQL));
    // The demo database knows its users (its rights name them): the workplace's own user is
    // registered, as the demo registers him.
    ExecuteSql(db_.Connection(), "insert into DBUsers (ID, UserName) values (1, ?)", {Variant(OperatingSystemLogin())});
    RunSqlScript(db_.Connection(), kFixture);
    RunSqlScript(db_.Connection(), kFundsFixture);
    THostProjectOptions options;
    options.connection = db_.Settings();
    project_ = MakeCom<THostProject>(std::move(options));
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. RTLD_LOCAL
    // keeps the library's symbols out of the global scope, so the tests reach its entry points
    // through dlsym, as a host does.
    library_ = dlopen(MV_MARVESTA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    canUnloadNow_ = reinterpret_cast<inproc_server::CanUnloadNowFn>(dlsym(library_, "DllCanUnloadNow"));
    auto registerServer = reinterpret_cast<inproc_server::RegisterServerFn>(dlsym(library_, "DllRegisterServer"));
    ASSERT_TRUE(canUnloadNow_ && registerServer);
    registry_ = project_->Root()->CreateNode("РеестрКлассов");
    // DllRegisterServer takes no arguments, so the node that receives the classes must be set
    // before it is called. Create later looks the classes up in this same node.
    SetHostClassRegistry(registry_);
    ASSERT_EQ(registerServer(), S_OK) << TakeErrorInfo().description;

    forms_ = MakeCom<THeadlessModalForms>(db_.Connection());
    // The panel is given nothing but the project, so the collection, the forms and the handbooks
    // have to be reachable through it. Each cast yields the pointer that belongs to the published
    // IID, and TearDown withdraws the same pointer.
    items()->PublishInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    items()->PublishInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    handbooks_ = MakeCom<THeadlessHandBooks>(db_.Connection());
    items()->PublishInterface(IHandBookCollection::IID, static_cast<IHandBookCollection*>(handbooks_.Get()));
    // The host's own parameter the panel object shows the layer type in.
    params_->Insert(0)->SetName("СлоиТип");
  }
  // Undoes SetUp from the outside in: first the published interfaces, then the parameters, the
  // registry and the project, and the library last.
  void TearDown() override {
    items()->WithdrawInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    items()->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    items()->WithdrawInterface(IHandBookCollection::IID, static_cast<IHandBookCollection*>(handbooks_.Get()));
    // The parameters hold event sinks whose code lives in the library. They must be released while
    // it is still loaded, since a Release after dlclose would jump into unmapped code.
    params_->Clear();
    SetHostClassRegistry({});
    project_.Reset();
    // The handle can be null: googletest runs TearDown even when an assertion in SetUp has failed,
    // for example on dlopen.
    if (library_) dlclose(library_);
  }

  ComPtr<IHostItemInterfaces> items() { return ComPtr<IHostItemInterfaces>(project_.Get()); }
  // The project implements more than one interface, so the cast through IRegistry says which base
  // supplies the IUnknown.
  IUnknown* Project() { return static_cast<IRegistry*>(project_.Get()); }

  // A registered class, bound to the project and initialised as the host binds its items.
  ComPtr<IDispatchById> Create(const std::string& progId) {
    // The project is set before haInit runs, so that the object can reach the host while it
    // initialises. The checks are EXPECT and not ASSERT because ASSERT needs a function that
    // returns void. What is made here is ended with Done before the test lets go of it.
    ComPtr<IUnknown> object = CreateRegisteredObject(*registry_, progId);
    auto item = object.As<IHostItem>();
    EXPECT_TRUE(item) << progId;
    EXPECT_EQ(item->Set_Project(Project()), S_OK) << TakeErrorInfo().description;
    Variant initialised;
    EXPECT_EQ(item->ExecAction(haInit, Variant(0), initialised), S_OK) << TakeErrorInfo().description;
    return object.As<IDispatchById>();
  }
  // The counterpart of the haInit in Create. It is sent while the project is still alive, before
  // the test drops its reference.
  void Done(IDispatchById& object) {
    Variant done;
    EXPECT_EQ(ComPtr<IHostItem>(QueryAs<IHostItem>(&object))->ExecAction(haDone, Variant(0), done), S_OK);
  }
  void StoreScript(const std::string& folder, const std::string& name, const std::string& text) {
    // The script becomes a node of its own under the folder. The tests give the node the same name
    // as the function in its text.
    ComPtr<IRegistryNode> node = project_->Root()->CreateNode(folder + "\\" + name);
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(text));
  }
  // Throws instead of giving null, so a missing parameter fails the test with its name. The
  // reference lasts no longer than the parameter stays in the collection, so look it up again
  // after the fields are rebuilt.
  THostParam& Param(const std::string& name) {
    THostParam* param = params_->Find(name);
    if (!param) throw std::runtime_error("no parameter " + name);
    return *param;
  }
  // Lists the names by index, so the comparisons check the order in which the host shows the
  // parameters as well as which ones exist.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < params_->Count(); ++i) names.push_back(params_->At(i).Name());
    return names;
  }
  // The IDs of the lines the layer `alias` gives when opened with `context`.
  std::vector<int32_t> OpenedLines(IDispatchById& layersMan, const ComPtr<IVariables>& context,
                                   const char* alias = "Тест.СтрокиПанели") {
    // The IDs are sorted, so these checks are about which rows match and not about the order in
    // which the layer gives them.
    std::vector<int32_t> ids;
    for (const std::string& id : OpenedValues(layersMan, context, alias, {"ID"})) ids.push_back(std::stoi(id));
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The values of `fields` of every row, joined by "/".
  std::vector<std::string> OpenedValues(IDispatchById& layersMan, const ComPtr<IVariables>& context, const char* alias,
                                        const std::vector<std::string>& fields) {
    // The restriction travels as the context argument. The data that comes back is driven by
    // member name through IDispatch, so no interface of the library is needed to read it.
    auto data =
        Call(layersMan, kGetLayerData, {Variant(alias), Variant(ComPtr<IUnknown>(context))}).AsInterface<IDispatch>();
    std::vector<std::string> rows;
    std::vector<Variant> none;
    // First also makes the loop right for an empty result: Eof is then true at once and no row is
    // read.
    for (data->Invoke("First", DispatchKind::Method, none); !data->Invoke("Eof", DispatchKind::PropertyGet, none).AsBool();
         data->Invoke("Next", DispatchKind::Method, none)) {
      std::string row;
      for (const std::string& name : fields) {
        std::vector<Variant> field{Variant(name)};
        // The fields КБК, Год and Вид of one row become "0102/2026/2". Unlike OpenedLines, the
        // rows stay in the order the layer gives them.
        row += (row.empty() ? "" : "/") + data->Invoke("FieldValue", DispatchKind::MethodOrPropertyGet, field).AsString();
      }
      rows.push_back(row);
    }
    return rows;
  }
  ComPtr<IVariables> Condition(IDispatchById& panel) {
    // Reads the property anew on each call. The tests ask again after typing and do not rely on a
    // restriction they fetched earlier.
    return Call(panel, kCondition, {}, DispatchKind::PropertyGet).AsInterface<IVariables>();
  }
  // Every entry of a restriction as "name=value" ("name=null" for Null), in its order.
  static std::vector<std::string> Entries(IVariables& condition) {
    std::vector<std::string> entries;
    for (int32_t i = 0; i < condition.Count(); ++i) {
      // Null is spelled out to keep it apart from an empty text, which would give "name=". An
      // operation of "=" therefore shows up as a double sign, as in "$Layer.Год.Ограничение==".
      const Variant value = condition.ValueAt(i);
      entries.push_back(condition.NameAt(i) + "=" + (value.IsNull() ? "null" : value.AsString()));
    }
    return entries;
  }

  // Declared first and so destroyed last, after the project, the forms and the handbooks that work
  // on its connection.
  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<IRegistryNode> registry_;
  // Made along with the fixture, as it needs neither the database nor the project. The forms and
  // handbooks wait for SetUp because they take the connection.
  ComPtr<THostParamsCollection> params_ = MakeCom<THostParamsCollection>();
  ComPtr<THeadlessModalForms> forms_;
  ComPtr<THeadlessHandBooks> handbooks_;
  void* library_ = nullptr;
  inproc_server::CanUnloadNowFn canUnloadNow_ = nullptr;
};

// First of the suite: script controllers run through the engine of the first layers manager the
// process binds, which stays bound to that test's project.
TEST_F(SpLayerLibrary, HandlersRefuseAProjectWithoutDatabaseAccessAndScriptsAnswerForTheScriptHandler) {
  ComPtr<IDispatchById> mask = CreateRegisteredObject(*registry_, std::string("Layers.MaskParamEventsHandler")).As<IDispatchById>();
  // A plain IVariables takes the project's place. It has no query manager to offer, which is what
  // the message must say, together with the method that asked.
  std::vector<Variant> noProject{Variant(ComPtr<IUnknown>(CoVariables::Create()))};
  Variant result;
  EXPECT_FALSE(Succeeded(mask->InvokeById(kInit, DispatchKind::Method, noProject, result)));
  EXPECT_THAT(TakeErrorInfo().description,
              ::testing::HasSubstr("TParamEventsHandler.Init: Не могу получить интерфейс IQueryManager"));

  // Scripts run through the engine the layers manager is bound to.
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  // The last folder names the event that runs the script: ПолучениеРезультата answers kOnGetResult
  // and УстановкаЗначения answers kOnSetValue. The script's own name within the folder can be
  // chosen freely.
  StoreScript("Бюджет\\Тест\\Обработчик\\ПолучениеРезультата", "Удвоить", R"(Удвоить(П: вариант);
начало
  П.Значение("Результат") := П.Значение("Результат") + П.Значение("Результат");
конец.)");
  // Divides by zero so that the script fails while it runs. The test then looks for the script's
  // own error behind the failed call.
  StoreScript("Бюджет\\Тест\\Обработчик\\УстановкаЗначения", "Сбой", R"(Сбой(П: вариант);
начало
  П.Значение("Текст") := 1 / 0;
конец.)");
  ComPtr<IDispatchById> scripted = CreateRegisteredObject(*registry_, std::string("Layers.AblParamEventsHandler")).As<IDispatchById>();
  Call(*scripted, kInit, {Variant(ComPtr<IUnknown>(Project()))});
  // The scripts are stored under "Бюджет\Тест\Обработчик", so %root% has to resolve to "Бюджет".
  // InitPath is looked up by name, as it has no constant above.
  Call(*scripted, DispatchIdOf(*scripted, "InitPath"), {Variant("%root%\\Тест\\Обработчик")});
  ComPtr<IParam> param = params_->Insert(1);
  param->SetName("Случай");
  param->SetValue("аб");
  // The argument goes in empty, yet the script finds "аб" in Результат, so the handler puts the
  // parameter's text there before it runs the script. Doubled, that is "абаб".
  std::vector<Variant> get{Variant(ComPtr<IUnknown>(param)), Variant()};
  CallInPlace(*scripted, kOnGetResult, get);
  EXPECT_EQ(get[1].AsString(), "абаб");
  std::vector<Variant> set{Variant(ComPtr<IUnknown>(param)), Variant("x")};
  // InvokeById is used so that the failure arrives as a result that can be checked.
  EXPECT_FALSE(Succeeded(scripted->InvokeById(kOnSetValue, DispatchKind::Method, set, result)));
  EXPECT_THAT(TakeErrorInfo().description, ::testing::HasSubstr("Деление на ноль"));
  Done(*man);
}

TEST_F(SpLayerLibrary, FillsTheHostCollectionFromALayerAndItsRestrictionOpensTheMatchingRows) {
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  ComPtr<IDispatchById> panel = Create("Layers.spLayer");
  ASSERT_TRUE(man && panel);
  // Ties the number used throughout these tests to the method's name, so that a renumbered
  // interface is noticed here first.
  EXPECT_EQ(DispatchIdOf(*panel, "AddLayerParam"), kAddLayerParam);

  // Index 1 puts the layer parameter right after the host's own СлоиТип at 0. The empty first
  // argument leaves its name as plain "$Layer"; another test passes "Панель" and gets
  // "Панель.$Layer".
  Call(*panel, kAddLayerParam, {Variant(""), Variant(int32_t{1}), Variant(kLinesLayer), Variant(false)});
  // The empty field list takes the layer's fields without naming them; ID still gets no parameter.
  // They start at index 2, right behind "$Layer".
  Call(*panel, kAddParams, {Variant(kLinesLayer), Variant(""), Variant("$Layer"), Variant(int32_t{2}), Variant(int32_t{0})});

  // The layer parameter, then per field: operation and value for numbers and texts, the value and
  // one check per item for the enumeration; a field of role 2 is made hidden.
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип", "$Layer", "$Layer.Год.Ограничение", "$Layer.Год",
                                              "$Layer.Ставка.Ограничение", "$Layer.Ставка", "$Layer.Активна",
                                              "$Layer.Вид", "$Layer.Вид.Текущие", "$Layer.Вид.Капитальные",
                                              "$Layer.Имя"));
  EXPECT_EQ(Param("СлоиТип").Value(), "01.02.03.04");
  EXPECT_EQ(Param("$Layer").Caption(), "Слой");
  // The tag holds the layer's ID and the value holds its name, so the user reads the name while
  // code can identify the layer.
  EXPECT_EQ(Param("$Layer").Tag(), kLinesLayer);
  EXPECT_EQ(Param("$Layer").Value(), "Строки панели");
  EXPECT_EQ(Param("$Layer").EditorKind(), 6);
  EXPECT_THAT(Param("$Layer").PickList(), ::testing::ElementsAre("Очистить="));
  // The operation carries the field's own caption at level 0, and the value sits one level below
  // it under the general caption "Значение".
  EXPECT_EQ(Param("$Layer.Год.Ограничение").Caption(), "Год");
  EXPECT_EQ(Param("$Layer.Год.Ограничение").Value(), "Равно");
  EXPECT_EQ(Param("$Layer.Год.Ограничение").EditorKind(), 2);
  EXPECT_EQ(Param("$Layer.Год.Ограничение").Level(), 0);
  EXPECT_EQ(Param("$Layer.Год").Caption(), "Значение");
  EXPECT_EQ(Param("$Layer.Год").Level(), 1);
  // ValueType agrees with the FieldType stored in the fixture: 1 for Год and 2 for Ставка.
  EXPECT_EQ(Param("$Layer.Год").Property("ValueType").AsInt32(), 1);
  EXPECT_EQ(Param("$Layer.Ставка").Property("ValueType").AsInt32(), 2);
  EXPECT_THAT(Param("$Layer.Активна").PickList(), ::testing::ElementsAre("Не ограничивать", "Да", "Нет"));
  // The tag of a check is the code of its item, the same code that the KIND column stores.
  EXPECT_EQ(Param("$Layer.Вид.Капитальные").Tag(), 2);
  EXPECT_EQ(Param("$Layer.Вид.Капитальные").EditorKind(), 1);
  EXPECT_FALSE(Param("$Layer.Имя").Visible());

  // The user types; each value reaches the restriction converted by its field's kind.
  Param("$Layer.Год").Enter("2026");
  Param("$Layer.Ставка.Ограничение").Enter("Больше");
  Param("$Layer.Ставка").Enter("12,5");
  Param("$Layer.Активна").Enter("Да");
  Param("$Layer.Вид.Текущие").Check(true);
  auto condition = Call(*panel, kCondition, {}, DispatchKind::PropertyGet).AsInterface<IVariables>();
  ASSERT_TRUE(condition);
  EXPECT_EQ(condition->Get("$Layer.Год").AsString(), "2026");
  // The operation was not touched: the initial "Равно" already gives "=".
  EXPECT_EQ(condition->Get("$Layer.Год.Ограничение").AsString(), "=");
  EXPECT_EQ(condition->Get("$Layer.Ставка.Ограничение").AsString(), ">");
  EXPECT_EQ(condition->Get("$Layer.Активна").AsString(), "1");
  EXPECT_EQ(condition->Get("$Layer.Вид").AsString(), "1");
  EXPECT_TRUE(condition->Get("$Layer.Имя").IsNull()) << "hidden parameters give no value";
  EXPECT_THAT(OpenedLines(*man, condition), ::testing::ElementsAre(2));

  // A list of years restricts by "in"; a list with a word in it restricts nothing.
  Param("$Layer.Ставка").Enter("");
  // Emptying the rate lifts its restriction although "Больше" is still chosen as the operation.
  Param("$Layer.Год").Enter("2025,2026");
  condition = Call(*panel, kCondition, {}, DispatchKind::PropertyGet).AsInterface<IVariables>();
  EXPECT_EQ(condition->Get("$Layer.Год.Ограничение").AsString(), "in");
  EXPECT_THAT(OpenedLines(*man, condition), ::testing::ElementsAre(1, 2, 5));
  Param("$Layer.Год").Enter("1,abc");
  EXPECT_EQ(Param("$Layer.Год").Value(), "");
  condition = Call(*panel, kCondition, {}, DispatchKind::PropertyGet).AsInterface<IVariables>();
  EXPECT_EQ(condition->Get("$Layer.Год").AsString(), "");
  // With the bad list the operation disappears from the restriction along with the value. This
  // check tells the two cases apart, because the rows below are the same as for "2025,2026": those
  // are the years that occur in the lines.
  EXPECT_FALSE(condition->Has("$Layer.Год.Ограничение"));
  EXPECT_THAT(OpenedLines(*man, condition), ::testing::ElementsAre(1, 2, 5));

  Done(*panel);
  Done(*man);
}

TEST_F(SpLayerLibrary, PickingAnotherLayerRebuildsTheFieldsAndClearingRunsItsHandlersFirst) {
  // The scripts are stored before the layer parameter is added, because adding it runs the
  // connection script, which registers the other two.
  StoreScript(kConnectionFolder, "Подключить", kConnectionScript);
  StoreScript(kHandlersNode, "Добавлены", kAddedScript);
  StoreScript(kHandlersNode, "Очистка", kClearScript);
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  ComPtr<IDispatchById> panel = Create("Layers.spLayer");

  // The journal is nested in the handler parameters, and those in the call's arguments. The test
  // keeps its own reference and so sees whatever the scripts write.
  ComPtr<IVariables> journal = CoVariables::Create();
  ComPtr<IVariables> handlers = CoVariables::Create();
  handlers->Set("Журнал", Variant(ComPtr<IUnknown>(journal)));
  ComPtr<IVariables> args = CoVariables::Create();
  // The index is given as text here, where the positional call passes an integer. The named form
  // must accept both it and the integer LayerID.
  args->Set("FirstIndex", Variant("1"));
  args->Set("LayerID", Variant(kLinesLayer));
  args->Set("HandlersParams", Variant(ComPtr<IUnknown>(handlers)));
  Call(*panel, kAddLayerParamEx, {Variant(ComPtr<IUnknown>(args))});
  EXPECT_EQ(journal->Get("Добавлен").AsInt32(), kLinesLayer) << "the connection script registered the handler";

  // The list names one field, so the others get no parameters, not even hidden ones.
  Call(*panel, kAddParams, {Variant(kLinesLayer), Variant("Год"), Variant("$Layer"), Variant(int32_t{2}), Variant(int32_t{0})});
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип", "$Layer", "$Layer.Год.Ограничение", "$Layer.Год"));
  Param("$Layer.Год").Enter("2026");

  // The user picks the other layer in the layers handbook.
  forms_->ExpectChoice(kOtherLayer);
  // The choice has to be queued before the press, because the layers handbook is shown and
  // answered while PressEditButton runs.
  Param("$Layer").PressEditButton();
  EXPECT_EQ(journal->Get("Год при очистке").AsString(), "2026") << "cleared after its handler ran";
  // Only the field parameters are exchanged. "$Layer" keeps its place and takes the new layer's
  // name and tag.
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип", "$Layer", "$Layer.Код.Ограничение", "$Layer.Код"));
  EXPECT_EQ(Param("$Layer").Value(), "Другие строки");
  EXPECT_EQ(Param("$Layer").Tag(), kOtherLayer);
  // The picked layer joins the pick list as "name=ID", behind the entry that clears the choice.
  EXPECT_THAT(Param("$Layer").PickList(), ::testing::ElementsAre("Очистить=", "Другие строки=2241"));
  EXPECT_EQ(Param("$Layer.Код").Level(), 2);
  // The panel's own property follows the pick, though the host has not called the panel since.
  EXPECT_EQ(Call(*panel, kLayerId, {}, DispatchKind::PropertyGet).AsInt32(), kOtherLayer);
  EXPECT_EQ(Param("СлоиТип").Value(), "00.00.00.05");

  // Emptied so that the entry checked below can come from the second clearing alone; the one from
  // the layer change would satisfy Has as well.
  journal->Clear();
  Param("$Layer.Код").Enter("А1");
  Call(*panel, kClearParams);
  EXPECT_TRUE(journal->Has("Год при очистке"));
  // Clearing takes the layer parameter away with its fields, but leaves the parameter that the
  // host itself put in.
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип"));

  Done(*panel);
  Done(*man);
}

TEST_F(SpLayerLibrary, SinksOutliveThePanelObjectAndNothingKeepsEitherAlive) {
  {
    // The inner block drops the references to both objects at its end, so that afterwards the
    // parameters' sinks are what is left of the library's objects.
    ComPtr<IDispatchById> man = Create("Layers.LayersMan");
    ComPtr<IDispatchById> panel = Create("Layers.spLayer");
    Call(*panel, kAddLayerParam, {Variant("Панель"), Variant(int32_t{1}), Variant(kLinesLayer), Variant(false)});
    Call(*panel, kAddParams,
         {Variant(kLinesLayer), Variant("Год,Активна"), Variant("Панель.$Layer"), Variant(int32_t{2}), Variant(int32_t{0})});
    EXPECT_EQ(Names()[1], "Панель.$Layer");
    Param("Панель.$Layer.Год").Enter("2026");
    // The restriction by another prefix reads only the parameters named under it.
    std::vector<Variant> none;
    Variant result;
    // The parameters were added under "Панель", while the property takes no prefix and looks for
    // plain "$Layer". It must fail and name what it did not find.
    EXPECT_FALSE(Succeeded(panel->InvokeById(kCondition, DispatchKind::PropertyGet, none, result)));
    EXPECT_THAT(TakeErrorInfo().description, ::testing::HasSubstr("$Layer"));
    Done(*panel);
    Done(*man);
  }
  // The host still holds its parameters and their sinks: they answer without the object.
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  // The conversion still works with the panel gone: a list with a word in it is emptied as before.
  Param("Панель.$Layer.Год").Enter("1,abc");
  EXPECT_EQ(Param("Панель.$Layer.Год").Value(), "");
  Param("Панель.$Layer.Активна").Enter("да");
  EXPECT_EQ(Param("Панель.$Layer.Активна").ResultText(), "1");
  // Nothing is checked after these two entries. It is enough that the sinks of the layer and its
  // type get through them without the panel.
  Param("Панель.$Layer").Enter("Очистить");
  Param("СлоиТип").Enter("1");
  // Removing the parameters releases the last references to the sinks. If the answer below stayed
  // S_FALSE, something in the library would still be held, for instance by a cycle of references.
  params_->Clear();
  EXPECT_EQ(canUnloadNow_(), S_OK) << "the object and every sink are gone";
}

TEST_F(SpLayerLibrary, NoLayerOfThatIdentifierAddsNothingAndAnUnknownLayerFailsWithItsMessage) {
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  ComPtr<IDispatchById> panel = Create("Layers.spLayer");
  // No fixture has a layer 2259. Adding its parameter passes quietly and leaves the collection
  // alone, whereas asking for its fields below is an error.
  Call(*panel, kAddLayerParam, {Variant(""), Variant(int32_t{1}), Variant(int32_t{2259}), Variant(false)});
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип"));

  std::vector<Variant> args{Variant(int32_t{2259}), Variant(""), Variant("$Layer"), Variant(int32_t{1}), Variant(int32_t{0})};
  Variant result;
  EXPECT_FALSE(Succeeded(panel->InvokeById(kAddParams, DispatchKind::Method, args, result)));
  EXPECT_THAT(TakeErrorInfo().description, ::testing::HasSubstr("Не найден слой 2259"));
  // The property keeps the ID that was asked for, even though no such layer was found.
  EXPECT_EQ(Call(*panel, kLayerId, {}, DispatchKind::PropertyGet).AsInt32(), 2259);
  Done(*panel);
  Done(*man);
}

TEST_F(SpLayerLibrary, TheExpenseLayersParametersGiveTheExactRestrictionThatOpensOnlyTheMatchingLines) {
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  ComPtr<IDispatchById> panel = Create("Layers.spLayer");
  Call(*panel, kAddLayerParam, {Variant(""), Variant(int32_t{1}), Variant(kExpenseLayer), Variant(false)});
  Call(*panel, kAddParams, {Variant(kExpenseLayer), Variant(""), Variant("$Layer"), Variant(int32_t{2}), Variant(int32_t{0})});
  // Key fields get parameters (operation before value for the code and the year, a check per
  // kind); the value, name and detail fields get hidden ones.
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип", "$Layer", "$Layer.КБК.Ограничение", "$Layer.КБК",
                                              "$Layer.Год.Ограничение", "$Layer.Год", "$Layer.Вид",
                                              "$Layer.Вид.Текущие", "$Layer.Вид.Капитальные", "$Layer.Сумма",
                                              "$Layer.НаименованиеКБК", "$Layer.Кварталы", "$Layer.FacialAccCls"));
  // Hidden fields still have parameters, so they count in the list of names and take up an index.
  for (const char* hidden : {"$Layer.Сумма", "$Layer.НаименованиеКБК", "$Layer.Кварталы", "$Layer.FacialAccCls"})
    EXPECT_FALSE(Param(hidden).Visible()) << hidden;
  EXPECT_EQ(Param("$Layer").Value(), "Расходы бюджета");
  // A text field starts with "contains" where a number starts with "equals". The test therefore
  // chooses "Равно" itself before it enters the code.
  EXPECT_EQ(Param("$Layer.КБК.Ограничение").Value(), "Содержит строку");

  Param("$Layer.КБК.Ограничение").Enter("Равно");
  Param("$Layer.КБК").Enter("0102");
  Param("$Layer.Год").Enter("2026");
  Param("$Layer.Вид.Капитальные").Check(true);
  ComPtr<IVariables> condition = Condition(*panel);
  // The list is complete and in order. It also holds fields that got no parameter, such as
  // ControlResult and DocStateRef, as null, so a field added to this layer in the demo database
  // changes the expected entries.
  EXPECT_THAT(Entries(*condition),
              ::testing::ElementsAre("$Layer.ControlResult=null", "$Layer.ControlMessage=null", "$Layer.LayerRef=null",
                                     "$Layer.NaturalKey=null", "$Layer.AttachedFiles=null", "$Layer.ID=null", "$Layer.КБК=0102", "$Layer.КБК.Ограничение==",
                                     "$Layer.Год=2026", "$Layer.Год.Ограничение==", "$Layer.Вид=2", "$Layer.Сумма=null",
                                     "$Layer.НаименованиеКБК=null", "$Layer.Кварталы=null", "$Layer.DocStateRef=null",
                                     "$Layer.FacialAccCls=null", "$Layer.CryptoStatus=null",
                                     "ТипДатыУнивер=null",
                                     "НачальнаяДата=null", "КонечнаяДата=null"));
  EXPECT_THAT(OpenedValues(*man, condition, "Бюджет.Расходы", {"КБК", "Год", "Вид"}), ::testing::ElementsAre("0102/2026/2"));

  // A year list with a word in it restricts no year.
  Param("$Layer.Год").Enter("1,abc");
  // The code and the kind still restrict, so the same line comes back once for each year from 2024
  // to 2028. The rows are compared in the layer's own order.
  EXPECT_EQ(OpenedValues(*man, Condition(*panel), "Бюджет.Расходы", {"КБК", "Год", "Вид"}),
            (std::vector<std::string>{"0102/2024/2", "0102/2025/2", "0102/2026/2", "0102/2027/2", "0102/2028/2"}));
  Done(*panel);
  Done(*man);
}

TEST_F(SpLayerLibrary, ClassifierCodesPickedInTheHostsHandbookCollectionBecomeTheValueAndRestrictTheLayer) {
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  ComPtr<IDispatchById> panel = Create("Layers.spLayer");
  Call(*panel, kAddLayerParam, {Variant(""), Variant(int32_t{1}), Variant(kFundLinesLayer), Variant(false)});
  // "*" is another way to ask for the layer's fields without naming them, beside the empty list
  // used above.
  Call(*panel, kAddParams, {Variant(kFundLinesLayer), Variant("*"), Variant("$Layer"), Variant(int32_t{2}), Variant(int32_t{0})});
  THostParam& fund = Param("$Layer.Фонд");
  EXPECT_EQ(fund.EditorKind(), 4);
  // The layer stores the mask as "0.00"; the parameter gets it as "9.99".
  EXPECT_EQ(fund.Mask(), "9.99");

  // Several codes: shown through the mask as a list, marked, in the list value mode; the
  // restriction takes the stored codes.
  handbooks_->ExpectChoice({101, 205});
  fund.PressEditButton();
  // The mask has three digits, so 101 is shown as "1.01" and 205 as "2.05". The dot belongs to the
  // display, and the restriction below must be free of it.
  EXPECT_EQ(fund.Value(), "1.01,2.05");
  EXPECT_TRUE(fund.Marked());
  EXPECT_EQ(fund.ValueMode(), 16);
  ComPtr<IVariables> condition = Condition(*panel);
  EXPECT_EQ(condition->Get("$Layer.Фонд").AsString(), "101,205");
  EXPECT_EQ(condition->Get("$Layer.Фонд.Ограничение").AsString(), "in");
  EXPECT_THAT(OpenedLines(*man, condition, "Тест.СтрокиФондов"), ::testing::ElementsAre(1, 3));

  // A cancelled or empty choice keeps what the parameter holds.
  handbooks_->ExpectCancel();
  fund.PressEditButton();
  handbooks_->ExpectChoice({});
  fund.PressEditButton();
  // Neither press may empty the value or remove the mark. An empty choice counts as no choice and
  // not as a wish to clear.
  EXPECT_EQ(fund.Value(), "1.01,2.05");
  EXPECT_TRUE(fund.Marked());

  // One code is the value alone, no longer marked.
  handbooks_->ExpectChoice({102});
  fund.PressEditButton();
  EXPECT_EQ(fund.Value(), "1.02");
  EXPECT_FALSE(fund.Marked());
  EXPECT_THAT(OpenedLines(*man, Condition(*panel), "Тест.СтрокиФондов"), ::testing::ElementsAre(2));
  // Four presses so far, and each opened the handbook, including the cancelled one and the one
  // that chose nothing.
  EXPECT_EQ(handbooks_->Shown(), std::vector<std::string>(4, "SPL2_FUNDS"));
  // No queued answer is left over, so each press used up exactly one.
  EXPECT_EQ(handbooks_->PendingChoices(), 0u);

  // A name field whose master field is missing has no handler to ask.
  try {
    // The fixture links this field to field 24499, which has no row in LayerFields. The error must
    // come out of the press itself.
    Param("$Layer.НазваниеФонда").PressEditButton();
    ADD_FAILURE() << "a broken link picks nothing";
  } catch (const EComError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Нарушение ссылочной целосности."));
  }
  Done(*panel);
  Done(*man);
}

TEST_F(SpLayerLibrary, AScriptOfTheHostCreatesThePanelObjectAndWritesAHostParameterByName) {
  auto executor = QueryAs<IABLScriptExecutor>(Project());
  executor->Reset();
  // The script reaches the collection through the Owner of the parameter it is given. It writes
  // "$Layer.год" and ".value" in another case than elsewhere, so both parameter names and member
  // names must be found regardless of case.
  executor->SetScriptText(R"(П(Тип: вариант): вариант;
переменные М, С, У: вариант;
начало
  М := СоздатьОбъект("Layers.LayersMan");
  С := СоздатьОбъект("Layers.spLayer");
  С.AddLayerParam("", 1, 2240, 0);
  С.AddParams(2240, "Активна,Год", "$Layer", 2, 0);
  Тип.Owner.ParamByName("$Layer.Активна").Value := "Да";
  Тип.Owner.ParamByName("$Layer.год").value := "2025";
  У := С.Condition;
  Результат := Тип.Value + ":" + У.Значение("$Layer.Активна") + ":" + У.Значение("$Layer.Год");
конец.)");
  // The script's parameters are passed as one array with an entry for each, here the host's
  // parameter as an object.
  executor->SetParams(Variant::MakeArray({Variant(ComPtr<IUnknown>(params_->ParamByName("СлоиТип")))}));
  executor->Run(armNormal);
  // The parts are the layer type as displayed, the flag "Да" converted to 1, and the year.
  EXPECT_EQ(executor->GetResult().AsString(), "01.02.03.04:1:2025");
}

TEST_F(SpLayerLibrary, AScriptOfTheHostCreatesThePanelObjectAndReadsItsRestriction) {
  auto executor = QueryAs<IABLScriptExecutor>(Project());
  executor->Reset();
  executor->SetScriptText(R"(П(): вариант;
переменные М, С, У: вариант;
начало
  М := СоздатьОбъект("Layers.LayersMan");
  С := СоздатьОбъект("Layers.spLayer");
  С.AddLayerParam("", 1, 2240, 0);
  С.AddParams(2240, "Активна", "$Layer", 2, 0);
  У := С.Condition;
  Результат := У.ПараметрСуществует("$Layer.Активна");
конец.)");
  executor->Run(armNormal);
  EXPECT_TRUE(executor->GetResult().AsBool());
  // The parameters remain in the host's collection after the script has ended.
  EXPECT_THAT(Names(), ::testing::ElementsAre("СлоиТип", "$Layer", "$Layer.Активна"));
}

// One handler co-class driven by dispatch ID on a parameter of the host's collection.
struct HandlerCase {
  // `value` and `tag` prepare the parameter, `given` goes into the by-reference argument of the
  // event, and `expected` is what that argument must hold afterwards.
  const char* progId;
  const char* mask;
  std::vector<std::string> pickList;
  const char* value;
  int32_t tag;
  int32_t event;
  Variant given;
  Variant expected;
};

TEST_F(SpLayerLibrary, EachHandlerCoClassConvertsBetweenTextAndResult) {
  // A text that no conversion here produces. Where it is also the expected value, the handler must
  // have left the argument untouched, as the mask handler does for an empty parameter.
  const Variant absent = Variant("(передано хостом)");
  // Under the mask 99.99 the text "102" is padded to 0102 and gives "01.02", while "1.2" is not
  // plain digits and stays as typed. Pick list items split at the first "=", so "Равно==" pairs
  // "Равно" with "=". A value must match in full: "23" passes over "А=23x" and finds "Б", and "1"
  // does not match "А=12". The user handler answers with the tag, and with an empty text when the
  // tag is -1.
  const HandlerCase cases[] = {
      {"Layers.MaskParamEventsHandler", "99.99", {}, "", 0, kOnSetValue, Variant("102"), Variant("01.02")},
      {"Layers.MaskParamEventsHandler", "99.99", {}, "", 0, kOnSetValue, Variant("1.2"), Variant("1.2")},
      {"Layers.MaskParamEventsHandler", "99.99", {}, "01.02", 0, kOnGetResult, absent, Variant(int64_t{102})},
      {"Layers.MaskParamEventsHandler", "99.99", {}, "", 0, kOnGetResult, absent, absent},
      {"Layers.StrMaskParamEventsHandler", "", {}, "", 0, kOnSetValue, Variant("1 2 "), Variant("1_2_")},
      {"Layers.PickListValParamEventsHandler", "", {"Равно==", "Больше=>"}, "Больше", 0, kOnGetResult, absent, Variant(">")},
      {"Layers.PickListValParamEventsHandler", "", {"Равно==", "Больше=>"}, "Иное", 0, kOnGetResult, absent, Variant("")},
      {"Layers.PickListValParamEventsHandler", "", {"Равно==", "Больше=>"}, "", 0, kOnSetValue, Variant(">"), Variant("Больше")},
      {"Layers.PickListValParamEventsHandler", "", {"А=23x", "Б=23"}, "", 0, kOnSetValue, Variant("23"), Variant("Б")},
      {"Layers.PickListValParamEventsHandler", "", {"А=12"}, "", 0, kOnSetValue, Variant("1"), Variant("1")},
      {"Layers.UserParamEventHandler", "", {}, "Иванов", 7, kOnGetResult, absent, Variant(int32_t{7})},
      {"Layers.UserParamEventHandler", "", {}, "", 7, kOnSetValue, Variant("Очистить"), Variant("")},
      {"Layers.UserParamEventHandler", "", {}, "Иванов", -1, kOnGetResult, absent, Variant("")},
      {"Layers.AblParamEventsHandler", "", {}, "текст", 0, kOnGetResult, absent, Variant("текст")},
  };
  for (const HandlerCase& c : cases) {
    // Names the row in a failure message, since all the rows share the checks below.
    SCOPED_TRACE(std::string(c.progId) + " " + c.value + " " + (c.given.IsString() ? c.given.AsString() : ""));
    ComPtr<IDispatchById> handler = CreateRegisteredObject(*registry_, std::string(c.progId)).As<IDispatchById>();
    ASSERT_TRUE(handler);
    Call(*handler, kInit, {Variant(ComPtr<IUnknown>(Project()))});
    ComPtr<IParam> param = params_->Insert(1);
    param->SetName("Случай");
    param->SetMask(c.mask);
    for (const auto& item : c.pickList) param->AddPickListItem(item);
    param->SetValue(c.value);
    param->SetTag(c.tag);
    std::vector<Variant> args{Variant(ComPtr<IUnknown>(param)), c.given};
    CallInPlace(*handler, c.event, args);
    // The by-reference argument comes back in place.
    EXPECT_TRUE(args[1].Identical(c.expected)) << args[1].AsString();
    // The next row inserts a parameter of the same name, so this one has to go first.
    params_->Delete("Случай");
  }
}

TEST_F(SpLayerLibrary, TheEnumerationHandlerTicksTheItemsOfTheTextAndGivesTheirCodes) {
  ComPtr<IDispatchById> handler = CreateRegisteredObject(*registry_, std::string("Layers.EnumParamEventsHandler")).As<IDispatchById>();
  Call(*handler, kInit, {Variant(ComPtr<IUnknown>(Project()))});
  ComPtr<IParam> kind = params_->Insert(1);
  kind->SetName("Вид");
  // The code stands before the "=" here, the other way round from the pick lists of operations.
  for (const char* item : {"1=Текущие", "2=Капитальные", "3=Прочие"}) kind->AddPickListItem(item);
  for (const auto& [code, tag] : std::vector<std::pair<std::string, int32_t>>{{"1", 10}, {"2", 20}, {"3", 30}}) {
    // The handler finds an item's check by name, the parameter's own name plus the code. The tags
    // differ from the codes on purpose, to show which of the two ends up in the result.
    ComPtr<IParam> check = params_->Insert(params_->Count());
    check->SetName("Вид." + code);
    check->SetTag(tag);
  }
  std::vector<Variant> set{Variant(ComPtr<IUnknown>(kind)), Variant("1,3")};
  CallInPlace(*handler, kOnSetValue, set);
  // The codes now live in the checks, so the text for the enumeration itself comes back empty.
  EXPECT_EQ(set[1].AsString(), "");
  EXPECT_TRUE(Param("Вид.1").Marked());
  EXPECT_FALSE(Param("Вид.2").Marked());
  EXPECT_TRUE(Param("Вид.3").Marked());
  std::vector<Variant> get{Variant(ComPtr<IUnknown>(kind)), Variant()};
  CallInPlace(*handler, kOnGetResult, get);
  // Items 1 and 3 are ticked, and the result lists their tags 10 and 30 in place of the codes.
  EXPECT_EQ(get[1].AsString(), "10,30");
}

TEST_F(SpLayerLibrary, ASinkRefusesNamedArguments) {
  ComPtr<IDispatchById> man = Create("Layers.LayersMan");
  ComPtr<IDispatchById> panel = Create("Layers.spLayer");
  Call(*panel, kAddLayerParam, {Variant(""), Variant(int32_t{1}), Variant(kLinesLayer), Variant(false)});
  ASSERT_EQ(Param("$Layer").Sinks().size(), 1u);
  TDispParams named;
  // Both arguments are present and only the name marks the call as wrong. The sink that the
  // library attached must refuse it the same way as the base class does in its own tests.
  named.args = {{Variant("x"), true, TDispArgType::WideString}, {Variant(), false, TDispArgType::Dispatch}};
  named.namedArgs = {1};
  EXPECT_EQ(Param("$Layer").Sinks()[0]->InvokeParams(peValueChanged, named), DISP_E_NONAMEDARGS);
  Done(*panel);
  Done(*man);
}

}  // namespace
