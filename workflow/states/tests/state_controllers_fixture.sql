-- The controllers of workflows over workflow_fixture.sql (scheme "Заявка": 11 → Подать → 12 →
-- Принять → 13; documents 101..103 of "Заявки" in LayerData).
--   1300..1320 users, groups and membership: tester (no group), ivanov (group Экономисты)
--   1330..1333 rights on jumps: tester may Подать (1001) everywhere and may not Принять (1002),
--             but may Принять in layer "Заявки" of scheme 1
--   1340       the transition history, in LayerData
--   1350       "Справочник" (handbook with states) and 1351 "Расходы" (documents referring to it)
--   1360..1362 re-coding: target, correspondence table, re-coding metadata
-- Lock rows of jumps get "Диспозиция" 2, but 1 for row 1032 (Подать, lock 901) and row 1034
-- (Принять, the missing lock 999).

alter table WF_JUMP_LOCKS add DISPOSITION integer;
update WF_JUMP_LOCKS set DISPOSITION = 2;
update WF_JUMP_LOCKS set DISPOSITION = 1 where ITEM_ID in (1032, 1034);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11704, 1170, 'Диспозиция', 'DISPOSITION', 1, 2, 4, 0);

-- New rows take IDs above every row of the fixtures.
set generator G_Shared to 100000;

update LayerData set NaturalKey = 'Номер=' || INTFIELD00, RVersion = 1 where LayerRef = 1180;
update LayerData set RejectCause = 'дубль' where ID = 102;

create table ST_USERS (ID integer not null primary key, FULL_NAME varchar(100), LOGIN varchar(100));
insert into ST_USERS values (1, 'Тестер', 'tester');
insert into ST_USERS values (2, 'Иванов', 'ivanov');
insert into Layers (ID, Name, TableName, Alias) values (1300, 'Пользователи', 'ST_USERS', 'Платформа.Права.Пользователи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13001, 1300, 'ИмяПользователя', 'FULL_NAME', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13002, 1300, 'ЛогинПользователя', 'LOGIN', 3, 1, 2, 100);
create table ST_GROUPS (ID integer not null primary key, GROUP_NAME varchar(100));
insert into ST_GROUPS values (10, 'Экономисты');
insert into Layers (ID, Name, TableName, Alias) values (1310, 'Группы', 'ST_GROUPS', 'Платформа.Права.Группы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13101, 1310, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 1, 100);
create table ST_MEMBERS (ID integer not null primary key, USER_REF integer, GROUP_REF integer);
insert into ST_MEMBERS values (1, 2, 10);
insert into Layers (ID, Name, TableName, Alias) values (1320, 'Группы пользователей', 'ST_MEMBERS', 'Платформа.Права.ГруппыПользователей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13201, 1320, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13202, 1320, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 2);

create table ST_JUMP_USER_RIGHTS (ID integer not null primary key, JUMP_ID varchar(20), LOGIN varchar(100), ALLOWED integer, ATTACH integer, DETACH integer, REJECT integer);
insert into ST_JUMP_USER_RIGHTS values (1, '1001', 'tester', 1, 2, 2, 2);
insert into ST_JUMP_USER_RIGHTS values (2, '1002', 'tester', 0, 2, 2, 2);
create table ST_JUMP_GROUP_RIGHTS (ID integer not null primary key, JUMP_ID varchar(20), GROUP_NAME varchar(100), ALLOWED integer, ATTACH integer, DETACH integer, REJECT integer);
create table ST_LAYER_JUMP_USER_RIGHTS (ID integer not null primary key, SCHEME_ID varchar(20), ALIAS varchar(100), JUMP_ID varchar(20), LOGIN varchar(100), ALLOWED integer, ATTACH integer, DETACH integer, REJECT integer);
insert into ST_LAYER_JUMP_USER_RIGHTS values (1, '1', 'Заявки', '1002', 'tester', 1, 2, 2, 2);
create table ST_LAYER_JUMP_GROUP_RIGHTS (ID integer not null primary key, SCHEME_ID varchar(20), ALIAS varchar(100), JUMP_ID varchar(20), GROUP_NAME varchar(100), ALLOWED integer, ATTACH integer, DETACH integer, REJECT integer);
insert into Layers (ID, Name, TableName, Alias) values (1330, 'ПраваПользователейНаПереходы', 'ST_JUMP_USER_RIGHTS', 'Платформа.Права.ПраваПользователейНаПереходы');
insert into Layers (ID, Name, TableName, Alias) values (1331, 'ПраваГруппНаПереходы', 'ST_JUMP_GROUP_RIGHTS', 'Платформа.Права.ПраваГруппНаПереходы');
insert into Layers (ID, Name, TableName, Alias) values (1332, 'ПраваПользователейНаПереходыДляСлоев', 'ST_LAYER_JUMP_USER_RIGHTS', 'Платформа.Права.ПраваПользователейНаПереходыДляСлоев');
insert into Layers (ID, Name, TableName, Alias) values (1333, 'ПраваГруппНаПереходыДляСлоев', 'ST_LAYER_JUMP_GROUP_RIGHTS', 'Платформа.Права.ПраваГруппНаПереходыДляСлоев');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13301, 1330, 'ИДПерехода', 'JUMP_ID', 3, 2, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13302, 1330, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13311, 1331, 'ИДПерехода', 'JUMP_ID', 3, 2, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13312, 1331, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13321, 1332, 'ИДСхемыСостояний', 'SCHEME_ID', 3, 2, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13322, 1332, 'АлиасСлоя', 'ALIAS', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13323, 1332, 'ИДПерехода', 'JUMP_ID', 3, 2, 3, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13324, 1332, 'ЛогинПользователя', 'LOGIN', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13331, 1333, 'ИДСхемыСостояний', 'SCHEME_ID', 3, 2, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13332, 1333, 'АлиасСлоя', 'ALIAS', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13333, 1333, 'ИДПерехода', 'JUMP_ID', 3, 2, 3, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13334, 1333, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13303, 1330, 'Разрешено', 'ALLOWED', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13304, 1330, 'Прикрепление', 'ATTACH', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13305, 1330, 'Открепление', 'DETACH', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13306, 1330, 'Отклонение', 'REJECT', 1, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13313, 1331, 'Разрешено', 'ALLOWED', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13314, 1331, 'Прикрепление', 'ATTACH', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13315, 1331, 'Открепление', 'DETACH', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13316, 1331, 'Отклонение', 'REJECT', 1, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13325, 1332, 'Разрешено', 'ALLOWED', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13326, 1332, 'Прикрепление', 'ATTACH', 1, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13327, 1332, 'Открепление', 'DETACH', 1, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13328, 1332, 'Отклонение', 'REJECT', 1, 2, 8);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13335, 1333, 'Разрешено', 'ALLOWED', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13336, 1333, 'Прикрепление', 'ATTACH', 1, 2, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13337, 1333, 'Открепление', 'DETACH', 1, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13338, 1333, 'Отклонение', 'REJECT', 1, 2, 8);

insert into Layers (ID, Name, TableName, Alias) values (1340, 'ИсторияПереходов', 'LayerData', 'Платформа.Состояния.ИсторияПереходов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13400, 1340, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13401, 1340, 'АлиасСлоя', 'STRFIELD10', 3, 2, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13402, 1340, 'Документ', 'STRFIELD11', 3, 2, 2, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13403, 1340, 'НазваниеСхемы', 'STRFIELD12', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13404, 1340, 'НазваниеНачальногоСостояния', 'STRFIELD13', 3, 2, 4, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13405, 1340, 'НазваниеКонечногоСостояния', 'STRFIELD14', 3, 2, 5, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13406, 1340, 'ЛогинПользователя', 'STRFIELD15', 3, 2, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13407, 1340, 'Дата', 'DATEFIELD00', 5, 2, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13408, 1340, 'ВерсияДокумента', 'INTFIELD00', 1, 2, 8);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13409, 1340, 'ЭЦПИнфо', 'STRFIELD16', 3, 2, 9, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13410, 1340, 'ДатаФормат', 'DATEFIELD01', 5, 2, 10);

create table ST_RECODE_TARGET (ID integer not null primary key, A varchar(20), B varchar(20), C varchar(20));
insert into ST_RECODE_TARGET values (1, 'a1', 'b1', 'c1');
insert into ST_RECODE_TARGET values (2, 'a2', 'b2', 'c2');
insert into Layers (ID, Name, TableName, Alias) values (1360, 'Перекодируемый', 'ST_RECODE_TARGET', 'Тест.Перекодируемый');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13601, 1360, 'А', 'A', 3, 1, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13602, 1360, 'Б', 'B', 3, 2, 2, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13603, 1360, 'В', 'C', 3, 2, 3, 20);
create table ST_RECODE_TABLE (ID integer not null primary key, OLD_A varchar(20), NEW_A varchar(20), OLD_B varchar(20), NEW_B varchar(20), OLD_C varchar(20), NEW_C varchar(20));
insert into ST_RECODE_TABLE values (1, 'a1', 'A1', 'b1', 'B1', 'c1', 'C1');
insert into Layers (ID, Name, TableName, Alias) values (1361, 'Соответствие', 'ST_RECODE_TABLE', 'Тест.Соответствие');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13611, 1361, 'СтарыйА', 'OLD_A', 3, 1, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13612, 1361, 'НовыйА', 'NEW_A', 3, 2, 2, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13613, 1361, 'СтарыйБ', 'OLD_B', 3, 2, 3, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13614, 1361, 'НовыйБ', 'NEW_B', 3, 2, 4, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13615, 1361, 'СтарыйВ', 'OLD_C', 3, 2, 5, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13616, 1361, 'НовыйВ', 'NEW_C', 3, 2, 6, 20);
create table ST_RECODE_META (ID integer not null primary key, CLS varchar(50), SRC varchar(50), DST varchar(50));
insert into ST_RECODE_META values (1, 'КлА', 'СтарыйА', 'НовыйА');
insert into ST_RECODE_META values (2, 'КлБ', 'СтарыйБ', 'НовыйБ');
insert into ST_RECODE_META values (3, 'КлВ', 'СтарыйВ', 'НовыйВ');
insert into Layers (ID, Name, TableName, Alias) values (1362, 'МетаданныеПерекодировки', 'ST_RECODE_META', 'Тест.МетаданныеПерекодировки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13621, 1362, 'Классификатор', 'CLS', 3, 1, 1, 50);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13622, 1362, 'ИмяПоляИсточника', 'SRC', 3, 2, 2, 50);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13623, 1362, 'ИмяПоляПриемника', 'DST', 3, 2, 3, 50);

-- An action "Утвердить" of scheme 1 over the jump Подать.
insert into WF_ACTIONS values (4, 1014, 'Утвердить', 0, null, null, null, 0, 0, null, 40, 1);
insert into WF_ACTION_JUMPS values (5, 1045, 1014, 1001);

-- "Тест.Справочник" (1350): handbook rows in states; А unapproved, Б approved, В without a state.
-- "Тест.Документы" (1351): documents whose "Код" is a handbook field over it.
insert into Layers (ID, Name, TableName, Alias) values (1350, 'Справочник', 'LayerData', 'Тест.Справочник');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13500, 1350, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey) values (13501, 1350, 'Код', 'STRFIELD10', 3, 1, 1, 20, 1);
insert into LayerData (ID, LayerRef, STRFIELD10, DocStateRef, AcceptDate, NaturalKey) values (301, 1350, 'А', 7, null, 'Код=А');
insert into LayerData (ID, LayerRef, STRFIELD10, DocStateRef, AcceptDate, NaturalKey) values (302, 1350, 'Б', 7, '2026-01-01', 'Код=Б');
insert into LayerData (ID, LayerRef, STRFIELD10, DocStateRef, AcceptDate, NaturalKey) values (303, 1350, 'В', null, null, 'Код=В');
insert into Layers (ID, Name, TableName, Alias) values (1351, 'Документы', 'LayerData', 'Тест.Документы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13510, 1351, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, HandlerName, Formula1, LinkedName)
  values (13511, 1351, 'Код', 'STRFIELD10', 3, 1, 1, 20, 'LayerData', '@Тест.Справочник', 'Код');
insert into LayerData (ID, LayerRef, STRFIELD10, DocStateRef, NaturalKey) values (201, 1351, 'А', 11, 'Код=А');
insert into LayerData (ID, LayerRef, STRFIELD10, DocStateRef, NaturalKey) values (202, 1351, 'Б', 11, 'Код=Б');
insert into LayerData (ID, LayerRef, STRFIELD10, DocStateRef, NaturalKey) values (203, 1351, 'В', 11, 'Код=В');
