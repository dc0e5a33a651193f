-- Personal-account rights: "tester" may use 1 020 000 (its range), "boss" every account (0),
-- "nohb" 7 777 770, whose account has no handbook row. "Док.Обобщенные" uses generalized accounts;
-- in the handbook 1 020 000 has the manager's account 2 000 000.
create table ACC_RIGHTS (ID integer not null primary key, LOGIN varchar(31), ACC integer);
insert into ACC_RIGHTS values (1, 'tester', 1020000);
insert into ACC_RIGHTS values (2, 'boss', 1020000);
insert into ACC_RIGHTS values (3, 'boss', 0);
insert into ACC_RIGHTS values (4, 'nohb', 7777770);
insert into Layers (ID, Name, TableName, Alias) values (810, 'Права', 'ACC_RIGHTS', 'Платформа.Права.ПраваПользователейНаЛицевыеСчета');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8101, 810, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (8102, 810, 'ЛогинПользователя', 'LOGIN', 3, 1, 1, 31);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8103, 810, 'ЛицевойСчет', 'ACC', 1, 2, 2);

create table GEN_LAYERS (ID integer not null primary key, ALIAS varchar(100));
insert into GEN_LAYERS values (1, 'ДОК.ОБОБЩЕННЫЕ');
insert into Layers (ID, Name, TableName, Alias) values (811, 'Обобщенные', 'GEN_LAYERS', 'Платформа.СлоиСОбобщеннымиЛицевымиСчетами');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8111, 811, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (8112, 811, 'АлиасСлоя', 'ALIAS', 3, 1, 1, 100);

create table ACC_HB (ID integer not null primary key, MANAGER integer);
insert into ACC_HB values (1020000, 2000000);
insert into Layers (ID, Name, TableName, Alias) values (812, 'Счета', 'ACC_HB', 'Платформа.СправочникЛицевыхСчетов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8121, 812, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8122, 812, 'ЛСРаспорядителя', 'MANAGER', 1, 2, 1);

insert into Layers (ID, Name, TableName, Alias) values (800, 'Счета', 'LayerData', 'Док.Счета');
insert into Layers (ID, Name, TableName, Alias) values (801, 'Обобщенные', 'LayerData', 'Док.Обобщенные');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8001, 800, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8002, 800, 'FacialAccCls', 'FacialAccCls', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8011, 801, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (8012, 801, 'FacialAccCls', 'FacialAccCls', 1, 2, 1);
insert into LayerData (ID, LayerRef, FacialAccCls) values (1, 800, null);
insert into LayerData (ID, LayerRef, FacialAccCls) values (2, 800, 5);
insert into LayerData (ID, LayerRef, FacialAccCls) values (3, 800, 1020000);
insert into LayerData (ID, LayerRef, FacialAccCls) values (4, 800, 1029999);
insert into LayerData (ID, LayerRef, FacialAccCls) values (5, 800, 1030000);
insert into LayerData (ID, LayerRef, FacialAccCls) values (6, 800, 7777775);
insert into LayerData (ID, LayerRef, FacialAccCls) values (11, 801, 1000500);
insert into LayerData (ID, LayerRef, FacialAccCls) values (12, 801, 2000000);
insert into LayerData (ID, LayerRef, FacialAccCls) values (13, 801, 1020001);
insert into LayerData (ID, LayerRef, FacialAccCls) values (14, 801, null);

-- The users and groups the user service reads.
create table ACC_USERS (ID integer not null primary key, FULL_NAME varchar(100), LOGIN varchar(100));
insert into ACC_USERS values (1, 'Тестер', 'tester');
insert into ACC_USERS values (2, 'Начальник', 'boss');
insert into ACC_USERS values (3, 'Без справочника', 'nohb');
insert into ACC_USERS values (4, 'Посторонний', 'stranger');
insert into Layers (ID, Name, TableName, Alias) values (500, 'Пользователи', 'ACC_USERS', 'Платформа.Права.Пользователи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (501, 500, 'ИмяПользователя', 'FULL_NAME', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (502, 500, 'ЛогинПользователя', 'LOGIN', 3, 1, 2, 100);
create table RIGHTS_GROUPS (ID integer not null primary key, GROUP_NAME varchar(100));
insert into RIGHTS_GROUPS values (10, 'Экономисты');
insert into RIGHTS_GROUPS values (20, 'Плановики');
insert into RIGHTS_GROUPS values (30, 'Аудиторы');
insert into Layers (ID, Name, TableName, Alias) values (510, 'Группы', 'RIGHTS_GROUPS', 'Платформа.Права.Группы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (511, 510, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 1, 100);

create table RIGHTS_MEMBERS (ID integer not null primary key, USER_REF integer, GROUP_REF integer);
insert into RIGHTS_MEMBERS values (1, 1, 10);
insert into RIGHTS_MEMBERS values (2, 1, 20);
insert into RIGHTS_MEMBERS values (3, 2, 10);
insert into RIGHTS_MEMBERS values (4, 4, 20);
insert into Layers (ID, Name, TableName, Alias) values (520, 'Группы пользователей', 'RIGHTS_MEMBERS', 'Платформа.Права.ГруппыПользователей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (521, 520, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (522, 520, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 2);

alter table ACC_RIGHTS add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table GEN_LAYERS add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table ACC_HB add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter sequence G_Shared restart with 100000;
