/*
 * Provides a database script and a test base class for checking how layers are prepared for
 * calculation. The script is run when the fixture object is built; SetUp then creates the host
 * project over that database, registers the user and takes the layers manager from the project. A
 * test asks Layer() for one of the aliases in the script and examines or calculates the layer it
 * gets. Messages shown on the way end up in dialogs_, which the project shares with the test.
 */
#pragma once
// A throw-away budget database for the calculation steps: a handbook of codes and budget lines
// whose code field is a handbook field over it, layers that differ only in what their
// calculation needs (formulas, "@" formulas, macros, versions, classifier levels), and the
// layers manager over a host project whose dialog service records what it shows.

#include <gtest/gtest.h>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

// The layers come in contrasting sets. '@Бюджет.Пусто:Год' names a layer and its field, while '@
// не формула' merely starts with the same sign. Layers 7 and 8 both use versions, one over the
// real table PLAIN and the other over CalcData. Layers 9 and 10 differ in one formula: (A+B) can
// be worked out, (НетТакогоПоля*) names no existing field and lacks an operand. Doubled quotes are
// SQL escapes, so '''Код * 2''' stores the text with a quote at each end. The blanks around the
// macro name are part of the stored value as well.
inline constexpr const char* kCalculationFixture = R"sql(
CREATE TABLE CODES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(100));
INSERT INTO CODES VALUES (1, '0701', 'Дошкольное образование');
INSERT INTO CODES VALUES (2, '0702', 'Общее образование');
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, CODE_REF INTEGER, CODE VARCHAR(20), NAME VARCHAR(100),
  AMOUNT INTEGER, LayerRef INTEGER);
INSERT INTO LINES (ID, CODE, AMOUNT) VALUES (1, '0701', 10);
INSERT INTO LINES (ID, CODE, AMOUNT) VALUES (2, '0702', 20);
INSERT INTO LINES (ID, CODE, AMOUNT) VALUES (3, '0701', 30);
CREATE TABLE PLAIN (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, LayerRef INTEGER);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (1, 'Коды', 'CODES', 'Справочник.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (11, 1, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (12, 1, 'Код', 'CODE', 3, 1, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (13, 1, 'Наименование', 'NAME', 3, 2, 100);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Строки', 'LINES', 'Бюджет.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName, AggregationType) VALUES (22, 2, 'КБК', 'CODE_REF', 13, 1, 0, 'Справочник.Коды', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName) VALUES (23, 2, 'Код', 'CODE', 3, 1, 20, 22, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName) VALUES (24, 2, 'Наименование', 'NAME', 3, 4, 100, 22, 'Наименование');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (25, 2, 'Сумма', 'AMOUNT', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, HandlerName, Formula1) VALUES (26, 2, 'Год', 1, 4, 0, 'LayerData', '@Бюджет.Пусто:Год');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, ClsName) VALUES (27, 2, 'Вид', 13, 4, 0, 'FinTypeCls');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3, 'Пусто', 'PLAIN', 'Бюджет.Пусто');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (31, 3, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (32, 3, 'Год', 'YEAR_NO', 1, 1, 0);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (4, 'Формулы и ссылки', 'CalcData', 'Бюджет.ФормулыИСсылки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, ClsName) VALUES (41, 4, 'КБК', 13, 1, 0, 'Справочник.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName) VALUES (42, 4, 'Код', 3, 1, 20, 41, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1) VALUES (43, 4, 'Итог', 4, 3, 0, '''Код * 2''');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (5, 'Не формула', 'CalcData', 'Бюджет.НеФормула');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1) VALUES (51, 5, 'Заметка', 3, 1, 40, '@ не формула');

INSERT INTO Layers (ID, Name, TableName, Alias, MacrosName) VALUES (6, 'Макросы', 'CalcData', 'Бюджет.Макросы', ' Первый ');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (61, 6, 'Отметка', 3, 1, 40);

INSERT INTO Layers (ID, Name, TableName, Alias, UseVersions) VALUES (7, 'Версии', 'PLAIN', 'Бюджет.Версии', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'Год', 'YEAR_NO', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1) VALUES (72, 7, 'Итог', 4, 3, 0, '''Год * 2''');

INSERT INTO Layers (ID, Name, TableName, Alias, UseVersions) VALUES (8, 'Вычисляемые версии', 'CalcData', 'Бюджет.ВычисляемыеВерсии', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'Год', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1) VALUES (82, 8, 'Итог', 4, 3, 0, '''Год * 2''');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Уровни', 'CalcData', 'Бюджет.Уровни');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (91, 9, 'Номер', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (92, 9, 'A', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (93, 9, 'B', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1) VALUES (94, 9, 'КБК.Уровень1', 1, 4, 0, '(A+B)');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (10, 'Плохие уровни', 'CalcData', 'Бюджет.ПлохиеУровни');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (101, 10, 'Номер', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (102, 10, 'A', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize) VALUES (103, 10, 'B', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, Formula1) VALUES (104, 10, 'КБК.Уровень1', 1, 4, 0, '(НетТакогоПоля*)');
)sql";

class CalculationTest : public ::testing::Test {
 protected:
  // Each step needs the one before: the project is built over db_ and given the recording dialog
  // service, the user "tester" it logs in is registered in the same database, and only then is the
  // manager taken from the project.
  void SetUp() override {
    project_ = TestHostProject(db_, "tester", dialogs_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // The manager is let go before the global variables are freed. The project, the dialogs and the
  // database follow only when the fixture object is destroyed, after this method.
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  // Returns the layer without opening it, so a test can look at the bare definition or open it
  // when it's ready. The options go to the manager as they are, 0 meaning none. A layer kept in a
  // local variable of the test is released before TearDown, which is the order the manager needs;
  // one kept in a member would have to be reset first.
  ComPtr<ILayer> Layer(const char* alias, uint8_t options = 0) { return manager_->CreateLayerEx(Variant(alias), options); }

  // Declared first, hence built first and destroyed last: the members below work over it until
  // their own end.
  TestDatabase db_{kCalculationFixture};
  // Held by its concrete type, so that a test can read back what was shown.
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  // Empty until SetUp, which is why Layer() can't be called from a constructor.
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
