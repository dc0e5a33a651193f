-- The bind of an upper basis with the lower one, as metadata wires it: the posting of a lower
-- basis row ("ДоПринятияИзменений" of the bind's "Базис") runs the flip into the upper basis
-- with the bind's objects. Appended to the balancing, operations and flips fixtures.
CREATE TABLE TB_CTRL_DEFS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255), KIND INTEGER, DEBUG_FLAG INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3193, 'ОписаниеКонтроллеров', 'TB_CTRL_DEFS', 'Платформа.Контроллеры.ОписаниеКонтроллеров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31931, 3193, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31932, 3193, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31933, 3193, 'Вид', 'KIND', 1, 2, 3, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31934, 3193, 'Отладка', 'DEBUG_FLAG', 1, 2, 4, 0, 0);
INSERT INTO TB_CTRL_DEFS VALUES (1, 1, 'РеестрПоправок.ТаблицаБалансировкиПоправок.ОтразитьИзменияВПредыдущемБазисе', 0, 0);

CREATE TABLE TB_CTRL_PARAMS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255), TYPE_NAME VARCHAR(100), DIRECTION INTEGER,
  DEFAULT_VALUE VARCHAR(255), IS_REQUIRED INTEGER, CONTROLLER_ID INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3194, 'ОписаниеПараметров', 'TB_CTRL_PARAMS', 'Платформа.Контроллеры.ОписаниеПараметров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31941, 3194, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31942, 3194, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31943, 3194, 'Тип', 'TYPE_NAME', 3, 2, 3, 100, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31944, 3194, 'Направление', 'DIRECTION', 1, 2, 4, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31945, 3194, 'ПоУмолчанию', 'DEFAULT_VALUE', 3, 2, 5, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31946, 3194, 'Обязательный', 'IS_REQUIRED', 1, 2, 6, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31947, 3194, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 7, 0, 1);
INSERT INTO TB_CTRL_PARAMS VALUES (1, 1, 'Базис', 'Объект', 0, NULL, 1, 1);
INSERT INTO TB_CTRL_PARAMS VALUES (2, 2, 'ВерхнийБазис', 'Объект', 0, NULL, 1, 1);
INSERT INTO TB_CTRL_PARAMS VALUES (3, 3, 'МаппингКлючи', 'Объект', 0, NULL, 1, 1);
INSERT INTO TB_CTRL_PARAMS VALUES (4, 4, 'МаппингПараметры', 'Объект', 0, NULL, 1, 1);

CREATE TABLE TB_CALLER_MAPS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, PARAM_ID INTEGER, SOURCE_NAME VARCHAR(100),
  SOURCE_STRING VARCHAR(255), DIRECTION INTEGER, CONVERTER VARCHAR(255), CONNECTION_ID INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (3195, 'ОписаниеПередачиПараметров', 'TB_CALLER_MAPS', 'Платформа.Компоненты.ОписаниеПередачиПараметров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31951, 3195, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31952, 3195, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31953, 3195, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31954, 3195, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31955, 3195, 'Направление', 'DIRECTION', 1, 2, 5, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31956, 3195, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (31957, 3195, 'ИДПодключения', 'CONNECTION_ID', 1, 2, 7, 0, 1);
INSERT INTO TB_CALLER_MAPS VALUES (1, 1, 1, 'Контейнер', 'Базис', 0, NULL, 1);
INSERT INTO TB_CALLER_MAPS VALUES (2, 2, 2, 'Контейнер', 'ВерхнийБазис', 0, NULL, 1);
INSERT INTO TB_CALLER_MAPS VALUES (3, 3, 3, 'Контейнер', 'МаппингКлючи', 0, NULL, 1);
INSERT INTO TB_CALLER_MAPS VALUES (4, 4, 4, 'Контейнер', 'МаппингПараметры', 0, NULL, 1);

INSERT INTO TB_HANDLERS (ID, ITEM_ID, OBJECT_NAME, OBJECT_PATH, HEADER_ID, EVENT_NAME, CONTROLLER_ID, KIND, DISABLED, PRIORITY)
  VALUES (1, 1, NULL, 'Базис', 11, 'ДоПринятияИзменений', 1, 0, 0, 0);
