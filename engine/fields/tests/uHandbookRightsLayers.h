#pragma once
// The two rights layers of handbooks for tests on a throw-away database: the users' rights
// (HB_USER_RIGHTS: ID, ALIAS, LOGIN, USAGE_, FILTER_) and the groups' rights (HB_GROUP_RIGHTS:
// ID, ALIAS, GROUP_NAME, USAGE_, FILTER_), empty; tests add their rows.

#include <string>

namespace mv::testing {

inline const char* const kHandbookRightsLayers[] = {
    "create table HB_USER_RIGHTS (ID integer not null primary key, ALIAS varchar(100), LOGIN varchar(100),"
    " USAGE_ integer, FILTER_ varchar(200))",
    "insert into Layers (ID, Name, TableName, Alias) values (900, 'Права пользователей', 'HB_USER_RIGHTS',"
    " 'Платформа.Права.ПраваПользователейНаСлои')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (901, 900, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (902, 900, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (903, 900, 'Использование', 'USAGE_', 1, 2, 3)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (904, 900, 'Фильтр', 'FILTER_', 3, 2, 4, 200)",
    "create table HB_GROUP_RIGHTS (ID integer not null primary key, ALIAS varchar(100), GROUP_NAME varchar(100),"
    " USAGE_ integer, FILTER_ varchar(200))",
    "insert into Layers (ID, Name, TableName, Alias) values (910, 'Права групп', 'HB_GROUP_RIGHTS',"
    " 'Платформа.Права.ПраваГруппНаСлои')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (911, 910, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (912, 910, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (913, 910, 'Использование', 'USAGE_', 1, 2, 3)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (914, 910, 'Фильтр', 'FILTER_', 3, 2, 4, 200)",
};

// The same statements as one fixture script (for a TestDatabase).
inline std::string HandbookRightsLayersScript() {
  std::string script;
  for (const char* sql : kHandbookRightsLayers) script += std::string(sql) + ";\n";
  return script;
}

}  // namespace mv::testing
