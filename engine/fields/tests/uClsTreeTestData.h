#pragma once
// The budget-classification tree for tests on a throw-away database: the tree with its level list
// and account bindings.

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

}  // namespace mv::testing
