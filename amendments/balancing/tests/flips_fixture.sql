-- The places a posted basis row flips into, over the balancing fixture: the general balance by
-- year (2026: revenues 300, sources 100, expenses 350, remainder 50), an empty balance on limits
-- and a revenue basis with its end columns (line D: SEnd 100 for each year). Years as text.
CREATE TABLE TB_GENERAL (ID INTEGER NOT NULL PRIMARY KEY, YEAR_ VARCHAR(4), INCOMES NUMERIC(18,2), SOURCES_ NUMERIC(18,2),
  EXPENSES NUMERIC(18,2), REST NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3190, 'Общие остатки', 0, 'TB_GENERAL', 'Тест.ОбщиеОстатки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31900, 3190, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31901, 3190, 'Год', 'YEAR_', 3, 1, 4, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31902, 3190, 'Доходы', 'INCOMES', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31903, 3190, 'Источники', 'SOURCES_', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31904, 3190, 'Расходы', 'EXPENSES', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31905, 3190, 'Остаток', 'REST', 23, 2, 0, 5);
INSERT INTO TB_GENERAL (ID, YEAR_, INCOMES, SOURCES_, EXPENSES, REST, LayerRef) VALUES (1, '2026', 300, 100, 350, 50, 3190);
INSERT INTO TB_GENERAL (ID, YEAR_, INCOMES, SOURCES_, EXPENSES, REST, LayerRef) VALUES (2, '2027', 0, 0, 0, 0, 3190);
INSERT INTO TB_GENERAL (ID, YEAR_, INCOMES, SOURCES_, EXPENSES, REST, LayerRef) VALUES (3, '2028', 0, 0, 0, 0, 3190);

CREATE TABLE TB_LIMITS (ID INTEGER NOT NULL PRIMARY KEY, YEAR_ VARCHAR(4), LIMIT_ NUMERIC(18,2), SUM_ NUMERIC(18,2), REST NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3191, 'Остатки по лимитам', 0, 'TB_LIMITS', 'Тест.ОстаткиПоЛимитам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31910, 3191, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31911, 3191, 'Год', 'YEAR_', 3, 1, 4, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31912, 3191, 'Лимит', 'LIMIT_', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31913, 3191, 'Сумма', 'SUM_', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31914, 3191, 'Остаток', 'REST', 23, 2, 0, 4);

CREATE TABLE TB_INCOMES (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2), SUM2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3192, 'Базис доходов', 0, 'TB_INCOMES', 'Тест.БазисДоходов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31920, 3192, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31921, 3192, 'КБК', 'KBK', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31922, 3192, 'СуммаEnd', 'SUM0', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31923, 3192, 'Сумма1End', 'SUM1', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (31924, 3192, 'Сумма2End', 'SUM2', 23, 2, 0, 4);
INSERT INTO TB_INCOMES (ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 'D', 100, 100, 100, 3192);
