-- Added after params_constraint_fixture.sql by the tests of layer parameters: the system
-- parameter templates and a layer whose fields become parameters.

-- The templates, one per value type the field parameters use.
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (2220, 2220, 'Платформа.ПанельПараметров.СистемныеШаблоныПараметров');
INSERT INTO OLD_PARAM_STYLES VALUES (2220, 2220, 'Календарь', 'ebsCalendar', NULL);
INSERT INTO OLD_PARAM_STYLES VALUES (2221, 2221, 'Справочник', 'ebsEllipsis', NULL);
INSERT INTO OLD_PARAM_STYLES VALUES (2222, 2222, 'Флаг', 'ebsCheck', NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2221, 2221, 'Целое', 'Шаблон.Целое', NULL, 1, 0, NULL, 1, 1, 1, 0, 0, NULL, NULL, 2220, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2222, 2222, 'Строка', 'Шаблон.Строка', NULL, 3, 0, NULL, 2, 1, 1, 0, 0, NULL, NULL, 2220, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2223, 2223, 'Дата', 'Шаблон.Дата', NULL, 5, 0, NULL, 3, 1, 1, 0, 0, NULL, 2220, 2220, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2224, 2224, 'Классификатор', 'Шаблон.Классификатор', NULL, 6, 0, NULL, 4, 1, 1, 0, 0, NULL, 2221, 2220, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2227, 2227, 'Справочник', 'Шаблон.Справочник', NULL, 0, 0, NULL, 7, 1, 1, 0, 0, NULL, 2221, 2220, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2225, 2225, 'Флаг', 'Шаблон.Флаг', NULL, 7, 0, NULL, 5, 1, 1, 0, 0, NULL, 2222, 2220, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2226, 2226, 'ФлагРасш', 'Шаблон.ФлагРасш', NULL, 14, 0, NULL, 6, 1, 1, 0, 0,
  '"Не ограничивать=","Да=1","Нет=0"', NULL, 2220, NULL);

-- "Тест.ПоляПанели" (2220): in position order a system field, a key integer, a hidden one, a
-- field of role 2, a string, a classifier with a dotted mask, a flag and a type without a
-- parameter kind.
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2220, 'Поля, для панели', 0, 'DEMO_EXPENSES', 'Тест.ПоляПанели');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22201, 2220, 'ID', 'ИД', 'ID', 1, 0, 0, 0, NULL, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22202, 2220, 'Год', 'Год', 'YEAR_', 1, 1, 0, 0, NULL, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22203, 2220, 'Скрытое', 'Скрытое', 'HIDDEN_', 1, 1, 1, 0, NULL, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22204, 2220, 'Сумма', 'Сумма', 'AMOUNT', 2, 2, 0, 0, NULL, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22205, 2220, 'Название', 'Название', 'NAME', 3, 1, 0, 100, NULL, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22206, 2220, 'КБК', 'Код', 'CODE', 6, 1, 0, 0, '00.0A', 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22207, 2220, 'Признак', 'Признак', 'FLAG', 7, 1, 0, 0, NULL, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, Hidden, FieldSize, Mask, FieldPosition)
  VALUES (22208, 2220, 'Вид', 'Вид', 'KIND', 11, 1, 0, 0, NULL, 7);
