-- Layers the exchange writes: a codes handbook with a natural key, documents with a reference
-- to it (and the code shown through the reference) and a detail of lines kept inside the
-- document (link kind 2).
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3100, 'Коды', 'LayerData', 'Тест.Обмен.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (31001, 3100, 'Код', 'STRFIELD10', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (31002, 3100, 'Наименование', 'STRFIELD11', 3, 2, 2, 100);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) VALUES (31101, 3100, '01', 'Первый', '01');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) VALUES (31102, 3100, '02', 'Второй', '02');

CREATE TABLE EX_DOCS (ID INTEGER NOT NULL PRIMARY KEY, NUM_ VARCHAR(20), NOTE_ VARCHAR(100), AMOUNT DOUBLE PRECISION,
  CODE_REF INTEGER, CODE_ VARCHAR(20), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3200, 'Документы', 'EX_DOCS', 'Тест.Обмен.Документы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (32001, 3200, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (32002, 3200, 'Номер', 'NUM_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (32003, 3200, 'Примечание', 'NOTE_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (32004, 3200, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ClsName,
  AggregationType) VALUES (32005, 3200, 'Код', 'CODE_REF', 13, 5, 4, 0, 'Тест.Обмен.Коды', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField,
  LinkedName) VALUES (32006, 3200, 'КодСправочника', 'CODE_', 3, 1, 5, 20, 32005, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType) VALUES (32007, 3200, 'Строки', 14, 4, 6, 'Тест.Обмен.Строки', 'Документ=ID', 2);
-- The stored natural key is read with the records (role 0), as a layer-data table gives it.
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (32008, 3200, 'NaturalKey', 'NaturalKey', 3, 0, 7, 255);

CREATE TABLE EX_LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_ID INTEGER, LINE_ VARCHAR(20), TEXT_ VARCHAR(100),
  OWNER_REF INTEGER, OWNER_NUM VARCHAR(20), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3300, 'Строки документов', 'EX_LINES', 'Тест.Обмен.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (33001, 3300, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (33002, 3300, 'Документ', 'DOC_ID', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (33003, 3300, 'Строка', 'LINE_', 3, 1, 2, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (33004, 3300, 'Текст', 'TEXT_', 3, 2, 3, 100);
-- The line's owner by its number: a link of kind 3 to the documents.
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ClsName,
  AggregationType) VALUES (33005, 3300, 'Владелец', 'OWNER_REF', 13, 5, 4, 0, 'Тест.Обмен.Документы', 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField,
  LinkedName) VALUES (33006, 3300, 'НомерВладельца', 'OWNER_NUM', 3, 1, 5, 20, 33005, 'Номер');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (33007, 3300, 'NaturalKey', 'NaturalKey', 3, 0, 6, 255);

-- Д-1 twice (the second is not written), Д-2 with markup in its note and no lines, Д-4 without
-- a code. Д-1's lines are stored out of key order.
INSERT INTO EX_DOCS VALUES (1, 'Д-1', 'первый', 10.5, 31101, '01', 3200, 'Д-1');
INSERT INTO EX_DOCS VALUES (2, 'Д-2', 'с "кавычками" & <знаками>', 20, 31102, '02', 3200, 'Д-2');
INSERT INTO EX_DOCS VALUES (3, 'Д-1', 'дубликат', 30, 31101, '01', 3200, 'Д-1');
INSERT INTO EX_DOCS VALUES (4, 'Д-4', NULL, NULL, NULL, NULL, 3200, 'Д-4');
INSERT INTO EX_LINES VALUES (11, 1, '03', 'третья', 1, 'Д-1', 3300, '03');
INSERT INTO EX_LINES VALUES (12, 1, '01', 'первая', 1, 'Д-1', 3300, '01');
INSERT INTO EX_LINES VALUES (13, 1, '02', 'вторая', 1, 'Д-1', 3300, '02');
INSERT INTO EX_LINES VALUES (14, 3, '01', 'дубликата', 3, 'Д-1', 3300, '01');

-- A layer whose natural key has two fields, versioned and multi-budget; one without a natural
-- key; one kept in the calculation table.
INSERT INTO Layers (ID, Name, TableName, Alias, UseVersions, IsMultiBudget)
  VALUES (3500, 'Два ключа', 'LayerData', 'Тест.Обмен.ДваКлюча', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (35001, 3500, 'Наименование', 'STRFIELD12', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (35002, 3500, 'Год', 'INTFIELD01', 1, 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (35003, 3500, 'Код', 'STRFIELD10', 3, 1, 3, 20, 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3600, 'Без ключа', 'LayerData', 'Тест.Обмен.БезКлюча');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (36001, 3600, 'Текст', 'STRFIELD10', 3, 2, 1, 20);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3700, 'Расчет', 'CalcData', 'Тест.Обмен.Расчет');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (37001, 3700, 'Текст', 'STRFIELD10', 3, 2, 1, 20);

-- Files with a binary value (kept in LayerBlobs, its column holds the value's number); new records
-- draw IDs above the fixture's.
CREATE TABLE EX_FILES (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), NOTE_ VARCHAR(100), QTY INTEGER,
  DATA_ INTEGER, LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3800, 'Файлы', 'EX_FILES', 'Тест.Обмен.Файлы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38001, 3800, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (38002, 3800, 'Код', 'CODE_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38003, 3800, 'Примечание', 'NOTE_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38004, 3800, 'Количество', 'QTY', 1, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38005, 3800, 'Данные', 'DATA_', 16, 2, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38006, 3800, 'NaturalKey', 'NaturalKey', 3, 0, 5, 255);
INSERT INTO EX_FILES VALUES (1, 'ф-1', 'с данными', 5, 1, 3800, 'ф-1');
INSERT INTO LayerBlobs (RecordID, ValueIndex, ValueData) VALUES (1, 1, x'00017F80FF0D0A41');
INSERT INTO EX_FILES VALUES (2, 'ф-2', NULL, NULL, NULL, 3800, 'ф-2');
SET GENERATOR G_Shared TO 500000;
