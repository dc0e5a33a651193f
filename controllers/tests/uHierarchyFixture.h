/*
 * Gives tests a classifier whose rows refer to their parents by code, and short text forms for
 * writing the rows in and reading them back. A test lists its rows in Open(), which inserts them
 * and then opens the layer, runs a controller on layer_, and compares Rows() for the field it
 * cares about. Data() and Rows() need that Open() first, because SetUp prepares only the project,
 * the user and the manager.
 */
#pragma once
// A classifier layer kept as a hierarchy by reference, on a throw-away database, with a headless
// dialog service.
//
// "Справочники.Классификатор" (table CLS): ID, Код (CODE, text), Родитель (PARENT, the parent's
// code), Номер (NUM, integer), Год (YEAR_NO), Группа (GRP, text), __poskey__ (POSKEY),
// ControlResult, ControlMessage. The rows are the test's own.

#include <gtest/gtest.h>

#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

// Код and Родитель have the same type and length, as one holds values of the other. LayerRef and
// NaturalKey exist as columns only and are not described as fields of the layer.
inline constexpr const char* kHierarchyFixture = R"(
CREATE TABLE CLS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), PARENT VARCHAR(20), NUM INTEGER,
  YEAR_NO INTEGER, GRP VARCHAR(40), POSKEY VARCHAR(60),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (50, 'Классификатор', 'CLS', 'Справочники.Классификатор');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (501, 50, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (502, 50, 'Код', 'CODE', 3, 1, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (503, 50, 'Родитель', 'PARENT', 3, 1, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (504, 50, 'Номер', 'NUM', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (505, 50, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (506, 50, 'Группа', 'GRP', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (507, 50, '__poskey__', 'POSKEY', 3, 2, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (508, 50, 'ControlResult', 'ControlResult', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (509, 50, 'ControlMessage', 'ControlMessage', 3, 0, 255);
)";

class HierarchyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = TestHostProject(db_, "tester", dialogs_);
    RegisterTestUser(db_, "tester", 5);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Released from the inside out: the layer, then the manager that made it, then the global
  // variables.
  void TearDown() override {
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // Rows "ID:code:parent" written straight into the table, then the layer opened over them.
  void Open(std::initializer_list<const char*> rows) {
    // "2:0101:01" becomes ID 2, code '0101', parent '01'; "1:01" has no third part and gets a null
    // parent. The ID goes into the SQL unquoted and must be a number, and the code part is
    // required. The remaining columns stay null. The layer is opened after the inserts so that it
    // loads them.
    for (const char* row : rows) {
      const std::vector<std::string> parts = SplitText(row, ':');
      Execute("insert into CLS (ID, CODE, PARENT) values (" + parts[0] + ", " + Quoted(parts[1]) + ", " +
              Quoted(parts.size() > 2 ? parts[2] : "") + ")");
    }
    layer_ = manager_->CreateLayer(Variant("Справочники.Классификатор"));
    layer_->Open(nullptr, false);
  }
  // An empty text turns into null, so a root row has no parent instead of an empty one.
  static std::string Quoted(const std::string& text) { return text.empty() ? "null" : "'" + text + "'"; }
  TStaticSet& Data() { return *layer_->GetData(); }
  // The visible rows as "ID:field;" in ID order.
  std::string Rows(const char* field) {
    // Goes through the record buffers without moving the cursor, so a check between two steps
    // doesn't change the current record. Rows hidden by a filter are left out.
    std::vector<std::pair<int64_t, std::string>> rows;
    for (RecBuf record : Data().VisibleRecords()) {
      const TSector value = Data().SectorByName(field);
      rows.emplace_back(Data().SectorByName("ID").AsInteger(record), value.IsNull(record) ? "-" : value.AsString(record));
    }
    // The IDs are compared as numbers, so 2 comes before 10, which sorting the finished text would
    // reverse. For the two rows of the example in Open(), Rows("Родитель") gives "1:-;2:01;", and
    // no visible rows give an empty string.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const auto& [id, value] : rows) text += std::to_string(id) + ":" + value + ";";
    return text;
  }
  std::string FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<нет ошибки>";
  }

  TestDatabase db_{kHierarchyFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

}  // namespace mv::testing
