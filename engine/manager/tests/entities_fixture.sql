-- Metadata layers read as entity lists, the system properties, and applied types. Every table
-- has the row identifier "ID" of the system; a metadata layer's own key "ИД" is a column of its own.
-- Only fields of roles 0 to 2 are columns the layers read.
--   200 "Платформа.Свойства": the system properties loaded at start-up.
--   300 "Платформа.Тест.Виды": a metadata layer keyed by "ИД".
--   400 "Бюджет.Счета": a data layer whose fields take their kind from applied types.

create table PLATFORM_PROPS (ID integer not null primary key, PROP_KEY varchar(255), PROP_VALUE varchar(1024));
insert into PLATFORM_PROPS values (1, 'Платформа.Тест', 'да');
insert into PLATFORM_PROPS values (2, 'Платформа.ВторойКлюч', 'значение два');

insert into Layers (ID, Name, TableName, Alias) values (200, 'Свойства', 'PLATFORM_PROPS', 'Платформа.Свойства');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (202, 200, 'Ключ', 'PROP_KEY', 3, 1, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (203, 200, 'Значение', 'PROP_VALUE', 3, 2, 3, 1024);

create table META_KINDS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), KIND integer, PARENT integer);
insert into META_KINDS values (10, 3, 'Третий', 2, 1);
insert into META_KINDS values (20, 1, 'Первый', 1, null);
insert into META_KINDS values (30, 2, 'Второй', 1, 1);

insert into Layers (ID, Name, TableName, Alias) values (300, 'Виды', 'META_KINDS', 'Платформа.Тест.Виды');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (301, 300, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required, NaturalKey)
  values (302, 300, 'Имя', 'Наименование', 'NAME', 3, 2, 2, 100, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required, NaturalKey)
  values (303, 300, 'Вид', 'Вид записи', 'KIND', 1, 2, 3, 0, 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (304, 300, 'Родитель', 'PARENT', 1, 2, 4, 0, 0);

-- Applied type 1 "Счёт": a default row and rows for the contexts "А" and "Б".
-- Applied type 2 "Код": three digits, the whole value, with its own message.
-- Applied type 3 "БезУмолчания": only a row for the context "А".
insert into LAYERFIELDTYPES (ID, Alias) values (1, 'Счёт');
insert into LAYERFIELDTYPES (ID, Alias) values (2, 'Код');
insert into LAYERFIELDTYPES (ID, Alias) values (3, 'БезУмолчания');
insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, Alias, Mask, FieldSize, RegExp, MasterFieldType, Context, ErrorMessage)
  values (11, 1, 'Счёт по умолчанию', '99999', 5, 'Символы[[0..9]]', 3, '', null);
insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, Alias, Mask, FieldSize, RegExp, MasterFieldType, Context, ErrorMessage)
  values (12, 1, 'Счёт А', '999-99', 6, null, 3, 'А', null);
insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, Alias, Mask, FieldSize, RegExp, MasterFieldType, Context, ErrorMessage)
  values (13, 1, 'Счёт Б', '9.9', 3, null, 3, 'Б', null);
insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, Alias, Mask, FieldSize, RegExp, MasterFieldType, Context, ErrorMessage)
  values (21, 2, 'Код', null, 10, '[0-9]{3}', 3, '', '  Код - три цифры  ');
insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, Alias, Mask, FieldSize, RegExp, MasterFieldType, Context, ErrorMessage)
  values (31, 3, 'Только А', 'AA', 2, null, 3, 'А', null);

create table ACCOUNTS (ID integer not null primary key, ACCOUNT varchar(20), CODE varchar(20), NOTE varchar(40));
insert into ACCOUNTS values (1, '40101', '123', 'первый');

insert into Layers (ID, Name, TableName, Alias) values (400, 'Счета', 'ACCOUNTS', 'Бюджет.Счета');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, FieldTypeRef)
  values (402, 400, 'Счёт', 'ACCOUNT', 21, 1, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, FieldTypeRef, Mask)
  values (403, 400, 'Код', 'CODE', 21, 2, 3, 0, 2, null);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, FieldTypeRef, Mask)
  values (404, 400, 'Примечание', 'NOTE', 3, 2, 4, 40, null, 'ccc');

-- 500 "Платформа.СправочникБюджетов": budget 1 is marked current in the database, budget 5 is
-- the consolidated level (-1).
create table BUDGETS (ID integer not null primary key, NAME varchar(100), CURRENTBUDGET integer, BUDGETLEVEL integer);
insert into BUDGETS values (1, 'Областной', 1, 1);
insert into BUDGETS values (2, 'Город А', 0, 2);
insert into BUDGETS values (3, 'Город Б', 0, 2);
insert into BUDGETS values (4, 'Район', 0, 3);
insert into BUDGETS values (5, 'Сводный', 0, -1);

insert into Layers (ID, Name, TableName, Alias) values (500, 'Бюджеты', 'BUDGETS', 'Платформа.СправочникБюджетов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (501, 500, 'Наименование', 'NAME', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (502, 500, 'CURRENTBUDGET', 'CURRENTBUDGET', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (503, 500, 'BUDGETLEVEL', 'BUDGETLEVEL', 1, 2, 3, 0);

-- Extension layers, kept in LayerData.
--   600 overrides columns of layer rows: two rows for "Бюджет.Счета" with priorities 10 and 5
--       (the one of priority 5 applies last), a disabled one of priority 20.
--   700 overrides and adds field rows: a new label for "Примечание" of "Бюджет.Счета", a new
--       field "Новое", and a row for a layer that does not exist.
insert into Layers (ID, Name, TableName, Alias, ReadOnly)
  values (600, 'Расширения слоев', 'LayerData', 'Платформа.ДескрипторыБлоков.РасширенияСлоев', 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (601, 600, 'Extensions_Отключено', 'INTFIELD00', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (602, 600, 'Extensions_Приоритет', 'INTFIELD01', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (603, 600, 'LAYERALIAS', 'STRFIELD00', 3, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (604, 600, 'Name', 'STRFIELD01', 3, 2, 4);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01) values (6001, 600, 0, 10, 'бюджет.счета', 'Счета (10)');
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01) values (6002, 600, null, 5, 'Бюджет.Счета', 'Счета (5)');
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01) values (6003, 600, 1, 20, 'Бюджет.Счета', 'Отключено');
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01) values (6004, 600, 0, 1, 'Нет.Слоя', 'Никогда');

insert into Layers (ID, Name, TableName, Alias, ReadOnly)
  values (700, 'Расширения полей', 'LayerData', 'Платформа.ДескрипторыБлоков.РасширенияПолейСлоя', 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (701, 700, 'Extensions_Отключено', 'INTFIELD00', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (702, 700, 'Extensions_Приоритет', 'INTFIELD01', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (703, 700, 'LAYERALIAS', 'STRFIELD00', 3, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (704, 700, 'RECORDINDEX', 'INTFIELD02', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (705, 700, 'FIELDNAME', 'STRFIELD01', 3, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (706, 700, 'DisplayLabel', 'STRFIELD02', 3, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (707, 700, 'FieldType', 'INTFIELD03', 1, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (708, 700, 'FieldRole', 'INTFIELD04', 1, 2, 8);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, STRFIELD02) values (7001, 700, 0, 1, 'Бюджет.Счета', 'Примечание', 'Комментарий');
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD03, INTFIELD04) values (7002, 700, 0, 1, 'Бюджет.Счета', 'Новое', 'Новое поле', 3, 4);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD03, INTFIELD04) values (7003, 700, 0, 1, 'Нет.Слоя', 'Поле', 'Никогда', 3, 4);

-- System-data extensions: the handbook names, for the data set "Тест.Коды", the extension layer
-- "Тест.РасширенияКодов" keyed by CODE and writing NAME; "Тест.Плохие" has a formula that does
-- not parse.
insert into Layers (ID, Name, TableName, Alias, ReadOnly)
  values (800, 'Справочник расширений', 'LayerData', 'Платформа.ДескрипторыБлоков.РасширенияСистемныхДанныхСправочник', 0);
insert into LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, STRFIELD01, STRFIELD02, STRFIELD03, STRFIELD05, INTFIELD01, INTFIELD02)
  values (8001, 800, 0, 'Тест.Коды', 'Тест.РасширенияКодов', 'CODE', 'NAME', null, 1, 1);
insert into LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, STRFIELD01, STRFIELD02, STRFIELD03, STRFIELD05, INTFIELD01, INTFIELD02)
  values (8002, 800, 0, 'Тест.Плохие', 'Тест.РасширенияКодов', 'CODE', 'NAME', 'РазыменоватьДо(', 1, 1);

insert into Layers (ID, Name, TableName, Alias) values (900, 'Расширения кодов', 'LayerData', 'Тест.РасширенияКодов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (901, 900, 'Extensions_Отключено', 'INTFIELD00', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (902, 900, 'Extensions_Приоритет', 'INTFIELD01', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (903, 900, 'CODE', 'STRFIELD00', 3, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (904, 900, 'NAME', 'STRFIELD01', 3, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (905, 900, 'Extensions_УдалениеЗаписи', 'INTFIELD02', 1, 2, 5);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, INTFIELD02) values (9001, 900, 0, 1, 'a', 'Альфа+', 0);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, INTFIELD02) values (9002, 900, 0, 1, 'C', 'Гамма', null);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, INTFIELD02) values (9003, 900, 0, 1, 'B', null, 1);
