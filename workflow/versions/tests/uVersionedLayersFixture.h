/*
 * Builds a database where layers with real rows can be opened under different data versions, with
 * the new versioning mode switched on. SetUp writes the layer script before the base class starts
 * the manager, then registers the user and sets the mode; TearDown takes the mode back before the
 * base class cleans up. In between, a test creates a layer by alias, fills variables with Context,
 * and checks the outcome through Text for the variables and IDs for the rows. The mode lives in
 * the system properties, not in the fixture object, so it has to be reset by hand.
 */
#pragma once
// The versioning metadata of versions_fixture.sql with versioned layers over the shared layer
// data: "Бюджет.Расходы" (ID 700; versions 1 and 2 of assembly 2003, 2 current; 3 of 1001), its
// detail "Бюджет.РасходыДеталь" (ID 701, versions 1 and 2 of 2003, 2 current), "Бюджет.Нет" over
// CalcData (ID 702, no current version), and "Бюджет.Прочее" (ID 703, no versions, versioning
// off). Rows of "Бюджет.Расходы": 1 and 2 of version 1, 3 and 4 of version 2 under task 50, which
// can be rejected through RejectTask.

#include <algorithm>
#include <vector>

#include "engine/components/uConditionDelegate.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "workflow/versions/tests/uVersionsTestSupport.h"

namespace mv::testing {

// Each statement must end with a semicolon directly followed by a line break, since Statements
// cuts there and nowhere else. Layers 700, 701 and 703 share the table LayerData, and their rows
// are told apart by LayerRef; RecordIndex ties a field to its layer in the same way. Only the
// versions of the detail layer are added here, as those of "Бюджет.Расходы" come from
// versions_fixture.sql.
inline constexpr const char* kVersionedLayers = R"(
insert into Layers (ID, Name, TableName, Alias, UseVersions) values (700, 'Расходы', 'LayerData', 'Бюджет.Расходы', 1);
insert into Layers (ID, Name, TableName, Alias, UseVersions) values (701, 'Деталь', 'LayerData', 'Бюджет.РасходыДеталь', 1);
insert into Layers (ID, Name, TableName, Alias, UseVersions) values (702, 'Вычисляемый', 'CalcData', 'Бюджет.Нет', 1);
insert into Layers (ID, Name, TableName, Alias, UseVersions) values (703, 'Прочее', 'LayerData', 'Бюджет.Прочее', 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7001, 700, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7002, 700, 'Сумма', 'INTFIELD00', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7003, 700, 'LayerVersion', 'LayerVersion', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7004, 700, 'FacialAccCls', 'FacialAccCls', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7011, 701, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7013, 701, 'LayerVersion', 'LayerVersion', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7021, 702, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7023, 702, 'LayerVersion', 'LayerVersion', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (7031, 703, 'ID', 'ID', 1, 0, 0);
insert into VERSIONS (ID, ALIAS, NUM, NAME, IS_CURRENT, ASM_CODE, CTX) values (141, 'Бюджет.РасходыДеталь', 1, 'Проект', 0, 2003, null);
insert into VERSIONS (ID, ALIAS, NUM, NAME, IS_CURRENT, ASM_CODE, CTX) values (142, 'Бюджет.РасходыДеталь', 2, 'Утвержденная', 1, 2003, null);
insert into LayerTasks (ID, LayerRef, LayerVersion) values (50, 700, 2);
insert into LayerData (ID, LayerRef, LayerVersion, INTFIELD00) values (1, 700, 1, 10);
insert into LayerData (ID, LayerRef, LayerVersion, INTFIELD00) values (2, 700, 1, 20);
insert into LayerData (ID, LayerRef, LayerVersion, INTFIELD00, TaskRef) values (3, 700, 2, 30, 50);
insert into LayerData (ID, LayerRef, LayerVersion, INTFIELD00, TaskRef) values (4, 700, 2, 40, 50);
)";

class VersionedLayersTest : public VersionsTest {
 protected:
  // The layers go in first so that they are already in the database when VersionsTest::SetUp
  // starts the manager.
  void SetUp() override {
    for (const std::string& statement : Statements(kVersionedLayers)) Execute(statement);
    VersionsTest::SetUp();
    RegisterTestUser(db_);
    SetNewMode(true);  // after the start, which reads the system properties
  }
  // UseNewVersioning keeps its answer in a static until the properties' change count moves, so
  // without this reset a later test in the same process could still run in the new mode.
  void TearDown() override {
    SetNewMode(false);
    VersionsTest::TearDown();
  }
  static void SetNewMode(bool on) {
    // UseNewVersioning takes only "да", in any letter case, as on; every other text, "нет"
    // included, reads as off.
    SystemProperties().Set("Системные.Версии.ИспользоватьНовуюВерсионность", on ? "Да" : "нет");
  }
  // Text after the last separator is dropped: "a;\nb;\nc" gives "a" and "b", and an empty script
  // gives no statements.
  static std::vector<std::string> Statements(const std::string& script) {
    std::vector<std::string> statements;
    size_t start = 0;
    // `end` is assigned in the condition before it is read, and adding 2 steps over both the
    // semicolon and the line break. For "a;\nb;\n", the cuts are at 1 and 4, and the search from 6
    // finds nothing and ends the loop.
    for (size_t end; (end = script.find(";\n", start)) != std::string::npos; start = end + 2)
      statements.push_back(script.substr(start, end - start));
    return statements;
  }
  // An empty list gives variables with no version and no assembly, the case in which
  // FillLayerDataVersion settles on the current version: 2 for "Бюджет.Расходы".
  static ComPtr<IVariables> Context(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto context = CoVariables::Create();
    for (const auto& [name, value] : values) context->Set(name, value);
    return context;
  }
  // The marker keeps a variable that was removed or never set distinct from one that is present
  // but empty.
  static std::string Text(IVariables& vars, const char* name) {
    return vars.Has(name) ? vars.Get(name).AsString() : "<нет>";
  }
  ComPtr<ILayer> Layer(const char* alias) { return manager_->CreateLayer(Variant(alias)); }
  // The IDs of the rows the layer holds, in order.
  static std::vector<int64_t> IDs(ILayer& layer) {
    std::vector<int64_t> ids;
    for (RecBuf record : layer.GetData()->VisibleRecords())
      ids.push_back(layer.GetData()->FieldByName("ID").Sector().AsInteger(record));
    // Sorting makes the result independent of load order, while a row held twice still shows up
    // twice.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Rows 3 and 4 point to task 50 through TaskRef, so this one date concerns both of them; rows 1
  // and 2 name no task and are untouched.
  void RejectTask() { Execute("update LayerTasks set RejectDate = '2024-01-01' where ID = 50"); }
};

}  // namespace mv::testing
