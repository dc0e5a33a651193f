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
