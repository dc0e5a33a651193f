-- Moving data between assemblies (over state_controllers_fixture.sql):
--   1380 "Платформа.Версионность.Формирование.ОписаниеПереходов": the transition 2024 -> 2025,
--        with its groups of classifiers 1381 (detail "ГруппыКлассификаторов": the table
--        "Тест.Соответствие" locked, "Тест.Другая" not) and their members 1382 (detail "Состав":
--        СтарыйА is read in 2024, НовыйА in 2025)
--   1383 "Тест.ТаблицыСоответствия": the headers of correspondence tables (detail "Таблица", the
--        rows of "Тест.Соответствие" by ТаблицаИД): table 1 of "Тест.Соответствие", 2 of "Тест.Другая"
--   1384 "Тест.Переходы" with its steps 1385 (detail "ПорядокПерехода"), stored out of action order
create table VT_TRANS (ID integer not null primary key, SOURCE_ASM varchar(20), DEST_ASM varchar(20));
insert into VT_TRANS values (1, '2024', '2025');
insert into Layers (ID, Name, TableName, Alias) values (1380, 'ОписаниеПереходов', 'VT_TRANS', 'Платформа.Версионность.Формирование.ОписаниеПереходов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13801, 1380, 'SourceAssembly', 'SOURCE_ASM', 3, 1, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13802, 1380, 'DestAssembly', 'DEST_ASM', 3, 1, 2, 20);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (13803, 1380, 'ГруппыКлассификаторов', 14, 4, 3, 'Тест.ГруппыКлассификаторов', 'ПереходИД=ID', 2);

create table VT_GROUPS (ID integer not null primary key, TRANS_ID integer, TABLE_ALIAS varchar(100), LOCKED integer);
insert into VT_GROUPS values (1, 1, 'Тест.Соответствие', 1);
insert into VT_GROUPS values (2, 1, 'Тест.Другая', 0);
insert into Layers (ID, Name, TableName, Alias) values (1381, 'ГруппыКлассификаторов', 'VT_GROUPS', 'Тест.ГруппыКлассификаторов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13811, 1381, 'ПереходИД', 'TRANS_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13812, 1381, 'TransferTable', 'TABLE_ALIAS', 3, 1, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13813, 1381, 'Блокировка', 'LOCKED', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (13814, 1381, 'Состав', 14, 4, 4, 'Тест.СоставГруппы', 'ГруппаИД=ID', 2);

create table VT_MEMBERS (ID integer not null primary key, GROUP_ID integer, SRC varchar(50), DST varchar(50));
insert into VT_MEMBERS values (1, 1, 'СтарыйА', 'НовыйА');
insert into Layers (ID, Name, TableName, Alias) values (1382, 'СоставГруппы', 'VT_MEMBERS', 'Тест.СоставГруппы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13821, 1382, 'ГруппаИД', 'GROUP_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13822, 1382, 'ИмяПоляИсточника', 'SRC', 3, 1, 2, 50);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13823, 1382, 'ИмяПоляПриемника', 'DST', 3, 2, 3, 50);

create table VT_TABLES (ID integer not null primary key, OLD_CODE varchar(20), NEW_CODE varchar(20), ALIAS varchar(100));
insert into VT_TABLES values (1, '2024', '2025', 'Тест.Соответствие');
insert into VT_TABLES values (2, '2024', '2025', 'Тест.Другая');
insert into Layers (ID, Name, TableName, Alias) values (1383, 'ТаблицыСоответствия', 'VT_TABLES', 'Тест.ТаблицыСоответствия');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13831, 1383, 'СтарыйКод', 'OLD_CODE', 3, 2, 1, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13832, 1383, 'НовыйКод', 'NEW_CODE', 3, 2, 2, 20);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13833, 1383, 'Алиас', 'ALIAS', 3, 1, 3, 100);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (13834, 1383, 'Таблица', 14, 4, 4, 'Тест.Соответствие', 'ТаблицаИД=ID', 2);
alter table ST_RECODE_TABLE add TABLE_ID integer;
update ST_RECODE_TABLE set TABLE_ID = 1;
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13617, 1361, 'ТаблицаИД', 'TABLE_ID', 1, 2, 7);

create table VT_RUNS (ID integer not null primary key, NAME varchar(50));
insert into VT_RUNS values (1, 'Переход 2025');
insert into Layers (ID, Name, TableName, Alias) values (1384, 'Переходы', 'VT_RUNS', 'Тест.Переходы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13841, 1384, 'Название', 'NAME', 3, 1, 1, 50);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (13842, 1384, 'ПорядокПерехода', 14, 4, 2, 'Тест.ПорядокПерехода', 'ПереходИД=ID', 2);
create table VT_STEPS (ID integer not null primary key, RUN_ID integer, ACTION_ID integer, ALIAS varchar(100));
insert into VT_STEPS values (1, 1, 3, 'В');
insert into VT_STEPS values (2, 1, 1, 'А');
insert into VT_STEPS values (3, 1, 2, 'Б');
insert into Layers (ID, Name, TableName, Alias) values (1385, 'ПорядокПерехода', 'VT_STEPS', 'Тест.ПорядокПерехода');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13851, 1385, 'ПереходИД', 'RUN_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (13852, 1385, 'ИДДействия', 'ACTION_ID', 1, 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (13853, 1385, 'Алиас', 'ALIAS', 3, 2, 3, 100);
