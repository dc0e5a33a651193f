#pragma once
// The users, groups and layer rights of the request tests and benchmarks.

namespace mv::testing {

// Users, groups and the rights on layers: the test user is an editor, a group that sets no right,
// so every right is his until a row of his own says otherwise.
inline constexpr const char* kRightsSql =
    "create table RQ_USERS (ID integer not null primary key, FULL_NAME varchar(100), LOGIN varchar(100));\n"
    "insert into RQ_USERS values (1, 'Тестер', 'tester');\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2960, 'Пользователи', 'RQ_USERS', 'Платформа.Права.Пользователи');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29601, 2960, 'ИмяПользователя', 'FULL_NAME', 3, 2, 1, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29602, 2960, 'ЛогинПользователя', 'LOGIN', 3, 1, 2, 100);\n"
    "create table RQ_GROUPS (ID integer not null primary key, GROUP_NAME varchar(100));\n"
    "insert into RQ_GROUPS values (10, 'Редакторы');\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2961, 'Группы', 'RQ_GROUPS', 'Платформа.Права.Группы');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29611, 2961, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 1, 100);\n"
    "create table RQ_MEMBERS (ID integer not null primary key, USER_REF integer, GROUP_REF integer);\n"
    "insert into RQ_MEMBERS values (1, 1, 10);\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2962, 'Группы пользователей', 'RQ_MEMBERS', 'Платформа.Права.ГруппыПользователей');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29621, 2962, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 1);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29622, 2962, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 2);\n"
    "create table LR_USERS (ID integer not null primary key, ALIAS varchar(100), LOGIN varchar(100), FILTER_ varchar(200), VIEW_ integer, EDIT_ integer);\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2963, 'Права пользователей', 'LR_USERS', 'Платформа.Права.ПраваПользователейНаСлои');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29631, 2963, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29632, 2963, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29633, 2963, 'Просмотр', 'VIEW_', 1, 2, 3);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29634, 2963, 'Изменение', 'EDIT_', 1, 2, 4);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29635, 2963, 'Фильтр', 'FILTER_', 3, 2, 5, 200);\n"
    "create table LR_GROUPS (ID integer not null primary key, ALIAS varchar(100), GROUP_NAME varchar(100), FILTER_ varchar(200), VIEW_ integer, EDIT_ integer);\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2964, 'Права групп', 'LR_GROUPS', 'Платформа.Права.ПраваГруппНаСлои');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29641, 2964, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29642, 2964, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29643, 2964, 'Просмотр', 'VIEW_', 1, 2, 3);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29644, 2964, 'Изменение', 'EDIT_', 1, 2, 4);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29645, 2964, 'Фильтр', 'FILTER_', 3, 2, 5, 200);\n";

}  // namespace mv::testing
