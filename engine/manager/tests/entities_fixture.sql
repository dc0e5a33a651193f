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
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (302, 300, 'Имя', 'NAME', 3, 2, 2, 100, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (303, 300, 'Вид', 'KIND', 1, 2, 3, 0, 1);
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
