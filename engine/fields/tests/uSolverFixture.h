/*
 * Supplies the whole environment a solver test runs in, from SQL rows to open layers. The script
 * fills db_, the host project is made over that database, the formula library goes into the
 * project's registry as a macro node, and the layers manager is obtained over the same registry;
 * SetUp keeps this order because the library and the manager both need the project. A test then
 * reaches layers by alias through manager_ or Calculated, and the solver's view of a layer through
 * InfoOf. The formulas themselves are texts in the Formula1 column that call the library's
 * routines or give an expression directly.
 */
#pragma once
// A throw-away budget database for the solver's tests: an expense layer (the source) and
// calculated layers whose field formulas read it, a host project whose settings registry keeps a
// formula compiler library written in the script language, and the layers manager over it.

#include <gtest/gtest.h>

#include <string>

#include "engine/fields/uLayerSolver.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostProject.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

// The compiler's library: a source field by keys (Поле), its sum by keys with new records
// (Сумма), the same with a filter over the source (СуммаЕсли), an expression over the layer's
// own fields (Выражение). Each source routine appends one pump operation and gives "".
inline constexpr const char* kFormulaCompilerLibrary = R"(
ДобавитьОперацию(Слой, Поле, Ключи: строка; Вставка: целое; Фильтр: строка);
переменные О: вариант;
начало
  О := ГлобальнаяПеременная("Операции");
  О.Append;
  О.FieldValue("OperationType") := 1;
  О.FieldValue("FieldName") := ГлобальнаяПеременная("ИмяПоля");
  О.FieldValue("SourceLayerName") := Слой;
  О.FieldValue("SourceFieldName") := Поле;
  О.FieldValue("Keys") := Ключи;
  О.FieldValue("InsertFlag") := Вставка;
  О.FieldValue("Operand1") := Фильтр;
  О.Post;
конец;

Поле(Слой, Поле, Ключи: строка): строка;
начало
  ДобавитьОперацию(Слой, Поле, Ключи, 0, "");
  Результат := "";
конец;

Сумма(Слой, Поле, Ключи: строка): строка;
начало
  ДобавитьОперацию(Слой, Поле, Ключи, 1, "");
  Результат := "";
конец;

СуммаЕсли(Слой, Поле, Ключи, Фильтр: строка): строка;
начало
  ДобавитьОперацию(Слой, Поле, Ключи, 1, Фильтр);
  Результат := "";
конец;

Выражение(Текст: строка): строка;
начало
  Результат := Текст;
конец;

// A positional code of the field from a reference field and a classifier.
ПозиционныйКод(Ссылка, Классификатор: строка): строка;
переменные О: вариант;
начало
  О := ГлобальнаяПеременная("Операции");
  О.Append;
  О.FieldValue("OperationType") := 4;
  О.FieldValue("FieldName") := ГлобальнаяПеременная("ИмяПоля");
  О.FieldValue("SourceFieldName") := Ссылка;
  О.FieldValue("Operand2") := Классификатор;
  О.Post;
  Результат := "";
конец;

// The divisor must not be zero once it is calculated: the check runs at the divisor's level.
ПроверитьДелитель(Поле: строка): строка;
переменные О: вариант;
начало
  О := ГлобальнаяПеременная("Операции");
  О.Append;
  О.FieldValue("OperationType") := 2;
  О.FieldValue("FieldName") := Поле;
  О.FieldValue("CheckZeroFieldName") := Поле;
  О.Post;
  Результат := "";
конец;
)";

// Each layer is a row of Layers whose fields refer to it by RecordIndex, and a field's ID is its
// layer's ID with one more digit, as 84 in layer 8. Fields of CalcData and LayerData layers carry
// no DBName. The sql delimiter is needed because the formula of field 133 has a closing bracket
// followed by a double quote, which would end a plain raw string. Tripled quotes store a quoted
// text, so field 86 holds its expression in single quotes. In keys such as Год=Год,Код=КБК the
// calculated layer's field stands on the left and the source's on the right.
inline constexpr const char* kSolverFixture = R"sql(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), YEAR_NO INTEGER, AMOUNT NUMERIC(18,2),
  KIND INTEGER, LayerRef INTEGER);
INSERT INTO EXPENSES VALUES (1, '0701', 2025, 1500, 1, null);
INSERT INTO EXPENSES VALUES (2, '0702', 2025, 200, 1, null);
INSERT INTO EXPENSES VALUES (3, '0701', 2026, 1600, 2, null);
INSERT INTO EXPENSES VALUES (4, '0701', 2025, 100.5, 2, null);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (71, 7, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (72, 7, 'КБК', 'CODE', 3, 1, 40, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (73, 7, 'Год', 'YEAR_NO', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (74, 7, 'Сумма', 'AMOUNT', 4, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (75, 7, 'Вид', 'KIND', 1, 1, 0, 5);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Итоги', 'CalcData', 'Бюджет.Итоги');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (81, 8, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (82, 8, 'КБК', 3, 1, 40, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (83, 8, 'Год', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (84, 8, 'Итог', 4, 3, 0, 4, 'Сумма("Бюджет.Расходы", "Сумма", "Год,КБК")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (85, 8, 'СВычетом', 4, 3, 0, 5, 'Выражение("Итог - 100")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (86, 8, 'Доля', 2, 3, 0, 6, '''СВычетом / 3''');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (87, 8, 'Заметка', 3, 1, 40, 7, '@ не формула');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Сам себе', 'CalcData', 'Бюджет.СамСебе');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (91, 9, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (92, 9, 'Год', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (93, 9, 'Итог', 4, 3, 0, 3, 'Сумма("Бюджет.СамСебе", "Итог", "Год")');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (10, 'Круг', 'CalcData', 'Бюджет.Круг');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (101, 10, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (102, 10, 'А', 4, 1, 0, 2, '''Б + 1''');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (103, 10, 'Б', 4, 1, 0, 3, '''А + 1''');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (11, 'Два поля', 'CalcData', 'Бюджет.ДваПоля');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (111, 11, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (112, 11, 'Год', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (113, 11, 'Код', 3, 1, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (114, 11, 'Сумма', 4, 1, 0, 4, 'Поле("Бюджет.Расходы", "Сумма", "Год=Год,Код=КБК")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (115, 11, 'Вид', 1, 1, 0, 5, 'Поле("Бюджет.Расходы", "Вид", "Год=Год,Код=КБК")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (116, 11, 'ОтКонтекста', 4, 1, 0, 6, '''Сумма * <!--Множитель-->''');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (12, 'Деление', 'CalcData', 'Бюджет.Деление');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (121, 12, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (122, 12, 'КБК', 3, 1, 40, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (123, 12, 'Год', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (124, 12, 'Итог', 4, 3, 0, 4, 'Сумма("Бюджет.Расходы", "Сумма", "Год,КБК")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (125, 12, 'Делитель', 4, 1, 0, 5, '''Итог - 1600''');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (126, 12, 'Частное', 2, 1, 0, 6, 'ПроверитьДелитель("Делитель") + Выражение("Итог / Делитель")');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (13, 'Отбор', 'CalcData', 'Бюджет.Отбор');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (131, 13, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (132, 13, 'Год', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (133, 13, 'Итог', 4, 3, 0, 3, 'СуммаЕсли("Бюджет.Расходы", "Сумма", "Год", "Вид = Вычислить(ВидОтбора)")');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (15, 'Итоги итогов', 'CalcData', 'Бюджет.ИтогиИтогов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (151, 15, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (152, 15, 'Год', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (153, 15, 'Итог', 4, 3, 0, 3, 'Сумма("Бюджет.Итоги", "СВычетом", "Год")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (154, 15, 'Код', 3, 1, 40, 4, 'ПозиционныйКод("Год", "КлассификаторГодов")');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (16, 'Нет источника', 'CalcData', 'Бюджет.НетИсточника');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (161, 16, 'Итог', 4, 3, 0, 1, 'Сумма("Бюджет.НетТакого", "Сумма", "Год")');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (17, 'Строка', 'CalcData', 'Бюджет.Строка');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (171, 17, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (172, 17, 'Год', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (173, 17, 'Код', 3, 1, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (174, 17, 'Сумма', 4, 1, 0, 4, 'Поле("Бюджет.Расходы", "Сумма", "Год=Год,Код=КБК")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (175, 17, 'Вид', 1, 1, 0, 5, 'Поле("Бюджет.Расходы", "Вид", "Год=Год,Код=КБК")');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (176, 17, 'Удвоено', 4, 1, 0, 6, '''Сумма * 2''');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (18, 'Кратное', 'CalcData', 'Бюджет.Кратное');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (181, 18, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Mask)
  VALUES (182, 18, 'Сумма', 4, 1, 0, 2, '#,##0.0');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (183, 18, 'Кратно', 4, 1, 0, 3, '''Сумма * <!--Множитель--1-->''');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (19, 'Строки формы', 'LayerData', 'Бюджет.СтрокиФормы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (191, 19, 'Год', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (192, 19, 'Итог', 4, 3, 0, 2, 'Сумма("Бюджет.Расходы", "Сумма", "Год")');
INSERT INTO Layers (ID, Name, TableName, Alias, Version) VALUES (20, 'Обобщённые строки', 'LayerData',
  'Бюджет.ОбобщённыеСтроки', 'generalized');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (201, 20, 'Год', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (202, 20, 'Итог', 4, 3, 0, 2, 'Сумма("Бюджет.Расходы", "Сумма", "Год")');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (21, 'Поля формы', 'LayerData', 'Бюджет.ПоляФормы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (211, 21, 'Год', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (212, 21, 'Итог', 4, 3, 0, 2, 'Поле("Бюджет.Расходы", "Сумма", "Год")');

CREATE TABLE PLAN_EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), YEAR_NO INTEGER,
  AMOUNT NUMERIC(18,2), KIND INTEGER, LayerRef INTEGER);
INSERT INTO PLAN_EXPENSES VALUES (1, '0901', 2025, 70, 1, null);
INSERT INTO PLAN_EXPENSES VALUES (2, '0901', 2025, 5, 1, null);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (24, 'Плановые расходы', 'PLAN_EXPENSES', 'Бюджет.ПлановыеРасходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (241, 24, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (242, 24, 'КБК', 'CODE', 3, 1, 40, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (243, 24, 'Год', 'YEAR_NO', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (244, 24, 'Сумма', 'AMOUNT', 4, 2, 0, 4);

CREATE TABLE PLANS (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, RATE NUMERIC(18,2), LayerRef INTEGER);
CREATE TABLE PLAN_LINES (ID INTEGER NOT NULL PRIMARY KEY, PLAN_ID INTEGER, YEAR_NO INTEGER, RATE NUMERIC(18,2),
  LayerRef INTEGER);
INSERT INTO PLANS VALUES (1, 2025, 10, null);
INSERT INTO PLAN_LINES VALUES (11, 1, 2025, null, null);
INSERT INTO PLAN_LINES VALUES (12, 1, 2025, null, null);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (22, 'План', 'PLANS', 'Бюджет.План');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (221, 22, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (222, 22, 'Год', 'YEAR_NO', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (223, 22, 'Ставка', 'RATE', 4, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType)
  VALUES (224, 22, 'Строки', 14, 4, 'Бюджет.План.Строки', 'План=ID', 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (23, 'Строки плана', 'PLAN_LINES', 'Бюджет.План.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (231, 23, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (232, 23, 'План', 'PLAN_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (233, 23, 'Год', 'YEAR_NO', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Formula1)
  VALUES (234, 23, 'Ставка', 'RATE', 4, 3, 0, 4, 'Поле("Бюджет.План", "Ставка", "Год")');

INSERT INTO Layers (ID, Name, TableName, Alias, MacrosName) VALUES (14, 'Макросы', 'CalcData', 'Бюджет.Макросы',
  ' Первый, +Второй ');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (141, 14, 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (142, 14, 'Отметка', 3, 1, 40, 2);
)sql";

// Expected figures follow from the four EXPENSES rows. By Год and КБК, rows 1 and 4 share 2025 and
// 0701 and sum to 1500 + 100.5 = 1600.5, while 0702 in 2025 gives 200 and 0701 in 2026 gives 1600.
// In Бюджет.Итоги the field СВычетом is then 1500.5, 100 and 1500. In Бюджет.Деление the divisor
// Итог - 1600 comes to 0.5, -1400 and 0, so the 2026 group is the one that meets the zero check.
// Changing a row shifts these results in the layers that read it.
class SolverTest : public ::testing::Test {
 protected:
  // GoogleTest constructs a new fixture object for each test and then calls this, so a test's
  // edits to its database do not reach the next one. No layer is created here; tests do that once
  // the formula library is in place.
  void SetUp() override {
    // Built over db_, which was already constructed from kSolverFixture with the fixture object.
    // It has to come before StoreMacro, which dereferences project_.
    project_ = TestHostProject(db_);
    RegisterTestUser(db_);
    // The doubled backslash is a single character in the path, so Макросы is its first part and
    // КомпиляцияФормул.abl the second. The fixture's formulas call the routines of this text by
    // name; a formula that uses a new routine needs that routine added to the library as well.
    StoreMacro("Макросы\\КомпиляцияФормул.abl", kFormulaCompilerLibrary);
    // The cast selects the registry interface of the project, so the manager works over the same
    // registry that has just received the macro.
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // GoogleTest calls this even when a fatal assertion has ended the test body early, so the
  // release does not depend on the test passing. Layers held by local pointers in the body have
  // been let go by then, while project_ and db_ are still alive and go later, with the fixture
  // object.
  void TearDown() override {
    // Reset here and not left to the destructor, so that the fixture's hold on the manager ends
    // before the global variables are freed.
    manager_.Reset();
    // Global variables are not members, so destroying the fixture would not clear them, and the
    // next test in the same process could start with values left by this one.
    FreeGlobalVars();
  }
  // Puts a script text into the project's registry as a macro under the given path. Tests can call
  // it for further macros, but only after SetUp has assigned project_.
  void StoreMacro(const std::string& path, const std::string& text) {
    ComPtr<IRegistryNode> node = project_->Root()->CreateNode(path);
    // The type is set before the value, so the text is written to a node that is already marked as
    // a macro.
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(text));
  }
  // Gets the solver by its registered name and casts it to the concrete class, on which InfoOf
  // calls GetSolveInfoByID. The ComPtr is a temporary that lets go at the end of the statement, so
  // the returned reference owns nothing: the solver has to be held elsewhere. Comparing addresses
  // obtained through separate calls also relies on each call reaching the same object.
  TLayerSolver& Solver() { return *dynamic_cast<TLayerSolver*>(CreateObjectAs<ILayerSolver>(kLayerSolverName).Get()); }
  // Turns the alias into the layer's ID first, because the solver looks its information up by ID;
  // in this fixture Бюджет.Итоги is layer 8 and Бюджет.Круг layer 10. The result is a reference
  // and not a copy, which lets a test check that GetSolveOperations returns the address of the
  // very same operations.
  TLayerSolveInfo& InfoOf(const char* alias) { return Solver().GetSolveInfoByID(manager_->GetLayerID(alias, true)); }
  // Gives an open layer whose calculation has already run, for tests that look at calculated
  // results. It is made without LayerOptions::CustomizeAsComponent; tests that edit a record and
  // expect its dependent fields to follow create the layer with that option through CreateLayerEx
  // instead.
  ComPtr<ILayer> Calculated(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    // Passing true makes opening include the calculation. With false the layer opens uncalculated,
    // and a field filled from a source stays null when its keys are typed in.
    layer->Open(nullptr, true);
    return layer;
  }

  // Declared first, so it is constructed first and destroyed last: members go in reverse order,
  // which lets the database outlive the project and the manager that use it. Keep it above them
  // when adding members.
  TestDatabase db_{kSolverFixture};
  // Held as the concrete class, which gives StoreMacro its Root() and SetUp the conversion to
  // IRegistry. It is null until SetUp assigns it, so a derived fixture with its own SetUp has to
  // call this one before it stores macros.
  ComPtr<THostProject> project_;
  // Tests use it directly to create layers by alias. TearDown empties it, so a derived TearDown
  // can use it only before calling the base one.
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
