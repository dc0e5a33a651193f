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
