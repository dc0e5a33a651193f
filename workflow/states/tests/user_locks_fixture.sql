-- User locks and state buttons over controllers_fixture.sql, binds_fixture.sql, locks_fixture.sql,
-- workflow_fixture.sql and state_controllers_fixture.sql.
--   1500 "Блок.Документы" (documents 501..503) → detail "Строки" 1510 (rows 511, 512 of document
--   1) → detail "Подстроки" 1520 (row 521 of row 511), all in LayerData with the system fields
--   "LockStatus" and "LockInfo"; "Сумма" has a role, "Заметка" has none.
--   The bind "Платформа.ПользовательскиеБлокировки.АспектКСлою" (slot "Объект").
--   1530 "Платформа.Версионность.ГрупповаяСменаСостояния_Ограничения": "Заявки" 2 at a time.
--   Documents 104, 105 of "Заявки" join 101..103 (all five start in Черновик 11).

insert into Layers (ID, Name, TableName, Alias) values (1500, 'Документы', 'LayerData', 'Блок.Документы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15001, 1500, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15002, 1500, 'Номер', 'INTFIELD00', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15003, 1500, 'Сумма', 'INTFIELD01', 1, 2, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15004, 1500, 'Заметка', 'INTFIELD03', 1, 0, 3);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (15005, 1500, 'Строки', 14, 4, 4, 'Блок.Строки', 'Документ=Номер', 2);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01) values (501, 1500, 1, 10);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01) values (502, 1500, 2, 20);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01) values (503, 1500, 3, 30);

insert into Layers (ID, Name, TableName, Alias) values (1510, 'Строки', 'LayerData', 'Блок.Строки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15101, 1510, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15102, 1510, 'Документ', 'INTFIELD02', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15103, 1510, 'Строка', 'INTFIELD00', 1, 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15104, 1510, 'Сумма', 'INTFIELD01', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  values (15105, 1510, 'Подстроки', 14, 4, 4, 'Блок.Подстроки', 'Строка=Строка', 2);
insert into LayerData (ID, LayerRef, INTFIELD02, INTFIELD00, INTFIELD01) values (511, 1510, 1, 1, 5);
insert into LayerData (ID, LayerRef, INTFIELD02, INTFIELD00, INTFIELD01) values (512, 1510, 1, 2, 5);

insert into Layers (ID, Name, TableName, Alias) values (1520, 'Подстроки', 'LayerData', 'Блок.Подстроки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15201, 1520, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15202, 1520, 'Строка', 'INTFIELD00', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15203, 1520, 'Сумма', 'INTFIELD01', 1, 2, 2);
insert into LayerData (ID, LayerRef, INTFIELD00, INTFIELD01) values (521, 1520, 1, 1);

insert into BIND_TYPES values (20, 20, 'АспектПользовательскихБлокировок');
insert into BIND_OBJECT_NAMES values (20, 20, 'Объект', 20);
insert into BINDS values (20, 920, 'Платформа.ПользовательскиеБлокировки.АспектКСлою', 20);

create table WF_GROUP_LIMITS (ID integer not null primary key, ALIAS varchar(255), RECORDS integer);
insert into WF_GROUP_LIMITS values (1, 'Заявки', 2);
insert into Layers (ID, Name, TableName, Alias) values (1530, 'ГрупповаяСменаСостояния_Ограничения', 'WF_GROUP_LIMITS', 'Платформа.Версионность.ГрупповаяСменаСостояния_Ограничения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (15301, 1530, 'АлиасСлоя', 'ALIAS', 3, 1, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15302, 1530, 'ЧислоЗаписей', 'RECORDS', 1, 2, 2);

insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef, NaturalKey, RVersion) values (104, 1180, 4, 11, 'Номер=4', 1);
insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef, NaturalKey, RVersion) values (105, 1180, 5, 11, 'Номер=5', 1);
update LayerData set DocStateRef = 11 where LayerRef = 1180;

-- 1540 "Тест.Ошибки": an errors layer, one row per level 0..3 (541..544).
insert into Layers (ID, Name, TableName, Alias) values (1540, 'Ошибки', 'LayerData', 'Тест.Ошибки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15401, 1540, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (15402, 1540, 'УровеньОшибки', 'INTFIELD00', 1, 2, 1);
insert into LayerData (ID, LayerRef, INTFIELD00) values (541, 1540, 0);
insert into LayerData (ID, LayerRef, INTFIELD00) values (542, 1540, 1);
insert into LayerData (ID, LayerRef, INTFIELD00) values (543, 1540, 2);
insert into LayerData (ID, LayerRef, INTFIELD00) values (544, 1540, 3);
