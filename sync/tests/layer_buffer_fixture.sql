-- Layers the buffer merges into: price lines with a natural key (code), a float amount, a note
-- and a field of role 4; and plain notes without a natural key.
CREATE TABLE BUF_PRICES (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), NAME_ VARCHAR(100), AMOUNT DOUBLE PRECISION,
  EXTRA VARCHAR(40), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9500, 'Цены', 'BUF_PRICES', 'Тест.Буфер.Цены');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (95001, 9500, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (95002, 9500, 'Код', 'CODE_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (95003, 9500, 'Наименование', 'NAME_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (95004, 9500, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ReadOnly)
  VALUES (95005, 9500, 'Доп', 'EXTRA', 3, 4, 4, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (95006, 9500, 'NaturalKey', 'NaturalKey', 3, 0, 5, 255);
INSERT INTO BUF_PRICES VALUES (1, 'A', 'первая', 10, 'x', 9500, 'A');
INSERT INTO BUF_PRICES VALUES (2, 'B', 'вторая', 20, 'y', 9500, 'B');
INSERT INTO BUF_PRICES VALUES (3, 'C', NULL, 30, NULL, 9500, 'C');

CREATE TABLE BUF_NOTES (ID INTEGER NOT NULL PRIMARY KEY, GRP INTEGER, TEXT_ VARCHAR(100), QTY DOUBLE PRECISION,
  LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9600, 'Заметки', 'BUF_NOTES', 'Тест.Буфер.Заметки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (96001, 9600, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (96002, 9600, 'Группа', 'GRP', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (96003, 9600, 'Текст', 'TEXT_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (96004, 9600, 'Количество', 'QTY', 2, 2, 3, 0);
INSERT INTO BUF_NOTES VALUES (11, 1, 'раз', 2, 9600);
INSERT INTO BUF_NOTES VALUES (12, 1, 'два', 3, 9600);
INSERT INTO BUF_NOTES VALUES (13, 2, 'три', 5, 9600);

-- A key of two fields, and the columns that a layer's context may add to its key.
CREATE TABLE BUF_PLANS (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
  BudgetRef INTEGER, UpdateGroupIndex INTEGER, LayerVersion INTEGER, LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9700, 'Планы', 'BUF_PLANS', 'Тест.Буфер.Планы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (97001, 9700, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey,
  DefaultValue) VALUES (97002, 9700, 'Код', 'CODE_', 3, 1, 1, 20, 1, 'К0');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey,
  DefaultValue) VALUES (97003, 9700, 'Год', 'YEAR_NO', 1, 1, 2, 0, 2, '2025');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (97004, 9700, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (97005, 9700, 'BudgetRef', 'BudgetRef', 1, 0, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (97006, 9700, 'UpdateGroupIndex', 'UpdateGroupIndex', 1, 0, 5, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (97007, 9700, 'LayerVersion', 'LayerVersion', 1, 0, 6, 0);
INSERT INTO BUF_PLANS VALUES (21, 'К1', 2025, 100, NULL, NULL, NULL, 9700);

-- A copy of the prices that another layer's changes are carried into.
CREATE TABLE BUF_PRICES_COPY (ID INTEGER NOT NULL PRIMARY KEY, CODE_ VARCHAR(20), NAME_ VARCHAR(100), AMOUNT DOUBLE PRECISION,
  EXTRA VARCHAR(40), LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9800, 'Копия цен', 'BUF_PRICES_COPY', 'Тест.Буфер.КопияЦен');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (98001, 9800, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (98002, 9800, 'Код', 'CODE_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (98003, 9800, 'Наименование', 'NAME_', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (98004, 9800, 'Сумма', 'AMOUNT', 2, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ReadOnly)
  VALUES (98005, 9800, 'Доп', 'EXTRA', 3, 4, 4, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (98006, 9800, 'NaturalKey', 'NaturalKey', 3, 0, 5, 255);
INSERT INTO BUF_PRICES_COPY VALUES (101, 'A', 'первая', 10, 'x', 9800, 'A', NULL, NULL);
INSERT INTO BUF_PRICES_COPY VALUES (102, 'B', 'вторая', 20, 'y', 9800, 'B', NULL, NULL);
INSERT INTO BUF_PRICES_COPY VALUES (103, 'C', NULL, 30, NULL, 9800, 'C', NULL, NULL);
