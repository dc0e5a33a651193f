// The library as a host uses it, knowing nothing of it but its file, its four exported entry points
// and the dispatch contract of the type library "Layers": it loads the library, registers it in
// the class registry of a project on a throw-away copy of the demo budget, creates LayersMan
// through the registry, binds the project by the host item protocol, and drives layers by
// dispatch ID: the expense layer opened, edited and committed, the summary layer calculated from
// it. Unloading is refused while anything the library made is alive, and allowed afterwards.
// The same runs from a script of the host's interpreter, late-bound by name, and the library's
// failures reach the script with their codes and messages.

#include <dlfcn.h>
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "com/tests/uHostedLibraryTest.h"
#include "platform/com/uClassFactory.h"
#include "platform/com/uDispatchById.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uServerLoader.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Dispatch IDs of the contract: ILayersMan ...
constexpr int32_t kCreateLayerByAlias = 9;
// ... and ILayer.
constexpr int32_t kLayerData = 6;
constexpr int32_t kOpen = 8;
constexpr int32_t kCommit = 5;
constexpr int32_t kOpenWithCalculate = 9;
constexpr int32_t kUpdatesPending = 37;


ComPtr<IDispatchById> ById(const Variant& value) { return value.AsInterface<IDispatchById>(); }

// Through the dataset adapter, which is no part of the type library: by name.
Variant Data(IDispatch& data, std::string_view name, std::vector<Variant> args = {}) {
  return data.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
}

// The amount of expense line `id` as the database holds it now.
double StoredAmount(FbConnection& connection, int32_t id) {
  return QuerySql(connection, "select AMOUNT from DEMO_EXPENSES where ID = ?", {Variant(id)})[0][0].AsDouble();
}

using LibraryEndToEnd = mv::testing::HostedLibraryTest;

}  // namespace

TEST_F(LibraryEndToEnd, AHostDrivesLayersByDispatchIdThroughTheRegisteredLibrary) {
  ASSERT_EQ(registerServer_(), S_OK) << TakeErrorInfo().description;
  ASSERT_EQ(canUnloadNow_(), S_OK);
  {
    ComPtr<IUnknown> layersMan = CreateRegisteredObject(*registry_, std::string("Layers.LayersMan"));
    EXPECT_EQ(canUnloadNow_(), S_FALSE) << "LayersMan lives";

    auto item = layersMan.As<IHostItem>();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->Set_Project(static_cast<IRegistry*>(project_.Get())), S_OK) << TakeErrorInfo().description;
    Variant initialised;
    ASSERT_EQ(item->ExecAction(haInit, Variant(0), initialised), S_OK) << TakeErrorInfo().description;
    EXPECT_TRUE(initialised.AsBool());

    auto man = layersMan.As<IDispatchById>();
    ASSERT_TRUE(man);
    EXPECT_EQ(DispatchIdOf(*man, "CreateLayerByAlias"), kCreateLayerByAlias);

    // The expense layer: opened, one amount changed, committed.
    auto expenses = ById(InvokeDispatchId(*man, kCreateLayerByAlias, DispatchKind::Method, {Variant("Бюджет.Расходы")}));
    ASSERT_TRUE(expenses);
    EXPECT_EQ(DispatchIdOf(*expenses, "OpenWithCalculate"), kOpenWithCalculate);
    InvokeDispatchId(*expenses, kOpen, DispatchKind::Method);
    auto data = InvokeDispatchId(*expenses, kLayerData, DispatchKind::PropertyGet).AsInterface<IDispatch>();
    ASSERT_TRUE(data);
    ASSERT_GT(Data(*data, "RecordCount").AsInt32(), 0);
    Data(*data, "First");
    const int32_t lineID = Data(*data, "FieldValue", {Variant("ID")}).AsInt32();
    const double amount = Data(*data, "FieldValue", {Variant("Сумма")}).AsDouble();
    Data(*data, "Edit");
    std::vector<Variant> put{Variant("Сумма"), Variant(amount + 1000)};
    data->Invoke("FieldValue", DispatchKind::PropertyPut, put);
    Data(*data, "Post");
    EXPECT_TRUE(InvokeDispatchId(*expenses, kUpdatesPending, DispatchKind::PropertyGet).AsBool());
    InvokeDispatchId(*expenses, kCommit, DispatchKind::Method);
    EXPECT_FALSE(InvokeDispatchId(*expenses, kUpdatesPending, DispatchKind::PropertyGet).AsBool());
    EXPECT_DOUBLE_EQ(StoredAmount(db_.Connection(), lineID), amount + 1000);

    // The summary layer calculated from the saved lines: its totals hold the changed amount.
    auto summary =
        ById(InvokeDispatchId(*man, kCreateLayerByAlias, DispatchKind::Method, {Variant("Бюджет.ИтогиПоКодам")}));
    ASSERT_TRUE(summary);
    InvokeDispatchId(*summary, kOpenWithCalculate, DispatchKind::Method);
    auto totals = InvokeDispatchId(*summary, kLayerData, DispatchKind::PropertyGet).AsInterface<IDispatch>();
    ASSERT_GT(Data(*totals, "RecordCount").AsInt32(), 0);
    double calculated = 0;
    for (Data(*totals, "First"); !Data(*totals, "Eof").AsBool(); Data(*totals, "Next"))
      calculated += Data(*totals, "FieldValue", {Variant("Итог")}).AsDouble();
    const double stored = QuerySql(db_.Connection(), "select sum(AMOUNT) from DEMO_EXPENSES")[0][0].AsDouble();
    EXPECT_DOUBLE_EQ(calculated, stored);

    // Failures reach the caller as codes with the engine's message.
    std::vector<Variant> unknown{Variant("Нет.Такого")};
    Variant result;
    EXPECT_TRUE(Failed(man->InvokeById(kCreateLayerByAlias, DispatchKind::Method, unknown, result)));
    EXPECT_THAT(TakeErrorInfo().description, ::testing::HasSubstr("Нет.Такого"));

    Variant done;
    ASSERT_EQ(item->ExecAction(haDone, Variant(0), done), S_OK) << TakeErrorInfo().description;
    EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the layers and their data are still held";
  }
  EXPECT_EQ(canUnloadNow_(), S_OK) << "everything the library made is gone";
}

namespace {
constexpr const char* kScript = R"(П(): вариант;
переменные Менеджер, Слой, Данные, Итоги, Строки: вариант;
  Сумма: вещественное;
начало
  Менеджер := СоздатьОбъект("Layers.LayersMan");
  Слой := Менеджер.CreateLayerByAlias("Бюджет.Расходы");
  Слой.Open;
  Данные := Слой.LayerData;
  Данные.First;
  Данные.Edit;
  Данные.FieldValue("Сумма") := Данные.FieldValue("Сумма") + 1000;
  Данные.Post;
  Слой.Commit;
  Итоги := Менеджер.CreateLayerByAlias("Бюджет.ИтогиПоКодам");
  Итоги.OpenWithCalculate;
  Строки := Итоги.LayerData;
  Сумма := 0;
  Строки.First;
  пока не Строки.Eof цикл
    Сумма := Сумма + Строки.FieldValue("Итог");
    Строки.Next;
  конец;
  Результат := Сумма;
конец.)";

Variant RunScript(IUnknown* project, const std::string& text) {
  auto executor = QueryAs<IABLScriptExecutor>(project);
  executor->Reset();
  executor->SetScriptText(text);
  executor->Run(armNormal);
  return executor->GetResult();
}

// The code and detail of the script's failure.
std::pair<HRESULT, std::string> ScriptFailure(IUnknown* project, const std::string& body) {
  try {
    RunScript(project, "П();\nпеременные М: вариант;\nначало\n" + body + "\nконец.");
  } catch (const EAblRuntimeError& e) {
    return {e.Code(), e.Detail()};
  }
  return {S_OK, "(no failure)"};
}
}  // namespace

namespace {
// A script fills a layer buffer from the expense layer, changes one line's amount in it, merges it
// back by ID and commits; the database holds the new amount and no new line.
void MergeABufferThroughAScript(IUnknown* project, FbConnection& connection) {

  const int32_t line = QuerySql(connection, "select min(ID) from DEMO_EXPENSES")[0][0].AsInt32();
  const int64_t lines = QuerySql(connection, "select count(*) from DEMO_EXPENSES")[0][0].AsInt64();
  const std::string script = R"(П(): вариант;
переменные Менеджер, Слой, Буфер, Поля: вариант;
начало
  Менеджер := СоздатьОбъект("Layers.LayersMan");
  Слой := Менеджер.CreateLayerByAlias("Бюджет.Расходы");
  Слой.Open;
  Буфер := Слой.CreateBuffer(1);
  Поля := CreateVariables;
  Поля.Значение("ID") := )" + std::to_string(line) + R"(;
  Поля.Значение("Сумма") := 777;
  Буфер.CreateRecord(Поля, 3);
  Слой.GroupDataFromBuffer(Буфер, 1);
  Результат := Слой.UpdatesPending;
  Слой.Commit;
конец.)";
  EXPECT_TRUE(RunScript(project, script).AsBool()) << "the merge changed the layer";
  EXPECT_DOUBLE_EQ(StoredAmount(connection, line), 777);
  EXPECT_EQ(QuerySql(connection, "select count(*) from DEMO_EXPENSES")[0][0].AsInt64(), lines);
}
}  // namespace

TEST_F(LibraryEndToEnd, AScriptCreatesLayersManThroughTheHostAndDrivesLayersByName) {
  ASSERT_EQ(registerServer_(), S_OK) << TakeErrorInfo().description;
  IUnknown* project = static_cast<IRegistry*>(project_.Get());
  const double before = QuerySql(db_.Connection(), "select sum(AMOUNT) from DEMO_EXPENSES")[0][0].AsDouble();
  EXPECT_DOUBLE_EQ(RunScript(project, kScript).AsDouble(), before + 1000);
  EXPECT_DOUBLE_EQ(QuerySql(db_.Connection(), "select sum(AMOUNT) from DEMO_EXPENSES")[0][0].AsDouble(), before + 1000);

  struct Case {
    std::string body;
    HRESULT code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"  М := СоздатьОбъект(\"Layers.LayersMan\");\n  М.ControlData(1, nil, \"Контроль\");", E_NOTIMPL,
       "TLayersMan.ControlData: проверка данных слоя не реализована"},
      {"  М := СоздатьОбъект(\"Layers.LayersMan\");\n  М.PerformController1(\"Тест\", \"А,Б\", 1);", E_FAIL,
       "PerformController1: Не заданы параметры вызова!"},
      {"  М := СоздатьОбъект(\"Layers.LayersMan\");\n  М.CreateLayerByAlias(\"Нет.Такого\");", E_FAIL, "Нет.Такого"},
  };
  for (const Case& c : cases) {
    auto [code, detail] = ScriptFailure(project, c.body);
    EXPECT_EQ(code, c.code) << c.body;
    EXPECT_THAT(detail, ::testing::HasSubstr(c.message));
  }
  MergeABufferThroughAScript(project, db_.Connection());
}

