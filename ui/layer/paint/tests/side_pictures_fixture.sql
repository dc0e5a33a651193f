-- Side pictures, appended to controllers_fixture.sql and binds_fixture.sql.
-- The scheme "Документы" holds "Файлы" (position 2) and "Состояние" (position 1). "Состояние"
-- gets its two images from "Тест.ДвеКартинки"; "Файлы" its three from "Тест.ТриКартинки" and
-- answers its image index through the attached-files controller. The scheme "Пустая" has none.
-- The aspect bind of side pictures has the slots Объект, БоковыеКартинки, БоковаяКартинка.
--   2120 "Платформа.Представления.БоковыеКартинки.Схемы"
--   2121 "Платформа.Представления.БоковыеКартинки.Картинки"
insert into BIND_TYPES values (2120, 2120, 'БоковаяКартинкаГрида');
insert into BIND_OBJECT_NAMES values (2120, 2120, 'Объект', 2120);
insert into BIND_OBJECT_NAMES values (2121, 2121, 'БоковыеКартинки', 2120);
insert into BIND_OBJECT_NAMES values (2122, 2122, 'БоковаяКартинка', 2120);
insert into BINDS values (2120, 2120, 'Платформа.Интерфейсы.РедакторДокументов.АспектБоковыхКартинокВнутренний', 2120);

insert into CONTROLLER_DEFS values (2120, 2120, 'Тест.ДвеКартинки', 0, 0);
insert into CONTROLLER_DEFS values (2121, 2121, 'Тест.ТриКартинки', 0, 0);
insert into CONTROLLER_DEFS values (2122, 2122, 'Платформа.Интерфейсы.РедакторДокументов.ПолучитьИндексКартинкиДляПрикрепленныхФайлов', 0, 0);
insert into HANDLER_CONNECTIONS values (2120, 2120, null, '', 2121, 'ПолучитьКоллекциюКартинок', 2120, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (2121, 2121, null, '', 2122, 'ПолучитьКоллекциюКартинок', 2121, 0, 0, 0, null);
insert into HANDLER_CONNECTIONS values (2122, 2122, null, '', 2122, 'ПолучитьИндексКартинки', 2122, 0, 0, 0, null);

create table SIDE_SCHEMES (ID integer not null primary key, ITEM_ID integer, NAME varchar(100));
insert into SIDE_SCHEMES values (1, 2120, 'Документы');
insert into SIDE_SCHEMES values (2, 2123, 'Пустая');
insert into Layers (ID, Name, TableName, Alias) values (2120, 'Схемы', 'SIDE_SCHEMES',
  'Платформа.Представления.БоковыеКартинки.Схемы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (21201, 2120, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (21202, 2120, 'Название', 'NAME', 3, 2, 2, 100, 1);

create table SIDE_PICTURES (ID integer not null primary key, ITEM_ID integer, NAME varchar(100), POS integer,
  SCHEME_ID integer);
insert into SIDE_PICTURES values (1, 2122, 'Файлы', 2, 2120);
insert into SIDE_PICTURES values (2, 2121, 'Состояние', 1, 2120);
insert into Layers (ID, Name, TableName, Alias) values (2121, 'Картинки', 'SIDE_PICTURES',
  'Платформа.Представления.БоковыеКартинки.Картинки');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (21211, 2121, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (21212, 2121, 'Название', 'NAME', 3, 2, 2, 100, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (21213, 2121, 'Позиция', 'POS', 1, 2, 3, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  values (21214, 2121, 'СсылкаНаСхему', 'SCHEME_ID', 1, 2, 4, 0, 1);
