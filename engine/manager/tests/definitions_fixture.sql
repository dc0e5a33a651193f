-- The register and handbook definition layers (metadata layers of their own tables; "ИД" is a
-- column of its own beside the system's "ID").
--   Register 1 "Рег.Платежи": states coded 3, 1, 2; dimensions "Получатель" (two fields, an
--   index field) and "Период" (sharing a field); import schemes for "Бюджет.Платежи", a generic
--   one and one for another layer.
--   Register 2 "Рег.Пустой": a dimension without fields; two generic import schemes.
--   Import scheme 10 has two states and rows numbered 5 (X), 2 (Y) and 7 (X).

create table REG_REGISTERS (ID integer not null primary key, ITEM_ID integer, ALIAS varchar(100), STORAGE varchar(100), SUMS varchar(100));
insert into REG_REGISTERS values (1, 1, 'Рег.Платежи', 'Бюджет.ПлатежиХранение', 'Сумма,Количество');
insert into REG_REGISTERS values (2, 2, 'Рег.Пустой', null, null);
insert into Layers (ID, Name, TableName, Alias) values (1001, 'Регистры', 'REG_REGISTERS', 'Платформа.Слои.Регистры.Регистры');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10011, 1001, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10012, 1001, 'Алиас', 'ALIAS', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10013, 1001, 'СлойХранения', 'STORAGE', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10014, 1001, 'ПоляСумм', 'SUMS', 3, 2, 4, 100);

create table REG_STATES (ID integer not null primary key, ITEM_ID integer, REG integer, CODE integer, NAME varchar(100));
insert into REG_STATES values (1, 1, 1, 3, 'Исполнен');
insert into REG_STATES values (2, 2, 1, 1, 'Черновик');
insert into REG_STATES values (3, 3, 1, 2, 'Отправлен');
insert into Layers (ID, Name, TableName, Alias) values (1002, 'Состояния', 'REG_STATES', 'Платформа.Слои.Регистры.Состояния');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10021, 1002, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10022, 1002, 'Регистр', 'REG', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10023, 1002, 'Код', 'CODE', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10024, 1002, 'Название', 'NAME', 3, 2, 4, 100);

create table REG_DIMENSIONS (ID integer not null primary key, ITEM_ID integer, REG integer, NAME varchar(100), INDEX_FIELD varchar(100), FIELDS varchar(200), IS_DEFAULT integer);
insert into REG_DIMENSIONS values (1, 1, 1, 'Получатель', 'ИндексПолучателя', 'ИНН,КПП', 1);
insert into REG_DIMENSIONS values (2, 2, 1, 'Период', null, 'Год,ИНН', null);
insert into REG_DIMENSIONS values (3, 3, 2, 'Пустое', null, null, 0);
insert into Layers (ID, Name, TableName, Alias) values (1003, 'Измерения', 'REG_DIMENSIONS', 'Платформа.Слои.Регистры.Измерения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10031, 1003, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10032, 1003, 'Регистр', 'REG', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10033, 1003, 'Имя', 'NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10034, 1003, 'ПолеИндекса', 'INDEX_FIELD', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10035, 1003, 'Поля', 'FIELDS', 3, 2, 5, 200);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10036, 1003, 'ПоУмолчанию', 'IS_DEFAULT', 1, 2, 6);

create table REG_IMPORT (ID integer not null primary key, ITEM_ID integer, REG integer, LAYER_ALIAS varchar(100), MAPPING varchar(200));
insert into REG_IMPORT values (1, 10, 1, 'Бюджет.Платежи', 'A=B');
insert into REG_IMPORT values (2, 11, 1, null, 'C=D');
insert into REG_IMPORT values (3, 12, 1, 'Бюджет.Другой', 'E=F');
insert into REG_IMPORT values (4, 20, 2, null, 'G=H');
insert into REG_IMPORT values (5, 21, 2, null, 'I=J');
insert into Layers (ID, Name, TableName, Alias) values (1004, 'Схемы импорта', 'REG_IMPORT', 'Платформа.Слои.Регистры.СхемыИмпорта');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10041, 1004, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10042, 1004, 'Регистр', 'REG', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10043, 1004, 'АлиасСлоя', 'LAYER_ALIAS', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10044, 1004, 'Маппинг', 'MAPPING', 3, 2, 4, 200);

create table REG_IMPORT_STATES (ID integer not null primary key, ITEM_ID integer, SCHEME integer, NAME varchar(100), STATE_CODE integer);
insert into REG_IMPORT_STATES values (1, 1, 10, 'Новый', 1);
insert into REG_IMPORT_STATES values (2, 2, 10, 'Готов', 3);
insert into REG_IMPORT_STATES values (3, 3, 11, 'Чужой', 2);
insert into Layers (ID, Name, TableName, Alias) values (1005, 'Состояния схем', 'REG_IMPORT_STATES', 'Платформа.Слои.Регистры.СхемыИмпортаСостояния');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10051, 1005, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10052, 1005, 'СхемаИмпорта', 'SCHEME', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10053, 1005, 'Имя', 'NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10054, 1005, 'СостояниеРегКод', 'STATE_CODE', 1, 2, 4);

create table REG_IMPORT_GROUPS (ID integer not null primary key, ITEM_ID integer, SCHEME integer, DETAIL varchar(100), NUM integer, MAPPING varchar(100), KEYS_TEXT varchar(100), FILTER_TEXT varchar(100));
insert into REG_IMPORT_GROUPS values (1, 1, 10, 'X', 5, 'm5', 'k5', 'f5');
insert into REG_IMPORT_GROUPS values (2, 2, 10, 'Y', 2, 'm2', 'k2', 'f2');
insert into REG_IMPORT_GROUPS values (3, 3, 10, 'x', 7, 'm7', 'k7', 'f7');
insert into Layers (ID, Name, TableName, Alias) values (1006, 'Группы схем', 'REG_IMPORT_GROUPS', 'Платформа.Слои.Регистры.СхемыИмпортаГр');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10061, 1006, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10062, 1006, 'СхемаИмпорта', 'SCHEME', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10063, 1006, 'Деталь', 'DETAIL', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10064, 1006, 'Номер', 'NUM', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10065, 1006, 'Маппинг', 'MAPPING', 3, 2, 5, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10066, 1006, 'Ключи', 'KEYS_TEXT', 3, 2, 6, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10067, 1006, 'Фильтр', 'FILTER_TEXT', 3, 2, 7, 100);

-- The layers handbook (keyed by the system's "ID") and the handler connections of its rows.
create table LAYER_HANDBOOK (ID integer not null primary key, NAME varchar(100), LAYER_ALIAS varchar(100));
insert into LAYER_HANDBOOK values (1, 'Платежи', 'Бюджет.Платежи');
insert into Layers (ID, Name, TableName, Alias) values (1007, 'Описания слоев', 'LAYER_HANDBOOK', 'Платформа.Слои.ОписанияСлоев');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10071, 1007, 'Наименование', 'NAME', 3, 1, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10072, 1007, 'АлиасСлоя', 'LAYER_ALIAS', 3, 2, 2, 100);

create table HANDLER_CONNECTIONS (ID integer not null primary key, ITEM_ID integer, HEADER integer, EVENT_NAME varchar(100),
  OBJECT_NAME varchar(100), OBJECT_PATH varchar(100), POINT_NAME varchar(100), CONTROLLER_ID integer, KIND integer);
insert into HANDLER_CONNECTIONS (ID, ITEM_ID, HEADER, EVENT_NAME) values (1, 1, 1, 'ПослеОткрытияДанныхСлоя');
insert into HANDLER_CONNECTIONS (ID, ITEM_ID, HEADER, EVENT_NAME) values (2, 2, 1, 'ДоПринятияИзменений');
insert into HANDLER_CONNECTIONS (ID, ITEM_ID, HEADER, EVENT_NAME) values (3, 3, 2, 'Чужое');
insert into Layers (ID, Name, TableName, Alias) values (1008, 'Подключения', 'HANDLER_CONNECTIONS', 'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10081, 1008, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10082, 1008, 'ИДЗаголовка', 'HEADER', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10083, 1008, 'Событие', 'EVENT_NAME', 3, 2, 3, 100);
-- The columns every handler-connection row is read with.
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10084, 1008, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10085, 1008, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 5, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10086, 1008, 'ИмяТочкиПодключения', 'POINT_NAME', 3, 2, 6, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10087, 1008, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10088, 1008, 'Тип', 'KIND', 1, 2, 8);
