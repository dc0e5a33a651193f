/*
 * Builds the same small system anew for each test: the SQL text fills a test database, a host
 * project runs over it, and the layers manager taken from that project opens layers by alias. A
 * test opens a layer, hands it to the view form itself, and then asks the helpers about buttons,
 * columns and registry nodes. Construction and teardown both depend on order, because the form,
 * the manager and the project build on one another and some state is global.
 */
#pragma once
// A layer of incomes on a throw-away database (a money field, control rules, the optional system
// columns, a layer whose alias extends it and one without a point) shown in a layer view form,
// with the screens' registrations and a dialog service that records what it shows.

#include <gtest/gtest.h>

#include <memory>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostUsers.h"
#include "platform/controls/uForm.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/forms/uLayerViewForm.h"

namespace mv::testing {

// Layers 7 to 10 all read the table INCOMES, so a change saved through one alters the rows of the
// others. LayerFields and LayerControlRules point to their layer by RecordIndex. Record 9, with
// the amount -500, is the only one to break the rule 'Сумма > 0' of layers 7 and 10; the other
// amounts run from 100 to 400. The positions in layer 7 put Сумма first, Код second and ID third,
// the reverse of their insertion. Two exchanges name 'Бюджет.Доходы', with codes 2 and 1 against
// IDs 1 and 2; the third names an alias that no layer here has.
constexpr const char* kFixture = R"(
CREATE TABLE INCOMES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT NUMERIC(18,2), Author VARCHAR(40),
  LayerVersion INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (5, '0101', 100);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (6, '0102', 200);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (7, '0103', 300);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (8, '0104', 400);
INSERT INTO INCOMES (ID, CODE, AMOUNT) VALUES (9, '0105', -500);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Доходы', 'INCOMES', 'Бюджет.Доходы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Доходы Х', 'INCOMES', 'Бюджет.Доходы.Х');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Коды', 'INCOMES', 'Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (71, 7, 'ID', 'ID', 1, 0, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (72, 7, 'Код', 'CODE', 3, 1, 40, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (73, 7, 'Сумма', 'AMOUNT', 4, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (74, 7, 'Author', 'Author', 3, 4, 40, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (75, 7, 'LayerVersion', 'LayerVersion', 1, 4, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (76, 7, 'ControlResult', 'ControlResult', 1, 4, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (77, 7, 'ControlMessage', 'ControlMessage', 3, 4, 255, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (82, 8, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (91, 9, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (92, 9, 'Код', 'CODE', 3, 1, 40);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (10, 'Контроль доходов', 'INCOMES', 'Бюджет.КонтрольДоходов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (101, 10, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (102, 10, 'Сумма', 'AMOUNT', 4, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (103, 10, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (104, 10, 'ControlMessage', 'ControlMessage', 3, 4, 255);
CREATE TABLE EXCHANGES (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, NAME VARCHAR(40), DATALAYER VARCHAR(80));
INSERT INTO EXCHANGES (ID, CODE, NAME, DATALAYER) VALUES (1, 2, 'В таблицу', 'Бюджет.Доходы');
INSERT INTO EXCHANGES (ID, CODE, NAME, DATALAYER) VALUES (2, 1, 'В файл обмена', 'Бюджет.Доходы');
INSERT INTO EXCHANGES (ID, CODE, NAME, DATALAYER) VALUES (3, 5, 'Чужой', 'Бюджет.Расходы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (11, 'КонфигурацияЭкспорта', 'EXCHANGES', 'Платформа.Слои.ЭкспортИмпорт.КонфигурацияЭкспорта');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (111, 11, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (112, 11, 'Код', 'CODE', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (113, 11, 'Наименование', 'NAME', 3, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (114, 11, 'СлойДанных', 'DATALAYER', 3, 2, 80);
INSERT INTO LayerControlRules (RecordIndex, ControlRule, ControlMessage, SoftControl) VALUES (10, 'Сумма > 0', 'Сумма не положительна', 0);
INSERT INTO LayerControlRules (RecordIndex, ControlRule, ControlMessage, SoftControl) VALUES (7, 'Сумма > 0', 'Сумма не положительна', 0);
)";

class LayerFormsTest : public ::testing::Test {
 protected:
  // The database and the dialog service already exist here through their member initialisers. The
  // user is registered and the start-up has run before the manager is fetched and the form
  // created.
  LayerFormsTest() {
    project_ = TestHostProject(db_, "tester", dialogs_);
    RegisterTestUser(db_);
    StartMarvesta();
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    view_ = new TfLayerView();
    window_.reset(view_->Widget());
  }
  // Runs in reverse of the set-up: the window goes while the manager and project still live, then
  // the manager, then the globals. The project, dialog service and database are members, so they
  // are released only after this body. Resetting the modal runner keeps one set by a test from
  // reaching the next.
  ~LayerFormsTest() override {
    SetModalRunner(nullptr);
    window_.reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // Opens the layer without showing it; the caller holds the reference and passes it to the form
  // where needed.
  ComPtr<ILayer> Open(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  // Compares the direct parent only, so a button inside a panel on the bar does not count.
  bool OnBar(TControl* button) const { return button->Parent() == view_->tbLayerView; }
  // False for a hidden column and for a missing one alike, so a test that must tell them apart has
  // to look up the column itself.
  bool ColumnVisible(const char* field) const {
    TCoolGridColumn* column = view_->cgLayerView->ColumnByFieldName(field);
    return column && column->Visible();
  }
  ComPtr<IRegistryNode> Registry(const std::string& path) { return project_->Root()->FindNode(path); }
  // Uses the login of the account running the tests, not the project's "tester". The path ends in
  // a backslash so that a node name can be appended directly.
  std::string UserNode() { return "Бюджет\\Пользователи\\" + OperatingSystemLogin() + "\\Слои\\"; }

  // Declared first and therefore destroyed last, after the project that uses it.
  TestDatabase db_{kFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  // Not owned: valid only until window_ is reset, since the fixture deletes the form's widget and
  // never this pointer.
  TfLayerView* view_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace mv::testing
