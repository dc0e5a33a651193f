/*
 * Gives the tests a database script and a fixture class that starts a workplace on it. The script
 * describes Layers and LayerFields as layers 991 and 990, joined by the detail "Поля", and adds
 * three sample layers over LayerData whose field descriptions are the data under test. The class
 * builds the database first, then the project on it, then the layers manager from the project, and
 * takes them down in the opposite order. GoogleTest constructs a fixture object for each test, so
 * edits made by one test do not reach the next.
 */
#pragma once
// The throw-away database of the links editor's and the designer's field-grid tests: field
// descriptions over LayerFields, a layer with links of several kinds and the layers they link;
// and the workplace those tests run in.

#include <gtest/gtest.h>

#include <string_view>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::testing {

// "Платформа.Слои.ОписанияСлоев" (991) with its detail "Поля" over LayerFields (990).
// "Тест.Документ" (500) links "Тест.Справочник" (600) by an object link with one key field, has
// a free link without a filter and a detail with an inclusion type no kind has.
// "Тест.Товары" (700) has an aggregation key "Артикул".
inline constexpr const char* kLinksFixture = R"(
ALTER TABLE Layers ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER, ADD NaturalKey VARCHAR(255);
ALTER TABLE LayerFields ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER, ADD MainFieldName VARCHAR(255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (990, 'Описания полей', 'LayerFields', 'Платформа.Слои.ОписанияПолей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9901, 990, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9902, 990, 'СлойИД', 'RecordIndex', 1, 2, 1, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9903, 990, 'ИмяПоля', 'FieldName', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9904, 990, 'НазваниеКолонки', 'DisplayLabel', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9905, 990, 'ТипПоля', 'FieldType', 1, 2, 4, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9906, 990, 'РольПоля', 'FieldRole', 1, 2, 5, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9907, 990, 'ТипВключения', 'AggregationType', 1, 2, 6, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9908, 990, 'ИмяСубТипа', 'ClsName', 3, 2, 7, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9909, 990, 'Формула', 'Formula1', 3, 2, 8, 512);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9910, 990, 'ТипРазыменовки', 'LinkedName', 3, 2, 9, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9911, 990, 'ОбработчикРазыменовок', 'HandlerName', 3, 2, 10, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9912, 990, 'ГлавноеПолеИД', 'LinkedField', 1, 2, 11, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9913, 990, 'ГлавноеПолеИмя', 'MainFieldName', 3, 2, 12, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9914, 990, 'Маска', 'Mask', 3, 2, 13, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9915, 990, 'ПеречислениеИД', 'EnumRef', 1, 2, 14, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9916, 990, 'РазмерПоля', 'FieldSize', 1, 2, 15, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9917, 990, 'ШиринаКолонки', 'Width', 1, 2, 16, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9918, 990, 'ПрикладнойТипИД', 'FieldTypeRef', 1, 2, 17, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (991, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9921, 991, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9922, 991, 'АлиасСлоя', 'Alias', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName) VALUES (9923, 991, 'Поля', 14, 4, 2, 'Платформа.Слои.ОписанияПолей', 'СлойИД=ID');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (600, 'Справочник', 'LayerData', 'Тест.Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey) VALUES (601, 600, 'ID', NULL, 'ID', 1, 0, 0, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey) VALUES (602, 600, 'Код', 'Код записи', 'STRFIELD10', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey) VALUES (603, 600, 'Наименование', 'Название', 'STRFIELD11', 3, 2, 2, 100, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (700, 'Товары', 'LayerData', 'Тест.Товары');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType) VALUES (701, 700, 'ID', 'ID', 1, 0, 0, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType) VALUES (702, 700, 'Артикул', 'STRFIELD10', 3, 2, 1, 30, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType) VALUES (703, 700, 'Цена', 'STRFIELD11', 3, 2, 2, 30, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Документ', 'LayerData', 'Тест.Документ');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType, ClsName, Formula1, LinkedName, HandlerName, LinkedField, MainFieldName) VALUES (501, 500, 'ID', 'ID', 1, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType, ClsName, Formula1, LinkedName, HandlerName, LinkedField, MainFieldName) VALUES (502, 500, 'Сумма', 'STRFIELD10', 3, 2, 1, 20, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType, ClsName, Formula1, LinkedName, HandlerName, LinkedField, MainFieldName) VALUES (503, 500, 'Справочник', NULL, 13, 5, 2, NULL, 1, 'Тест.Справочник', '@Код=Сумма', NULL, NULL, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType, ClsName, Formula1, LinkedName, HandlerName, LinkedField, MainFieldName) VALUES (504, 500, 'СправочникКод', 'STRFIELD11', 3, 1, 3, 20, NULL, NULL, NULL, 'Код', NULL, 503, 'Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType, ClsName, Formula1, LinkedName, HandlerName, LinkedField, MainFieldName) VALUES (505, 500, 'Свободная', 'STRFIELD12', 3, 2, 4, 20, NULL, NULL, '@ Тест.Справочник', NULL, 'LayerData', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, AggregationType, ClsName, Formula1, LinkedName, HandlerName, LinkedField, MainFieldName) VALUES (506, 500, 'Плохая', NULL, 14, 5, 5, NULL, 7, 'Тест.Товары', NULL, NULL, NULL, NULL, NULL);
)";

// The workplace of "tester" over a throw-away database made from `fixtureSql`: the host project
// with headless questions and its layers manager, gone with the test.
class LinksWorkplaceTest : public ::testing::Test {
 protected:
  // The initialisers run in the order the members are declared, not in the order written here, and
  // project_ needs both db_ and dialogs_ to be built already. The default argument serves tests
  // that work on kLinksFixture; a derived class can pass another script, which then has to
  // describe the layers its tests open. Because the start is done in the constructor and not in
  // SetUp, the members and the constructor body of a derived class already find a working
  // manager_.
  explicit LinksWorkplaceTest(std::string_view fixtureSql = kLinksFixture)
      : db_(fixtureSql), dialogs_(MakeCom<THeadlessDialogService>()), project_(TestHostProject(db_, "tester", dialogs_)) {
    // The login has to be the one the project was started with, otherwise the registered user and
    // the user of the workplace are two different ones. The user gets number 1, which is free
    // because the database has just been made.
    RegisterTestUser(db_, "tester", 1);
    // The manager is asked for through the project's IRegistry interface, so it belongs to this
    // workplace. This comes last, when the database, the project and the user are in place.
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // Runs after the test body, also when an assertion has ended that body early. The explicit
  // resets are needed because the members would otherwise be released only after this body, and so
  // after FreeGlobalVars. A derived class's own members are destroyed before this point, so layers
  // held there are released while the manager still exists.
  ~LinksWorkplaceTest() override {
    // The manager was obtained from the project, so its reference is dropped first. A test that
    // copied this pointer outside the fixture would keep the manager alive past this line.
    manager_.Reset();
    // The project works on db_, which is still open here, because members are destroyed only after
    // the destructor body has finished.
    project_.Reset();
    // Global state outlives a fixture object, so it is cleared here for the next test in the same
    // process. It comes after the resets so that releasing the manager and the project still finds
    // the globals they may use.
    FreeGlobalVars();
  }

  // Declared first, so it is built first and destroyed last: whatever the other members release
  // can still reach the database. Keep it above the members that use it.
  TestDatabase db_;
  // The same service object is handed to project_, so a test can reach through this pointer the
  // questions its workplace asks. It must stay declared before project_, whose initialiser reads
  // it.
  ComPtr<THeadlessDialogService> dialogs_;
  // Filled by the constructor's initialiser list and empty again after the destructor's reset, so
  // its later destruction as a member releases nothing more.
  ComPtr<THostProject> project_;
  // Starts empty and is set in the constructor body, since the user is registered between the
  // start of the project and this request. Tests create their layers through it.
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
