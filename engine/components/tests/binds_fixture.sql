-- Object binds and aspects, appended to controllers_fixture.sql.
-- Kinds: "ДокументСлой" (slots Слой, Документ) and "Деталь" (slot Деталь).
-- "Тест.Связь" (ДокументСлой) has two children: "Тест.Второй" (priority 5, its Деталь read from
-- Документ) and "Тест.Деталь" (priority 1, its Деталь read from Слой.Детали); it counts the
-- event "Изменение" of its Слой and its own event "Своё". "Тест.Цикл" is its own child.
-- "Тест.Аспект" (Деталь) is the aspect of the composition row "Таблица" (ИД 1): once enabled
-- (priority 5), once disabled, once under the context Режим=1;Год=2020 (priority 1); its
-- "Тест.Деталь" child reads Деталь from Деталь. The aspect row 34 names a bind that does not
-- exist. Both enabled aspect rows count the event "Событие" of their bind; row 31 sets the
-- bind's Деталь from the owner's and counts its event "Изменение". "Тест.Деталь" counts the event "Изменение" of the object at the path "Объект".
create table BIND_TYPES (ID integer not null primary key, ITEM_ID integer, NAME varchar(100));
insert into BIND_TYPES values (1, 1, 'ДокументСлой');
insert into BIND_TYPES values (2, 2, 'Деталь');
insert into Layers (ID, Name, TableName, Alias) values (700, 'ОписаниеВидовСоединений', 'BIND_TYPES',
  'Платформа.Компоненты.Соединения.ОписаниеВидовСоединений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7001, 700, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7002, 700, 'Имя', 'NAME', 3, 2, 2, 100, 1);

create table BINDS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), TYPE_ID integer);
insert into BINDS values (1, 11, 'Тест.Связь', 1);
insert into BINDS values (2, 12, 'Тест.Деталь', 2);
insert into BINDS values (3, 13, 'Тест.Аспект', 2);
insert into BINDS values (4, 14, 'Тест.Цикл', 1);
insert into BINDS values (5, 15, 'Тест.Второй', 2);
insert into BINDS values (6, 16, 'Тест.БезВида', 99);
insert into Layers (ID, Name, TableName, Alias) values (710, 'ОписаниеСоединений', 'BINDS',
  'Платформа.Компоненты.Соединения.ОписаниеСоединений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7101, 710, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7102, 710, 'Имя', 'NAME', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7103, 710, 'ИДВидаСвязи', 'TYPE_ID', 1, 2, 3, 0, 0);

create table BIND_OBJECT_NAMES (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), TYPE_ID integer);
insert into BIND_OBJECT_NAMES values (1, 1, 'Слой', 1);
insert into BIND_OBJECT_NAMES values (2, 2, 'Документ', 1);
insert into BIND_OBJECT_NAMES values (3, 3, 'Деталь', 2);
insert into Layers (ID, Name, TableName, Alias) values (720, 'ОписаниеИменОбъектов', 'BIND_OBJECT_NAMES',
  'Платформа.Компоненты.Соединения.ОписаниеИменОбъектов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7201, 720, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7202, 720, 'Имя', 'NAME', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7203, 720, 'ИДВидаСвязи', 'TYPE_ID', 1, 2, 3, 0, 1);

create table CHILD_PATHS (ID integer not null primary key, ITEM_ID integer, OBJECT_NAME varchar(100), OBJECT_PATH varchar(255), HEADER_ID integer);
insert into CHILD_PATHS values (1, 1, 'Деталь', 'Слой.Детали', 1);
insert into CHILD_PATHS values (2, 2, 'Деталь', 'Документ', 2);
insert into CHILD_PATHS values (3, 3, 'Деталь', 'Деталь', 4);
insert into Layers (ID, Name, TableName, Alias) values (730, 'ОписаниеНастроекПодчиненныхСоединений', 'CHILD_PATHS',
  'Платформа.Компоненты.Соединения.ОписаниеНастроекПодчиненныхСоединений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7301, 730, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7302, 730, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7303, 730, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7304, 730, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0, 1);

create table CHILD_BINDS (ID integer not null primary key, ITEM_ID integer, CHILD_ID integer, PRIORITY integer, PARENT_ID integer);
insert into CHILD_BINDS values (1, 1, 12, 1, 11);
insert into CHILD_BINDS values (2, 2, 15, 5, 11);
insert into CHILD_BINDS values (3, 3, 14, 1, 14);
insert into CHILD_BINDS values (4, 4, 12, 1, 13);
insert into Layers (ID, Name, TableName, Alias) values (740, 'ОписаниеПодчиненныхСоединений', 'CHILD_BINDS',
  'Платформа.Компоненты.Соединения.ОписаниеПодчиненныхСоединений');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7401, 740, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7402, 740, 'ИДПодчиненнойСвязи', 'CHILD_ID', 1, 2, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7403, 740, 'Приоритет', 'PRIORITY', 1, 2, 3, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7404, 740, 'ИДГлавнойСвязи', 'PARENT_ID', 1, 2, 4, 0, 1);

create table ASPECTS (ID integer not null primary key, ITEM_ID integer, HEADER_ID integer, ASPECT_ID integer, DISABLED integer, PRIORITY integer, CONTEXT_TEXT varchar(255));
insert into ASPECTS values (1, 31, 1, 13, 0, 5, null);
insert into ASPECTS values (2, 32, 1, 13, 1, 9, null);
insert into ASPECTS values (3, 33, 1, 13, 0, 1, 'Режим=1;Год=2020');
insert into ASPECTS values (4, 34, 2, 99, 0, 0, null);
insert into Layers (ID, Name, TableName, Alias) values (750, 'ОписаниеПодключенийАспектов', 'ASPECTS',
  'Платформа.Компоненты.ОписаниеПодключенийАспектов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7501, 750, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7502, 750, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7503, 750, 'ИДАспекта', 'ASPECT_ID', 1, 2, 3, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7504, 750, 'Отключено', 'DISABLED', 1, 2, 4, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7505, 750, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 5, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (7506, 750, 'Контекст', 'CONTEXT_TEXT', 3, 2, 6, 255, 0);

insert into CONTROLLER_DEFS values (20, 20, 'Тест.Счётчик', 0, 0);
insert into HANDLER_CONNECTIONS values (20, 20, null, 'Слой', 11, 'Изменение', 20, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (21, 21, null, '', 11, 'Своё', 20, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (23, 23, null, 'Объект', 12, 'Изменение', 20, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (22, 22, null, '', 31, 'Событие', 20, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (25, 25, null, 'Деталь', 31, 'Изменение', 20, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (24, 24, null, '', 33, 'Событие', 20, 0, 0, 0, null);
insert into PROPERTY_SETTINGS values (10, 10, 31, 'Деталь', '>Контейнер:Деталь');
