#pragma once
// Metadata and rows for tests of the budget-classification tree and of the handbooks: the tree
// with its level list and account bindings, and the rights, users and groups layers a handbook
// reads its rights filter from (the host user "tester" has no rights recorded).

namespace mv::testing {

// Levels "Раздел" and "Подраздел"; "Вид" (default '0') and "Тип" (no default) are excluded.
inline constexpr const char* kTreeSchema = R"(
CREATE TABLE CLSTREE (ID INTEGER NOT NULL PRIMARY KEY, L1 VARCHAR(10), L2 VARCHAR(10), KIND VARCHAR(30),
  SORT VARCHAR(10), NAME1 VARCHAR(50), NAME2 VARCHAR(50), NM VARCHAR(50));
CREATE TABLE CLSFIELDS (ID INTEGER NOT NULL PRIMARY KEY, FNAME VARCHAR(50), ORD INTEGER);
CREATE TABLE CLSBIND (ID INTEGER NOT NULL PRIMARY KEY, ACC INTEGER, BK INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (11, 'Дерево', 'CLSTREE', 'Классификаторы.СтруктураБК.ДеревоБК');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (12, 'Поля', 'CLSFIELDS', 'Классификаторы.СтруктураБК.СписокПолей');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (13, 'Привязка', 'CLSBIND', 'Классификаторы.СтруктураБК.ПривязкаБКкЛицевымСчетам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (111, 11, 'ID', 'ID', 1, 0, 0, NULL, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (112, 11, 'Раздел', 'L1', 3, 1, 10, 'раздел', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (113, 11, 'Подраздел', 'L2', 3, 1, 10, 'Подраздел', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (114, 11, 'Вид', 'KIND', 3, 1, 10, 'Вид', '0', NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (115, 11, 'Тип', 'SORT', 3, 1, 10, 'Тип', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (116, 11, 'Наим1', 'NAME1', 3, 2, 50, 'Наим1', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (117, 11, 'Наим2', 'NAME2', 3, 2, 50, 'Наим2', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (118, 11, '_Name', 'NM', 3, 2, 50, 'Наименование', NULL, '@Раздел=Наим1;@Подраздел=Наим2');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (121, 12, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (122, 12, 'ИмяПоля', 'FNAME', 3, 2, 50, 'Поле');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (123, 12, 'Порядок', 'ORD', 1, 2, 0, 'Порядок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (131, 13, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (132, 13, 'ЛицевойСчет', 'ACC', 1, 1, 0, 'Счет');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (133, 13, 'БК', 'BK', 1, 2, 0, 'БК');
INSERT INTO CLSFIELDS VALUES (1, 'ПОДРАЗДЕЛ', 2);
INSERT INTO CLSFIELDS VALUES (2, 'Раздел', 1);
)";

// Records 1 and 2 differ only in "Вид", 5 and 6 only in "Тип" (5 already null): each pair folds.
inline constexpr const char* kTreeRows = R"(
INSERT INTO CLSTREE VALUES (1, '12', '305', '0', NULL, 'Оборона', 'Связь', NULL);
INSERT INTO CLSTREE VALUES (2, '12', '305', '7', NULL, 'Оборона', 'Связь', NULL);
INSERT INTO CLSTREE VALUES (3, '12', '000', '5', NULL, 'Оборона', 'Ничего', NULL);
INSERT INTO CLSTREE VALUES (4, '14', '100', '0', NULL, 'Экономика', 'Транспорт', NULL);
INSERT INTO CLSTREE VALUES (5, '15', '100', '0', NULL, 'Связь', 'Почта', NULL);
INSERT INTO CLSTREE VALUES (6, '15', '100', '0', 'Б', 'Связь', 'Почта', NULL);
INSERT INTO CLSBIND VALUES (1, 1, 1);
INSERT INTO CLSBIND VALUES (2, 1, 4);
INSERT INTO CLSBIND VALUES (3, 1, 2);
INSERT INTO CLSBIND VALUES (4, 2, 2);
INSERT INTO CLSBIND VALUES (5, 2, 6);
INSERT INTO CLSBIND VALUES (6, 3, 5);
INSERT INTO CLSBIND VALUES (7, 3, 6);
ALTER TABLE CLSTREE ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER,
  ADD NaturalKey VARCHAR(255);
ALTER TABLE CLSBIND ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER,
  ADD NaturalKey VARCHAR(255);
)";

// The rights layers of handbooks and the users and groups layers, with the user "tester" in no
// group. The host's own user row (DBUsers) is the test's to add once the host has made its tables.
inline constexpr const char* kHandbookRightsLayers = R"(
CREATE TABLE HB_RIGHTS (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(100), LOGIN VARCHAR(100), USAGE_ INTEGER,
  FILTER_ VARCHAR(200));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (15, 'Права', 'HB_RIGHTS', 'Платформа.Права.ПраваПользователейНаСлои');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (151, 15, 'АлиасСлоя', 'ALIAS', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (152, 15, 'ЛогинПользователя', 'LOGIN', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (153, 15, 'Использование', 'USAGE_', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (154, 15, 'Фильтр', 'FILTER_', 3, 2, 200);
CREATE TABLE HB_GROUP_RIGHTS (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(100), GROUP_NAME VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (16, 'Права групп', 'HB_GROUP_RIGHTS', 'Платформа.Права.ПраваГруппНаСлои');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (161, 16, 'АлиасСлоя', 'ALIAS', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (162, 16, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 100);
CREATE TABLE HB_USERS (ID INTEGER NOT NULL PRIMARY KEY, FULL_NAME VARCHAR(100), LOGIN VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (17, 'Пользователи', 'HB_USERS', 'Платформа.Права.Пользователи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (171, 17, 'ЛогинПользователя', 'LOGIN', 3, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (172, 17, 'ИмяПользователя', 'FULL_NAME', 3, 2, 100);
INSERT INTO HB_USERS VALUES (1, 'Тестер', 'tester');
CREATE TABLE HB_GROUPS (ID INTEGER NOT NULL PRIMARY KEY, GROUP_NAME VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (18, 'Группы', 'HB_GROUPS', 'Платформа.Права.Группы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (181, 18, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 100);
CREATE TABLE HB_MEMBERS (ID INTEGER NOT NULL PRIMARY KEY, USER_REF INTEGER, GROUP_REF INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (19, 'Члены', 'HB_MEMBERS', 'Платформа.Права.ГруппыПользователей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (191, 19, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (192, 19, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 0);
)";

}  // namespace mv::testing
