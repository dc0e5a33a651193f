-- Added after params_fixture.sql by the tests of the input-form filter and the header filter (the
-- grouping's kinds are in db/demo.sql).

-- The input-form filter's kind, which answers its result through its own controller.
INSERT INTO DEMO_PANEL_PARAMS VALUES (2282, 92282, 'Платформа.ПараметрыОграничений.Параметр.ФормаВводаКБК', '$BudgetClsFilter',
  'Отбор по БК', NULL, 1, NULL, 0, 0, 0, 1, 0, NULL, NULL);
INSERT INTO DEMO_CONTROLLERS VALUES (2281, 2281, 'Платформа.ПараметрыОграничений.ФормыВвода.ПолучитьРезультат', 0, 0);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (2281, 92381, '', '', 92282, 'ПолучитьРезультат', 2281, 0, 0, 0, NULL);

-- Input forms: headers, their lines (detail "Строки") and their sections (detail "Разделы"), each
-- section with lines of its own whose code field is named "Код".
CREATE TABLE NR_FORMS (ID INTEGER NOT NULL PRIMARY KEY, NAME_ VARCHAR(20), LayerRef INTEGER);
CREATE TABLE NR_LINES (ID INTEGER NOT NULL PRIMARY KEY, FORM_ID INTEGER, KBK VARCHAR(20), KESR VARCHAR(20),
  AMOUNT DOUBLE PRECISION, LayerRef INTEGER);
CREATE TABLE NR_SECTIONS (ID INTEGER NOT NULL PRIMARY KEY, FORM_ID INTEGER, NAME_ VARCHAR(20), LayerRef INTEGER);
CREATE TABLE NR_SECTION_LINES (ID INTEGER NOT NULL PRIMARY KEY, SECTION_ID INTEGER, CODE_ VARCHAR(20), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2280, 'Формы ввода', 0, 'NR_FORMS', 'Тест.ФормыВвода');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2281, 'Строки форм', 0, 'NR_LINES', 'Тест.ФормыВвода.Строки');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2282, 'Разделы форм', 0, 'NR_SECTIONS', 'Тест.ФормыВвода.Разделы');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2283, 'Строки разделов', 0, 'NR_SECTION_LINES', 'Тест.ФормыВвода.СтрокиРаздела');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22801, 2280, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22802, 2280, 'Имя', 'Имя', 'NAME_', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType) VALUES (22803, 2280, 'Строки', 'Строки', 14, 4, 2, 'Тест.ФормыВвода.Строки', 'Форма=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType) VALUES (22804, 2280, 'Разделы', 'Разделы', 14, 4, 3, 'Тест.ФормыВвода.Разделы', 'Форма=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22811, 2281, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22812, 2281, 'Форма', 'Форма', 'FORM_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22813, 2281, 'КБК', 'Код БК', 'KBK', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22814, 2281, 'КЭСР', 'Код ЭСР', 'KESR', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22815, 2281, 'Сумма', 'Сумма', 'AMOUNT', 2, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22821, 2282, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22822, 2282, 'Форма', 'Форма', 'FORM_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22823, 2282, 'Имя', 'Имя', 'NAME_', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType) VALUES (22824, 2282, 'Строки', 'Строки', 14, 4, 3, 'Тест.ФормыВвода.СтрокиРаздела', 'Раздел=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22831, 2283, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22832, 2283, 'Раздел', 'Раздел', 'SECTION_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22833, 2283, 'Код', 'Код БК', 'CODE_', 3, 1, 20, 2);

-- Form 0 is a real header with ID 0.
INSERT INTO NR_FORMS VALUES (0, 'Ноль', 2280);
INSERT INTO NR_FORMS VALUES (1, 'Первая', 2280);
INSERT INTO NR_FORMS VALUES (2, 'Вторая', 2280);
INSERT INTO NR_FORMS VALUES (3, 'Пустая', 2280);
INSERT INTO NR_LINES VALUES (1, 0, '0102', '211', 10, 2281);
INSERT INTO NR_LINES VALUES (2, 1, '0102', '212', 20, 2281);
INSERT INTO NR_LINES VALUES (3, 1, '0104', '211', 30, 2281);
INSERT INTO NR_LINES VALUES (4, 2, '0203', '211', 40, 2281);
INSERT INTO NR_SECTIONS VALUES (10, 1, 'Раздел 1', 2282);
INSERT INTO NR_SECTIONS VALUES (20, 2, 'Раздел 1', 2282);
INSERT INTO NR_SECTIONS VALUES (30, 2, 'Раздел 2', 2282);
INSERT INTO NR_SECTION_LINES VALUES (1, 10, '0102', 2283);
INSERT INTO NR_SECTION_LINES VALUES (2, 20, '0203', 2283);
INSERT INTO NR_SECTION_LINES VALUES (3, 30, '0104', 2283);

-- The filtering fields of the forms of context "Смета" (and of every form), and where the section
-- lines keep them: "КБК" is their "Код", "КЭСР" they lack; the rows of another form say otherwise.
CREATE TABLE NR_FILTER_FIELDS (ID INTEGER NOT NULL PRIMARY KEY, CONTEXT_ VARCHAR(50), ALIAS VARCHAR(255),
  FIELD_NAME VARCHAR(50), LayerRef INTEGER);
CREATE TABLE NR_FIELD_SOURCES (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(255), FIELD_NAME VARCHAR(50),
  FIELD_REPL VARCHAR(50), CONTEXT_ VARCHAR(50), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2284, 'Поля фильтрации форм', 0, 'NR_FILTER_FIELDS', 'Платформа.ПараметрыОграничений.ФормыВвода.ПоляФильтрации');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2285, 'Поля в источниках', 0, 'NR_FIELD_SOURCES', 'Платформа.ПараметрыОграничений.ФормыВвода.ПоляВИсточниках');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22841, 2284, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22842, 2284, 'Контекст', 'Контекст', 'CONTEXT_', 3, 1, 50, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22843, 2284, 'АлиасСлоя', 'Слой', 'ALIAS', 3, 1, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22844, 2284, 'ИмяПоля', 'Поле', 'FIELD_NAME', 3, 1, 50, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22851, 2285, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22852, 2285, 'АлиасСлоя', 'Слой', 'ALIAS', 3, 1, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22853, 2285, 'ИмяПоля', 'Поле', 'FIELD_NAME', 3, 1, 50, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22854, 2285, 'ИмяПоляЗам', 'Замена', 'FIELD_REPL', 3, 1, 50, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22855, 2285, 'Контекст', 'Контекст', 'CONTEXT_', 3, 1, 50, 4);
INSERT INTO NR_FILTER_FIELDS VALUES (1, 'Смета', 'Тест.ФормыВвода.Строки', 'КБК', 2284);
INSERT INTO NR_FILTER_FIELDS VALUES (2, 'Смета', 'Тест.ФормыВвода.Строки', 'КЭСР', 2284);
INSERT INTO NR_FILTER_FIELDS VALUES (3, 'Смета', 'Тест.ПоляПараметров', 'Год', 2284);
INSERT INTO NR_FILTER_FIELDS VALUES (4, 'Другая', 'Тест.ФормыВвода.Строки', 'Сумма', 2284);
INSERT INTO NR_FIELD_SOURCES VALUES (1, 'Тест.ФормыВвода.СтрокиРаздела', 'КБК', 'Код', NULL, 2285);
INSERT INTO NR_FIELD_SOURCES VALUES (2, 'Тест.ФормыВвода.СтрокиРаздела', 'КЭСР', '-', '', 2285);
INSERT INTO NR_FIELD_SOURCES VALUES (3, 'Тест.ФормыВвода.СтрокиРаздела', 'КБК', '-', 'Другая', 2285);
