-- Lock metadata over controllers_fixture.sql (handler connections and controller definitions).
--   900 "Платформа.Блокировки.ОписанияБлокировок"        LOCK_DEFS
--   910 "Платформа.Блокировки.ОписаниеБлокировокПолей"    LOCK_FIELDS
--   920 "Платформа.Блокировки.ОписаниеБлокировокОпераций" LOCK_OPS
--   930 "Платформа.Блокировки.Схемы"                      LOCK_SCHEMAS
--   940 "Платформа.Блокировки.БлокировкиВСхеме"           LOCKS_IN_SCHEMA
-- Locks (ИД: name, order, alias; condition; entries):
--   901 ЗапретСуммы 20; yes; Сумма forbid          902 РазрешениеСуммы 10; yes; Сумма allow
--   903 РазрешениеСуммыВыше 30; yes; Сумма allow    904 НетЭффекта 40; yes; Сумма no effect, modify no effect
--   905 Детали 5; yes; insert "*" allow, delete "Строки*" forbid
--   906 ЧужойСлой 50, alias Другой; yes; Сумма allow
--   907 БезКэша 60; Тест.БезКэша (yes, never cached); Год allow
--   908 НеСрабатывает 70; no; Сумма allow          909 ВсеОперации 1; yes; every operation "" allow
--   910 ПустаяБлокировка 0; nothing at all
-- Schemas: 1 Пустая; 2 ЗапретПервым (901, 902); 3 РазрешениеПервым (901, 903); 4 МимоНетЭффекта
-- (904, 902); 5 ЧужойПервым (906, 901); 6 Все (901..909); 7 Дважды (901 twice); 8 БитаяСсылка (999).
create table LOCK_DEFS (ID integer not null primary key, ITEM_ID integer, LAYER_REF integer, NAME varchar(255),
  NOTE varchar(255), ORD integer, OWNER_ID integer, ALIAS varchar(255));
insert into LOCK_DEFS values (1, 901, 960, 'ЗапретСуммы', null, 20, 0, null);
insert into LOCK_DEFS values (2, 902, 960, 'РазрешениеСуммы', null, 10, 0, null);
insert into LOCK_DEFS values (3, 903, 960, 'РазрешениеСуммыВыше', null, 30, 0, null);
insert into LOCK_DEFS values (4, 904, 960, 'НетЭффекта', null, 40, 0, null);
insert into LOCK_DEFS values (5, 905, 960, 'Детали', null, 5, 0, null);
insert into LOCK_DEFS values (6, 906, 960, 'ЧужойСлой', null, 50, 0, 'Другой');
insert into LOCK_DEFS values (7, 907, 960, 'БезКэша', null, 60, 0, null);
insert into LOCK_DEFS values (8, 908, 960, 'НеСрабатывает', null, 70, 0, null);
insert into LOCK_DEFS values (9, 909, 960, 'ВсеОперации', null, 1, 0, null);
insert into LOCK_DEFS values (10, 910, 960, 'ПустаяБлокировка', 'без строк', 0, 7, 'Док');
insert into Layers (ID, Name, TableName, Alias) values (900, 'ОписанияБлокировок', 'LOCK_DEFS', 'Платформа.Блокировки.ОписанияБлокировок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9001, 900, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9002, 900, 'СсылкаНаСлой', 'LAYER_REF', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9003, 900, 'НаименованиеБлокировки', 'NAME', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9004, 900, 'Примечание', 'NOTE', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9005, 900, 'Порядок', 'ORD', 1, 2, 5, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9006, 900, 'ИДВладельца', 'OWNER_ID', 1, 2, 6, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9007, 900, 'АлиасСлоя', 'ALIAS', 3, 2, 7, 255);

create table LOCK_FIELDS (ID integer not null primary key, ITEM_ID integer, LOCK_ID integer, FIELD_NAME varchar(255), ACTION integer);
insert into LOCK_FIELDS values (1, 1, 901, 'Сумма', 1);
insert into LOCK_FIELDS values (2, 2, 902, 'Сумма', 2);
insert into LOCK_FIELDS values (3, 3, 903, 'Сумма', 2);
insert into LOCK_FIELDS values (4, 4, 904, 'Сумма', 3);
insert into LOCK_FIELDS values (5, 5, 906, 'Сумма', 2);
insert into LOCK_FIELDS values (6, 6, 907, 'Год', 2);
insert into LOCK_FIELDS values (7, 7, 908, 'Сумма', 2);
insert into Layers (ID, Name, TableName, Alias) values (910, 'ОписаниеБлокировокПолей', 'LOCK_FIELDS', 'Платформа.Блокировки.ОписаниеБлокировокПолей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9101, 910, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9102, 910, 'ИДБлокировки', 'LOCK_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9103, 910, 'ПолеСлоя', 'FIELD_NAME', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9104, 910, 'ДействиеБлокировки', 'ACTION', 1, 2, 4, 0);

create table LOCK_OPS (ID integer not null primary key, ITEM_ID integer, LOCK_ID integer, LAYER_ACTION integer, LOCK_ACTION integer, PATH varchar(255));
insert into LOCK_OPS values (1, 1, 904, 4, 3, null);
insert into LOCK_OPS values (2, 2, 905, 1, 2, '*');
insert into LOCK_OPS values (3, 3, 905, 2, 1, 'Строки*');
insert into LOCK_OPS values (4, 4, 909, 3, 2, null);
insert into Layers (ID, Name, TableName, Alias) values (920, 'ОписаниеБлокировокОпераций', 'LOCK_OPS', 'Платформа.Блокировки.ОписаниеБлокировокОпераций');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9201, 920, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9202, 920, 'ИДБлокировки', 'LOCK_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9203, 920, 'ДействиеСлоя', 'LAYER_ACTION', 1, 2, 3, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9204, 920, 'ДействиеБлокировки', 'LOCK_ACTION', 1, 2, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9205, 920, 'ПутьКСлою', 'PATH', 3, 2, 5, 255);

create table LOCK_SCHEMAS (ID integer not null primary key, ITEM_ID integer, NAME varchar(255));
insert into LOCK_SCHEMAS values (1, 1, 'Пустая');
insert into LOCK_SCHEMAS values (2, 2, 'ЗапретПервым');
insert into LOCK_SCHEMAS values (3, 3, 'РазрешениеПервым');
insert into LOCK_SCHEMAS values (4, 4, 'МимоНетЭффекта');
insert into LOCK_SCHEMAS values (5, 5, 'ЧужойПервым');
insert into LOCK_SCHEMAS values (6, 6, 'Все');
insert into LOCK_SCHEMAS values (7, 7, 'Дважды');
insert into LOCK_SCHEMAS values (8, 8, 'БитаяСсылка');
insert into Layers (ID, Name, TableName, Alias) values (930, 'Схемы', 'LOCK_SCHEMAS', 'Платформа.Блокировки.Схемы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9301, 930, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9302, 930, 'ИмяСхемы', 'NAME', 3, 2, 2, 255);

create table LOCKS_IN_SCHEMA (ID integer not null primary key, ITEM_ID integer, LOCK_ID integer, SCHEMA_ID integer);
insert into LOCKS_IN_SCHEMA values (1, 1, 901, 2);
insert into LOCKS_IN_SCHEMA values (2, 2, 902, 2);
insert into LOCKS_IN_SCHEMA values (3, 3, 901, 3);
insert into LOCKS_IN_SCHEMA values (4, 4, 903, 3);
insert into LOCKS_IN_SCHEMA values (5, 5, 904, 4);
insert into LOCKS_IN_SCHEMA values (6, 6, 902, 4);
insert into LOCKS_IN_SCHEMA values (7, 7, 906, 5);
insert into LOCKS_IN_SCHEMA values (8, 8, 901, 5);
insert into LOCKS_IN_SCHEMA values (11, 11, 901, 6);
insert into LOCKS_IN_SCHEMA values (12, 12, 902, 6);
insert into LOCKS_IN_SCHEMA values (13, 13, 903, 6);
insert into LOCKS_IN_SCHEMA values (14, 14, 904, 6);
insert into LOCKS_IN_SCHEMA values (15, 15, 905, 6);
insert into LOCKS_IN_SCHEMA values (16, 16, 906, 6);
insert into LOCKS_IN_SCHEMA values (17, 17, 907, 6);
insert into LOCKS_IN_SCHEMA values (18, 18, 908, 6);
insert into LOCKS_IN_SCHEMA values (19, 19, 909, 6);
insert into LOCKS_IN_SCHEMA values (20, 20, 901, 7);
insert into LOCKS_IN_SCHEMA values (21, 21, 901, 7);
insert into LOCKS_IN_SCHEMA values (22, 22, 999, 8);
insert into Layers (ID, Name, TableName, Alias) values (940, 'БлокировкиВСхеме', 'LOCKS_IN_SCHEMA', 'Платформа.Блокировки.БлокировкиВСхеме');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9401, 940, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9402, 940, 'ИДБлокировки', 'LOCK_ID', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9403, 940, 'ИДЗаголовка', 'SCHEMA_ID', 1, 2, 3, 0);

-- The conditions of the locks: handler connections of their "БлокировкаСработала".
insert into CONTROLLER_DEFS values (901, 901, 'Платформа.Блокировки.КонтроллерВсегдаДа', 0, 0);
insert into CONTROLLER_DEFS values (902, 902, 'Платформа.Блокировки.КонтроллерВсегдаНет', 0, 0);
insert into CONTROLLER_DEFS values (903, 903, 'Тест.БезКэша', 0, 0);
insert into HANDLER_CONNECTIONS values (901, 901, null, '', 901, 'БлокировкаСработала', 901, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (902, 902, null, '', 902, 'БлокировкаСработала', 901, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (903, 903, null, '', 903, 'БлокировкаСработала', 901, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (904, 904, null, '', 904, 'БлокировкаСработала', 901, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (905, 905, null, '', 905, 'БлокировкаСработала', 901, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (906, 906, null, '', 906, 'БлокировкаСработала', 901, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (907, 907, null, '', 907, 'БлокировкаСработала', 903, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (908, 908, null, '', 908, 'БлокировкаСработала', 902, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (909, 909, null, '', 909, 'БлокировкаСработала', 901, 0, 0, 0, null);

-- A document with the natural key "Номер" and its lines (natural key "Код", a detail of kind 14),
-- in the layer-data table: document 1 (№ 7) with line 2.
insert into Layers (ID, Name, TableName, Alias) values (960, 'Документы', 'LayerData', 'Док');
insert into Layers (ID, Name, TableName, Alias) values (961, 'Строки', 'LayerData', 'Док.Строки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9601, 960, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, NaturalKey) values (9602, 960, 'Номер', 'INTFIELD02', 1, 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9603, 960, 'Год', 'INTFIELD00', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9604, 960, 'Сумма', 'MONEYFIELD00', 23, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (9605, 960, 'Примечание', 'STRFIELD00', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (9606, 960, 'Строки', 14, 4, 5, 'Док.Строки', 'Документ=ID', 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9611, 961, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9612, 961, 'Документ', 'INTFIELD01', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, NaturalKey) values (9613, 961, 'Код', 'INTFIELD03', 1, 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (9614, 961, 'Сумма', 'MONEYFIELD00', 23, 2, 3);
insert into LayerData (ID, LayerRef, INTFIELD02, INTFIELD00, MONEYFIELD00) values (1, 960, 7, 2024, 100);
insert into LayerData (ID, LayerRef, INTFIELD01, INTFIELD03, MONEYFIELD00) values (2, 961, 1, 11, 60);
