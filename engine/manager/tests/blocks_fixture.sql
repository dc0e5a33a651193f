-- Block descriptors and what they bring (layers 6100 to 6107).
--   Descriptor 1 "Основной" with the settings layer "Тест.НастройкиБлока"; descriptor 2 "Второй",
--   depending on 1, and naming a settings layer without "Ключ".
--   Replacements of descriptor 1: A -> B -> C (the second keeps the old handlers), X -> Y
--   switched off, Z -> W with " 1" (active), the cycle Ц1 -> Ц2 -> Ц1, and D replaced twice.
--   Extensions: C (50, no system type; a satisfied condition and a property value), C (51, for
--   the remote workplace), A (52), C (53, for the budget system with a failing condition), C (54,
--   for the remote workplace with its own condition on "ТипСистемы").

create table BLK_DESCRIPTORS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), VER varchar(20),
  SETTINGS varchar(100));
insert into BLK_DESCRIPTORS values (1, 1, 'Основной', '1.0', 'Тест.НастройкиБлока');
insert into BLK_DESCRIPTORS values (2, 2, 'Второй', '2.0', 'Платформа.Тест.Виды');
insert into Layers (ID, Name, TableName, Alias) values (6100, 'Дескрипторы', 'BLK_DESCRIPTORS', 'Платформа.ДескрипторыБлоков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61001, 6100, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61002, 6100, 'Имя', 'NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61003, 6100, 'Версия', 'VER', 3, 2, 3, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61004, 6100, 'СлойНастроек', 'SETTINGS', 3, 2, 4, 100);

create table BLK_REPL (ID integer not null primary key, ITEM_ID integer, HEADER integer, OLD_NAME varchar(100),
  NEW_NAME varchar(100), KEEP_OLD integer, OFF_FLAG varchar(5));
insert into BLK_REPL values (1, 1, 1, 'A', 'B', 0, null);
insert into BLK_REPL values (2, 2, 1, 'B', 'C', 1, '0');
insert into BLK_REPL values (3, 3, 1, 'X', 'Y', 0, '1');
insert into BLK_REPL values (4, 4, 1, 'Z', 'W', 0, ' 1');
insert into BLK_REPL values (5, 5, 1, 'Ц1', 'Ц2', 0, null);
insert into BLK_REPL values (6, 6, 1, 'Ц2', 'Ц1', 0, null);
insert into BLK_REPL values (7, 7, 1, 'D', 'E1', 0, null);
insert into BLK_REPL values (8, 8, 1, 'D', 'E2', 0, null);
insert into Layers (ID, Name, TableName, Alias) values (6101, 'Замены', 'BLK_REPL', 'Платформа.ДескрипторыБлоков.ЗаменыКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61011, 6101, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61012, 6101, 'ИДЗаголовка', 'HEADER', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61013, 6101, 'ИмяЗамещаемого', 'OLD_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61014, 6101, 'ИмяЗамещающего', 'NEW_NAME', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61015, 6101, 'ИспользоватьСтарыеОбработчики', 'KEEP_OLD', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61016, 6101, 'Отключить', 'OFF_FLAG', 3, 2, 6, 5);

create table BLK_EXT (ID integer not null primary key, ITEM_ID integer, HEADER integer, OFF_FLAG varchar(5),
  COMPONENT varchar(100), SYS_TYPE integer);
insert into BLK_EXT values (1, 50, 1, null, 'C', null);
insert into BLK_EXT values (2, 51, 1, null, 'C', 2);
insert into BLK_EXT values (3, 52, 1, null, 'A', null);
insert into BLK_EXT values (4, 53, 1, null, 'C', 1);
insert into BLK_EXT values (5, 54, 1, null, 'C', 2);
insert into Layers (ID, Name, TableName, Alias) values (6102, 'Расширения', 'BLK_EXT', 'Платформа.ДескрипторыБлоков.РасширенияКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61021, 6102, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61022, 6102, 'ИДЗаголовка', 'HEADER', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61023, 6102, 'Отключить', 'OFF_FLAG', 3, 2, 3, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61024, 6102, 'ИмяКомпонента', 'COMPONENT', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61025, 6102, 'ТипСистемы', 'SYS_TYPE', 1, 2, 5, 0);

create table BLK_PROPS (ID integer not null primary key, ITEM_ID integer, HEADER integer, PNAME varchar(100), PVALUE varchar(100));
insert into BLK_PROPS values (1, 1, 50, 'Платформа.Тест', 'ДА');
insert into BLK_PROPS values (2, 2, 50, 'Подпись', 'значение');
insert into BLK_PROPS values (3, 3, 53, 'Платформа.Тест', 'нет');
insert into BLK_PROPS values (4, 4, 54, 'ТипСистемы', 'УРМ');
insert into Layers (ID, Name, TableName, Alias) values (6103, 'Свойства', 'BLK_PROPS', 'Платформа.Компоненты.ОписаниеНастроекСвойств');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61031, 6103, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61032, 6103, 'ИДЗаголовка', 'HEADER', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61033, 6103, 'ИмяСвойства', 'PNAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61034, 6103, 'Значение', 'PVALUE', 3, 2, 4, 100);

create table BLK_STRUCT (ID integer not null primary key, ITEM_ID integer, CODE integer, BNAME varchar(100), NS varchar(100),
  DESCR varchar(100), DESCRIPTOR integer);
insert into BLK_STRUCT values (1, 1, 10, 'Блок', 'Пространство', 'Описание', 1);
insert into BLK_STRUCT values (2, 2, 11, 'Сирота', 'Пространство', '', 99);
insert into Layers (ID, Name, TableName, Alias) values (6104, 'Структура', 'BLK_STRUCT', 'Платформа.СтруктураСистемы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61041, 6104, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61042, 6104, 'КодБлока', 'CODE', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61043, 6104, 'НаименованиеБлока', 'BNAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61044, 6104, 'ПространствоИмен', 'NS', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61045, 6104, 'Описание', 'DESCR', 3, 2, 5, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61046, 6104, 'ИДДескриптора', 'DESCRIPTOR', 1, 2, 6, 0);

create table BLK_DEPS (ID integer not null primary key, ITEM_ID integer, HEADER integer, MAIN integer, V1 varchar(20), V2 varchar(20));
insert into BLK_DEPS values (1, 1, 2, 1, '1.0', '2.0');
insert into BLK_DEPS values (2, 2, 2, 99, '', '');
insert into Layers (ID, Name, TableName, Alias) values (6105, 'Зависимости', 'BLK_DEPS', 'Платформа.ДескрипторыБлоков.Зависимости');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61051, 6105, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61052, 6105, 'ИДЗаголовка', 'HEADER', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61053, 6105, 'ИДГлавного', 'MAIN', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61054, 6105, 'ВерсияГлавногоНачальная', 'V1', 3, 2, 4, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61055, 6105, 'ВерсияГлавногоКонечная', 'V2', 3, 2, 5, 20);

create table BLK_SETTINGS (ID integer not null primary key, CTX varchar(100), K varchar(100), V varchar(100));
insert into BLK_SETTINGS values (1, '', 'a', '1');
insert into BLK_SETTINGS values (2, 'X', 'a', '2');
insert into Layers (ID, Name, TableName, Alias) values (6106, 'Настройки', 'BLK_SETTINGS', 'Тест.НастройкиБлока');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61061, 6106, 'Контекст', 'CTX', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61062, 6106, 'Ключ', 'K', 3, 1, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61063, 6106, 'Значение', 'V', 3, 2, 3, 100);

create table BLK_ASPECTS (ID integer not null primary key, ITEM_ID integer, HEADER integer, ASPECT_ID integer,
  DISABLED integer, PRIORITY integer, CONTEXT_TEXT varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (6107, 'Аспекты', 'BLK_ASPECTS', 'Платформа.Компоненты.ОписаниеПодключенийАспектов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61071, 6107, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61072, 6107, 'ИДЗаголовка', 'HEADER', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61073, 6107, 'ИДАспекта', 'ASPECT_ID', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61074, 6107, 'Отключено', 'DISABLED', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61075, 6107, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (61076, 6107, 'Контекст', 'CONTEXT_TEXT', 3, 2, 6, 255);
