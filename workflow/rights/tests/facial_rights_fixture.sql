-- Personal-account rights over the users of the components' rights fixture: "ivanov" may use
-- 1 020 000 (its range), "petrov" every account (0), "sidorov" 7 777 770, whose account has no
-- handbook row; "kozlov" has no rows. "Док.Обобщенные" uses generalized accounts;
-- in the handbook 1 020 000 has the manager's account 2 000 000.
create table ACC_RIGHTS (ID integer not null primary key, LOGIN varchar(31), ACC integer);
insert into ACC_RIGHTS values (1, 'ivanov', 1020000);
insert into ACC_RIGHTS values (2, 'petrov', 1020000);
insert into ACC_RIGHTS values (3, 'petrov', 0);
insert into ACC_RIGHTS values (4, 'sidorov', 7777770);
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

alter table ACC_RIGHTS add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table GEN_LAYERS add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table ACC_HB add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter sequence G_Shared restart with 100000;
