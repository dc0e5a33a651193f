-- The operations list over engine/components/tests/controllers_fixture.sql and binds_fixture.sql
-- (applied first): the operations layer "Тест.Операции" (2110) of three operations numbered 10,
-- 20, 30 (the second hidden), its subtype handbook "Тест.ПодтипыОпераций" (2111: codes 7 and 8
-- with pictures "синяя" and "нет такой"), and the connection "Платформа.Представления.Грид.СвязьСоСлоем"
-- (kind "МодельПредставление": slots Модель, Представление), which shows its Модель in the grid
-- of its Представление whenever the layer's data is opened.
create table OP_SUBTYPES (ID integer not null primary key, CODE integer, PICTURE varchar(40));
insert into OP_SUBTYPES values (1, 7, 'синяя');
insert into OP_SUBTYPES values (2, 8, 'нет такой');
insert into Layers (ID, Name, TableName, Alias) values (2111, 'Подтипы операций', 'OP_SUBTYPES', 'Тест.ПодтипыОпераций');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211101, 2111, 'ID', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211102, 2111, 'Код', 'CODE', 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211103, 2111, 'КартинкаИмя', 'PICTURE', 3, 2, 40, 2);

create table OPERATIONS (ID integer not null primary key, OP_ID integer, NUM integer, SHOWN integer, SUBTYPE integer,
  SUBTYPE_REF integer, NAME varchar(100), NOTE varchar(100), KIND integer, DOC_NUM integer, CREATER varchar(40),
  CREATED varchar(20), UPDATER varchar(40), UPDATED varchar(20));
insert into OPERATIONS values (1, 1, 10, 1, 7, 7, 'Первая', 'к первой', 1, 101, 'иванов', '01.02.2026', null, '01.02.2026');
insert into OPERATIONS values (2, 2, 20, 0, 8, 8, 'Вторая', 'ко второй', 2, 102, 'петров', '03.02.2026', 'сидоров', '05.02.2026');
insert into OPERATIONS values (3, 3, 30, 1, 9, 9, 'Третья', 'к третьей', 1, 103, 'иванов', '04.02.2026', null, null);
insert into Layers (ID, Name, TableName, Alias) values (2110, 'Операции', 'OPERATIONS', 'Тест.Операции');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211000, 2110, 'ID', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211001, 2110, 'Ид', 'OP_ID', 1, 2, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211002, 2110, 'НомерОперации', 'NUM', 1, 2, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211003, 2110, 'Показать_Скрыть', 'SHOWN', 1, 2, 0, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211004, 2110, 'ПодТипОперации', 'SUBTYPE', 1, 2, 0, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  HandlerName, Formula1, LinkedName)
  values (211005, 2110, 'ПодТипОперацииПоправки', 'SUBTYPE_REF', 1, 2, 0, 4, 'LayerData', '@Тест.ПодтипыОпераций', 'Код');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211006, 2110, 'ИмяОперации', 'NAME', 3, 2, 100, 5);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211007, 2110, 'Комментарий', 'NOTE', 3, 2, 100, 6);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211008, 2110, 'ТипОперации', 'KIND', 1, 2, 0, 7);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211009, 2110, 'Номер', 'DOC_NUM', 1, 2, 0, 8);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211010, 2110, 'CreaterUser', 'CREATER', 3, 2, 40, 9);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211011, 2110, 'CreateDate', 'CREATED', 3, 2, 20, 10);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211012, 2110, 'UpdaterUser', 'UPDATER', 3, 2, 40, 11);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  values (211013, 2110, 'UpdateDate', 'UPDATED', 3, 2, 20, 12);

insert into BIND_TYPES values (2110, 2110, 'МодельПредставление');
insert into BIND_OBJECT_NAMES values (2110, 2110, 'Модель', 2110);
insert into BIND_OBJECT_NAMES values (2111, 2111, 'Представление', 2110);
insert into BINDS values (2110, 2110, 'Платформа.Представления.Грид.СвязьСоСлоем', 2110);
insert into CONTROLLER_DEFS values (2110, 2110, 'Платформа.Слои.Грид.СвязатьСлойСГридом', 0, 0);
insert into CONTROLLER_PARAMS values (2110, 2110, 'Грид', 'Объект', 0, null, 1, 2110);
insert into CONTROLLER_PARAMS values (2111, 2111, 'Слой', 'Объект', 0, null, 1, 2110);
insert into HANDLER_CONNECTIONS values (2110, 2110, null, 'Модель', 2110, 'ПослеОткрытияДанныхСлоя', 2110, 0, 0, 0, null);
insert into CALLER_MAPPINGS values (2110, 2110, 2110, 'Контейнер', 'Представление', 0, null, 2110);
insert into CALLER_MAPPINGS values (2111, 2111, 2111, 'Контейнер', 'Модель', 0, null, 2110);
