-- Added by the classifier-pick tests: the classifiers "FinTypeCls" (table FinType) and
-- "FacialAccCls" (table FacialAcc_Cls), and a layer whose field "Источник" is a classifier
-- field over the first.
CREATE TABLE FinType (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(100));
INSERT INTO FinType VALUES (1, 'Бюджет');
INSERT INTO FinType VALUES (2, 'Внебюджет');
INSERT INTO FinType VALUES (3, 'Прочие');
CREATE TABLE FacialAcc_Cls (ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(100));
INSERT INTO FacialAcc_Cls VALUES (15, 'Счет 15');
INSERT INTO FacialAcc_Cls VALUES (16, 'Счет 16');
INSERT INTO FacialAcc_Cls VALUES (2000001, 'Счет 2000001');
INSERT INTO FacialAcc_Cls VALUES (3000000, 'Счет 3000000');

CREATE TABLE T_CLS_PICK (ID INTEGER NOT NULL PRIMARY KEY, FINTYPE INTEGER, LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2300, 'Выбор кодов', 0, 'T_CLS_PICK', 'Тест.ВыборКодов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23001, 2300, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  HandlerName, ClsName)
  VALUES (23002, 2300, 'Источник', 'Источник', 'FINTYPE', 6, 1, 0, 1, 'Cls', 'FinTypeCls');
