-- Layers the buffer merges into: price lines with a natural key (code), a float amount, a note
-- and a field of role 4; and plain notes without a natural key.
CREATE TABLE BUF_PRICES (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), NAME_ VARCHAR(100), AMOUNT DOUBLE PRECISION,
  EXTRA VARCHAR(40), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3500, 'Цены', 'BUF_PRICES', 'Тест.Буфер.Цены');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (35001, 3500, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (35002, 3500, 'Код', 'CODE_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (35003, 3500, 'Наименование', 'NAME_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (35004, 3500, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ReadOnly)
  VALUES (35005, 3500, 'Доп', 'EXTRA', 3, 4, 4, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (35006, 3500, 'NaturalKey', 'NaturalKey', 3, 0, 5, 255);
INSERT INTO BUF_PRICES VALUES (1, 'A', 'первая', 10, 'x', 3500, 'A');
INSERT INTO BUF_PRICES VALUES (2, 'B', 'вторая', 20, 'y', 3500, 'B');
INSERT INTO BUF_PRICES VALUES (3, 'C', NULL, 30, NULL, 3500, 'C');

CREATE TABLE BUF_NOTES (ID INTEGER NOT NULL PRIMARY KEY, GRP INTEGER, TEXT_ VARCHAR(100), QTY DOUBLE PRECISION,
  LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3600, 'Заметки', 'BUF_NOTES', 'Тест.Буфер.Заметки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (36001, 3600, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (36002, 3600, 'Группа', 'GRP', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (36003, 3600, 'Текст', 'TEXT_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (36004, 3600, 'Количество', 'QTY', 2, 2, 3, 0);
INSERT INTO BUF_NOTES VALUES (11, 1, 'раз', 2, 3600);
INSERT INTO BUF_NOTES VALUES (12, 1, 'два', 3, 3600);
INSERT INTO BUF_NOTES VALUES (13, 2, 'три', 5, 3600);

-- A key of two fields, and the columns that a layer's context may add to its key.
CREATE TABLE BUF_PLANS (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
  BudgetRef INTEGER, UpdateGroupIndex INTEGER, LayerVersion INTEGER, LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3700, 'Планы', 'BUF_PLANS', 'Тест.Буфер.Планы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (37001, 3700, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey,
  DefaultValue) VALUES (37002, 3700, 'Код', 'CODE_', 3, 1, 1, 20, 1, 'К0');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (37003, 3700, 'Год', 'YEAR_NO', 1, 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (37004, 3700, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (37005, 3700, 'BudgetRef', 'BudgetRef', 1, 0, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (37006, 3700, 'UpdateGroupIndex', 'UpdateGroupIndex', 1, 0, 5, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (37007, 3700, 'LayerVersion', 'LayerVersion', 1, 0, 6, 0);
INSERT INTO BUF_PLANS VALUES (21, 'К1', 2025, 100, NULL, NULL, NULL, 3700);

-- A copy of the prices that another layer's changes are carried into.
CREATE TABLE BUF_PRICES_COPY (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), NAME_ VARCHAR(100), AMOUNT DOUBLE PRECISION,
  EXTRA VARCHAR(40), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3800, 'Копия цен', 'BUF_PRICES_COPY', 'Тест.Буфер.КопияЦен');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38001, 3800, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (38002, 3800, 'Код', 'CODE_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38003, 3800, 'Наименование', 'NAME_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38004, 3800, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ReadOnly)
  VALUES (38005, 3800, 'Доп', 'EXTRA', 3, 4, 4, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (38006, 3800, 'NaturalKey', 'NaturalKey', 3, 0, 5, 255);
INSERT INTO BUF_PRICES_COPY VALUES (101, 'A', 'первая', 10, 'x', 3800, 'A');
INSERT INTO BUF_PRICES_COPY VALUES (102, 'B', 'вторая', 20, 'y', 3800, 'B');
INSERT INTO BUF_PRICES_COPY VALUES (103, 'C', NULL, 30, NULL, 3800, 'C');
