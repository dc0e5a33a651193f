-- The demo workplace's budget: a handbook of budget classification codes (sections and
-- subsections of expenses), an expense layer of planned amounts by code, year and kind of
-- expense, the enumeration of kinds, and the metadata rows that describe both layers.
-- Run after schema.sql on a fresh database.

-- Kinds of expense.
INSERT INTO Enums (ID, Name) VALUES (1, 'Виды расходов');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (1, 1, 1, 'Текущие');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (2, 1, 2, 'Капитальные');

-- The handbook of budget classification codes.
CREATE TABLE DEMO_KBK (
  ID    INTEGER NOT NULL,
  CODE  VARCHAR(4) NOT NULL,
  NAME  VARCHAR(255) NOT NULL,
  CONSTRAINT PK_DEMO_KBK PRIMARY KEY (ID)
);
INSERT INTO DEMO_KBK VALUES (101, '0102', 'Функционирование высшего должностного лица');
INSERT INTO DEMO_KBK VALUES (102, '0103', 'Функционирование законодательных органов');
INSERT INTO DEMO_KBK VALUES (103, '0104', 'Функционирование местных администраций');
INSERT INTO DEMO_KBK VALUES (104, '0106', 'Обеспечение деятельности финансовых органов');
INSERT INTO DEMO_KBK VALUES (105, '0111', 'Резервные фонды');
INSERT INTO DEMO_KBK VALUES (106, '0113', 'Другие общегосударственные вопросы');
INSERT INTO DEMO_KBK VALUES (107, '0310', 'Пожарная безопасность');
INSERT INTO DEMO_KBK VALUES (108, '0405', 'Сельское хозяйство');
INSERT INTO DEMO_KBK VALUES (109, '0408', 'Транспорт');
INSERT INTO DEMO_KBK VALUES (110, '0409', 'Дорожное хозяйство');
INSERT INTO DEMO_KBK VALUES (111, '0412', 'Другие вопросы национальной экономики');
INSERT INTO DEMO_KBK VALUES (112, '0501', 'Жилищное хозяйство');
INSERT INTO DEMO_KBK VALUES (113, '0502', 'Коммунальное хозяйство');
INSERT INTO DEMO_KBK VALUES (114, '0503', 'Благоустройство');
INSERT INTO DEMO_KBK VALUES (115, '0605', 'Охрана окружающей среды');
INSERT INTO DEMO_KBK VALUES (116, '0701', 'Дошкольное образование');
INSERT INTO DEMO_KBK VALUES (117, '0702', 'Общее образование');
INSERT INTO DEMO_KBK VALUES (118, '0703', 'Дополнительное образование детей');
INSERT INTO DEMO_KBK VALUES (119, '0707', 'Молодёжная политика');
INSERT INTO DEMO_KBK VALUES (120, '0801', 'Культура');
INSERT INTO DEMO_KBK VALUES (121, '0901', 'Стационарная медицинская помощь');
INSERT INTO DEMO_KBK VALUES (122, '0902', 'Амбулаторная помощь');
INSERT INTO DEMO_KBK VALUES (123, '1001', 'Пенсионное обеспечение');
INSERT INTO DEMO_KBK VALUES (124, '1003', 'Социальное обеспечение населения');
INSERT INTO DEMO_KBK VALUES (125, '1004', 'Охрана семьи и детства');
INSERT INTO DEMO_KBK VALUES (126, '1101', 'Физическая культура');
INSERT INTO DEMO_KBK VALUES (127, '1102', 'Массовый спорт');
INSERT INTO DEMO_KBK VALUES (128, '1202', 'Периодическая печать и издательства');
INSERT INTO DEMO_KBK VALUES (129, '1301', 'Обслуживание муниципального долга');
INSERT INTO DEMO_KBK VALUES (130, '1403', 'Прочие межбюджетные трансферты');

-- The expense lines: the planned amount of a code, a year and a kind of expense.
CREATE TABLE DEMO_EXPENSES (
  ID       INTEGER NOT NULL,
  CODE     VARCHAR(4) NOT NULL,
  YEAR_NO  INTEGER NOT NULL,
  KIND     INTEGER NOT NULL,
  AMOUNT   NUMERIC(18,2) NOT NULL,
  -- The system columns every layer table carries (the layer writes them with its rows).
  ControlResult   INTEGER,
  ControlMessage  VARCHAR(255),
  LayerRef        INTEGER,
  NaturalKey      VARCHAR(255),
  CONSTRAINT PK_DEMO_EXPENSES PRIMARY KEY (ID)
);

-- One line per code, year (2024 to 2028) and kind: current expenses grow by 4 % a
-- year from a base that depends on the code; capital expenses are a tenth of them, and every
-- third code has none.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE kbk_id INTEGER;
  DECLARE code VARCHAR(4);
  DECLARE yr INTEGER;
  DECLARE base NUMERIC(18,2);
  DECLARE line INTEGER = 1000;
BEGIN
  FOR SELECT ID, CODE FROM DEMO_KBK ORDER BY CODE INTO :kbk_id, :code DO
  BEGIN
    base = 1500000 + MOD(kbk_id * 7919, 97) * 250000;
    yr = 2024;
    WHILE (yr <= 2028) DO
    BEGIN
      line = line + 1;
      INSERT INTO DEMO_EXPENSES (ID, CODE, YEAR_NO, KIND, AMOUNT) VALUES (:line, :code, :yr, 1, :base);
      IF (MOD(kbk_id, 3) <> 0) THEN
      BEGIN
        line = line + 1;
        INSERT INTO DEMO_EXPENSES (ID, CODE, YEAR_NO, KIND, AMOUNT) VALUES (:line, :code, :yr, 2, ROUND(:base / 10, -3));
      END
      base = ROUND(base * 1.04, 2);
      yr = yr + 1;
    END
  END
END^
SET TERM ; ^

-- The layers. Field roles: 0 system field (ID), 1 key field, 2 value field. Field types:
-- 1 integer, 3 string, 8 enumeration, 23 currency.
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (1, 'Коды бюджетной классификации', 0, 'DEMO_KBK', 'Справочник.КБК');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2, 'Расходы бюджета', 0, 'DEMO_EXPENSES', 'Бюджет.Расходы');

INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (11, 1, 'ID', 'ИД', 'ID', 1, 0, 0, 0, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (12, 1, 'Код', 'Код', 'CODE', 3, 1, 4, 1, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (13, 1, 'Наименование', 'Наименование', 'NAME', 3, 1, 255, 2, 300);

INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (21, 2, 'ID', 'ИД', 'ID', 1, 0, 0, 0, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (22, 2, 'КБК', 'Код БК', 'CODE', 3, 1, 4, 1, 60);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (23, 2, 'Год', 'Год', 'YEAR_NO', 1, 1, 0, 2, 50);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width, EnumRef)
  VALUES (24, 2, 'Вид', 'Вид расходов', 'KIND', 8, 1, 0, 3, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Width)
  VALUES (25, 2, 'Сумма', 'Сумма, руб.', 'AMOUNT', 23, 2, 0, 4, 120);

-- New rows of the demo take their IDs from G_Shared, above those written here.
SET GENERATOR G_Shared TO 100000;
