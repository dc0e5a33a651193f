-- Declared user interfaces over the screens of screens_fixture.sql (applied first).
--   "Тест.Интерфейс" (ИД 101): the view "Тест.Экран"; an inner object "Заметка" (the constant
--     "текст"), the property setting "Заголовок" = "Главный", a handler of its
--     "ИзменениеСодержимого" and an initialisation pipeline of one step, both the controller
--     "Тест.Счетчик" (registered by the test); the inner object declares a handler of "Событие".
--   "Тест.ЧужоеПредставление" (102): the view "X", which nothing makes.
--   "Тест.БезПредставления" (103): no view.
--   "Тест.ПотерянноеПредставление" (108): the view ИД 77, which no view row has.
--   "Тест.СбойКонвейера" (104): the view "Тест.Экран" and a pipeline step "Тест.Сбой" that fails.
--   "Тест.ИнтерфейсПетля" (105) holds itself as an inner object; "Тест.ИнтерфейсВнешний" (106) holds
--     "Тест.ИнтерфейсВнутренний" (107), which holds "Тест.ИнтерфейсВнешний".
-- Remote workplaces: "Филиал".
create table UI_DEFS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), VIEW_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1300, 'ОписаниеИнтерфейсов', 'UI_DEFS', 'Платформа.Интерфейсы.ОписаниеИнтерфейсов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1301, 1300, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1302, 1300, 'Наименование', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1303, 1300, 'ИДПредставления', 'VIEW_ID', 1, 2, 3, 0);

create table UI_STRUCTURE (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(100),
  SOURCE_NAME varchar(100), RETRIEVAL varchar(255), PRIORITY integer, IS_INNER integer, HEADER_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1310, 'ОписаниеСтруктурыКомпонента', 'UI_STRUCTURE', 'Платформа.Компоненты.ОписаниеСтруктурыКомпонента');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1311, 1310, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1312, 1310, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1313, 1310, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1314, 1310, 'СтрокаПолучения', 'RETRIEVAL', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1315, 1310, 'Приоритет', 'PRIORITY', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1316, 1310, 'ВнутреннийОбъект', 'IS_INNER', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1317, 1310, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 7, 0);

create table UI_HANDLERS (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(255),
  OBJECT_PATH varchar(255), HEADER_ID integer, EVENT_NAME varchar(255), CONTROLLER_ID integer, KIND integer,
  DISABLED integer, PRIORITY integer, COND varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1320, 'ОписаниеПодключенийОбработчиков', 'UI_HANDLERS', 'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1321, 1320, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1322, 1320, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1323, 1320, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1324, 1320, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1325, 1320, 'ИмяТочкиПодключения', 'EVENT_NAME', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1326, 1320, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1327, 1320, 'Тип', 'KIND', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1328, 1320, 'Отключено', 'DISABLED', 1, 2, 8, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1329, 1320, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 9, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1330, 1320, 'Условие', 'COND', 3, 2, 10, 255);

create table UI_MAPPINGS (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), CONNECTION_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1370, 'ОписаниеПередачиПараметров', 'UI_MAPPINGS', 'Платформа.Компоненты.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1371, 1370, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1372, 1370, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1373, 1370, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1374, 1370, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1375, 1370, 'Направление', 'DIRECTION', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1376, 1370, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1377, 1370, 'ИДПодключения', 'CONNECTION_ID', 1, 2, 7, 0);

create table UI_STEP_PASSES (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), ACTION_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1380, 'ОписаниеПередачиПараметров', 'UI_STEP_PASSES', 'Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1381, 1380, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1382, 1380, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1383, 1380, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1384, 1380, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1385, 1380, 'Направление', 'DIRECTION', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1386, 1380, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1387, 1380, 'ИДДействия', 'ACTION_ID', 1, 2, 7, 0);

create table UI_SETTINGS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer,
  PROP_NAME varchar(100), PROP_VALUE varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1340, 'ОписаниеНастроекСвойств', 'UI_SETTINGS', 'Платформа.Компоненты.ОписаниеНастроекСвойств');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1341, 1340, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1342, 1340, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1343, 1340, 'ИмяСвойства', 'PROP_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1344, 1340, 'Значение', 'PROP_VALUE', 3, 2, 4, 255);

create table UI_ASPECTS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer, ASPECT_ID integer,
  DISABLED integer, PRIORITY integer, CONTEXT_TEXT varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1350, 'ОписаниеПодключенийАспектов', 'UI_ASPECTS', 'Платформа.Компоненты.ОписаниеПодключенийАспектов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1351, 1350, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1352, 1350, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1353, 1350, 'ИДАспекта', 'ASPECT_ID', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1354, 1350, 'Отключено', 'DISABLED', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1355, 1350, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1356, 1350, 'Контекст', 'CONTEXT_TEXT', 3, 2, 6, 255);

create table UI_URM (ID integer not null primary key, NAME varchar(255), URM_NAME varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1360, 'ОписаниеРабочихМестУРМ', 'UI_URM', 'Платформа.Интерфейсы.РабочиеМеста.ОписаниеРабочихМестУРМ');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1361, 1360, 'Наименование', 'NAME', 3, 2, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1362, 1360, 'ИмяРабочегоМестаУРМ', 'URM_NAME', 3, 1, 2, 255);

-- the data
insert into UI_DEFS values (1, 101, 'Тест.Интерфейс', 1);
insert into UI_DEFS values (2, 102, 'Тест.ЧужоеПредставление', 9);
insert into UI_DEFS values (3, 103, 'Тест.БезПредставления', null);
insert into UI_DEFS values (4, 104, 'Тест.СбойКонвейера', 1);
insert into UI_DEFS values (8, 108, 'Тест.ПотерянноеПредставление', 77);
insert into C_DEFS values (51, 51, 'Тест.Сбой', 0, 0);
insert into C_STEPS values (51, 51, 51, 'сбой', 0, null, 104);
insert into UI_STRUCTURE values (1, 301, 'Заметка', 'Константа', 'текст', 0, 0, 101);
insert into UI_SETTINGS values (1, 401, 101, 'Заголовок', 'Главный');
insert into C_DEFS values (50, 50, 'Тест.Счетчик', 0, 0);
insert into C_STEPS values (50, 50, 50, 'шаг', 0, null, 101);
insert into UI_HANDLERS values (1, 501, '', '', 101, 'ИзменениеСодержимого', 50, 0, 0, 0, null);
insert into UI_HANDLERS values (2, 502, '', '', 301, 'Событие', 50, 0, 0, 0, null);
insert into UI_DEFS values (5, 105, 'Тест.ИнтерфейсПетля', 1);
insert into UI_DEFS values (6, 106, 'Тест.ИнтерфейсВнешний', 1);
insert into UI_DEFS values (7, 107, 'Тест.ИнтерфейсВнутренний', 1);
insert into UI_STRUCTURE values (2, 302, 'Сам', 'Фабрика', 'Объект[Тест.ИнтерфейсПетля]', 0, 1, 105);
insert into UI_STRUCTURE values (3, 303, 'Внутренний', 'Фабрика', 'Объект[Тест.ИнтерфейсВнутренний]', 0, 1, 106);
insert into UI_STRUCTURE values (4, 304, 'Внешний', 'Фабрика', 'Объект[Тест.ИнтерфейсВнешний]', 0, 1, 107);
insert into UI_URM values (1, 'Филиал на Садовой', 'Филиал');
