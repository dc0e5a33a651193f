-- The metadata layers of the users' and groups' rights on layers, without rows: every handbook a
-- user types into is read under them.
create table HANDBOOK_USER_RIGHTS (ID integer not null primary key, ALIAS varchar(100), LOGIN varchar(100),
  USAGE_ integer, FILTER_ varchar(200));
insert into Layers (ID, Name, TableName, Alias) values (930, 'Права пользователей', 'HANDBOOK_USER_RIGHTS',
  'Платформа.Права.ПраваПользователейНаСлои');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (931, 930, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (932, 930, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (933, 930, 'Использование', 'USAGE_', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (934, 930, 'Фильтр', 'FILTER_', 3, 2, 4, 200);
create table HANDBOOK_GROUP_RIGHTS (ID integer not null primary key, ALIAS varchar(100), GROUP_NAME varchar(100),
  USAGE_ integer, FILTER_ varchar(200));
insert into Layers (ID, Name, TableName, Alias) values (940, 'Права групп', 'HANDBOOK_GROUP_RIGHTS',
  'Платформа.Права.ПраваГруппНаСлои');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (941, 940, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (942, 940, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (943, 940, 'Использование', 'USAGE_', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (944, 940, 'Фильтр', 'FILTER_', 3, 2, 4, 200);
