-- The amendments table over budget lines keyed by КБК with the sums Сумма and Сумма1.
--   lines:       A (1000, 500) and B (10, null);
--   requests:    11 (priority 2, accepted) with operations 101 (+), 102 (%), 103 (+);
--                12 (priority 1) with operation 201 (+);
--                13 rejected, with operation 301; 14 with a note (type 4) and an operation of
--                another layer only;
--   data rows:   101 A 200, 102 A 110 %, 103 A -50, 201 A 30 and C 70 (C is no line).
CREATE TABLE TT_LINES (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2801, 'Строки', 0, 'TT_LINES', 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28011, 2801, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Required)
  VALUES (28012, 2801, 'КБК', 'Код', 'KBK', 3, 1, 20, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28013, 2801, 'Сумма', 'Сумма, руб.', 'SUM0', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28014, 2801, 'Сумма1', 'Сумма 1, руб.', 'SUM1', 23, 2, 0, 3);
INSERT INTO TT_LINES (ID, KBK, SUM0, SUM1, LayerRef) VALUES (1, 'A', 1000, 500, 2801);
INSERT INTO TT_LINES (ID, KBK, SUM0, SUM1, LayerRef) VALUES (2, 'B', 10, NULL, 2801);

CREATE TABLE TT_HEAD (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, NAME_ VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2802, 'Поправка', 0, 'TT_HEAD', 'Тест.Поправка');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28021, 2802, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28022, 2802, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28023, 2802, 'ИмяПоправки', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (28024, 2802, 'Заявки', 'Заявки', 14, 4, 3, 'Тест.Заявки', 'Поправка_ИД=ИД', 2);
INSERT INTO TT_HEAD (ID, RID, NAME_, LayerRef) VALUES (1, 5, 'Дороги', 2802);

CREATE TABLE TT_REQUESTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, AMENDMENT_ID INTEGER, NUM VARCHAR(20),
  REASON VARCHAR(100), PRIORITY_ INTEGER, ACCEPT_DATE DATE, REJECT_DATE DATE,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2803, 'Заявки', 0, 'TT_REQUESTS', 'Тест.Заявки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28031, 2803, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28032, 2803, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28033, 2803, 'Поправка_ИД', 'AMENDMENT_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28034, 2803, 'Номер', 'NUM', 3, 2, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28035, 2803, 'Основание', 'REASON', 3, 2, 100, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28036, 2803, 'Приоритет', 'PRIORITY_', 1, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28037, 2803, 'AcceptDate', 'ACCEPT_DATE', 5, 2, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28038, 2803, 'RejectDate', 'REJECT_DATE', 5, 2, 0, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (28039, 2803, 'Операции', 'Операции', 14, 4, 8, 'Тест.Операции', 'Заявка_ИД=ИД', 2);
INSERT INTO TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, REASON, PRIORITY_, ACCEPT_DATE, LayerRef)
  VALUES (1, 11, 5, '1', 'Письмо', 2, '2026-03-01', 2803);
INSERT INTO TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, REASON, PRIORITY_, LayerRef) VALUES (2, 12, 5, '2', 'Заявление', 1, 2803);
INSERT INTO TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, REASON, PRIORITY_, REJECT_DATE, LayerRef)
  VALUES (3, 13, 5, '3', 'Отказ', 3, '2026-03-02', 2803);
INSERT INTO TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, REASON, PRIORITY_, LayerRef) VALUES (4, 14, 5, '4', 'Примечания', 0, 2803);

CREATE TABLE TT_OPERATIONS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, REQUEST_ID INTEGER, NUM INTEGER, OPTYPE INTEGER,
  ALIAS VARCHAR(255), NAME_ VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2804, 'Операции', 0, 'TT_OPERATIONS', 'Тест.Операции');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28041, 2804, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28042, 2804, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28043, 2804, 'Заявка_ИД', 'REQUEST_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28044, 2804, 'НомерОперации', 'NUM', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28045, 2804, 'ТипОперации', 'OPTYPE', 1, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28046, 2804, 'Слой_Алиас', 'ALIAS', 3, 2, 255, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28047, 2804, 'ИмяОперации', 'NAME_', 3, 2, 100, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (28048, 2804, 'ОписаниеОперации', 'Строки операции', 14, 4, 7, 'Тест.ДанныеОпераций', 'Операция_ИД=ИД', 2);
INSERT INTO TT_OPERATIONS VALUES (1, 101, 11, 1, 2, 'Тест.Строки', 'Добавить', NULL, NULL, 2804, NULL);
INSERT INTO TT_OPERATIONS VALUES (2, 102, 11, 2, 1, 'Тест.Строки', 'Индексировать', NULL, NULL, 2804, NULL);
INSERT INTO TT_OPERATIONS VALUES (3, 103, 11, 3, 2, 'Тест.Строки', 'Снять', NULL, NULL, 2804, NULL);
INSERT INTO TT_OPERATIONS VALUES (4, 201, 12, 1, 2, 'Тест.Строки', 'Добавить ещё', NULL, NULL, 2804, NULL);
INSERT INTO TT_OPERATIONS VALUES (5, 301, 13, 1, 2, 'Тест.Строки', 'Отклонённая', NULL, NULL, 2804, NULL);
INSERT INTO TT_OPERATIONS VALUES (6, 401, 14, 1, 4, 'Тест.Строки', 'Примечание', NULL, NULL, 2804, NULL);
INSERT INTO TT_OPERATIONS VALUES (7, 402, 14, 2, 2, 'Тест.Другой', 'Чужая', NULL, NULL, 2804, NULL);

CREATE TABLE TT_OPDATA (ID INTEGER NOT NULL PRIMARY KEY, OPERATION_ID INTEGER, KBK VARCHAR(20), SUM0 NUMERIC(18,2),
  SUM1 NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2805, 'Данные операций', 0, 'TT_OPDATA', 'Тест.ДанныеОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28051, 2805, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28052, 2805, 'Операция_ИД', 'OPERATION_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28053, 2805, 'Код', 'KBK', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28054, 2805, 'Объём', 'SUM0', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28055, 2805, 'Объём1', 'SUM1', 23, 2, 0, 4);
INSERT INTO TT_OPDATA (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (280501, 101, 'A', 200, 2805);
INSERT INTO TT_OPDATA (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (280502, 102, 'A', 110, 2805);
INSERT INTO TT_OPDATA (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (280503, 103, 'A', -50, 2805);
INSERT INTO TT_OPDATA (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (280504, 201, 'A', 30, 2805);
INSERT INTO TT_OPDATA (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (280505, 201, 'C', 70, 2805);

-- Operation metadata: additions (type 2) and percentages (type 1) of the lines keep their rows in
-- "Тест.ДанныеОпераций", keyed КБК=Код, with Сумма=Объём and Сумма1=Объём1.
CREATE TABLE TT_OPBIND (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, OPTYPE INTEGER, ALIAS VARCHAR(255),
  DESCR VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2806, 'Привязки операций', 0, 'TT_OPBIND', 'Платформа.Поправки.Операции.ПривязкаКСлоям');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28061, 2806, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28062, 2806, 'КодЗаписи', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28063, 2806, 'ТипОперации', 'OPTYPE', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28064, 2806, 'АлиасСлоя', 'ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28065, 2806, 'СлойОписания', 'DESCR', 3, 2, 255, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (28066, 2806, 'Параметры', 'Параметры', 14, 4, 5, 'Платформа.Поправки.Операции.ПараметрыПоСлоям',
    'Привязка_КодЗаписи=КодЗаписи', 2);
INSERT INTO TT_OPBIND (ID, CODE, OPTYPE, ALIAS, DESCR, LayerRef) VALUES (1, 1, 2, 'Тест.Строки', 'Тест.ДанныеОпераций', 2806);
INSERT INTO TT_OPBIND (ID, CODE, OPTYPE, ALIAS, DESCR, LayerRef) VALUES (2, 2, 1, 'Тест.Строки', 'Тест.ДанныеОпераций', 2806);

CREATE TABLE TT_OPPARAMS (ID INTEGER NOT NULL PRIMARY KEY, BIND_CODE INTEGER, BIND_TYPE INTEGER,
  BIND_ALIAS VARCHAR(255), NAME_ VARCHAR(100), VALUE_ VARCHAR(1000),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2807, 'Параметры привязок', 0, 'TT_OPPARAMS', 'Платформа.Поправки.Операции.ПараметрыПоСлоям');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28071, 2807, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28072, 2807, 'Привязка_КодЗаписи', 'BIND_CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28073, 2807, 'Привязка_ТипОперации', 'BIND_TYPE', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28074, 2807, 'Привязка_АлиасСлоя', 'BIND_ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28075, 2807, 'ИмяПараметра', 'NAME_', 3, 1, 100, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28076, 2807, 'ЗначениеПараметра', 'VALUE_', 3, 2, 1000, 5);
INSERT INTO TT_OPPARAMS (ID, BIND_CODE, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef)
  VALUES (1, 1, 2, 'Тест.Строки', 'Маппинг.Ключи', 'КБК=Код', 2807);
INSERT INTO TT_OPPARAMS (ID, BIND_CODE, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef)
  VALUES (2, 1, 2, 'Тест.Строки', 'Маппинг.Параметры', 'Сумма=Объём,Сумма1=Объём1', 2807);
INSERT INTO TT_OPPARAMS (ID, BIND_CODE, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef)
  VALUES (3, 2, 1, 'Тест.Строки', 'Маппинг.Ключи', 'КБК=Код', 2807);
INSERT INTO TT_OPPARAMS (ID, BIND_CODE, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef)
  VALUES (4, 2, 1, 'Тест.Строки', 'Маппинг.Параметры', 'Сумма=Объём,Сумма1=Объём1', 2807);

-- The commands, the insertion of lines, indexing and the limits panel.
--   requests:    carry a workflow state (11 accepted: 2, the others drafts: 1), their project 7
--                and a creation date; КБК is the lines' natural key;
--   operations:  carry their description layer, sub-type and the "Свойства" of an indexing;
--   types:       addition (2) and percentage (1) keep the rows of "Тест.Строки" in
--                "Тест.ДанныеОпераций";
--   limits:      "Тест.Строки" is the expenses basis, "Тест.Доходы" the incomes (A: 2000, 900)
--                and "Тест.Источники" the sources (A: 100, 50) of the general limits "Тест.Остатки";
--   amendments:  5 and 6 of project 7 (6 approved), 8 of project 9.
UPDATE LayerFields SET NaturalKey = 1 WHERE ID = 28012;
SET GENERATOR G_Shared TO 500000;
ALTER TABLE TT_LINES ADD UGI INTEGER;
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28016, 2801, 'UpdateGroupIndex', 'UGI', 1, 0, 0, 5);
ALTER TABLE TT_REQUESTS ADD DOC_STATE INTEGER;
ALTER TABLE TT_REQUESTS ADD PROJECT_ID INTEGER;
ALTER TABLE TT_REQUESTS ADD CREATED INTEGER;
UPDATE TT_REQUESTS SET DOC_STATE = 1, PROJECT_ID = 7;
UPDATE TT_REQUESTS SET DOC_STATE = 2 WHERE RID = 11;
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28301, 2803, 'DocStateRef', 'DOC_STATE', 1, 2, 0, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28302, 2803, 'Проект_ИД', 'PROJECT_ID', 1, 2, 0, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28303, 2803, 'ДатаСоздания', 'CREATED', 1, 2, 0, 11);
ALTER TABLE TT_OPERATIONS ADD DESCR VARCHAR(255);
ALTER TABLE TT_OPERATIONS ADD SUBTYPE INTEGER;
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28304, 2804, 'СлойОписания', 'DESCR', 3, 2, 255, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28305, 2804, 'ПодТипОперации', 'SUBTYPE', 1, 2, 0, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (28306, 2804, 'Свойства', 'Свойства', 14, 4, 10, 'Тест.СвойстваОпераций', 'Операция_ИД=ИД', 2);

CREATE TABLE TT_OPPROPS (ID INTEGER NOT NULL PRIMARY KEY, OPERATION_ID INTEGER, NAME_ VARCHAR(100), VALUE_ VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2808, 'Свойства операций', 0, 'TT_OPPROPS', 'Тест.СвойстваОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28081, 2808, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28082, 2808, 'Операция_ИД', 'OPERATION_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28083, 2808, 'Имя', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28084, 2808, 'Значение', 'VALUE_', 3, 2, 100, 3);

CREATE TABLE TT_OPTYPES (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, NAME_ VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2809, 'Типы операций', 0, 'TT_OPTYPES', 'Платформа.Поправки.Операции.Типы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28091, 2809, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28092, 2809, 'Код', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28093, 2809, 'Name', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (28094, 2809, 'ПривязкаКСлоям', 'Слои', 14, 4, 3, 'Тест.СлоиТипов', 'Тип_Код=Код', 2);
INSERT INTO TT_OPTYPES VALUES (1, 1, 'Проценты', NULL, NULL, 2809, NULL);
INSERT INTO TT_OPTYPES VALUES (2, 2, 'Относительные изменения', NULL, NULL, 2809, NULL);

CREATE TABLE TT_TYPELAYERS (ID INTEGER NOT NULL PRIMARY KEY, TYPE_CODE INTEGER, ALIAS VARCHAR(255), DESCR VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2810, 'Слои типов', 0, 'TT_TYPELAYERS', 'Тест.СлоиТипов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28101, 2810, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28102, 2810, 'Тип_Код', 'TYPE_CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28103, 2810, 'АлиасСлоя', 'ALIAS', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28104, 2810, 'СлойОписания', 'DESCR', 3, 2, 255, 3);
INSERT INTO TT_TYPELAYERS VALUES (1, 1, 'Тест.Строки', 'Тест.ДанныеОпераций', NULL, NULL, 2810, NULL);
INSERT INTO TT_TYPELAYERS VALUES (2, 2, 'Тест.Строки', 'Тест.ДанныеОпераций', NULL, NULL, 2810, NULL);

CREATE TABLE TT_BASIS (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2),
  SUM2 NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2811, 'Доходы', 0, 'TT_BASIS', 'Тест.Доходы');
CREATE TABLE TT_SOURCES (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2),
  SUM2 NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2812, 'Источники', 0, 'TT_SOURCES', 'Тест.Источники');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28111, 2811, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28112, 2811, 'КБК', 'KBK', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28113, 2811, 'Сумма', 'SUM0', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28114, 2811, 'Сумма1', 'SUM1', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28115, 2811, 'Сумма2', 'SUM2', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28121, 2812, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28122, 2812, 'КБК', 'KBK', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28123, 2812, 'Сумма', 'SUM0', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28124, 2812, 'Сумма1', 'SUM1', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28125, 2812, 'Сумма2', 'SUM2', 23, 2, 0, 4);
INSERT INTO TT_BASIS (ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 'A', 2000, 900, 10, 2811);
INSERT INTO TT_SOURCES (ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 'A', 100, 50, 5, 2812);

CREATE TABLE TT_CURSOR (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(255), BASIS INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2813, 'Курсор по базисам', 0, 'TT_CURSOR', 'РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28131, 2813, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28132, 2813, 'СлойАлиас', 'ALIAS', 3, 1, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28133, 2813, 'ТипБазиса', 'BASIS', 1, 2, 0, 2);
INSERT INTO TT_CURSOR VALUES (1, 'Тест.Строки', 0, NULL, NULL, 2813, NULL);
INSERT INTO TT_CURSOR VALUES (2, 'Тест.Доходы', 1, NULL, NULL, 2813, NULL);
INSERT INTO TT_CURSOR VALUES (3, 'Тест.Источники', 2, NULL, NULL, 2813, NULL);
INSERT INTO TT_CURSOR VALUES (4, 'Тест.ДанныеОпераций', 1, NULL, NULL, 2813, NULL);

CREATE TABLE TT_LIMITS (ID INTEGER NOT NULL PRIMARY KEY, YEAR_ INTEGER, INCOMES DOUBLE PRECISION,
  SOURCES DOUBLE PRECISION, EXPENSES DOUBLE PRECISION, REST DOUBLE PRECISION,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2814, 'Общие остатки', 0, 'TT_LIMITS', 'Тест.Остатки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28141, 2814, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28142, 2814, 'Год', 'YEAR_', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28143, 2814, 'Доходы', 'INCOMES', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28144, 2814, 'Источники', 'SOURCES', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28145, 2814, 'Расходы', 'EXPENSES', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28146, 2814, 'Остаток', 'REST', 23, 2, 0, 5);

CREATE TABLE TT_SETTINGS (ID INTEGER NOT NULL PRIMARY KEY, KEY_ VARCHAR(255), VALUE_ VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2815, 'Настройки', 0, 'TT_SETTINGS', 'РеестрПоправок.Настройки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28151, 2815, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28152, 2815, 'Ключ', 'KEY_', 3, 1, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28153, 2815, 'Значение', 'VALUE_', 3, 2, 255, 2);

CREATE TABLE TT_AMENDMENTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, PROJECT_ID INTEGER, STATE_ INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2816, 'Поправки', 0, 'TT_AMENDMENTS', 'РеестрПоправок.ПоправкиКЗакону.Поправки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28161, 2816, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28162, 2816, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28163, 2816, 'Проект_ИД', 'PROJECT_ID', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28164, 2816, 'Сотояние', 'STATE_', 1, 2, 0, 3);
INSERT INTO TT_AMENDMENTS VALUES (1, 5, 7, 2, NULL, NULL, 2816, NULL);
INSERT INTO TT_AMENDMENTS VALUES (2, 6, 7, 1, NULL, NULL, 2816, NULL);
INSERT INTO TT_AMENDMENTS VALUES (3, 8, 9, 1, NULL, NULL, 2816, NULL);

-- The unlocks of the table: three lock descriptions without entries of their own, and no
-- handlers connected to their controllers.
CREATE TABLE TT_HANDLERS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, OBJECT_NAME VARCHAR(255),
  OBJECT_PATH VARCHAR(255), HEADER_ID INTEGER, EVENT_NAME VARCHAR(255), CONTROLLER_ID INTEGER, KIND INTEGER,
  DISABLED INTEGER, PRIORITY INTEGER, COND VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (2821, 'ОписаниеПодключенийОбработчиков', 'TT_HANDLERS', 'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28211, 2821, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28212, 2821, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28213, 2821, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28214, 2821, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28215, 2821, 'ИмяТочкиПодключения', 'EVENT_NAME', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28216, 2821, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 6, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28217, 2821, 'Тип', 'KIND', 1, 2, 7, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28218, 2821, 'Отключено', 'DISABLED', 1, 2, 8, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28219, 2821, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 9, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28220, 2821, 'Условие', 'COND', 3, 2, 10, 255);
CREATE TABLE TT_LOCK_DEFS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, LAYER_REF INTEGER, NAME VARCHAR(255),
  NOTE VARCHAR(255), ORD INTEGER, OWNER_ID INTEGER, ALIAS VARCHAR(255));
INSERT INTO TT_LOCK_DEFS VALUES (1, 901, 2801, 'РеестрПоправок.ТаблицаПоправок.РазблокироватьРедактируемостьКлючей', NULL, 10, 0, NULL);
INSERT INTO TT_LOCK_DEFS VALUES (2, 902, 2801, 'РеестрПоправок.ТаблицаПоправок.РазблокироватьПоляПоправки', NULL, 20, 0, NULL);
INSERT INTO TT_LOCK_DEFS VALUES (3, 903, 2801, 'РеестрПоправок.ТаблицаПоправок.РазблокироватьВставку', NULL, 30, 0, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (2817, 'ОписанияБлокировок', 'TT_LOCK_DEFS', 'Платформа.Блокировки.ОписанияБлокировок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28171, 2817, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28172, 2817, 'СсылкаНаСлой', 'LAYER_REF', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28173, 2817, 'НаименованиеБлокировки', 'NAME', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28174, 2817, 'Примечание', 'NOTE', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28175, 2817, 'Порядок', 'ORD', 1, 2, 5, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28176, 2817, 'ИДВладельца', 'OWNER_ID', 1, 2, 6, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28177, 2817, 'АлиасСлоя', 'ALIAS', 3, 2, 7, 255);
CREATE TABLE TT_LOCK_FIELDS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, LOCK_ID INTEGER, FIELD_NAME VARCHAR(255),
  ACTION INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (2818, 'ОписаниеБлокировокПолей', 'TT_LOCK_FIELDS', 'Платформа.Блокировки.ОписаниеБлокировокПолей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28181, 2818, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28182, 2818, 'ИДБлокировки', 'LOCK_ID', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28183, 2818, 'ПолеСлоя', 'FIELD_NAME', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28184, 2818, 'ДействиеБлокировки', 'ACTION', 1, 2, 4, 0);
CREATE TABLE TT_LOCK_OPS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, LOCK_ID INTEGER, LAYER_ACTION INTEGER,
  LOCK_ACTION INTEGER, PATH VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (2819, 'ОписаниеБлокировокОпераций', 'TT_LOCK_OPS', 'Платформа.Блокировки.ОписаниеБлокировокОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28191, 2819, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28192, 2819, 'ИДБлокировки', 'LOCK_ID', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28193, 2819, 'ДействиеСлоя', 'LAYER_ACTION', 1, 2, 3, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28194, 2819, 'ДействиеБлокировки', 'LOCK_ACTION', 1, 2, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (28195, 2819, 'ПутьКСлою', 'PATH', 3, 2, 5, 255);

-- Personal accounts of new requests: 123450000 is open.
CREATE TABLE TT_ACCOUNTS (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, DATECLOSE INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2820, 'Лицевые счета', 0, 'TT_ACCOUNTS', 'Платформа.СправочникЛицевыхСчетов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28201, 2820, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28202, 2820, 'Код', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (28203, 2820, 'DATECLOSE', 'DATECLOSE', 1, 2, 0, 2);
INSERT INTO TT_ACCOUNTS VALUES (1, 123450000, NULL, NULL, NULL, 2820, NULL);
