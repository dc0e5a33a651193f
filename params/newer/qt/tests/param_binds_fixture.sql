-- The bind of a parameter's line to its parameter, added to the panel tests' database: the bind
-- kind "ПараметрСтрока" (slots Модель, Представление) and the bind
-- "Платформа.ПараметрыОграничений.Параметр.СвязьПредставленияСМоделью" of that kind, without
-- child binds or connections of its own.
CREATE TABLE PB_BIND_TYPES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100));
INSERT INTO PB_BIND_TYPES VALUES (1, 1, 'ПараметрСтрока');
CREATE TABLE PB_BINDS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100), TYPE_ID INTEGER);
INSERT INTO PB_BINDS VALUES (1, 11, 'Платформа.ПараметрыОграничений.Параметр.СвязьПредставленияСМоделью', 1);
CREATE TABLE PB_BIND_OBJECT_NAMES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100), TYPE_ID INTEGER);
INSERT INTO PB_BIND_OBJECT_NAMES VALUES (1, 1, 'Модель', 1);
INSERT INTO PB_BIND_OBJECT_NAMES VALUES (2, 2, 'Представление', 1);
CREATE TABLE PB_CHILD_PATHS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, OBJECT_NAME VARCHAR(100),
  OBJECT_PATH VARCHAR(255), HEADER_ID INTEGER);
CREATE TABLE PB_CHILD_BINDS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, CHILD_ID INTEGER, PRIORITY INTEGER,
  PARENT_ID INTEGER);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2060, 'ОписаниеВидовСоединений', 'PB_BIND_TYPES',
  'Платформа.Компоненты.Соединения.ОписаниеВидовСоединений');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2061, 'ОписаниеСоединений', 'PB_BINDS',
  'Платформа.Компоненты.Соединения.ОписаниеСоединений');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2062, 'ОписаниеИменОбъектов', 'PB_BIND_OBJECT_NAMES',
  'Платформа.Компоненты.Соединения.ОписаниеИменОбъектов');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2063, 'ОписаниеНастроекПодчиненныхСоединений', 'PB_CHILD_PATHS',
  'Платформа.Компоненты.Соединения.ОписаниеНастроекПодчиненныхСоединений');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2064, 'ОписаниеПодчиненныхСоединений', 'PB_CHILD_BINDS',
  'Платформа.Компоненты.Соединения.ОписаниеПодчиненныхСоединений');

INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20601, 2060, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20602, 2060, 'Имя', 'NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20611, 2061, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20612, 2061, 'Имя', 'NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20613, 2061, 'ИДВидаСвязи', 'TYPE_ID', 1, 2, 3, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20621, 2062, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20622, 2062, 'Имя', 'NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20623, 2062, 'ИДВидаСвязи', 'TYPE_ID', 1, 2, 3, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20631, 2063, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20632, 2063, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20633, 2063, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20634, 2063, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20641, 2064, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20642, 2064, 'ИДПодчиненнойСвязи', 'CHILD_ID', 1, 2, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20643, 2064, 'Приоритет', 'PRIORITY', 1, 2, 3, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (20644, 2064, 'ИДГлавнойСвязи', 'PARENT_ID', 1, 2, 4, 0, 1);
