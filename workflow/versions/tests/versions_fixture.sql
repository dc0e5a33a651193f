-- Versioning metadata and version locks. Assemblies by type (code = type × 1000 + number):
--   1 Годовая: 1001 (Год=2024), 1002 (Год=2025), 1003 (no context); 5 Сводная: 5001 above 1001;
--   2 Квартальная: 2001, 2003 (Год=2024; under 1001, 1002 and 1003), 2005;
--   3 Месячная: 3001, 3004, both under 2003; 4 Проверочная: 4001 > 4002 agree on Бюджет.Доходы,
--   4003 > 4004 do not; 9 Круговая: 9001 and 9002 hold each other.
-- Every layer has a described ID filled by the layer from G_Shared, and the system columns a save writes.

create table ASM_TYPES (ID integer not null primary key, ASM_TYPE integer, NAME varchar(100));
insert into ASM_TYPES values (1, 1, 'Годовая');
insert into ASM_TYPES values (2, 2, 'Квартальная');
insert into ASM_TYPES values (3, 3, 'Месячная');
insert into ASM_TYPES values (4, 4, 'Проверочная');
insert into ASM_TYPES values (5, 5, 'Сводная');
insert into ASM_TYPES values (9, 9, 'Круговая');
insert into Layers (ID, Name, TableName, Alias) values (600, 'Типы сборок', 'ASM_TYPES', 'Платформа.Версионность.ОписаниеТиповСборок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (600, 600, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (601, 600, 'ТипСборки', 'ASM_TYPE', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (602, 600, 'Наименование', 'NAME', 3, 2, 2, 100);

create table ASSEMBLIES (ID integer not null primary key, CODE integer, ASM_TYPE integer, NUM integer, REMARK varchar(100), CTX varchar(100));
insert into ASSEMBLIES values (11, 1001, 1, 1, 'Год 2024', 'Год=2024');
insert into ASSEMBLIES values (12, 1002, 1, 2, 'Год 2025', 'Год=2025');
insert into ASSEMBLIES values (13, 1003, 1, 3, 'Без года', null);
insert into ASSEMBLIES values (14, 5001, 5, 1, 'Свод', null);
insert into ASSEMBLIES values (21, 2001, 2, 1, 'Квартал 1', null);
insert into ASSEMBLIES values (23, 2003, 2, 3, 'Квартал 3', 'Год=2024,Вид=1');
insert into ASSEMBLIES values (25, 2005, 2, 5, 'Квартал 5', null);
insert into ASSEMBLIES values (31, 3001, 3, 1, 'Месяц 1', null);
insert into ASSEMBLIES values (34, 3004, 3, 4, 'Месяц 4', null);
insert into ASSEMBLIES values (41, 4001, 4, 1, 'Согласна', null);
insert into ASSEMBLIES values (42, 4002, 4, 2, 'Согласная часть', null);
insert into ASSEMBLIES values (43, 4003, 4, 3, 'Спорная', null);
insert into ASSEMBLIES values (44, 4004, 4, 4, 'Спорная часть', null);
insert into ASSEMBLIES values (91, 9001, 9, 1, 'Круг А', null);
insert into ASSEMBLIES values (92, 9002, 9, 2, 'Круг Б', null);
insert into Layers (ID, Name, TableName, Alias) values (610, 'Сборки', 'ASSEMBLIES', 'Платформа.Версионность.ОписаниеСборок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (610, 610, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (611, 610, 'КодСборки', 'CODE', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (612, 610, 'ТипСборки', 'ASM_TYPE', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (613, 610, 'НомерСборки', 'NUM', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (614, 610, 'Примечание', 'REMARK', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (615, 610, 'Контекст', 'CTX', 3, 2, 5, 100);

create table VERSIONS (ID integer not null primary key, ALIAS varchar(100), NUM integer, NAME varchar(100), IS_CURRENT integer, ASM_CODE integer, CTX varchar(100));
insert into VERSIONS values (101, 'Бюджет.Расходы', 1, 'Проект', 0, 2003, null);
insert into VERSIONS values (102, 'Бюджет.Расходы', 2, 'Утвержденная', 1, 2003, 'к2');
insert into VERSIONS values (103, 'Бюджет.Расходы', 3, 'Годовая', 0, 1001, null);
insert into VERSIONS values (111, 'Бюджет.Доходы', 1, 'Первая', 1, 3001, null);
insert into VERSIONS values (112, 'Бюджет.Доходы', 2, 'Вторая', 0, 4001, null);
insert into VERSIONS values (121, 'Бюджет.Две', 1, 'Одна', 1, null, null);
insert into VERSIONS values (122, 'Бюджет.Две', 2, 'Другая', 1, null, null);
insert into VERSIONS values (131, 'Бюджет.Нет', 1, 'Не текущая', 0, null, null);
insert into Layers (ID, Name, TableName, Alias) values (620, 'Версии', 'VERSIONS', 'Платформа.Версионность.ОписаниеВерсий');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (620, 620, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (621, 620, 'АлиасСлоя', 'ALIAS', 3, 1, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (622, 620, 'НомерВерсии', 'NUM', 1, 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (623, 620, 'Название', 'NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (624, 620, 'ТекущаяВерсия', 'IS_CURRENT', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (625, 620, 'КодСборки', 'ASM_CODE', 1, 2, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (626, 620, 'Контекст', 'CTX', 3, 2, 6, 100);

create table VERSIONS_IN_ASM (ID integer not null primary key, ASM_CODE integer, ALIAS varchar(100), NUM integer, NO_COPY integer);
insert into VERSIONS_IN_ASM values (201, 2003, 'Бюджет.Расходы', 2, 1);
insert into VERSIONS_IN_ASM values (202, 2003, 'Бюджет.Доходы', 1, null);
insert into VERSIONS_IN_ASM values (203, 3001, 'Бюджет.Доходы', 1, null);
insert into VERSIONS_IN_ASM values (204, 1001, 'Бюджет.Расходы', 3, null);
insert into VERSIONS_IN_ASM values (211, 4001, 'Бюджет.Доходы', 1, null);
insert into VERSIONS_IN_ASM values (212, 4002, 'Бюджет.Доходы', 1, null);
insert into VERSIONS_IN_ASM values (213, 4003, 'Бюджет.Доходы', 1, null);
insert into VERSIONS_IN_ASM values (214, 4004, 'Бюджет.Доходы', 2, null);
insert into Layers (ID, Name, TableName, Alias) values (630, 'Версии в сборках', 'VERSIONS_IN_ASM', 'Платформа.Версионность.ОписаниеВерсийВСборках');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (630, 630, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (631, 630, 'КодСборки', 'ASM_CODE', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (632, 630, 'АлиасСлоя', 'ALIAS', 3, 1, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (633, 630, 'НомерВерсии', 'NUM', 1, 1, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (634, 630, 'НеКопировать', 'NO_COPY', 1, 2, 4);

create table ASM_TREE (ID integer not null primary key, PARENT integer, CHILD integer);
insert into ASM_TREE values (301, 1001, 2003);
insert into ASM_TREE values (302, 1002, 2003);
insert into ASM_TREE values (303, 1003, 2003);
insert into ASM_TREE values (304, 5001, 1001);
insert into ASM_TREE values (305, 2003, 3001);
insert into ASM_TREE values (306, 2003, 3004);
insert into ASM_TREE values (307, 4001, 4002);
insert into ASM_TREE values (308, 4003, 4004);
insert into ASM_TREE values (309, 9001, 9002);
insert into ASM_TREE values (310, 9002, 9001);
insert into Layers (ID, Name, TableName, Alias) values (640, 'Подчиненные сборки', 'ASM_TREE', 'Платформа.Версионность.ОписаниеПодчиненныхСборок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (640, 640, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (641, 640, 'КодГлавнойСборки', 'PARENT', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (642, 640, 'КодПодчиненнойСборки', 'CHILD', 1, 1, 2);

-- Locks: the whole of assembly 2003; version 3 of Бюджет.Расходы in 1001 (not in force);
-- versions 1 (in force) and 2 (not) of Бюджет.Прочее without assembly.
create table VERSION_LOCKS (ID integer not null primary key, ALIAS varchar(100), VER integer, ASM_CODE integer, BLOCK integer);
insert into VERSION_LOCKS values (401, null, null, 2003, 1);
insert into VERSION_LOCKS values (402, 'Бюджет.Расходы', 3, 1001, 0);
insert into VERSION_LOCKS values (403, 'Бюджет.Прочее', 1, null, 1);
insert into VERSION_LOCKS values (404, 'Бюджет.Прочее', 2, null, 0);
insert into Layers (ID, Name, TableName, Alias) values (650, 'Блокировки версий', 'VERSION_LOCKS', 'Платформа.Блокировки.БлокировкиВерсий');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (650, 650, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (651, 650, 'Алиас', 'ALIAS', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (652, 650, 'Версия', 'VER', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (653, 650, 'КодСборки', 'ASM_CODE', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (654, 650, 'Блокировать', 'BLOCK', 1, 2, 4);

-- The system columns every saved layer writes.
alter table ASM_TYPES add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table ASSEMBLIES add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table VERSIONS add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table VERSIONS_IN_ASM add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table ASM_TREE add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);
alter table VERSION_LOCKS add ControlResult integer, add ControlMessage varchar(255), add LayerRef integer, add NaturalKey varchar(255);

-- New rows take IDs above the fixture's.
alter sequence G_Shared restart with 100000;
