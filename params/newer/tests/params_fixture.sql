-- Added to the demo database (db/demo.sql) by the panel tests.

-- A test panel: two parameters made by the parameter factory, a plain text component, one
-- pipeline step and one handler connection of its own; the parameters' initialisation and the
-- panel's second event reach the counting controller "Тест.Счетчик" the tests register.
INSERT INTO DEMO_PANELS VALUES (2, 9002, 'Тест.Панель');
INSERT INTO DEMO_PANELS VALUES (3, 9003, 'Тест.ПустаяПанель');
-- A panel made of a panel that is made of the first one.
INSERT INTO DEMO_PANELS VALUES (4, 9004, 'Тест.Круг');
INSERT INTO DEMO_PANELS VALUES (5, 9005, 'Тест.КругВнутри');
INSERT INTO DEMO_COMPONENTS VALUES (6, 9206, 'Внутри', 'Фабрика', 'Объект[Тест.КругВнутри]', 0, 1, 9004);
INSERT INTO DEMO_COMPONENTS VALUES (7, 9207, 'Снаружи', 'Фабрика', 'Объект[Тест.Круг]', 0, 1, 9005);
INSERT INTO DEMO_PANEL_PARAMS VALUES (4, 9104, 'Тест.Строка', 'Строка', 'Строка', NULL, 0, 'а=1', 0, 0, 0, 1, 3, 'abc', NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (5, 9105, 'Тест.Флаг', 'Флаг', 'Флаг', NULL, 1, NULL, 1, 0, 0, 0, 5, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (6, 9106, 'Тест.Ребенок', 'Строка.Ограничение', 'Операция', NULL, 0, NULL, 0, 0, 0, 1, 3,
  'containing', 9104);
INSERT INTO DEMO_COMPONENTS VALUES (3, 9203, 'Строка', 'Фабрика', 'Объект[Тест.Строка]', 0, 1, 9002);
INSERT INTO DEMO_COMPONENTS VALUES (4, 9204, 'Флаг', 'Фабрика', 'Объект[Тест.Флаг]', 0, 1, 9002);
INSERT INTO DEMO_COMPONENTS VALUES (5, 9205, 'Заметка', 'Константа', 'просто текст', 0, 0, 9002);

INSERT INTO DEMO_CONTROLLERS VALUES (4, 4, 'Тест.Счетчик', 0, 0);
INSERT INTO DEMO_CONTROLLERS VALUES (5, 5, 'Платформа.ПараметрыОграничений.Параметр.ФлагПолучитьРезультат', 0, 0);
INSERT INTO DEMO_PIPELINE_STEPS VALUES (2, 2, 4, 'счет', 0, NULL, 9002);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (4, 9303, '', '', 9104, 'ДоИнициализации', 4, 0, 0, 0, NULL);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (5, 9304, '', '', 9105, 'ДоИнициализации', 4, 0, 0, 0, NULL);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (6, 9305, '', '', 9105, 'ПолучитьРезультат', 5, 0, 0, 0, NULL);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (7, 9306, '', '', 9002, 'ПослеИнициализации', 4, 0, 0, 0, NULL);

-- Propagation: names of a handbook and the records whose "Имя" is a handbook field over it
-- (checked against the handbook), filling "Код".
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (190, 'Тестовый справочник', 0, 'LayerData', 'Тест.Справочник');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (191, 'Тестовые записи', 0, 'T_RECORDS', 'Тест.Записи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey)
  VALUES (1901, 190, 'ID', 'ID', 1, 0, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey)
  VALUES (1902, 190, 'Имя', 'STRFIELD00', 3, 1, 20, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey)
  VALUES (1903, 190, 'Код', 'STRFIELD01', 3, 2, 20, 2, NULL);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01) VALUES (90001, 190, '10', '11');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01) VALUES (90002, 190, '20', '1');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01) VALUES (90003, 190, '30', '11');

CREATE TABLE T_RECORDS (ID INTEGER NOT NULL PRIMARY KEY, NAME_ VARCHAR(20), CODE VARCHAR(20), ControlResult INTEGER,
  ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (1911, 191, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  HandlerName, Formula1, LinkedName, ValidateValues)
  VALUES (1912, 191, 'Имя', 'NAME_', 3, 1, 20, 1, 'LayerData', '@Тест.Справочник', 'Имя', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  LinkedField, LinkedName)
  VALUES (1913, 191, 'Код', 'CODE', 3, 4, 20, 2, 1912, 'Код');

-- The date kind the interval's end is made of.
INSERT INTO DEMO_PANEL_PARAMS VALUES (7, 9107, 'Платформа.ПараметрыОграничений.Параметр.Дата', 'Дата', 'Дата', '99/99/9999', 0,
  NULL, 0, 0, 0, 1, 4, NULL, NULL);
-- The drop-down and flag kinds the version parameter is made of come with the demo (ИД 9108, 9109).

-- The kinds a layer's fields give, and a layer of fields of several types and roles.
INSERT INTO DEMO_PANEL_PARAMS VALUES (10, 9110, 'Платформа.ПараметрыОграничений.Параметр.Строка', 'Строка', 'Строка', NULL,
  0, NULL, 0, 0, 0, 1, 0, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (11, 9111, 'Платформа.ПараметрыОграничений.Параметр.Целое', 'Целое', 'Целое', NULL,
  0, NULL, 0, 0, 0, 1, 1, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (12, 9112, 'Платформа.ПараметрыОграничений.Параметр.Дробное', 'Дробное', 'Дробное',
  NULL, 0, NULL, 0, 0, 0, 1, 2, NULL, NULL);
CREATE TABLE PF_FIELDS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_ INTEGER, AMOUNT DOUBLE PRECISION,
  DAY_ DATE, FLAG INTEGER, NOTE VARCHAR(20), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2065, 'Поля параметров', 0, 'PF_FIELDS', 'Тест.ПоляПараметров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20651, 2065, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  Mask, ClsName) VALUES (20652, 2065, 'Код', 'Код БК', 'CODE', 3, 1, 20, 1, '00.00', 'КБК');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20653, 2065, 'Год', 'Год', 'YEAR_', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20654, 2065, 'Сумма', 'Сумма', 'AMOUNT', 2, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20655, 2065, 'День', 'День', 'DAY_', 5, 1, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20656, 2065, 'Флаг', 'Флаг', 'FLAG', 7, 1, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  Hidden) VALUES (20657, 2065, 'Заметка', 'Заметка', 'NOTE', 3, 1, 20, 6, 1);

-- Law projects offered by the amendment document parameter.
CREATE TABLE PF_LAWS (ID INTEGER NOT NULL PRIMARY KEY, DOC_NAME VARCHAR(100), DOC_ID INTEGER, LayerRef INTEGER);
INSERT INTO PF_LAWS VALUES (1, 'О бюджете', 7, 2066);
INSERT INTO PF_LAWS VALUES (2, 'О поправках', 9, 2066);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2066, 'Проекты законов', 0, 'PF_LAWS', 'Закон.Данные.ПроектыЗаконов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20661, 2066, 'ID', 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20662, 2066, 'Документ_Имя', 'Документ', 'DOC_NAME', 3, 1, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20663, 2066, 'ИД', 'ИД', 'DOC_ID', 1, 1, 0, 2);
