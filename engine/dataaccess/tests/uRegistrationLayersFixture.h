/*
 * One SQL script, run by whichever database setup includes it. It creates the two tables, then
 * describes each by a Layers row followed by its LayerFields rows, tied to it by RecordIndex:
 * fields 501 to 506 carry 500, fields 511 to 515 carry 510. Layers and LayerFields are not created
 * here, so the script must run after the statements that create them.
 */
#pragma once
// The two registration layers of additional databases on a throw-away database: the tables
// META_DBS (connections, "Платформа.БазыДанных.Подключения", layer 500) and META_DBUSERS (users,
// "Платформа.БазыДанных.Пользователи", layer 510) and their layer descriptions, without rows.

namespace mv::testing {

// FieldSize repeats the length of the varchar column, as 1000 for PARAMS, and is 0 for the integer
// columns, so a changed length has to be changed in both places. The primary key ID has no
// LayerFields row in either layer; the field ИД reads ITEM_ID, a separate column that may be null.
// DB_REF has no foreign key, so the database accepts a user row whose connection does not exist. A
// script combined with this one must not reuse the layer IDs 500 and 510, since RecordIndex would
// then match two layers.
inline constexpr const char* kRegistrationLayersSql = R"(
create table META_DBS (ID integer not null primary key, ITEM_ID integer, DB_NAME varchar(100), DRIVER varchar(40),
                       PARAMS varchar(1000), NOTE varchar(100), DB_TYPE varchar(40));
create table META_DBUSERS (ID integer not null primary key, DB_REF integer, LOCAL_LOGIN varchar(40),
                           REMOTE_LOGIN varchar(40), REMOTE_PWD varchar(200), ASK integer);

insert into Layers (ID, Name, TableName, Alias) values (500, 'Подключения', 'META_DBS', 'Платформа.БазыДанных.Подключения');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (501, 500, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (502, 500, 'ИмяБазыДанных', 'DB_NAME', 3, 2, 2, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (503, 500, 'ИмяДрайвера', 'DRIVER', 3, 2, 3, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (504, 500, 'ПараметрыБД', 'PARAMS', 3, 2, 4, 1000);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (505, 500, 'Примечание', 'NOTE', 3, 2, 5, 100);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (506, 500, 'ТипБазыДанных', 'DB_TYPE', 3, 2, 6, 40);

insert into Layers (ID, Name, TableName, Alias) values (510, 'Пользователи', 'META_DBUSERS', 'Платформа.БазыДанных.Пользователи');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (511, 510, 'СсылкаНаБазуДанных', 'DB_REF', 1, 2, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (512, 510, 'ИмяПользователяЛокальное', 'LOCAL_LOGIN', 3, 1, 2, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (513, 510, 'ИмяПользователяУдаленное', 'REMOTE_LOGIN', 3, 2, 3, 40);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (514, 510, 'ПарольУдаленный', 'REMOTE_PWD', 3, 2, 4, 200);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  values (515, 510, 'СпроситьЛогинПароль', 'ASK', 1, 2, 5, 0);

)";

}  // namespace mv::testing
