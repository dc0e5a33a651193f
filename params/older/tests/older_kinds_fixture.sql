-- Added by the tests of the older panel's classifier, enumeration and handbook parameters.

-- A newer-panel kind an older panel knows only through its definition row: a handbook list of
-- value type 4 whose edit button is answered by the controller "Тест.Старый.Выбор".
INSERT INTO DEMO_PANEL_PARAMS VALUES (2201, 92201, 'Тест.Старый.Справочник', 'Справочник', 'Справочник', NULL, 0,
  '"а=1"', 0, 1, 1, 1, 4, NULL, NULL);
INSERT INTO DEMO_CONTROLLERS VALUES (2201, 2201, 'Тест.Старый.Выбор', 0, 0);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (2201, 92211, '', '', 92201, 'ВызватьСправочник', 2201, 0, 0, 0, NULL);

-- An enumeration of three values.
INSERT INTO Enums (ID, Name) VALUES (2201, 'Тест.Три');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (2201, 2201, 10, 'Альфа');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (2202, 2201, 20, 'Бета');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (2203, 2201, 30, 'Гамма');

-- The system parameter templates: two flag definitions, the last one's style is the flag rows'.
INSERT INTO OLD_PARAM_ASSEMBLIES VALUES (2201, 2201, 'Платформа.ПанельПараметров.СистемныеШаблоныПараметров');
INSERT INTO OLD_PARAM_STYLES VALUES (2201, 2301, 'РаннийФлаг', 'ebsEllipsis', NULL);
INSERT INTO OLD_PARAM_STYLES VALUES (2202, 2302, 'ФлагШаблона', 'ebsCheck', NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2201, 2211, 'Ранний', 'Ранний', NULL, 7, 0, NULL, 0, 1, 1, 0, 0, NULL, 2301, 2201, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2202, 2212, 'Строка', 'Строка', NULL, 3, 0, NULL, 1, 1, 1, 0, 0, NULL, NULL, 2201, NULL);
INSERT INTO OLD_PARAM_DEFS VALUES (2203, 2213, 'Флаг', 'Флаг', NULL, 7, 0, NULL, 2, 1, 1, 0, 0, NULL, 2302, 2201, NULL);

-- A classifier of budget codes (table OK_CLS, codes in "ID") and a layer whose "Код" is a
-- classifier field over it; "Наименование" is linked to "Код", "Сломанное" to a field that is
-- not there.
CREATE TABLE OK_CLS (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(100));
INSERT INTO OK_CLS VALUES (10002, 'Второй');
INSERT INTO OK_CLS VALUES (10003, 'Третий');
INSERT INTO OK_CLS VALUES (20001, 'Двадцатый');
CREATE TABLE OK_LINES (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, NAME_ VARCHAR(100), BROKEN VARCHAR(100),
  LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2201, 'Строки по кодам', 0, 'OK_LINES', 'Тест.СтрокиПоКодам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22011, 2201, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  HandlerName, ClsName) VALUES (22012, 2201, 'Код', 'CODE', 6, 1, 0, 1, 'Cls', 'OK_CLS');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  LinkedField, LinkedName) VALUES (22013, 2201, 'Наименование', 'NAME_', 3, 4, 100, 2, 22012, 'Name');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  LinkedField, LinkedName) VALUES (22014, 2201, 'Сломанное', 'BROKEN', 3, 4, 100, 3, 22999, 'Name');
