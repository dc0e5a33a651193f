-- The operations of request 12 on "Тест.Базис1", appended to balancing_fixture.sql. The operations
-- get a number, a kind ("Тест.ПодТипыОпераций": 1 plus/minus, 2 indexing, 3 indexing by years,
-- 4 equalising, 5 distribution, 9 without a data controller) and their properties
-- ("Тест.СвойстваОпераций"); their data rows ("Тест.ПримечанияОпераций") get the three sums.
-- Operation 121 (number 0, plus/minus) adds 50 to line A; 123 (number 1, indexing by 10% of
-- "Сумма") has line A without deltas; 124 (number 2) is the note operation. The bind between an
-- upper and a lower basis is declared with its four objects and no handlers.
ALTER SEQUENCE G_Shared RESTART WITH 100000;
ALTER TABLE TB_OPERATIONS ADD NUM INTEGER;
ALTER TABLE TB_OPERATIONS ADD SUBTYPE INTEGER;
ALTER TABLE TB_OPERATIONS ADD NAME_ VARCHAR(100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31057, 3105, 'НомерОперации', 'НомерОперации', 'NUM', 1, 2, 0, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31058, 3105, 'ПодТипОперации', 'ПодТипОперации', 'SUBTYPE', 1, 2, 0, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31059, 3105, 'ИмяОперации', 'ИмяОперации', 'NAME_', 3, 2, 100, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (31150, 3105, 'Свойства', 'Свойства', 14, 4, 10, 'Тест.СвойстваОпераций', 'Операция_ИД=ИД', 2);
UPDATE TB_OPERATIONS SET NUM = 0, SUBTYPE = 1, NAME_ = 'Плюс' WHERE RID = 121;
UPDATE TB_OPERATIONS SET NUM = 0, SUBTYPE = 1, NAME_ = 'Плюс' WHERE RID = 122;
UPDATE TB_OPERATIONS SET NUM = 1, SUBTYPE = 2, NAME_ = 'Индексация' WHERE RID = 123;
UPDATE TB_OPERATIONS SET NUM = 2, SUBTYPE = 9, NAME_ = 'Примечание' WHERE RID = 124;

ALTER TABLE TB_NOTES ADD SUM0 NUMERIC(18,2);
ALTER TABLE TB_NOTES ADD SUM1 NUMERIC(18,2);
ALTER TABLE TB_NOTES ADD SUM2 NUMERIC(18,2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31114, 3111, 'Сумма', 'SUM0', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31115, 3111, 'Сумма1', 'SUM1', 23, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31116, 3111, 'Сумма2', 'SUM2', 23, 2, 0, 6);
INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (2, 121, 'A', 50, 3111);
INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, LayerRef) VALUES (3, 123, 'A', 3111);

CREATE TABLE TB_OPPROPS (ID INTEGER NOT NULL PRIMARY KEY, OPERATION_ID INTEGER, NAME_ VARCHAR(100), VALUE_ VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3112, 'Свойства операций', 0, 'TB_OPPROPS', 'Тест.СвойстваОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31120, 3112, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31121, 3112, 'Операция_ИД', 'OPERATION_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31122, 3112, 'Имя', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31123, 3112, 'Значение', 'VALUE_', 3, 2, 255, 3);
INSERT INTO TB_OPPROPS (ID, OPERATION_ID, NAME_, VALUE_, LayerRef) VALUES (1, 123, 'Сумма', '10', 3112);

CREATE TABLE TB_OPKINDS (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, NAME_ VARCHAR(100), DATA_HANDLER VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3113, 'Подтипы операций', 0, 'TB_OPKINDS', 'Тест.ПодТипыОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31130, 3113, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31131, 3113, 'Код', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31132, 3113, 'Name', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31133, 3113, 'ОбработчикДанных', 'DATA_HANDLER', 3, 2, 255, 3);
INSERT INTO TB_OPKINDS (ID, CODE, NAME_, DATA_HANDLER, LayerRef) VALUES (1, 1, 'Плюс/минус', NULL, 3113);
INSERT INTO TB_OPKINDS (ID, CODE, NAME_, DATA_HANDLER, LayerRef)
  VALUES (2, 2, 'Индексация', 'РеестрПоправок.ТаблицаБалансировкиПоправок.ОперацияИдексация', 3113);

CREATE TABLE TB_BIND_TYPES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100));
INSERT INTO TB_BIND_TYPES VALUES (1, 1, 'Базисы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3114, 'ОписаниеВидовСоединений', 'TB_BIND_TYPES',
  'Платформа.Компоненты.Соединения.ОписаниеВидовСоединений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31140, 3114, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31141, 3114, 'Имя', 'NAME', 3, 2, 2, 100, 1);
CREATE TABLE TB_BINDS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100), TYPE_ID INTEGER);
INSERT INTO TB_BINDS VALUES (1, 11, 'РеестрПоправок.ТаблицаБалансировкиПоправок.СвязьВерхнегоБазисаСНижнимБазисом', 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3115, 'ОписаниеСоединений', 'TB_BINDS',
  'Платформа.Компоненты.Соединения.ОписаниеСоединений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31151, 3115, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31152, 3115, 'Имя', 'NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31153, 3115, 'ИДВидаСвязи', 'TYPE_ID', 1, 2, 3, 0, 0);
CREATE TABLE TB_BIND_NAMES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100), TYPE_ID INTEGER);
INSERT INTO TB_BIND_NAMES VALUES (1, 1, 'Базис', 1);
INSERT INTO TB_BIND_NAMES VALUES (2, 2, 'ВерхнийБазис', 1);
INSERT INTO TB_BIND_NAMES VALUES (3, 3, 'МаппингКлючи', 1);
INSERT INTO TB_BIND_NAMES VALUES (4, 4, 'МаппингПараметры', 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3116, 'ОписаниеИменОбъектов', 'TB_BIND_NAMES',
  'Платформа.Компоненты.Соединения.ОписаниеИменОбъектов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31160, 3116, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31161, 3116, 'Имя', 'NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31162, 3116, 'ИДВидаСвязи', 'TYPE_ID', 1, 2, 3, 0, 1);
CREATE TABLE TB_BIND_PATHS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, OBJECT_NAME VARCHAR(100), OBJECT_PATH VARCHAR(255), HEADER_ID INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3117, 'ОписаниеНастроекПодчиненныхСоединений', 'TB_BIND_PATHS',
  'Платформа.Компоненты.Соединения.ОписаниеНастроекПодчиненныхСоединений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31170, 3117, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31171, 3117, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31172, 3117, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31173, 3117, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0, 1);
CREATE TABLE TB_BIND_CHILDREN (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, CHILD_ID INTEGER, PRIORITY INTEGER, PARENT_ID INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3118, 'ОписаниеПодчиненныхСоединений', 'TB_BIND_CHILDREN',
  'Платформа.Компоненты.Соединения.ОписаниеПодчиненныхСоединений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31180, 3118, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31181, 3118, 'ИДПодчиненнойСвязи', 'CHILD_ID', 1, 2, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31182, 3118, 'Приоритет', 'PRIORITY', 1, 2, 3, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31183, 3118, 'ИДГлавнойСвязи', 'PARENT_ID', 1, 2, 4, 0, 1);
CREATE TABLE TB_HANDLERS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, OBJECT_NAME VARCHAR(255), OBJECT_PATH VARCHAR(255),
  HEADER_ID INTEGER, EVENT_NAME VARCHAR(255), CONTROLLER_ID INTEGER, KIND INTEGER, DISABLED INTEGER, PRIORITY INTEGER, COND VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3119, 'ОписаниеПодключенийОбработчиков', 'TB_HANDLERS',
  'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31190, 3119, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31191, 3119, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31192, 3119, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31193, 3119, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31194, 3119, 'ИмяТочкиПодключения', 'EVENT_NAME', 3, 2, 5, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31195, 3119, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 6, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (31196, 3119, 'Тип', 'KIND', 1, 2, 7, 0, 0);
