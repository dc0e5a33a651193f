-- Declared user interfaces over the screens of screens_fixture.sql (applied first).
--   "Тест.Интерфейс" (ИД 101): the view "Тест.Экран"; an inner object "Заметка" (the constant
--     "текст"), the property setting "Заголовок" = "Главный", a handler of its
--     "ИзменениеСодержимого" and an initialisation pipeline of one step, both the controller
--     "Тест.Счетчик" (registered by the test); the inner object declares a handler of "Событие".
--   "Тест.ЧужоеПредставление" (102): the view "X", which nothing makes.
--   "Тест.БезПредставления" (103): no view.
--   "Тест.СбойКонвейера" (104): the view "Тест.Экран" and a pipeline step "Тест.Сбой" that fails.
-- Remote workplaces: "Филиал".
create table UI_DEFS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255), VIEW_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1200, 'ОписаниеИнтерфейсов', 'UI_DEFS', 'Платформа.Интерфейсы.ОписаниеИнтерфейсов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1201, 1200, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1202, 1200, 'Наименование', 'NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1203, 1200, 'ИДПредставления', 'VIEW_ID', 1, 2, 3, 0);

create table UI_STRUCTURE (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(100),
  SOURCE_NAME varchar(100), RETRIEVAL varchar(255), PRIORITY integer, IS_INNER integer, HEADER_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1210, 'ОписаниеСтруктурыКомпонента', 'UI_STRUCTURE', 'Платформа.Компоненты.ОписаниеСтруктурыКомпонента');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1211, 1210, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1212, 1210, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1213, 1210, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1214, 1210, 'СтрокаПолучения', 'RETRIEVAL', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1215, 1210, 'Приоритет', 'PRIORITY', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1216, 1210, 'ВнутреннийОбъект', 'IS_INNER', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1217, 1210, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 7, 0);

create table UI_HANDLERS (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(255),
  OBJECT_PATH varchar(255), HEADER_ID integer, EVENT_NAME varchar(255), CONTROLLER_ID integer, KIND integer,
  DISABLED integer, PRIORITY integer, COND varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1220, 'ОписаниеПодключенийОбработчиков', 'UI_HANDLERS', 'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1221, 1220, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1222, 1220, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1223, 1220, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1224, 1220, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1225, 1220, 'ИмяТочкиПодключения', 'EVENT_NAME', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1226, 1220, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1227, 1220, 'Тип', 'KIND', 1, 2, 7, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1228, 1220, 'Отключено', 'DISABLED', 1, 2, 8, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1229, 1220, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 9, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1230, 1220, 'Условие', 'COND', 3, 2, 10, 255);

create table UI_MAPPINGS (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), CONNECTION_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1270, 'ОписаниеПередачиПараметров', 'UI_MAPPINGS', 'Платформа.Компоненты.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1271, 1270, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1272, 1270, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1273, 1270, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1274, 1270, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1275, 1270, 'Направление', 'DIRECTION', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1276, 1270, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1277, 1270, 'ИДПодключения', 'CONNECTION_ID', 1, 2, 7, 0);

create table UI_STEP_PASSES (ID integer not null primary key, ITEM_ID integer, PARAM_ID integer,
  SOURCE_NAME varchar(100), SOURCE_STRING varchar(255), DIRECTION integer, CONVERTER varchar(255), ACTION_ID integer);
insert into Layers (ID, Name, TableName, Alias) values (1280, 'ОписаниеПередачиПараметров', 'UI_STEP_PASSES', 'Платформа.Контроллеры.Конвейеры.ОписаниеПередачиПараметров');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1281, 1280, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1282, 1280, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1283, 1280, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1284, 1280, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1285, 1280, 'Направление', 'DIRECTION', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1286, 1280, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1287, 1280, 'ИДДействия', 'ACTION_ID', 1, 2, 7, 0);

create table UI_SETTINGS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer,
  PROP_NAME varchar(100), PROP_VALUE varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1240, 'ОписаниеНастроекСвойств', 'UI_SETTINGS', 'Платформа.Компоненты.ОписаниеНастроекСвойств');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1241, 1240, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1242, 1240, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1243, 1240, 'ИмяСвойства', 'PROP_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1244, 1240, 'Значение', 'PROP_VALUE', 3, 2, 4, 255);

create table UI_ASPECTS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer, ASPECT_ID integer,
  DISABLED integer, PRIORITY integer, CONTEXT_TEXT varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1250, 'ОписаниеПодключенийАспектов', 'UI_ASPECTS', 'Платформа.Компоненты.ОписаниеПодключенийАспектов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1251, 1250, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1252, 1250, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1253, 1250, 'ИДАспекта', 'ASPECT_ID', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1254, 1250, 'Отключено', 'DISABLED', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1255, 1250, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1256, 1250, 'Контекст', 'CONTEXT_TEXT', 3, 2, 6, 255);

create table UI_URM (ID integer not null primary key, NAME varchar(255), URM_NAME varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (1260, 'ОписаниеРабочихМестУРМ', 'UI_URM', 'Платформа.Интерфейсы.РабочиеМеста.ОписаниеРабочихМестУРМ');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1261, 1260, 'Наименование', 'NAME', 3, 2, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (1262, 1260, 'ИмяРабочегоМестаУРМ', 'URM_NAME', 3, 1, 2, 255);

-- the data
insert into UI_DEFS values (1, 101, 'Тест.Интерфейс', 1);
insert into UI_DEFS values (2, 102, 'Тест.ЧужоеПредставление', 9);
insert into UI_DEFS values (3, 103, 'Тест.БезПредставления', null);
insert into UI_DEFS values (4, 104, 'Тест.СбойКонвейера', 1);
insert into C_DEFS values (51, 51, 'Тест.Сбой', 0, 0);
insert into C_STEPS values (51, 51, 51, 'сбой', 0, null, 104);
insert into UI_STRUCTURE values (1, 301, 'Заметка', 'Константа', 'текст', 0, 0, 101);
insert into UI_SETTINGS values (1, 401, 101, 'Заголовок', 'Главный');
insert into C_DEFS values (50, 50, 'Тест.Счетчик', 0, 0);
insert into C_STEPS values (50, 50, 50, 'шаг', 0, null, 101);
insert into UI_HANDLERS values (1, 501, '', '', 101, 'ИзменениеСодержимого', 50, 0, 0, 0, null);
insert into UI_HANDLERS values (2, 502, '', '', 301, 'Событие', 50, 0, 0, 0, null);
insert into UI_URM values (1, 'Филиал на Садовой', 'Филиал');
