-- Import-scheme metadata: schemes ("Импорт.Бюджет" with entries stored out of order,
-- "Пустая" without entries, "Сломанная" whose entry names no parity), three document parities,
-- areas (area 20 shares its ИД with document parity 20; area 101 hangs under area 20; area 102
-- under nothing), and field mappings. The tables of the controller-description layers
-- hold the system columns a layer writes, so the generators can add rows.
CREATE TABLE IMP_SCHEMES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255));
INSERT INTO IMP_SCHEMES VALUES (1, 1, 'Импорт.Бюджет');
INSERT INTO IMP_SCHEMES VALUES (2, 2, 'Пустая');
INSERT INTO IMP_SCHEMES VALUES (3, 3, 'Сломанная');
-- Names no script routine may carry.
INSERT INTO IMP_SCHEMES VALUES (4, 4, 'x"); удалить(');
INSERT INTO IMP_SCHEMES VALUES (5, 5, 'a"b');
-- The same name twice.
INSERT INTO IMP_SCHEMES VALUES (6, 6, 'Двойник');
INSERT INTO IMP_SCHEMES VALUES (7, 7, 'Двойник');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (700, 'Схемы импорта', 'IMP_SCHEMES', 'Платформа.Импорт.СхемыИмпорта');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7001, 700, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7002, 700, 'Название', 'NAME', 3, 2, 2, 255, 1);

CREATE TABLE IMP_ENTRIES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, HEADER_ID INTEGER, PARITY_ID INTEGER,
  PARITY_NAME VARCHAR(255), UPD INTEGER, INS INTEGER, ORD INTEGER);
INSERT INTO IMP_ENTRIES VALUES (1, 1, 1, 30, 'Кадры', 1, 0, 3);
INSERT INTO IMP_ENTRIES VALUES (2, 2, 1, 10, 'Расходы', 1, 1, 1);
INSERT INTO IMP_ENTRIES VALUES (3, 3, 1, 20, 'Доходы', 0, 1, 2);
INSERT INTO IMP_ENTRIES VALUES (4, 4, 3, 10, 'Расходы', 1, 1, 1);
INSERT INTO IMP_ENTRIES VALUES (5, 5, 3, 99, 'Нет такого', 1, 1, 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (710, 'Соответствия в схеме', 'IMP_ENTRIES', 'Платформа.Импорт.СоответствияВСхеме');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7101, 710, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7102, 710, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7103, 710, 'ИДСоответствия', 'PARITY_ID', 1, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7104, 710, 'ИмяСоответствия', 'PARITY_NAME', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7105, 710, 'ОбновлениеРазрешено', 'UPD', 1, 2, 5, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7106, 710, 'ВставкаРазрешена', 'INS', 1, 2, 6, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7107, 710, 'Порядок', 'ORD', 1, 2, 7, 0);

CREATE TABLE IMP_DOC_PARITIES (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255),
  TARGET_ALIAS VARCHAR(255), SOURCE_ALIAS VARCHAR(255), UPD INTEGER, INS INTEGER, SOURCE_FILTER VARCHAR(255));
INSERT INTO IMP_DOC_PARITIES VALUES (10, 10, 'Расходы', 'Бюджет.Расходы', 'Внешний.Расходы', 1, 1, 'Год=2020');
INSERT INTO IMP_DOC_PARITIES VALUES (20, 20, 'Доходы', 'Бюджет.Доходы', 'Внешний.Доходы', 0, 1, NULL);
INSERT INTO IMP_DOC_PARITIES VALUES (30, 30, 'Кадры', 'Бюджет.Кадры', 'Внешний.Кадры', 1, 0, NULL);
INSERT INTO IMP_DOC_PARITIES VALUES (40, 40, 'a"b', 'Бюджет.Прочее', 'Внешний.Прочее', 1, 0, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (720, 'Соответствия документов', 'IMP_DOC_PARITIES', 'Платформа.Импорт.СоответствияДокументов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7201, 720, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7202, 720, 'Название', 'NAME', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7203, 720, 'АлиасПриемника', 'TARGET_ALIAS', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7204, 720, 'АлиасИсточника', 'SOURCE_ALIAS', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7205, 720, 'ОбновлениеРазрешено', 'UPD', 1, 2, 5, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7206, 720, 'ВставкаРазрешена', 'INS', 1, 2, 6, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7207, 720, 'ФильтрИсточника', 'SOURCE_FILTER', 3, 2, 7, 255);

CREATE TABLE IMP_AREAS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, MAIN_ID INTEGER, TARGET_PATH VARCHAR(255),
  SOURCE_PATH VARCHAR(255), SUBSTITUTE VARCHAR(255), UPD INTEGER, INS INTEGER, SOURCE_FILTER VARCHAR(255));
INSERT INTO IMP_AREAS VALUES (20, 20, 10, 'Кварталы', 'Квартал', NULL, 1, 1, NULL);
INSERT INTO IMP_AREAS VALUES (101, 101, 20, 'Кварталы.Месяцы', 'Месяц', 'Месяцы', 0, 0, 'Месяц>0');
INSERT INTO IMP_AREAS VALUES (102, 102, 999, 'Сироты', 'Сирота', NULL, 0, 0, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (730, 'Соответствия областей', 'IMP_AREAS', 'Платформа.Импорт.СоответствияОбластей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7301, 730, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7302, 730, 'ИДГлавного', 'MAIN_ID', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7303, 730, 'ПутьВПриемнике', 'TARGET_PATH', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7304, 730, 'ПутьВИсточнике', 'SOURCE_PATH', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7305, 730, 'ИмяЗаменителяИсточника', 'SUBSTITUTE', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7306, 730, 'ОбновлениеРазрешено', 'UPD', 1, 2, 6, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7307, 730, 'ВставкаРазрешена', 'INS', 1, 2, 7, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7308, 730, 'ФильтрИсточника', 'SOURCE_FILTER', 3, 2, 8, 255);

CREATE TABLE IMP_FIELDS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, PARITY_ID INTEGER, TARGET_FIELD VARCHAR(255),
  VALUE_ VARCHAR(255), KEY_ INTEGER);
INSERT INTO IMP_FIELDS VALUES (1, 1, 10, 'Год', 'Источник.Год', 1);
INSERT INTO IMP_FIELDS VALUES (2, 2, 10, 'Сумма', 'Источник.Сумма', 0);
INSERT INTO IMP_FIELDS VALUES (3, 3, 20, 'Квартал', 'Источник.Квартал', 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (740, 'Соответствия полей', 'IMP_FIELDS', 'Платформа.Импорт.СоответствияПолей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7401, 740, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7402, 740, 'ИДСоответствия', 'PARITY_ID', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7403, 740, 'ПолеПриемника', 'TARGET_FIELD', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7404, 740, 'Значение', 'VALUE_', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7405, 740, 'Ключ', 'KEY_', 1, 2, 5, 0);

-- Controller descriptions and their parameters, empty; the generators write them.
CREATE TABLE CONTROLLER_DEFS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255), KIND INTEGER,
  DEBUG_FLAG INTEGER, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (750, 'Описание контроллеров', 'CONTROLLER_DEFS',
  'Платформа.Контроллеры.ОписаниеКонтроллеров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7501, 750, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7502, 750, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7503, 750, 'Вид', 'KIND', 1, 2, 3, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7504, 750, 'Отладка', 'DEBUG_FLAG', 1, 2, 4, 0);

CREATE TABLE CONTROLLER_PARAMS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255),
  TYPE_NAME VARCHAR(100), DIRECTION INTEGER, DEFAULT_VALUE VARCHAR(255), IS_REQUIRED INTEGER, CONTROLLER_ID INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (760, 'Описание параметров', 'CONTROLLER_PARAMS',
  'Платформа.Контроллеры.ОписаниеПараметров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7601, 760, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7602, 760, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7603, 760, 'Тип', 'TYPE_NAME', 3, 2, 3, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7604, 760, 'Направление', 'DIRECTION', 1, 2, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7605, 760, 'ПоУмолчанию', 'DEFAULT_VALUE', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (7606, 760, 'Обязательный', 'IS_REQUIRED', 1, 2, 6, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required)
  VALUES (7607, 760, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 7, 0, 1);
