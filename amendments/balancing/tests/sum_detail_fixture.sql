-- A basis of expense lines A and B ("Тест.ДетБазис") with the amendments register behind its
-- amounts. Amendment 5 (number П-5) holds requests 21 (number 1), 22 (number 2, the one balanced),
-- 23 (number 10), 24 (rejected) and 25 (without an assembly), stored out of number order.
-- Amendment 6 (П-6) holds the approved request 31, the unapproved 32 and the approved 33 of
-- another assembly. Every request has one operation on the basis (2x0 / 3x0) whose rows
-- ("Тест.ДетСтроки") change line A; request 22 also has operation 221, which changes only line B,
-- and request 31 operation 311 on a layer without a binding whose alias holds a double quote. A
-- layer whose alias holds a double quote shares the requests' table.
CREATE TABLE TD_BASIS (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2), SUM2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3301, 'Базис', 0, 'TD_BASIS', 'Тест.ДетБазис');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33010, 3301, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33011, 3301, 'КБК', 'Код', 'KBK', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33012, 3301, 'Сумма', 'Сумма <Планирование.ПлановыйГод> (<Планирование.ПлановыйГод>)', 'SUM0', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33013, 3301, 'Сумма1', 'Сумма <Планирование.ПлановыйГод1>', 'SUM1', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33014, 3301, 'Сумма2', 'Сумма 2', 'SUM2', 23, 2, 0, 4);
INSERT INTO TD_BASIS (ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 'A', 100, 10, NULL, 3301);
INSERT INTO TD_BASIS (ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (2, 'B', 50, 5, 1, 3301);

CREATE TABLE TD_AMENDMENTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, NUM VARCHAR(20), ACCEPT_DATE DATE,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3302, 'Поправки', 0, 'TD_AMENDMENTS', 'РеестрПоправок.ПоправкиКЗакону.Поправки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33020, 3302, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33021, 3302, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33022, 3302, 'НомерПоправки', 'NUM', 3, 2, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33023, 3302, 'AcceptDate', 'ACCEPT_DATE', 5, 2, 0, 3);
INSERT INTO TD_AMENDMENTS (ID, RID, NUM, ACCEPT_DATE, LayerRef) VALUES (1, 5, 'П-5', NULL, 3302);
INSERT INTO TD_AMENDMENTS (ID, RID, NUM, ACCEPT_DATE, LayerRef) VALUES (2, 6, 'П-6', '2026-02-02', 3302);

CREATE TABLE TD_REQUESTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, AMENDMENT_ID INTEGER, NUM INTEGER, ASSEMBLY INTEGER,
  ACCEPT_DATE DATE, REJECT_DATE DATE, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3303, 'Заявки', 0, 'TD_REQUESTS', 'РеестрПоправок.ПоправкиКЗакону.Заявки');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3304, 'Заявки в кавычках', 0, 'TD_REQUESTS', 'Тест."Заявки"');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33030, 3303, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33031, 3303, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33032, 3303, 'Поправка_ИД', 'AMENDMENT_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33033, 3303, 'Номер', 'NUM', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33034, 3303, 'Сборка_Код', 'ASSEMBLY', 1, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33035, 3303, 'AcceptDate', 'ACCEPT_DATE', 5, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33036, 3303, 'RejectDate', 'REJECT_DATE', 5, 2, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33040, 3304, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33041, 3304, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (1, 23, 5, 10, 0, NULL, NULL, 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (2, 22, 5, 2, 0, NULL, NULL, 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (3, 21, 5, 1, 0, NULL, NULL, 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (4, 24, 5, 1, 0, NULL, '2026-03-01', 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (5, 31, 6, 1, 0, '2026-02-02', NULL, 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (6, 32, 6, 2, 0, NULL, NULL, 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (7, 33, 6, 3, 7, '2026-02-02', NULL, 3303);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (8, 99, 5, 1, 0, NULL, NULL, 3304);
INSERT INTO TD_REQUESTS (ID, RID, AMENDMENT_ID, NUM, ASSEMBLY, ACCEPT_DATE, REJECT_DATE, LayerRef) VALUES (9, 25, 5, 0, NULL, NULL, NULL, 3303);

CREATE TABLE TD_OPERATIONS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, NUM INTEGER, REQUEST_ID INTEGER, ALIAS VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3305, 'Операции', 0, 'TD_OPERATIONS', 'РеестрПоправок.ПоправкиКЗакону.Операции');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33050, 3305, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33051, 3305, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33052, 3305, 'НомерОперации', 'NUM', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33053, 3305, 'Заявка_ИД', 'REQUEST_ID', 1, 1, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33054, 3305, 'Слой_Алиас', 'ALIAS', 3, 2, 255, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (33055, 3305, 'ОписаниеОперации', 'Строки', 14, 4, 5, 'Тест.ДетСтроки', 'Операция_ИД=ИД', 2);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (1, 230, 0, 23, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (2, 221, 1, 22, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (3, 220, 0, 22, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (4, 210, 0, 21, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (5, 240, 0, 24, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (6, 310, 0, 31, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (7, 311, 1, 31, 'Тест."Базис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (8, 320, 0, 32, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (9, 330, 0, 33, 'Тест.ДетБазис', 3305);
INSERT INTO TD_OPERATIONS (ID, RID, NUM, REQUEST_ID, ALIAS, LayerRef) VALUES (10, 250, 0, 25, 'Тест.ДетБазис', 3305);

CREATE TABLE TD_LINES (ID INTEGER NOT NULL PRIMARY KEY, OPERATION_ID INTEGER, KBK VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2),
  SUM2 NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3306, 'Строки операций', 0, 'TD_LINES', 'Тест.ДетСтроки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33060, 3306, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33061, 3306, 'Операция_ИД', 'OPERATION_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33062, 3306, 'КодБК', 'Код', 'KBK', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33063, 3306, 'Изм', 'Изм. <Планирование.ПлановыйГод>', 'SUM0', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33064, 3306, 'Изм1', 'Изм. <Планирование.ПлановыйГод1>', 'SUM1', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (33065, 3306, 'Изм2', 'Изм. 2', 'SUM2', 23, 2, 0, 5);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 210, 'A', 1, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (2, 220, 'A', 2, 20, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (3, 221, 'B', 22, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (4, 230, 'A', 3, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (5, 240, 'A', 4, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (6, 310, 'A', 5, NULL, 1, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (7, 311, 'A', 6, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (8, 320, 'A', 7, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (9, 330, 'A', 8, NULL, NULL, 3306);
INSERT INTO TD_LINES (ID, OPERATION_ID, KBK, SUM0, SUM1, SUM2, LayerRef) VALUES (10, 250, 'A', 9, NULL, NULL, 3306);

CREATE TABLE TD_BINDPARAMS (ID INTEGER NOT NULL PRIMARY KEY, BIND_TYPE INTEGER, BIND_ALIAS VARCHAR(255), NAME_ VARCHAR(100), VALUE_ VARCHAR(1000),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3307, 'Параметры привязок', 0, 'TD_BINDPARAMS', 'Платформа.Поправки.Операции.ПараметрыПоСлоям');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33070, 3307, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33071, 3307, 'Привязка_ТипОперации', 'BIND_TYPE', 1, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33072, 3307, 'Привязка_АлиасСлоя', 'BIND_ALIAS', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33073, 3307, 'ИмяПараметра', 'NAME_', 3, 1, 100, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33074, 3307, 'ЗначениеПараметра', 'VALUE_', 3, 2, 1000, 4);
INSERT INTO TD_BINDPARAMS (ID, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef) VALUES (1, 2, 'Тест.ДетБазис', 'Маппинг.Ключи', 'КБК=КодБК', 3307);
INSERT INTO TD_BINDPARAMS (ID, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef) VALUES (2, 2, 'Тест.ДетБазис', 'Маппинг.Параметры', 'Сумма=Изм,Сумма1=Изм1,Сумма2=Изм2', 3307);
INSERT INTO TD_BINDPARAMS (ID, BIND_TYPE, BIND_ALIAS, NAME_, VALUE_, LayerRef) VALUES (3, 3, 'Тест.ДетБазис', 'Маппинг.Ключи', 'Нет=Нет', 3307);

-- The general balance: its result layer and three prepared bases of income, sources and
-- expenses, the sources without the third year's column.
CREATE TABLE TD_BALANCE (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, INCOME NUMERIC(18,2), SOURCES NUMERIC(18,2), EXPENSES NUMERIC(18,2),
  REMAINDER NUMERIC(18,2), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3310, 'Общие остатки', 0, 'TD_BALANCE', 'Тест.ОбщиеОстатки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33100, 3310, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33101, 3310, 'Год', 'YEAR_NO', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33102, 3310, 'Доходы', 'INCOME', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33103, 3310, 'Источники', 'SOURCES', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33104, 3310, 'Расходы', 'EXPENSES', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33105, 3310, 'Остаток', 'REMAINDER', 23, 2, 0, 5);
INSERT INTO TD_BALANCE (ID, YEAR_NO, INCOME, LayerRef) VALUES (1, 1999, 5, 3310);

CREATE TABLE TD_INCOME (ID INTEGER NOT NULL PRIMARY KEY, E0 NUMERIC(18,2), E1 NUMERIC(18,2), E2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE TD_SOURCES (ID INTEGER NOT NULL PRIMARY KEY, E0 NUMERIC(18,2), E1 NUMERIC(18,2), E2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE TD_EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, E0 NUMERIC(18,2), E1 NUMERIC(18,2), E2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3311, 'Доходы', 0, 'TD_INCOME', 'Тест.Доходы');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3312, 'Источники', 0, 'TD_SOURCES', 'Тест.Источники');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3313, 'Расходы', 0, 'TD_EXPENSES', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33110, 3311, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33111, 3311, 'СуммаEndAfter', 'E0', 23, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33112, 3311, 'Сумма1EndAfter', 'E1', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33113, 3311, 'Сумма2EndAfter', 'E2', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33120, 3312, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33121, 3312, 'СуммаEndAfter', 'E0', 23, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33122, 3312, 'Сумма1EndAfter', 'E1', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33130, 3313, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33131, 3313, 'СуммаEndAfter', 'E0', 23, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33132, 3313, 'Сумма1EndAfter', 'E1', 23, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (33133, 3313, 'Сумма2EndAfter', 'E2', 23, 2, 0, 3);
INSERT INTO TD_INCOME (ID, E0, E1, E2) VALUES (1, 100, 200, 300);
INSERT INTO TD_INCOME (ID, E0, E1, E2) VALUES (2, 20, NULL, 5);
INSERT INTO TD_SOURCES (ID, E0, E1, E2) VALUES (1, 30, 40, 999);
INSERT INTO TD_EXPENSES (ID, E0, E1, E2) VALUES (1, 140, 250, 305);
INSERT INTO TD_EXPENSES (ID, E0, E1, E2) VALUES (2, 0, 0, 1);
