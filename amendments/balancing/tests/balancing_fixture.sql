-- The amendments balancing table over two bases of expense lines keyed by КБК.
--   "Тест.Базис1" (level 1): A twice (100/10/1 and 20/0/0), B (50/5/null); "Тест.Базис2" (level 2):
--   A (7/0/0). Basis type 0 lists both (level 2 first in the table), type 1 only the first, type 9
--   none. Amendment 5 (project 1) holds requests 11 (priority 1), 12 (priority 2, the one
--   balanced), 13 (priority 3) and 14 (rejected); amendments 6 (approved) and 7 (not approved) are
--   of the same project, 8 of another. "Тест.ИзмененияЗаявок" holds what each request changes;
--   the note operation 124 of request 12 notes line B.
CREATE TABLE TB_BASIS1 (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), ACC VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2), SUM2 NUMERIC(18,2), NOTE VARCHAR(100), AUTHOR VARCHAR(20),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3101, 'Базис 1', 0, 'TB_BASIS1', 'Тест.Базис1');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31010, 3101, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31011, 3101, 'КБК', 'Код', 'KBK', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31012, 3101, 'FacialAccCls', 'ЛС', 'ACC', 3, 2, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31013, 3101, 'Сумма', 'Сумма, руб.', 'SUM0', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31014, 3101, 'Сумма1', 'Сумма 1', 'SUM1', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31015, 3101, 'Сумма2', 'Сумма 2', 'SUM2', 23, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31016, 3101, 'Примечание', 'Примечание', 'NOTE', 3, 2, 100, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31017, 3101, 'Author', 'Author', 'AUTHOR', 3, 2, 20, 7);

UPDATE LayerFields SET Hidden = 1 WHERE ID = 31012;
INSERT INTO TB_BASIS1 (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 'A', '0101', 100, 10, 1, 3101);
INSERT INTO TB_BASIS1 (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef) VALUES (2, 'A', '0101', 20, 0, 0, 3101);
INSERT INTO TB_BASIS1 (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef) VALUES (3, 'B', '0101', 50, 5, NULL, 3101);

CREATE TABLE TB_BASIS2 (ID INTEGER NOT NULL PRIMARY KEY, KBK VARCHAR(20), ACC VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2), SUM2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3102, 'Базис 2', 0, 'TB_BASIS2', 'Тест.Базис2');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31020, 3102, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31021, 3102, 'КБК', 'Код', 'KBK', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31022, 3102, 'FacialAccCls', 'ЛС', 'ACC', 3, 2, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31023, 3102, 'Сумма', 'Сумма, руб.', 'SUM0', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31024, 3102, 'Сумма1', 'Сумма 1', 'SUM1', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31025, 3102, 'Сумма2', 'Сумма 2', 'SUM2', 23, 2, 0, 5);

INSERT INTO TB_BASIS2 (ID, KBK, ACC, SUM0, SUM1, SUM2, LayerRef) VALUES (1, 'A', '0101', 7, 0, 0, 3102);

CREATE TABLE TB_CURSOR (ID INTEGER NOT NULL PRIMARY KEY, BASIS_TYPE INTEGER, LEVEL_ INTEGER, ALIAS VARCHAR(255), KEYS_MAP VARCHAR(255), SUMS_MAP VARCHAR(255), HIDDEN_KEYS VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3103, 'Курсор по базисам', 0, 'TB_CURSOR', 'РеестрПоправок.ТаблицаБалансировкиПоправок.КурсорПоБазисам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31030, 3103, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31031, 3103, 'ТипБазиса', 'ТипБазиса', 'BASIS_TYPE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31032, 3103, 'Уровень', 'Уровень', 'LEVEL_', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31033, 3103, 'СлойАлиас', 'СлойАлиас', 'ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31034, 3103, 'МаппингКлючей', 'МаппингКлючей', 'KEYS_MAP', 3, 2, 255, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31035, 3103, 'МаппингСумм', 'МаппингСумм', 'SUMS_MAP', 3, 2, 255, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31036, 3103, 'СкрытыеКлючи', 'СкрытыеКлючи', 'HIDDEN_KEYS', 3, 2, 255, 6);

INSERT INTO TB_CURSOR (ID, BASIS_TYPE, LEVEL_, ALIAS, KEYS_MAP, SUMS_MAP, HIDDEN_KEYS, LayerRef) VALUES (1, 0, 2, 'Тест.Базис2', 'КБК=КБК', 'Сумма=Сумма', '', 3103);
INSERT INTO TB_CURSOR (ID, BASIS_TYPE, LEVEL_, ALIAS, KEYS_MAP, SUMS_MAP, HIDDEN_KEYS, LayerRef) VALUES (2, 0, 1, 'Тест.Базис1', 'КБК=КБК,FacialAccCls=FacialAccCls', 'Сумма=Сумма,Сумма1=Сумма1', '', 3103);
INSERT INTO TB_CURSOR (ID, BASIS_TYPE, LEVEL_, ALIAS, KEYS_MAP, SUMS_MAP, HIDDEN_KEYS, LayerRef) VALUES (3, 1, 1, 'Тест.Базис1', 'КБК=КБК', 'Сумма=Сумма', '', 3103);

CREATE TABLE TB_REQUESTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, AMENDMENT_ID INTEGER, NUM INTEGER, PRIORITY_ INTEGER, ACC VARCHAR(20), ASSEMBLY INTEGER, AMENDMENT_NAME VARCHAR(100), REJECT_DATE DATE,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3104, 'Заявки', 0, 'TB_REQUESTS', 'РеестрПоправок.ПоправкиКЗакону.Заявки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31040, 3104, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31041, 3104, 'ИД', 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31042, 3104, 'Поправка_ИД', 'Поправка_ИД', 'AMENDMENT_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31043, 3104, 'Номер', 'Номер', 'NUM', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31044, 3104, 'Приоритет', 'Приоритет', 'PRIORITY_', 1, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31045, 3104, 'FacialAccCls', 'FacialAccCls', 'ACC', 3, 2, 20, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31046, 3104, 'Сборка_Код', 'Сборка_Код', 'ASSEMBLY', 1, 2, 0, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31047, 3104, 'Поправка_Имя', 'Поправка_Имя', 'AMENDMENT_NAME', 3, 2, 100, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31048, 3104, 'RejectDate', 'RejectDate', 'REJECT_DATE', 5, 2, 0, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (31049, 3104, 'Операции', 'Операции', 14, 4, 9, 'Тест.Операции', 'Заявка_ИД=ИД', 2);

INSERT INTO TB_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, ACC, ASSEMBLY, AMENDMENT_NAME, REJECT_DATE, LayerRef)
  VALUES (1, 11, 5, 1, 1, '0101', 0, 'Дороги', NULL, 3104);
INSERT INTO TB_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, ACC, ASSEMBLY, AMENDMENT_NAME, REJECT_DATE, LayerRef)
  VALUES (2, 12, 5, 7, 2, '0101', 0, 'Дороги', NULL, 3104);
INSERT INTO TB_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, ACC, ASSEMBLY, AMENDMENT_NAME, REJECT_DATE, LayerRef)
  VALUES (3, 13, 5, 1, 3, '0101', 0, 'Дороги', NULL, 3104);
INSERT INTO TB_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, ACC, ASSEMBLY, AMENDMENT_NAME, REJECT_DATE, LayerRef)
  VALUES (4, 14, 5, 2, 2, '0101', 0, 'Дороги', '2026-03-01', 3104);

CREATE TABLE TB_OPERATIONS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, REQUEST_ID INTEGER, OPTYPE INTEGER, ALIAS VARCHAR(255), SHOWN INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3105, 'Операции', 0, 'TB_OPERATIONS', 'Тест.Операции');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31050, 3105, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31051, 3105, 'ИД', 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31052, 3105, 'Заявка_ИД', 'Заявка_ИД', 'REQUEST_ID', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31053, 3105, 'ТипОперации', 'ТипОперации', 'OPTYPE', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31054, 3105, 'Слой_Алиас', 'Слой_Алиас', 'ALIAS', 3, 2, 255, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31055, 3105, 'Показать_Скрыть', 'Показать_Скрыть', 'SHOWN', 1, 2, 0, 5);

INSERT INTO TB_OPERATIONS (ID, RID, REQUEST_ID, OPTYPE, ALIAS, SHOWN, LayerRef) VALUES (1, 121, 12, 2, 'Тест.Базис1', 1, 3105);
INSERT INTO TB_OPERATIONS (ID, RID, REQUEST_ID, OPTYPE, ALIAS, SHOWN, LayerRef) VALUES (2, 122, 12, 2, 'Тест.Базис2', 1, 3105);
INSERT INTO TB_OPERATIONS (ID, RID, REQUEST_ID, OPTYPE, ALIAS, SHOWN, LayerRef) VALUES (3, 123, 12, 2, 'Тест.Базис1', 1, 3105);
INSERT INTO TB_OPERATIONS (ID, RID, REQUEST_ID, OPTYPE, ALIAS, SHOWN, LayerRef) VALUES (4, 124, 12, 4, 'Тест.Базис1', 1, 3105);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (31056, 3105, 'ОписаниеОперации', 'ОписаниеОперации', 14, 4, 6, 'Тест.ПримечанияОпераций', 'Операция_ИД=ИД', 2);

CREATE TABLE TB_OPDESCR (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, OPTYPE INTEGER, ALIAS VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3106, 'Операции по слоям', 0, 'TB_OPDESCR', 'Тест.ОперацииПоСлоям');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31060, 3106, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31061, 3106, 'КодЗаписи', 'КодЗаписи', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31062, 3106, 'ТипОперации', 'ТипОперации', 'OPTYPE', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31063, 3106, 'АлиасСлоя', 'АлиасСлоя', 'ALIAS', 3, 2, 255, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName,
  AggregationType)
  VALUES (31064, 3106, 'Параметры', 'Параметры', 14, 4, 4, 'Тест.ПараметрыОпераций', 'Описание_Код=КодЗаписи', 2);

INSERT INTO TB_OPDESCR (ID, CODE, OPTYPE, ALIAS, LayerRef) VALUES (1, 1, 2, 'Тест.Базис1', 3106);
INSERT INTO TB_OPDESCR (ID, CODE, OPTYPE, ALIAS, LayerRef) VALUES (2, 2, 2, 'Тест.Базис2', 3106);
INSERT INTO TB_OPDESCR (ID, CODE, OPTYPE, ALIAS, LayerRef) VALUES (3, 3, 2, 'Тест.Базис3', 3106);
INSERT INTO TB_OPDESCR (ID, CODE, OPTYPE, ALIAS, LayerRef) VALUES (4, 4, 4, 'Тест.Базис1', 3106);

CREATE TABLE TB_OPPARAMS (ID INTEGER NOT NULL PRIMARY KEY, DESCR_CODE INTEGER, NAME_ VARCHAR(100), VALUE_ VARCHAR(1000),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3107, 'Параметры операций', 0, 'TB_OPPARAMS', 'Тест.ПараметрыОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31070, 3107, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31071, 3107, 'Описание_Код', 'Описание_Код', 'DESCR_CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31072, 3107, 'ИмяПараметра', 'ИмяПараметра', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31073, 3107, 'ЗначениеПараметра', 'ЗначениеПараметра', 'VALUE_', 3, 2, 1000, 3);

INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (1, 1, 'Маппинг.Ключи', 'КБК=КБК', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (2, 1, 'Маппинг.Параметры', 'Сумма=Сумма,Сумма1=Сумма1,Сумма2=Сумма2', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (3, 2, 'Маппинг.Ключи', 'FacialAccCls=FacialAccCls', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (4, 2, 'Маппинг.КлючиБазиса', 'КБК=КБК', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (5, 2, 'Маппинг.Параметры', 'Сумма=Сумма', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (6, 3, 'Маппинг.Ключи', 'КБК=КБК', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (7, 4, 'Маппинг.Ключи', 'КБК=КБК', 3107);
INSERT INTO TB_OPPARAMS (ID, DESCR_CODE, NAME_, VALUE_, LayerRef) VALUES (8, 4, 'Маппинг.Параметры', 'Примечание=Текст', 3107);

CREATE TABLE TB_AMENDMENTS (ID INTEGER NOT NULL PRIMARY KEY, RID INTEGER, PROJECT_ID INTEGER, ACCEPT_DATE DATE,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3108, 'Поправки', 0, 'TB_AMENDMENTS', 'РеестрПоправок.ПоправкиКЗакону.Поправки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31080, 3108, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31081, 3108, 'ИД', 'ИД', 'RID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31082, 3108, 'Проект_ИД', 'Проект_ИД', 'PROJECT_ID', 1, 2, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31083, 3108, 'AcceptDate', 'AcceptDate', 'ACCEPT_DATE', 5, 2, 0, 3);

INSERT INTO TB_AMENDMENTS (ID, RID, PROJECT_ID, ACCEPT_DATE, LayerRef) VALUES (1, 5, 1, '2026-02-01', 3108);
INSERT INTO TB_AMENDMENTS (ID, RID, PROJECT_ID, ACCEPT_DATE, LayerRef) VALUES (2, 6, 1, '2026-02-02', 3108);
INSERT INTO TB_AMENDMENTS (ID, RID, PROJECT_ID, ACCEPT_DATE, LayerRef) VALUES (3, 7, 1, NULL, 3108);
INSERT INTO TB_AMENDMENTS (ID, RID, PROJECT_ID, ACCEPT_DATE, LayerRef) VALUES (4, 8, 2, '2026-02-03', 3108);

CREATE TABLE TB_SETTINGS (ID INTEGER NOT NULL PRIMARY KEY, KEY_ VARCHAR(255), VALUE_ VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3109, 'Настройки', 0, 'TB_SETTINGS', 'РеестрПоправок.Настройки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31090, 3109, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31091, 3109, 'Ключ', 'Ключ', 'KEY_', 3, 1, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31092, 3109, 'Значение', 'Значение', 'VALUE_', 3, 2, 255, 2);

CREATE TABLE TB_CHANGES (ID INTEGER NOT NULL PRIMARY KEY, REQUEST_ID INTEGER, KBK VARCHAR(20), ACC VARCHAR(20), SUM0 NUMERIC(18,2), SUM1 NUMERIC(18,2), SUM2 NUMERIC(18,2),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3110, 'Изменения заявок', 0, 'TB_CHANGES', 'Тест.ИзмененияЗаявок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31100, 3110, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31101, 3110, 'ЗаявкаИД', 'ЗаявкаИД', 'REQUEST_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31102, 3110, 'КБК', 'КБК', 'KBK', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31103, 3110, 'FacialAccCls', 'FacialAccCls', 'ACC', 3, 2, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31104, 3110, 'Сумма', 'Сумма', 'SUM0', 23, 2, 0, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31105, 3110, 'Сумма1', 'Сумма1', 'SUM1', 23, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31106, 3110, 'Сумма2', 'Сумма2', 'SUM2', 23, 2, 0, 6);

INSERT INTO TB_CHANGES (ID, REQUEST_ID, KBK, ACC, SUM0, SUM1, LayerRef) VALUES (1, 11, 'A', '0101', 10, NULL, 3110);
INSERT INTO TB_CHANGES (ID, REQUEST_ID, KBK, ACC, SUM0, SUM1, LayerRef) VALUES (2, 13, 'A', '0101', 300, NULL, 3110);
INSERT INTO TB_CHANGES (ID, REQUEST_ID, KBK, ACC, SUM0, SUM1, LayerRef) VALUES (3, 13, 'B', '0101', NULL, 7, 3110);
INSERT INTO TB_CHANGES (ID, REQUEST_ID, KBK, ACC, SUM0, SUM1, LayerRef) VALUES (4, 14, 'A', '0101', 9999, NULL, 3110);

CREATE TABLE TB_NOTES (ID INTEGER NOT NULL PRIMARY KEY, OPERATION_ID INTEGER, KBK VARCHAR(20), TEXT_ VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3111, 'Примечания операций', 0, 'TB_NOTES', 'Тест.ПримечанияОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31110, 3111, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31111, 3111, 'Операция_ИД', 'OPERATION_ID', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31112, 3111, 'КБК', 'KBK', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31113, 3111, 'Текст', 'TEXT_', 3, 2, 100, 3);
INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, TEXT_, LayerRef) VALUES (1, 124, 'B', 'Перенос на третий квартал', 3111);
