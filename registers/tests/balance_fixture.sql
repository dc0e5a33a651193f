-- Layers of the split-balancing tests, run after the demo database (its lock aspect and the
-- balancing settings layer).
--   "Т.Баланс" (BAL_SRC): balanced records by code, with two sums; codes with blanks, operators
--   and a quote. "Т.Расщепление" (BAL_SPLIT): their split rows by part, one of a code no balanced
--   record has. The other aliases over the same tables carry broken settings.
CREATE TABLE BAL_SRC (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT DOUBLE PRECISION, AMOUNT2 DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE BAL_SPLIT (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), PART VARCHAR(40), AMOUNT DOUBLE PRECISION,
  AMOUNT2 DOUBLE PRECISION, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));

INSERT INTO BAL_SRC (ID, CODE, AMOUNT, AMOUNT2) VALUES (1, '0701', 100, 10);
INSERT INTO BAL_SRC (ID, CODE, AMOUNT, AMOUNT2) VALUES (2, '0702', 50, 0);
INSERT INTO BAL_SRC (ID, CODE, AMOUNT, AMOUNT2) VALUES (3, 'a and b', 30, 0);
INSERT INTO BAL_SRC (ID, CODE, AMOUNT, AMOUNT2) VALUES (4, 'O''Brien', 20, 0);
INSERT INTO BAL_SRC (ID, CODE, AMOUNT, AMOUNT2) VALUES (5, 'a', 7, 0);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (11, '0701', 'Q1', 30, 4);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (12, '0701', 'Q2', 20, 0);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (13, '0702', 'Q1', 50, 0);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (14, 'a and b', 'Q1', 5, 0);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (15, 'O''Brien', 'Q1', 1, 0);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (16, 'a', 'Q1', 2, 0);
INSERT INTO BAL_SPLIT (ID, CODE, PART, AMOUNT, AMOUNT2) VALUES (17, '9999', 'Q1', 3, 0);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3141, 'Балансируемый', 'BAL_SRC', 'Т.Баланс');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3142, 'Расщепление', 'BAL_SPLIT', 'Т.Расщепление');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3143, 'Без сумм', 'BAL_SRC', 'Т.БезСумм');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3144, 'Без классификации', 'BAL_SRC', 'Т.БезКлассификации');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3145, 'Без полей расщепления', 'BAL_SRC', 'Т.БезПолей');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3146, 'Без настроек', 'BAL_SRC', 'Т.БезНастроек');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3147, 'Дубли', 'BAL_SRC', 'Т.Дубли');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3148, 'Нет поля', 'BAL_SRC', 'Т.НетПоля');

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE layer_id INTEGER = 3141;
  DECLARE field_id INTEGER = 31410;
BEGIN
  WHILE (layer_id <= 3148) DO
  BEGIN
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 1, :layer_id, 'ID', 'ID', 1, 0, 0, 0);
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 2, :layer_id, 'Код', 'CODE', 3, 1, 40, 1);
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 3, :layer_id, 'Сумма', 'AMOUNT', 4, 2, 0, 3);
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 4, :layer_id, 'Сумма2', 'AMOUNT2', 4, 2, 0, 4);
    IF (layer_id = 3142) THEN
      INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
        VALUES (:field_id + 5, :layer_id, 'Часть', 'PART', 3, 1, 40, 2);
    layer_id = layer_id + 1;
    field_id = field_id + 10;
  END
END^
SET TERM ; ^

INSERT INTO DEMO_BALANCE_SETTINGS (ID, SOURCE_ALIAS, SUMS, CLASSIFICATION, SPLIT_FIELDS)
  VALUES (11, 'Т.Баланс', 'Сумма=Сумма;Сумма2=Сумма2', 'Код=Код', 'Часть');
INSERT INTO DEMO_BALANCE_SETTINGS (ID, SOURCE_ALIAS, SUMS, CLASSIFICATION) VALUES (12, 'Т.БезСумм', NULL, 'Код=Код');
INSERT INTO DEMO_BALANCE_SETTINGS (ID, SOURCE_ALIAS, SUMS, CLASSIFICATION) VALUES (13, 'Т.БезКлассификации', 'Сумма', '');
INSERT INTO DEMO_BALANCE_SETTINGS (ID, SOURCE_ALIAS, SUMS, CLASSIFICATION, SAMPLE)
  VALUES (14, 'Т.БезПолей', 'Сумма', 'Код', 'Т.Баланс');
INSERT INTO DEMO_BALANCE_SETTINGS (ID, SOURCE_ALIAS, SUMS, CLASSIFICATION) VALUES (15, 'Т.Дубли', 'Сумма=Сумма', 'Сумма2=Сумма2');
INSERT INTO DEMO_BALANCE_SETTINGS (ID, SOURCE_ALIAS, SUMS, CLASSIFICATION) VALUES (16, 'Т.НетПоля', 'Сумма', 'Код=НетТакого');
