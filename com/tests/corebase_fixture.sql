-- A metadata layer scripts walk and change: 9500 "Тест.Сценарии.Статьи", keyed by "ИД", with
-- the system columns every layer table carries.
create table SCRIPT_ITEMS (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), PARENT integer,
  ControlResult integer, ControlMessage varchar(255), LayerRef integer, NaturalKey varchar(255));
insert into SCRIPT_ITEMS (ID, ITEM_ID, NAME, PARENT) values (10, 3, 'Третья', 1);
insert into SCRIPT_ITEMS (ID, ITEM_ID, NAME, PARENT) values (20, 1, 'Первая', null);
insert into SCRIPT_ITEMS (ID, ITEM_ID, NAME, PARENT) values (30, 2, 'Вторая', 1);

insert into Layers (ID, Name, TableName, Alias) values (9500, 'Статьи', 'SCRIPT_ITEMS', 'Тест.Сценарии.Статьи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (9501, 9500, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (9502, 9500, 'Имя', 'NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (9503, 9500, 'Родитель', 'PARENT', 1, 2, 3, 0);
