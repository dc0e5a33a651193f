-- Users, groups and the rights of layers kept in the metadata. Every table has the row
-- identifier "ID" of the system, which the users and groups layers answer as their "ID".
--   ivanov: Экономисты, Плановики; petrov: Экономисты; kozlov: Плановики; sidorov: no group.
--   Аудиторы: a group without members. The host's users (ivanov 1, stranger 9) are added by the test.

create table RIGHTS_USERS (ID integer not null primary key, FULL_NAME varchar(100), LOGIN varchar(100));
insert into RIGHTS_USERS values (1, 'Иванов', 'ivanov');
insert into RIGHTS_USERS values (2, 'Петров', 'petrov');
insert into RIGHTS_USERS values (3, 'Сидоров', 'sidorov');
insert into RIGHTS_USERS values (4, 'Козлов', 'kozlov');
insert into Layers (ID, Name, TableName, Alias) values (500, 'Пользователи', 'RIGHTS_USERS', 'Платформа.Права.Пользователи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (501, 500, 'ИмяПользователя', 'FULL_NAME', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (502, 500, 'ЛогинПользователя', 'LOGIN', 3, 1, 2, 100);

create table RIGHTS_GROUPS (ID integer not null primary key, GROUP_NAME varchar(100));
insert into RIGHTS_GROUPS values (10, 'Экономисты');
insert into RIGHTS_GROUPS values (20, 'Плановики');
insert into RIGHTS_GROUPS values (30, 'Аудиторы');
insert into Layers (ID, Name, TableName, Alias) values (510, 'Группы', 'RIGHTS_GROUPS', 'Платформа.Права.Группы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (511, 510, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 1, 100);

create table RIGHTS_MEMBERS (ID integer not null primary key, USER_REF integer, GROUP_REF integer);
insert into RIGHTS_MEMBERS values (1, 1, 10);
insert into RIGHTS_MEMBERS values (2, 1, 20);
insert into RIGHTS_MEMBERS values (3, 2, 10);
insert into RIGHTS_MEMBERS values (4, 4, 20);
insert into Layers (ID, Name, TableName, Alias) values (520, 'Группы пользователей', 'RIGHTS_MEMBERS', 'Платформа.Права.ГруппыПользователей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (521, 520, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (522, 520, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 2);

-- Rights on layers, one object per rule (see the test's table).
create table LAYER_USER_RIGHTS (ID integer not null primary key, ALIAS varchar(100), LOGIN varchar(100), VIEW_OP integer, EDIT_OP integer);
insert into LAYER_USER_RIGHTS values (1, 'Слой.СвояЗапрет', 'ivanov', 0, 2);
insert into LAYER_USER_RIGHTS values (2, 'Слой.СвояЗапрет', 'nobody', 1, 2);
insert into LAYER_USER_RIGHTS values (3, 'Слой.СвояНеЗадана', 'ivanov', 2, 2);
insert into LAYER_USER_RIGHTS values (4, 'Слой.ДвеСтроки', 'ivanov', 1, 2);
insert into LAYER_USER_RIGHTS values (5, 'Слой.ДвеСтроки', 'ivanov', 0, 2);
insert into LAYER_USER_RIGHTS values (6, 'Слой.ДвеСтроки', 'petrov', 7, 2);
insert into LAYER_USER_RIGHTS values (7, 'Слой.ПустаяСвоя', 'petrov', null, 2);
insert into Layers (ID, Name, TableName, Alias) values (530, 'Права пользователей', 'LAYER_USER_RIGHTS', 'Тест.Права.ПользователиНаСлои');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (531, 530, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (532, 530, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (533, 530, 'Просмотр', 'VIEW_OP', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (534, 530, 'Изменение', 'EDIT_OP', 1, 2, 4);

create table LAYER_GROUP_RIGHTS (ID integer not null primary key, ALIAS varchar(100), GROUP_NAME varchar(100), VIEW_OP integer, EDIT_OP integer);
insert into LAYER_GROUP_RIGHTS values (1, 'Слой.СвояЗапрет', 'Экономисты', 1, 2);
insert into LAYER_GROUP_RIGHTS values (2, 'Слой.СвояЗапрет', 'Плановики', 1, 2);
insert into LAYER_GROUP_RIGHTS values (3, 'Слой.СвояНеЗадана', 'Экономисты', 0, 2);
insert into LAYER_GROUP_RIGHTS values (4, 'Слой.ДвеСтроки', 'Экономисты', 0, 2);
insert into LAYER_GROUP_RIGHTS values (5, 'Слой.ВсеНеЗаданы', 'Экономисты', 2, 1);
insert into LAYER_GROUP_RIGHTS values (6, 'Слой.ГруппыСпорят', 'Экономисты', 1, 2);
insert into LAYER_GROUP_RIGHTS values (7, 'Слой.ГруппыСпорят', 'Плановики', 0, 2);
insert into LAYER_GROUP_RIGHTS values (8, 'Слой.ПустаяЯчейка', 'Плановики', null, 2);
insert into LAYER_GROUP_RIGHTS values (9, 'Слой.ПустаяСвоя', 'Экономисты', 1, 2);
insert into Layers (ID, Name, TableName, Alias) values (540, 'Права групп', 'LAYER_GROUP_RIGHTS', 'Тест.Права.ГруппыНаСлои');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (541, 540, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (542, 540, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (543, 540, 'Просмотр', 'VIEW_OP', 1, 2, 3);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  values (544, 540, 'Изменение', 'EDIT_OP', 1, 2, 4);

create table RIGHTS_SCHEMAS (ID integer not null primary key, TITLE varchar(100));
insert into RIGHTS_SCHEMAS values (1, 'Схема Бюджета');
insert into RIGHTS_SCHEMAS values (2, 'Схема Отчетов');
insert into Layers (ID, Name, TableName, Alias) values (550, 'Схемы прав', 'RIGHTS_SCHEMAS', 'Платформа.Права.Схемы');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (551, 550, 'Название', 'TITLE', 3, 1, 1, 100);
