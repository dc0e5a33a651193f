#pragma once
// A throw-away budget database for the checks of the save road (a file opened inside the process,
// or reached through the test server), seen by the layers manager and, through a second
// connection, by "another user":
//   - "Тест.Статьи" (table ITEMS, no row versions): natural key Код (text), Номер (number), Вид (enumeration),
//     its "NaturalKey" a column the layer reads (role 0);
//   - "Тест.Строки" (table LayerData, row versions kept by the database): natural key Статья
//     (a reference to "Тест.Статьи" through its linked field КодСтатьи) and Год.
// The user "tester" and the rights layers are there: a reference's key is read through its
// handbook, which asks them.

#include <gtest/gtest.h>

#include <string>

#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/tests/uTestFixture.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

inline constexpr const char* kSaveChecksFixture = R"(
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), NUM INTEGER, KIND INTEGER,
  AMOUNT NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Enums (ID, Name) VALUES (900, 'Виды');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (901, 900, 1, 'Текущие');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (902, 900, 2, 'Капитальные вложения');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (50, 'Статьи', 'ITEMS', 'Тест.Статьи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (5001, 50, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (5002, 50, 'Код', 'Код статьи', 'CODE', 3, 1, 40, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, NaturalKey)
  VALUES (5003, 50, 'Номер', 'Номер', 'NUM', 1, 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, NaturalKey, EnumRef)
  VALUES (5004, 50, 'Вид', 'Вид расходов', 'KIND', 8, 1, 3, 900);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (5005, 50, 'Сумма', 'AMOUNT', 23, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (5006, 50, 'NaturalKey', 'NaturalKey', 3, 0, 255);
INSERT INTO ITEMS (ID, CODE, NUM, KIND, AMOUNT, NaturalKey) VALUES (1, 'A-1', 5, 1, 10, 'A-1,5,Текущие');
INSERT INTO ITEMS (ID, CODE, NUM, KIND, AMOUNT, NaturalKey) VALUES (2, 'B 2', 7, 2, 20, '"B 2",7,"Капитальные вложения"');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (60, 'Строки', 'LayerData', 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (6001, 60, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, NaturalKey, ClsName)
  VALUES (6002, 60, 'Статья', 'Статья', 'INTFIELD01', 13, 4, 1, 'Тест.Статьи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName)
  VALUES (6003, 60, 'КодСтатьи', 'Код статьи', 'STRFIELD01', 3, 1, 40, 6002, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, NaturalKey)
  VALUES (6004, 60, 'Год', 'Год', 'INTFIELD00', 1, 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (6005, 60, 'Сумма', 'MONEYFIELD00', 23, 2);
INSERT INTO LayerData (ID, LayerRef, INTFIELD01, STRFIELD01, INTFIELD00, MONEYFIELD00, RVersion, NaturalKey)
  VALUES (11, 60, 1, 'A-1', 2025, 100, 3, 'A-1,5,Текущие,2025');
INSERT INTO LayerData (ID, LayerRef, INTFIELD01, STRFIELD01, INTFIELD00, MONEYFIELD00, NaturalKey)
  VALUES (12, 60, 2, 'B 2', 2025, 200, '"B 2",7,"Капитальные вложения",2025');
)";

class SaveChecksTest : public ::testing::Test {
 protected:
  // `moreSql` adds to the fixture.
  explicit SaveChecksTest(DatabaseReach reach = DatabaseReach::Embedded, const std::string& moreSql = {})
      : db_(std::string(kSaveChecksFixture) + ReadFixture("rights_fixture.sql") + HandbookRightsLayersScript() +
                "insert into RIGHTS_USERS values (5, 'Тестер', 'tester');" + moreSql,
            reach) {}
  void SetUp() override {
    project_ = TestHostProject(db_);
    RegisterTestUser(db_, "tester", kTesterID);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  // The layer of the alias created with the option bits, open.
  ComPtr<ILayer> OpenLayer(const char* alias, uint8_t options = 0) {
    ComPtr<ILayer> layer = manager_->CreateLayerEx(Variant(alias), options);
    layer->Open(nullptr, false);
    return layer;
  }
  // Positions on the record with the ID and puts `value` into `field`.
  static void Change(ILayer& layer, int id, const char* field, const Variant& value) {
    TStaticSet& data = *layer.GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    data.FieldByName(field).SetValue(value);
    data.Post();
  }
  // A new record with the next ID and the given field values.
  void Add(ILayer& layer, std::initializer_list<std::pair<const char*, Variant>> values) {
    TStaticSet& data = *layer.GetData();
    data.Append();
    TField& id = data.FieldByName("ID");
    id.SetReadOnly(false);
    id.SetAsInteger(nextId_++);
    id.SetReadOnly(true);
    for (const auto& [name, value] : values) {
      TField& field = data.FieldByName(name);
      const bool readOnly = field.ReadOnly();
      field.SetReadOnly(false);
      field.SetValue(value);
      field.SetReadOnly(readOnly);
    }
    data.Post();
  }
  // The message of the failed commit; empty when it succeeded.
  static std::string CommitError(ILayer& layer) {
    try {
      layer.CommitUpdates(false);
    } catch (const EBaseException& e) {
      return e.what();
    }
    return {};
  }
  std::string Stored(const std::string& sql) { return QueryValue(other_, sql).AsString(); }
  void OtherExecutes(const std::string& sql) { otherManager_->Execute(sql, {}); }

  static constexpr int32_t kTesterID = 5;
  TestDatabase db_;
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<IQueryManager> otherManager_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  int nextId_ = 100;
};

}  // namespace mv::testing
