-- The amendments register of a law project and a budget layer its operations changed.
--   amendments: 5 and 7 of project 1 (5 accepted, 7 rejected), 8 of project 1 with neither date,
--               9 of project 2;
--   requests:   51 and 52 of amendment 5, 71 of amendment 7, 91 of amendment 9;
--   operations: 501 of request 51, 502 of request 52, 711 of request 71, 911 of request 91;
--   data rows of layer 2263: 1 and 2 by operation 501, 3 by 711, 4 by 999 (no such operation),
--               5 unchanged.
CREATE TABLE AM_AMENDMENTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, PROJECT_ID INTEGER, NUM VARCHAR(20),
  NAME_ VARCHAR(100), ACCEPT_DATE DATE, REJECT_DATE DATE, LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2260, 'Поправки к закону', 0, 'AM_AMENDMENTS', 'РеестрПоправок.ПоправкиКЗакону.Поправки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22601, 2260, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22602, 2260, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22603, 2260, 'Проект_ИД', 'PROJECT_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22604, 2260, 'НомерПоправки', 'NUM', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22605, 2260, 'ИмяПоправки', 'NAME_', 3, 2, 100, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22606, 2260, 'AcceptDate', 'ACCEPT_DATE', 5, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22607, 2260, 'RejectDate', 'REJECT_DATE', 5, 2, 0, 6);
INSERT INTO AM_AMENDMENTS VALUES (1, 5, 1, 'П-5', 'Дороги', '2026-03-01', NULL, 2260);
INSERT INTO AM_AMENDMENTS VALUES (2, 7, 1, 'П-7', 'Школы', '2026-03-01', '2026-03-05', 2260);
INSERT INTO AM_AMENDMENTS VALUES (3, 8, 1, 'П-8', 'Больницы', NULL, NULL, 2260);
INSERT INTO AM_AMENDMENTS VALUES (4, 9, 2, 'П-9', 'Мосты', '2026-04-01', NULL, 2260);

CREATE TABLE AM_REQUESTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, AMENDMENT_ID INTEGER, NUM VARCHAR(20),
  ACCOUNT VARCHAR(20), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2261, 'Заявки на поправки', 0, 'AM_REQUESTS', 'РеестрПоправок.ПоправкиКЗакону.Заявки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22611, 2261, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22612, 2261, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22613, 2261, 'Поправка_ИД', 'AMENDMENT_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22614, 2261, 'Номер', 'NUM', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22615, 2261, 'FacialAccCls', 'ACCOUNT', 3, 2, 20, 4);
INSERT INTO AM_REQUESTS VALUES (1, 51, 5, 'З-51', '0101', 2261);
INSERT INTO AM_REQUESTS VALUES (2, 52, 5, 'З-52', '0102', 2261);
INSERT INTO AM_REQUESTS VALUES (3, 71, 7, 'З-71', '0103', 2261);
INSERT INTO AM_REQUESTS VALUES (4, 91, 9, 'З-91', '0104', 2261);

CREATE TABLE AM_OPERATIONS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, NUM VARCHAR(20), REQUEST_ID INTEGER,
  LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2262, 'Операции заявок', 0, 'AM_OPERATIONS', 'РеестрПоправок.ПоправкиКЗакону.Операции');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22621, 2262, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22622, 2262, 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22623, 2262, 'НомерОперации', 'NUM', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22624, 2262, 'Заявка_ИД', 'REQUEST_ID', 1, 1, 0, 3);
INSERT INTO AM_OPERATIONS VALUES (1, 501, 'О-501', 51, 2262);
INSERT INTO AM_OPERATIONS VALUES (2, 502, 'О-502', 52, 2262);
INSERT INTO AM_OPERATIONS VALUES (3, 711, 'О-711', 71, 2262);
INSERT INTO AM_OPERATIONS VALUES (4, 911, 'О-911', 91, 2262);

-- Budget lines kept in the layer-data table, some of them written by operations.
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2263, 'Статьи закона', 0, 'LayerData', 'Тест.СтатьиЗакона');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22631, 2263, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22632, 2263, 'Код', 'STRFIELD00', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22633, 2263, 'Сумма', 'INTFIELD00', 1, 2, 0, 2);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, INTFIELD00, UpdateGroupIndex) VALUES (226301, 2263, '0101', 10, 501);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, INTFIELD00, UpdateGroupIndex) VALUES (226302, 2263, '0102', 20, 501);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, INTFIELD00, UpdateGroupIndex) VALUES (226303, 2263, '0103', 30, 711);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, INTFIELD00, UpdateGroupIndex) VALUES (226304, 2263, '0104', 40, 999);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, INTFIELD00, UpdateGroupIndex) VALUES (226305, 2263, '0105', 50, NULL);

-- The same kind of lines never amended, and a layer over the calculation table.
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2264, 'Статьи без поправок', 0, 'LayerData', 'Тест.СтатьиБезПоправок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22641, 2264, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerData (ID, LayerRef, UpdateGroupIndex) VALUES (226401, 2264, NULL);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2265, 'Расчёт', 0, 'CalcData', 'Тест.Расчёт');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (22651, 2265, 'ID', 'ID', 1, 0, 0, 0);

-- Expense lines keyed by A and B with the sum S: three base rows and the rows of operations 17
-- and 18.
--   base:          a1/b1 100, a2/b2 200, a3/b3 300;
--   operation 17:  a1/b1 changed to 150, a4/b4 added with 400, a3/b3 deleted;
--   operation 18:  a2/b2 changed to 250, a9/b9 changed to 900 (no such base row).
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2391, 'Расходы', 0, 'LayerData', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23911, 2391, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23912, 2391, 'A', 'STRFIELD10', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23913, 2391, 'B', 'STRFIELD11', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23914, 2391, 'S', 'INTFIELD01', 1, 2, 0, 3);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01) VALUES (239101, 2391, 'a1', 'b1', 100);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01) VALUES (239102, 2391, 'a2', 'b2', 200);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01) VALUES (239103, 2391, 'a3', 'b3', 300);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01, UpdateStatus, UpdateGroupIndex)
  VALUES (239111, 2391, 'a1', 'b1', 150, 1, 17);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01, UpdateStatus, UpdateGroupIndex)
  VALUES (239112, 2391, 'a4', 'b4', 400, 2, 17);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01, UpdateStatus, UpdateGroupIndex)
  VALUES (239113, 2391, 'a3', 'b3', 300, 3, 17);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01, UpdateStatus, UpdateGroupIndex)
  VALUES (239121, 2391, 'a2', 'b2', 250, 1, 18);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD01, UpdateStatus, UpdateGroupIndex)
  VALUES (239122, 2391, 'a9', 'b9', 900, 1, 18);

-- Operation metadata: relative changes (type 2) and notes (type 4) of the expense lines keep their
-- rows in "Тест.СтрокиОпераций"; type 5 lacks its parameter mapping, type 6 is bound to another
-- layer only.
CREATE TABLE AM_OPTYPES (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, NAME_ VARCHAR(100), HANDLER VARCHAR(255),
  INCR INTEGER, INFO INTEGER, LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2392, 'Типы операций', 0, 'AM_OPTYPES', 'Платформа.Поправки.Операции.Типы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23921, 2392, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23922, 2392, 'Код', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23923, 2392, 'Name', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23924, 2392, 'Обработчик', 'HANDLER', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23925, 2392, 'Инкрементность', 'INCR', 1, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23926, 2392, 'ИнформационнаяОперация', 'INFO', 1, 2, 0, 5);
INSERT INTO AM_OPTYPES VALUES (1, 2, 'Относительные изменения', 'Платформа.Поправки.Операции.ОтносительныеИзменения', 1, 0, 2392);
INSERT INTO AM_OPTYPES VALUES (2, 4, 'Примечание', 'Платформа.Поправки.Операции.Примечание', 0, 1, 2392);
INSERT INTO AM_OPTYPES VALUES (3, 5, 'Без параметров', 'Платформа.Поправки.Операции.ОтносительныеИзменения', 1, 0, 2392);
INSERT INTO AM_OPTYPES VALUES (4, 6, 'Чужой слой', 'Платформа.Поправки.Операции.ОтносительныеИзменения', 1, 0, 2392);

CREATE TABLE AM_OPBIND (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, OPTYPE INTEGER, ALIAS VARCHAR(255),
  DESCR VARCHAR(255), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2393, 'Привязки операций', 0, 'AM_OPBIND', 'Платформа.Поправки.Операции.ПривязкаКСлоям');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23931, 2393, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23932, 2393, 'КодЗаписи', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23933, 2393, 'ТипОперации', 'OPTYPE', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23934, 2393, 'АлиасСлоя', 'ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23935, 2393, 'СлойОписания', 'DESCR', 3, 2, 255, 4);
INSERT INTO AM_OPBIND VALUES (1, 1, 2, 'Тест.Расходы', 'Тест.СтрокиОпераций', 2393);
INSERT INTO AM_OPBIND VALUES (2, 2, 4, 'тест.расходы', 'Тест.СтрокиОпераций', 2393);
INSERT INTO AM_OPBIND VALUES (3, 3, 5, 'Тест.Расходы', 'Тест.СтрокиОпераций', 2393);
INSERT INTO AM_OPBIND VALUES (4, 4, 6, 'Тест.СтатьиЗакона', 'Тест.СтрокиОпераций', 2393);

CREATE TABLE AM_OPPARAMS (ID INTEGER NOT NULL PRIMARY KEY, BIND_CODE INTEGER, BIND_TYPE INTEGER,
  BIND_ALIAS VARCHAR(255), NAME_ VARCHAR(100), VALUE_ VARCHAR(1000), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias)
  VALUES (2394, 'Параметры привязок', 0, 'AM_OPPARAMS', 'Платформа.Поправки.Операции.ПараметрыПоСлоям');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23941, 2394, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23942, 2394, 'Привязка_КодЗаписи', 'BIND_CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23943, 2394, 'Привязка_ТипОперации', 'BIND_TYPE', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23944, 2394, 'Привязка_АлиасСлоя', 'BIND_ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23945, 2394, 'ИмяПараметра', 'NAME_', 3, 1, 100, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23946, 2394, 'ЗначениеПараметра', 'VALUE_', 3, 2, 1000, 5);
INSERT INTO AM_OPPARAMS VALUES (1, 1, 2, 'Тест.Расходы', 'Маппинг.Ключи', 'A=OA,B=OB', 2394);
INSERT INTO AM_OPPARAMS VALUES (2, 1, 2, 'Тест.Расходы', 'маппинг.параметры', 'S=OS', 2394);
INSERT INTO AM_OPPARAMS VALUES (3, 2, 4, 'Тест.Расходы', 'Маппинг.Ключи', 'A=OA,B=OB', 2394);
INSERT INTO AM_OPPARAMS VALUES (4, 2, 4, 'Тест.Расходы', 'Маппинг.Параметры', 'S=OS', 2394);
INSERT INTO AM_OPPARAMS VALUES (5, 3, 5, 'Тест.Расходы', 'Маппинг.Ключи', 'A=OA,B=OB', 2394);

-- The operations' own rows: operation 30 (relative changes) and 31 (notes).
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2395, 'Строки операций', 0, 'LayerData', 'Тест.СтрокиОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23951, 2395, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23952, 2395, 'OA', 'STRFIELD12', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23953, 2395, 'OB', 'STRFIELD13', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23954, 2395, 'OS', 'INTFIELD02', 1, 2, 0, 3);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD02, UpdateGroupIndex) VALUES (239501, 2395, 'a1', 'b1', 5, 30);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD02, UpdateGroupIndex) VALUES (239502, 2395, 'a1', 'b1', 7, 30);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD02, UpdateGroupIndex) VALUES (239503, 2395, 'a6', 'b6', 60, 30);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD02, UpdateGroupIndex) VALUES (239504, 2395, 'a2', 'b2', 222, 31);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD02, UpdateGroupIndex) VALUES (239505, 2395, 'a8', 'b8', 888, 31);

-- Indexing (type 1) of the expense lines: operation 40 gives 105 % to a1/b1, no percentage to
-- a2/b2, 0 % to a3/b3 and 50 % to a7/b7, which the lines lack.
INSERT INTO AM_OPTYPES VALUES (5, 1, 'Индексирование', 'Платформа.Поправки.Операции.Индексирование', 0, 0, 2392);
INSERT INTO AM_OPBIND VALUES (5, 5, 1, 'Тест.Расходы', 'Тест.Проценты', 2393);
INSERT INTO AM_OPPARAMS VALUES (6, 5, 1, 'Тест.Расходы', 'Маппинг.Ключи', 'A=OA,B=OB', 2394);
INSERT INTO AM_OPPARAMS VALUES (7, 5, 1, 'Тест.Расходы', 'Маппинг.Параметры', 'S=S', 2394);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2396, 'Проценты', 0, 'LayerData', 'Тест.Проценты');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23961, 2396, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23962, 2396, 'OA', 'STRFIELD12', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23963, 2396, 'OB', 'STRFIELD13', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23964, 2396, 'S', 'INTFIELD03', 1, 2, 0, 3);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD03, UpdateGroupIndex) VALUES (239601, 2396, 'a1', 'b1', 105, 40);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD03, UpdateGroupIndex) VALUES (239602, 2396, 'a2', 'b2', NULL, 40);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD03, UpdateGroupIndex) VALUES (239603, 2396, 'a3', 'b3', 0, 40);
INSERT INTO LayerData (ID, LayerRef, STRFIELD12, STRFIELD13, INTFIELD03, UpdateGroupIndex) VALUES (239604, 2396, 'a7', 'b7', 50, 40);
