-- Summary forms of the summary-form tests, run after the demo database (whose formula compiler
-- and definition layers they use).
--   "Т.Свод" (SUMM): rows by code, year and source ("Источник"), filled from three sources
--   "Т.А", "Т.Б" and "Т.В" that all map "Сумма"; "Сумма2" and "Примечание" no source fills.
--   "Т.СводБезИсточника" (SUMM2): one source, rows without their source.
--   "Т.Длинный" (SUMM2): 130 sources, so its sum formula folds.
--   "Т.Битый" (SUMM2): a key mapping with an unclosed quote.
--   The forms of layers 1, 2 and 4 have no sources: only their layer IDs matter.
CREATE TABLE SRC_A (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE SRC_B (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE SRC_C (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE SUMM (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, SOURCE_NAME VARCHAR(40),
  AMOUNT DOUBLE PRECISION, AMOUNT2 DOUBLE PRECISION, NOTE VARCHAR(100), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE SUMM2 (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), YEAR_NO INTEGER, AMOUNT DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));

INSERT INTO SRC_A (ID, CODE, YEAR_NO, AMOUNT) VALUES (1, '0701', 2025, 100);
INSERT INTO SRC_A (ID, CODE, YEAR_NO, AMOUNT) VALUES (2, '0702', 2025, 50);
INSERT INTO SRC_B (ID, CODE, YEAR_NO, AMOUNT) VALUES (1, '0701', 2025, 30);
INSERT INTO SRC_C (ID, CODE, YEAR_NO, AMOUNT) VALUES (1, '0703', 2025, 7);

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2960, 'Источник А', 'SRC_A', 'Т.А');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2961, 'Источник Б', 'SRC_B', 'Т.Б');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2962, 'Источник В', 'SRC_C', 'Т.В');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2963, 'Свод', 'SUMM', 'Т.Свод');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2964, 'Свод без источника', 'SUMM2', 'Т.СводБезИсточника');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2965, 'Длинный свод', 'SUMM2', 'Т.Длинный');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2966, 'Битый свод', 'SUMM2', 'Т.Битый');

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE layer_id INTEGER = 2960;
  DECLARE field_id INTEGER = 29600;
BEGIN
  WHILE (layer_id <= 2966) DO
  BEGIN
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 1, :layer_id, 'ID', 'ID', 1, 0, 0, 0);
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 2, :layer_id, 'Код', 'CODE', 3, 1, 20, 1);
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
      VALUES (:field_id + 3, :layer_id, 'Год', 'YEAR_NO', 1, 1, 0, 2);
    INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width,
      AggregateFunc)
      VALUES (:field_id + 4, :layer_id, 'Сумма', 'Сумма, руб.', 'AMOUNT', 4, 2, 0, 4, 110, 'sum');
    IF (layer_id = 2963) THEN
    BEGIN
      INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
        VALUES (:field_id + 5, :layer_id, 'Источник', 'SOURCE_NAME', 3, 1, 40, 3);
      INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
        VALUES (:field_id + 6, :layer_id, 'Сумма2', 'AMOUNT2', 4, 2, 0, 5);
      INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
        VALUES (:field_id + 7, :layer_id, 'Примечание', 'NOTE', 3, 2, 100, 6);
    END
    layer_id = layer_id + 1;
    field_id = field_id + 10;
  END
END^
SET TERM ; ^

INSERT INTO DEMO_SUMMARY_FORMS VALUES (101, 'Т.Свод', 'Источник', 0);
INSERT INTO DEMO_SUMMARY_FORMS VALUES (102, 'Т.СводБезИсточника', '', 1);
INSERT INTO DEMO_SUMMARY_FORMS VALUES (103, 'Т.Длинный', '', 0);
INSERT INTO DEMO_SUMMARY_FORMS VALUES (104, 'Т.Битый', '', 0);
INSERT INTO DEMO_SUMMARY_FORMS VALUES (105, 'Справочник.КБК', '', 0);
INSERT INTO DEMO_SUMMARY_FORMS VALUES (106, 'Бюджет.Расходы', '', 0);
INSERT INTO DEMO_SUMMARY_FORMS VALUES (107, 'Бюджет.Расходы.Кварталы', '', 0);

INSERT INTO DEMO_SUMMARY_SOURCES VALUES (101, 'Т.Свод', 'Т.А', 'А', 'Код,Год', 'Сумма=Сумма', 0, '', '', 0);
INSERT INTO DEMO_SUMMARY_SOURCES VALUES (102, 'Т.Свод', 'Т.Б', 'Б', 'Код,Год', 'Сумма=Сумма', 0, '', '', 0);
INSERT INTO DEMO_SUMMARY_SOURCES VALUES (103, 'Т.Свод', 'Т.В', 'В', 'Код,Год', 'Сумма=Сумма', 0, '', '', 0);
INSERT INTO DEMO_SUMMARY_SOURCES VALUES (104, 'Т.СводБезИсточника', 'Т.А', 'А', 'Код,Год', 'Сумма=Сумма', 0, '', '', 0);
INSERT INTO DEMO_SUMMARY_SOURCES VALUES (105, 'Т.Битый', 'Т.А', 'А', 'Код=''0701,Год', 'Сумма=Сумма', 0, '', '', 0);

SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER = 1;
BEGIN
  WHILE (n <= 130) DO
  BEGIN
    INSERT INTO DEMO_SUMMARY_SOURCES VALUES (1000 + :n, 'Т.Длинный', 'Т.А', 'Д' || :n, 'Код,Год', 'Сумма=Сумма', 0,
      '', '', 0);
    n = n + 1;
  END
END^
SET TERM ; ^

-- A source with a parameter mapping: "Т.СводСПараметром" (SUMM2) takes "Сумма" from "Т.А" by
-- code, and the year of the code's row through its parameter term. The sources layer gains its
-- optional column "МаппингПараметров" here, after every insert that lists all its columns.
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2967, 'Свод с параметром', 'SUMM2', 'Т.СводСПараметром');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29671, 2967, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29672, 2967, 'Код', 'CODE', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29673, 2967, 'Год', 'YEAR_NO', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, AggregateFunc)
  VALUES (29674, 2967, 'Сумма', 'AMOUNT', 4, 2, 0, 3, 'sum');
INSERT INTO DEMO_SUMMARY_FORMS VALUES (108, 'Т.СводСПараметром', '', 0);
ALTER TABLE DEMO_SUMMARY_SOURCES ADD PARAM_MAP VARCHAR(1000);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (286311, 2863, 'МаппингПараметров', 'PARAM_MAP', 3, 2, 1000, 10);
INSERT INTO DEMO_SUMMARY_SOURCES (ID, ALIAS, SOURCE_ALIAS, DESIGNATION, KEY_MAP, SUM_MAP, COMPUTED, FILTER_, CONTEXT_MAP,
  EXTERNAL_, PARAM_MAP) VALUES (106, 'Т.СводСПараметром', 'Т.А', 'А', 'Код', 'Сумма=Сумма', 0, '', '', 0, 'Год=Год');

-- The planning forms: "Т.СводБА" (SUMM_BA) rows by method, obligation status and kind; its header
-- "Т.ЗаголовокБА" (HDR_BA) lists its input forms in the detail "ФормыВвода" (FORMS_BA): the forms
-- "Ф1" and "Ф2" are both of the kind "Т.А".
CREATE TABLE SUMM_BA (ID INTEGER NOT NULL PRIMARY KEY, METHOD INTEGER, STATUS INTEGER, KIND INTEGER);
INSERT INTO SUMM_BA VALUES (1, 3, 2, 5);
CREATE TABLE HDR_BA (ID INTEGER NOT NULL PRIMARY KEY);
INSERT INTO HDR_BA VALUES (1);
CREATE TABLE FORMS_BA (ID INTEGER NOT NULL PRIMARY KEY, HDR_ID INTEGER, NaturalKey VARCHAR(100), FORM_ALIAS VARCHAR(100));
INSERT INTO FORMS_BA VALUES (1, 1, 'Ф1', 'Т.А');
INSERT INTO FORMS_BA VALUES (2, 1, 'Ф2', 'Т.А');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2970, 'Свод БА', 'SUMM_BA', 'Т.СводБА');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2971, 'Заголовок БА', 'HDR_BA', 'Т.ЗаголовокБА');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2972, 'Формы ввода БА', 'FORMS_BA', 'Т.ФормыВводаБА');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29701, 2970, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29702, 2970, 'Код_Методика', 'METHOD', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29703, 2970, 'Код_СтатусОб', 'STATUS', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29704, 2970, 'Код_ВидБА', 'KIND', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29711, 2971, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29712, 2971, 'ФормыВвода', 14, 4, 1, 'Т.ФормыВводаБА', 'Заголовок=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29721, 2972, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29722, 2972, 'Заголовок', 'HDR_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29723, 2972, 'NaturalKey', 'NaturalKey', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (29724, 2972, 'АлиасФормы', 'FORM_ALIAS', 3, 2, 100, 3);
INSERT INTO Enums (ID, Name) VALUES (29, 'Планирование.СтатусОбязательств');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (291, 29, 2, 'Принятые');
