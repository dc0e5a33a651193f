-- A register over expense movements, posted from request documents.
--   Storage "Рег.РасходыХранение" (REG_MOVES): dimensions "Код" (КБК, index ИндексКБК, grouped by
--   default) and "Год" (Год, not by default); sum "Сумма". Register states 1 "Учтено",
--   2 "Утверждено".
--   Documents "Док.Заявки" (DOC_REQUESTS, own table): document states 1 "Черновик" (unmapped),
--   2 "Принят" (register state 1), 3 "Утверждён" (register state 2); one operation on the
--   document row itself keyed by every dimension.
--   Hostile registers: "Рег.Сам" stores into itself, "Рег.БезПолей" has a dimension without fields.
CREATE TABLE REG_MOVES (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, REG_DATE INTEGER, DocStateRef INTEGER,
  BudgetRef INTEGER, CODE VARCHAR(20), YEAR_NO INTEGER, CODE_IDX INTEGER, AMOUNT DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3001, 'Движения расходов', 'REG_MOVES', 'Рег.РасходыХранение');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30011, 3001, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30012, 3001, 'REG_DATE', 'REG_DATE', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30013, 3001, 'DocStateRef', 'DocStateRef', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30014, 3001, 'BudgetRef', 'BudgetRef', 1, 1, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30015, 3001, 'КБК', 'CODE', 3, 1, 20, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30016, 3001, 'Год', 'YEAR_NO', 1, 1, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30017, 3001, 'ИндексКБК', 'CODE_IDX', 1, 1, 0, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30018, 3001, 'Сумма', 'AMOUNT', 2, 2, 0, 8);

CREATE TABLE DOC_REQUESTS (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, DocStateRef INTEGER, BudgetRef INTEGER,
  CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION, DOC_NO INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
CREATE INDEX IX_DOC_REQUESTS_DOC ON DOC_REQUESTS (DOC_NO);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3002, 'Заявки', 'DOC_REQUESTS', 'Док.Заявки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30021, 3002, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30022, 3002, 'DocStateRef', 'DocStateRef', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30023, 3002, 'BudgetRef', 'BudgetRef', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30024, 3002, 'КБК', 'CODE', 3, 1, 20, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30025, 3002, 'Год', 'YEAR_NO', 1, 1, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30026, 3002, 'Сумма', 'AMOUNT', 2, 2, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30027, 3002, 'Документ', 'DOC_NO', 1, 1, 0, 7);

-- Documents whose lines are the requests above ("Документ" = the document's ID): the detail
-- "Строки" posts with the document's state.
CREATE TABLE DOC_HEADERS (ID INTEGER NOT NULL PRIMARY KEY, LayerRef INTEGER, DocStateRef INTEGER, BudgetRef INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3005, 'Документы', 'DOC_HEADERS', 'Док.Документы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30051, 3005, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (30052, 3005, 'DocStateRef', 'DocStateRef', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (30053, 3005, 'Строки', 'Строки', 14, 4, 3, 'Док.Заявки', 'Документ=ID', 2);

CREATE TABLE DOC_STATES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(100));
INSERT INTO DOC_STATES VALUES (1, 1, 'Черновик');
INSERT INTO DOC_STATES VALUES (2, 2, 'Принят');
INSERT INTO DOC_STATES VALUES (3, 3, 'Утверждён');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3003, 'Состояния документов', 'DOC_STATES', 'Платформа.Состояния.СостоянияДокументов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (30031, 3003, 'ИД', 'ITEM_ID', 1, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (30032, 3003, 'Название', 'NAME', 3, 2, 2, 100);

CREATE TABLE ENUM_DESCRIPTIONS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100));
INSERT INTO ENUM_DESCRIPTIONS VALUES (1, 'Виды');
INSERT INTO ENUM_DESCRIPTIONS VALUES (2, 'Уровни');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3004, 'Описания перечислений', 'ENUM_DESCRIPTIONS', 'Платформа.Слои.ОписанияПеречислений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (30041, 3004, 'Имя', 'NAME', 3, 1, 1, 100);

-- The register metadata layers.

create table REG_REGISTERS (ID integer not null primary key, ITEM_ID integer, ALIAS varchar(100), STORAGE varchar(100), SUMS varchar(100));
insert into Layers (ID, Name, TableName, Alias) values (1001, 'Регистры', 'REG_REGISTERS', 'Платформа.Слои.Регистры.Регистры');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10011, 1001, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10012, 1001, 'Алиас', 'ALIAS', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10013, 1001, 'СлойХранения', 'STORAGE', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10014, 1001, 'ПоляСумм', 'SUMS', 3, 2, 4, 100);

create table REG_STATES (ID integer not null primary key, ITEM_ID integer, REG integer, CODE integer, NAME varchar(100));
insert into Layers (ID, Name, TableName, Alias) values (1002, 'Состояния', 'REG_STATES', 'Платформа.Слои.Регистры.Состояния');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10021, 1002, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10022, 1002, 'Регистр', 'REG', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10023, 1002, 'Код', 'CODE', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10024, 1002, 'Название', 'NAME', 3, 2, 4, 100);

create table REG_DIMENSIONS (ID integer not null primary key, ITEM_ID integer, REG integer, NAME varchar(100), INDEX_FIELD varchar(100), FIELDS varchar(200), IS_DEFAULT integer);
insert into Layers (ID, Name, TableName, Alias) values (1003, 'Измерения', 'REG_DIMENSIONS', 'Платформа.Слои.Регистры.Измерения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10031, 1003, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10032, 1003, 'Регистр', 'REG', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10033, 1003, 'Имя', 'NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10034, 1003, 'ПолеИндекса', 'INDEX_FIELD', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10035, 1003, 'Поля', 'FIELDS', 3, 2, 5, 200);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10036, 1003, 'ПоУмолчанию', 'IS_DEFAULT', 1, 2, 6);

create table REG_IMPORT (ID integer not null primary key, ITEM_ID integer, REG integer, LAYER_ALIAS varchar(100), MAPPING varchar(200));
insert into Layers (ID, Name, TableName, Alias) values (1004, 'Схемы импорта', 'REG_IMPORT', 'Платформа.Слои.Регистры.СхемыИмпорта');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10041, 1004, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10042, 1004, 'Регистр', 'REG', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10043, 1004, 'АлиасСлоя', 'LAYER_ALIAS', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10044, 1004, 'Маппинг', 'MAPPING', 3, 2, 4, 200);

create table REG_IMPORT_STATES (ID integer not null primary key, ITEM_ID integer, SCHEME integer, NAME varchar(100), STATE_CODE integer);
insert into Layers (ID, Name, TableName, Alias) values (1005, 'Состояния схем', 'REG_IMPORT_STATES', 'Платформа.Слои.Регистры.СхемыИмпортаСостояния');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10051, 1005, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10052, 1005, 'СхемаИмпорта', 'SCHEME', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10053, 1005, 'Имя', 'NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10054, 1005, 'СостояниеРегКод', 'STATE_CODE', 1, 2, 4);

create table REG_IMPORT_GROUPS (ID integer not null primary key, ITEM_ID integer, SCHEME integer, DETAIL varchar(100), NUM integer, MAPPING varchar(100), KEYS_TEXT varchar(100), FILTER_TEXT varchar(100));
insert into Layers (ID, Name, TableName, Alias) values (1006, 'Группы схем', 'REG_IMPORT_GROUPS', 'Платформа.Слои.Регистры.СхемыИмпортаГр');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10061, 1006, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10062, 1006, 'СхемаИмпорта', 'SCHEME', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10063, 1006, 'Деталь', 'DETAIL', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10064, 1006, 'Номер', 'NUM', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10065, 1006, 'Маппинг', 'MAPPING', 3, 2, 5, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10066, 1006, 'Ключи', 'KEYS_TEXT', 3, 2, 6, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10067, 1006, 'Фильтр', 'FILTER_TEXT', 3, 2, 7, 100);


create table HANDLER_CONNECTIONS (ID integer not null primary key, ITEM_ID integer, HEADER integer, EVENT_NAME varchar(100),
  OBJECT_NAME varchar(100), OBJECT_PATH varchar(100), POINT_NAME varchar(100), CONTROLLER_ID integer, KIND integer);
insert into Layers (ID, Name, TableName, Alias) values (1008, 'Подключения', 'HANDLER_CONNECTIONS', 'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10081, 1008, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10082, 1008, 'ИДЗаголовка', 'HEADER', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10083, 1008, 'Событие', 'EVENT_NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10084, 1008, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10085, 1008, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 5, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (10086, 1008, 'ИмяТочкиПодключения', 'POINT_NAME', 3, 2, 6, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10087, 1008, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (10088, 1008, 'Тип', 'KIND', 1, 2, 8);
insert into REG_REGISTERS values (1, 1, 'Рег.Расходы', 'Рег.РасходыХранение', 'Сумма');
insert into REG_REGISTERS values (2, 2, 'Рег.Сам', 'Рег.Сам', 'Сумма');
insert into REG_REGISTERS values (3, 3, 'Рег.БезПолей', 'Рег.РасходыХранение', 'Сумма');
insert into REG_STATES values (1, 1, 1, 1, 'Учтено');
insert into REG_STATES values (2, 2, 1, 2, 'Утверждено');
insert into REG_DIMENSIONS values (1, 1, 1, 'Код', 'ИндексКБК', 'КБК', 1);
insert into REG_DIMENSIONS values (2, 2, 1, 'Год', null, 'Год', 0);
insert into REG_DIMENSIONS values (3, 3, 3, 'Пустое', null, null, 1);
insert into REG_IMPORT values (1, 10, 1, 'Док.Заявки', null);
insert into REG_IMPORT_STATES values (1, 1, 10, 'Принят', 1);
insert into REG_IMPORT_STATES values (2, 2, 10, 'Утверждён', 2);
insert into REG_IMPORT_GROUPS values (1, 1, 10, null, 1, null, '$Register.Dim.*', null);
insert into REG_IMPORT values (2, 11, 1, 'Док.Документы', null);
insert into REG_IMPORT_STATES values (3, 3, 11, 'Принят', 1);
insert into REG_IMPORT_GROUPS values (2, 2, 11, 'Строки', 1, null, '$Register.Dim.*', null);

-- The enumeration "Виды" with two values.
INSERT INTO Enums (ID, Name) VALUES (1, 'Виды');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (1, 10, 'Текущие');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (1, 20, 'Капитальные');
