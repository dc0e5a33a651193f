-- Added to the demo database (db/demo.sql) by the older panel's tests: the three definition
-- layers of older panels and two assemblies.

CREATE TABLE OLD_PARAM_ASSEMBLIES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255));
CREATE TABLE OLD_PARAM_DEFS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, CAPTION VARCHAR(255), NAME VARCHAR(255),
  VALUE_ VARCHAR(255), VALUE_TYPE INTEGER, LEVEL_ INTEGER, MASK VARCHAR(100), POSITION_ INTEGER, ENABLED_ INTEGER,
  VISIBLE_ INTEGER, EDITABLE INTEGER, TAG_ INTEGER, VALUE_LIST VARCHAR(255), STYLE_ID INTEGER, ASSEMBLY_ID INTEGER,
  CONSTRAINT_TYPE VARCHAR(20));
CREATE TABLE OLD_PARAM_STYLES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255),
  EDIT_STYLE VARCHAR(255), OPTIONS_ VARCHAR(255));

-- "Тест.Сборка" (12): four parameters whose positions are not in the order of their definitions
-- (by name: А 5, Б 2, В 2, Г 1); "А" names a style. "Тест.Дубли" (13): two parameters of one name
-- and one whose own metadata handler listens to its set-value event.
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (1, 12, 'Тест.Сборка');
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (2, 13, 'Тест.Дубли');
-- "Тест.Отбор" (14): the expense layer's year (an integer) and code (a string) as its fields'
-- parameters; the year comes with a value, the code is typed in. Their positions (0, 2) leave
-- room for the year's restriction-type row.
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (3, 14, 'Тест.Отбор');
INSERT INTO OLD_PARAM_STYLES VALUES (1, 301, 'Многоточие', 'ebsEllipsis,ebsCheck', 'poPickListNames');
INSERT INTO OLD_PARAM_DEFS VALUES (1, 201, 'Сумма', 'Б', '10', 1, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 12, '=');
INSERT INTO OLD_PARAM_DEFS VALUES (2, 202, 'Текст', 'А', 'abc', 3, 1, 'm', 5, 1, 1, 1, 7, 'x=1,y=2', 301, 12, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (3, 203, 'Флаг', 'В', NULL, 7, 0, NULL, 2, 0, 0, 0, 0, NULL, NULL, 12, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (4, 204, 'Дата', 'Г', NULL, 5, 0, NULL, 1, 1, 1, 0, 0, NULL, NULL, 12, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (5, 211, 'Первый', 'Дубль', '1', 1, 0, NULL, 1, 1, 1, 0, 0, NULL, NULL, 13, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (6, 212, 'Второй', 'Дубль', '2', 1, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 13, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (8, 214, 'Год', '$Layer.Год', '2026', 1, 0, NULL, 0, 1, 1, 0, 0, NULL, NULL, 14, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (9, 215, 'Код', '$Layer.КБК', NULL, 3, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 14, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (7, 213, 'Слушаемый', 'Слушаемый', NULL, 3, 0, NULL, 3, 1, 1, 0, 0, NULL, NULL, 13, NULL);

INSERT INTO DEMO_CONTROLLERS VALUES (11, 11, 'Тест.Старая.Запись', 0, 0);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (11, 9311, '', '', 213, 'УстановитьЗначениеПараметра', 11, 0, 0, 0, NULL);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (195, 'Сборки параметров', 0, 'OLD_PARAM_ASSEMBLIES', 'Платформа.ПанельПараметров.СборкаПараметров');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (196, 'Параметры сборок', 0, 'OLD_PARAM_DEFS', 'Платформа.ПанельПараметров.ПараметрыОграничений');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (197, 'Стили параметров', 0, 'OLD_PARAM_STYLES', 'Платформа.ПанельПараметров.СтилиПараметров');

INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1951, 195, 'ИД', 'ITEM_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1952, 195, 'Название', 'NAME', 3, 2, 255, 2);

INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1961, 196, 'ИД', 'ITEM_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1962, 196, 'Заголовок', 'CAPTION', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1963, 196, 'Имя', 'NAME', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1964, 196, 'Значение', 'VALUE_', 3, 2, 255, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1965, 196, 'ТипЗначения', 'VALUE_TYPE', 1, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1966, 196, 'Уровень', 'LEVEL_', 1, 2, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1967, 196, 'Маска', 'MASK', 3, 2, 100, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1968, 196, 'Позиция', 'POSITION_', 1, 2, 0, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1969, 196, 'ВключитьОтключить', 'ENABLED_', 1, 2, 0, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1970, 196, 'Видимость', 'VISIBLE_', 1, 2, 0, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1971, 196, 'Редактирование', 'EDITABLE', 1, 2, 0, 11);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1972, 196, 'Тэг', 'TAG_', 1, 2, 0, 12);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1973, 196, 'СписокЗначений', 'VALUE_LIST', 3, 2, 255, 13);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1974, 196, 'КодСтиля', 'STYLE_ID', 1, 2, 0, 14);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1975, 196, 'ИДСборки', 'ASSEMBLY_ID', 1, 2, 0, 15);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1976, 196, 'ТипОграничения', 'CONSTRAINT_TYPE', 3, 2, 20, 16);

INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1977, 197, 'ИД', 'ITEM_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1978, 197, 'Наименование', 'NAME', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1979, 197, 'СтильРедватирования', 'EDIT_STYLE', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1980, 197, 'Опции', 'OPTIONS_', 3, 2, 255, 4);
