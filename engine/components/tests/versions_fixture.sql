-- Versioning metadata. Assemblies 3001 > 3002 > 5001 form a tree; 7001 and 7002 contain each
-- other. Versions have no "Контекст" column; assemblies have one.

create table ASM_TYPES (ID integer not null primary key, ASM_TYPE integer, NAME varchar(100));
insert into ASM_TYPES values (1, 3, 'Годовая');
insert into ASM_TYPES values (2, 5, 'Квартальная');
insert into Layers (ID, Name, TableName, Alias) values (600, 'Типы сборок', 'ASM_TYPES', 'Платформа.Версионность.ОписаниеТиповСборок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (601, 600, 'ТипСборки', 'ASM_TYPE', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (602, 600, 'Наименование', 'NAME', 3, 2, 2, 100);

create table ASSEMBLIES (ID integer not null primary key, CODE integer, ASM_TYPE integer, NUM integer, REMARK varchar(100), CTX varchar(100));
insert into ASSEMBLIES values (1, 3001, 3, 1, 'Главная', 'к1');
insert into ASSEMBLIES values (2, 3002, 3, 2, 'Подчиненная', null);
insert into ASSEMBLIES values (3, 5001, 5, 1, 'Вложенная', null);
insert into ASSEMBLIES values (4, 3015, 3, 15, 'Для пересчета', null);
insert into ASSEMBLIES values (5, 7001, 7, 1, 'Круг 1', null);
insert into ASSEMBLIES values (6, 7002, 7, 2, 'Круг 2', null);
insert into Layers (ID, Name, TableName, Alias) values (610, 'Сборки', 'ASSEMBLIES', 'Платформа.Версионность.ОписаниеСборок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (611, 610, 'КодСборки', 'CODE', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (612, 610, 'ТипСборки', 'ASM_TYPE', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (613, 610, 'НомерСборки', 'NUM', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (614, 610, 'Примечание', 'REMARK', 3, 2, 4, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (615, 610, 'Контекст', 'CTX', 3, 2, 5, 100);

create table VERSIONS (ID integer not null primary key, ALIAS varchar(100), NUM integer, NAME varchar(100), IS_CURRENT integer, ASM_CODE integer);
insert into VERSIONS values (1, 'Бюджет.Расходы', 1, 'Проект', 0, 3001);
insert into VERSIONS values (2, 'Бюджет.Расходы', 2, 'Утвержденная', 1, 3001);
insert into VERSIONS values (3, 'Бюджет.Доходы', 1, 'Первая', 2, 3002);
insert into VERSIONS values (4, 'Бюджет.Доходы', 2, 'Вторая', null, 4444);
insert into Layers (ID, Name, TableName, Alias) values (620, 'Версии', 'VERSIONS', 'Платформа.Версионность.ОписаниеВерсий');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (621, 620, 'АлиасСлоя', 'ALIAS', 3, 1, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (622, 620, 'НомерВерсии', 'NUM', 1, 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (623, 620, 'Название', 'NAME', 3, 2, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (624, 620, 'ТекущаяВерсия', 'IS_CURRENT', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (625, 620, 'КодСборки', 'ASM_CODE', 1, 2, 5);

create table VERSIONS_IN_ASM (ID integer not null primary key, ASM_CODE integer, ALIAS varchar(100), NUM integer);
insert into VERSIONS_IN_ASM values (1, 3001, 'Бюджет.Расходы', 1);
insert into VERSIONS_IN_ASM values (2, 3001, 'Бюджет.Расходы', 2);
insert into VERSIONS_IN_ASM values (3, 3002, 'Бюджет.Доходы', 1);
insert into VERSIONS_IN_ASM values (4, 5001, 'Бюджет.Доходы', 2);
insert into VERSIONS_IN_ASM values (5, 9000, 'Бюджет.Доходы', null);
insert into VERSIONS_IN_ASM values (6, 9001, 'Бюджет.Доходы', 9);
insert into Layers (ID, Name, TableName, Alias) values (630, 'Версии в сборках', 'VERSIONS_IN_ASM', 'Платформа.Версионность.ОписаниеВерсийВСборках');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (631, 630, 'КодСборки', 'ASM_CODE', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) values (632, 630, 'АлиасСлоя', 'ALIAS', 3, 1, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (633, 630, 'НомерВерсии', 'NUM', 1, 1, 3);

create table ASM_TREE (ID integer not null primary key, PARENT integer, CHILD integer);
insert into ASM_TREE values (1, 3001, 3002);
insert into ASM_TREE values (2, 3002, 5001);
insert into ASM_TREE values (3, 7001, 7002);
insert into ASM_TREE values (4, 7002, 7001);
insert into Layers (ID, Name, TableName, Alias) values (640, 'Подчиненные сборки', 'ASM_TREE', 'Платформа.Версионность.ОписаниеПодчиненныхСборок');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (641, 640, 'КодГлавнойСборки', 'PARENT', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (642, 640, 'КодПодчиненнойСборки', 'CHILD', 1, 1, 2);

create table CLASSIFIER_CHANGES (ID integer not null primary key, NAME varchar(100));
insert into CLASSIFIER_CHANGES values (1, 'Замена КБК 2027');
insert into Layers (ID, Name, TableName, Alias) values (650, 'Переходы', 'CLASSIFIER_CHANGES', 'Платформа.Версионность.Формирование.ОписаниеПереходов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (651, 650, 'Имя', 'NAME', 3, 1, 1, 100);
