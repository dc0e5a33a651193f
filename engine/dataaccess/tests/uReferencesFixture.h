#pragma once
// A budget-code handbook that an expense layer refers to, on a throw-away database, the questions of cascades answered by a
// headless dialog service; the layer controller library's controllers, the sorting one counted.
//
// Handbook "Справочники.КБК" (table KBK): ID, Код (CODE), Наименование (NAME).
// Expenses "Бюджет.Расходы" (table EXPENSES): ID, КБК (reference, KBK_REF), КодКБК (linked to
// the handbook's Код, KBK_CODE), Сумма (AMOUNT), AcceptDate, RejectDate.
// Rows: codes 0701 (ID 1, referred by expenses 11 and 13), 0702 (ID 2, by 12), 0801 (ID 3, none).

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/dataaccess/uCascadeState.h"
#include "engine/dataaccess/uReferringLinks.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/tests/uTestFixture.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

inline constexpr const char* kReferencesFixture = R"(
CREATE TABLE KBK (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, KBK_REF INTEGER, KBK_CODE VARCHAR(20), AMOUNT INTEGER,
  AcceptDate TIMESTAMP, RejectDate TIMESTAMP,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO KBK (ID, CODE, NAME) VALUES (1, '0701', 'Дошкольное образование');
INSERT INTO KBK (ID, CODE, NAME) VALUES (2, '0702', 'Общее образование');
INSERT INTO KBK (ID, CODE, NAME) VALUES (3, '0801', 'Культура');
INSERT INTO EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) VALUES (11, 1, '0701', 100);
INSERT INTO EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) VALUES (12, 2, '0702', 200);
INSERT INTO EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) VALUES (13, 1, '0701', 300);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (10, 'КБК', 'KBK', 'Справочники.КБК');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (101, 10, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel) VALUES (102, 10, 'Код', 'CODE', 3, 1, 20, 'Код бюджетной классификации');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (103, 10, 'Наименование', 'NAME', 3, 2, 100);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (20, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (201, 20, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName, AggregationType) VALUES (202, 20, 'КБК', 'KBK_REF', 13, 1, 0, 'Справочники.КБК', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName) VALUES (203, 20, 'КодКБК', 'KBK_CODE', 3, 1, 20, 202, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (204, 20, 'Сумма', 'AMOUNT', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (205, 20, 'AcceptDate', 'AcceptDate', 11, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (206, 20, 'RejectDate', 'RejectDate', 11, 0, 0);
)";

class ReferencesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = TestHostProject(db_, "tester", dialogs_);
    RegisterTestUser(db_, "tester", kTesterID);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // The controller library's sorting, counted.
    RegisterDouble("Платформа.Слои.СортировкаСлоевПоЗависимостям",
                   [this, sort = CreateController("Платформа.Слои.СортировкаСлоевПоЗависимостям")](IParamValues* params) {
                     ++sorted_;
                     sort->Execute(params);
                   });
    handbook_ = OpenLayer("Справочники.КБК");
  }
  void TearDown() override {
    ResetCascadeState();
    handbook_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  static void RegisterDouble(const char* name, std::function<void(IParamValues*)> body) {
    ControllersFactory()->Registrator()->RegisterInstance(name, MakeController(std::move(body)));
  }
  // The layer, its cascades counted.
  ComPtr<ILayer> OpenLayer(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->ConnectController("КаскадноеОбновление", MakeController([this](IParamValues*) { ++cascades_; }));
    layer->Open(nullptr, false);
    return layer;
  }
  // The default value of the expenses' КодКБК for the layers made from now on.
  void SetReferringDefault(const std::string& value) {
    ComPtr<ILayerFieldsDescription> fields = manager_->GetPrototype(Variant("Бюджет.Расходы"))->GetDescription()->Fields();
    fields->FindByName("КодКБК");
    fields->Edit();
    fields->Set_DefaultValue(value);
    fields->Post();
  }
  TStaticSet& Handbook() { return *handbook_->GetData(); }
  void SetCode(int id, const char* code) {
    ASSERT_TRUE(Handbook().Locate("ID", Variant(id)));
    Handbook().Edit();
    Handbook().FieldByName("Код").SetAsString(code);
    Handbook().Post();
  }
  void DeleteCode(int id) {
    ASSERT_TRUE(Handbook().Locate("ID", Variant(id)));
    Handbook().Delete();
  }
  // The handbook opened again with these FieldFlags on its code (a layer builds its save
  // statements once, with the flags it has then).
  void ReopenWithCodeFlags(int32_t flags) {
    handbook_ = OpenLayer("Справочники.КБК");
    SetCodeFlags(flags);
  }
  // FieldFlags of the handbook's code in the layer that saves.
  void SetCodeFlags(int32_t flags) {
    SetFieldFlagsMark(*handbook_->GetDescription()->Fields()->FindByName("Код"), flags);
  }
  std::string Query(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // A statement of another workplace.
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // The rows of the fixture again, the layers reopened and every answer forgotten.
  void ResetData() {
    Execute("delete from EXPENSES");
    Execute("delete from KBK");
    for (const char* row : {"insert into KBK (ID, CODE, NAME) values (1, '0701', 'Дошкольное образование')",
                            "insert into KBK (ID, CODE, NAME) values (2, '0702', 'Общее образование')",
                            "insert into KBK (ID, CODE, NAME) values (3, '0801', 'Культура')",
                            "insert into EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) values (11, 1, '0701', 100)",
                            "insert into EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) values (12, 2, '0702', 200)",
                            "insert into EXPENSES (ID, KBK_REF, KBK_CODE, AMOUNT) values (13, 1, '0701', 300)"})
      Execute(row);
    ResetCascadeState();
    handbook_ = OpenLayer("Справочники.КБК");
  }
  // Expense rows as another workplace reads them: "ID:code;".
  std::string Expenses() {
    return Query("select coalesce(list(ID || ':' || coalesce(KBK_CODE, '-'), ';'), '') from "
                 "(select * from EXPENSES order by ID)");
  }
  std::string Codes() {
    return Query("select coalesce(list(ID || ':' || CODE, ';'), '') from (select * from KBK order by ID)");
  }
  std::string FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<нет ошибки>";
  }

  // A cascaded code is checked against its handbook under the user's rights, and the referring
  // rows are opened under his right of changing them (the rights controller of the controller
  // library): the rights layers and the user are there.
  static constexpr int32_t kTesterID = 5;
  TestDatabase db_{std::string(kReferencesFixture) + ReadFixture("rights_fixture.sql") + HandbookRightsLayersScript() +
                   "insert into RIGHTS_USERS values (5, 'Тестер', 'tester');"};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> handbook_;
  int sorted_ = 0;
  int cascades_ = 0;
};

}  // namespace mv::testing
