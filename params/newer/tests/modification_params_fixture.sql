-- Added after params_fixture.sql and the amendments register (amendments/tests/amendments_fixture.sql)
-- by the amendment parameter tests.

-- The demo database declares the register layers of its own amendment under the same aliases;
-- here the register of the amendments fixture stands for them, so each alias names one layer.
DELETE FROM LayerFields WHERE RecordIndex IN (2520, 2521, 2522);
DELETE FROM Layers WHERE ID IN (2520, 2521, 2522);

-- Law projects 1 and 2 with numbers, names, years and assemblies; project 2 is listed first and
-- its caption begins with the whole caption of project 1. The layer reads rows in the order they
-- are stored, so the table is made anew: rows inserted where deleted ones were would take their
-- places in whatever order the garbage collector freed them.
DROP TABLE PF_LAWS;
CREATE TABLE PF_LAWS (ID INTEGER NOT NULL PRIMARY KEY, DOC_NAME VARCHAR(100), DOC_ID INTEGER, LayerRef INTEGER,
  NUM VARCHAR(20), TITLE VARCHAR(100), DOC_YEAR INTEGER, ASM_CODE INTEGER);
INSERT INTO PF_LAWS (ID, DOC_NAME, DOC_ID, LayerRef, NUM, TITLE, DOC_YEAR, ASM_CODE)
  VALUES (11, 'Закон', 2, 2066, '12', 'О бюджете города', 2026, 78);
INSERT INTO PF_LAWS (ID, DOC_NAME, DOC_ID, LayerRef, NUM, TITLE, DOC_YEAR, ASM_CODE)
  VALUES (12, 'Закон', 1, 2066, '12', 'О бюджете', 2026, 77);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20664, 2066, 'НомерПроекта', 'Номер', 'NUM', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20665, 2066, 'Наименование', 'Наименование', 'TITLE', 3, 2, 100, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20666, 2066, 'Документ_Год', 'Год', 'DOC_YEAR', 1, 2, 0, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (20667, 2066, 'Сборка_Код', 'Сборка', 'ASM_CODE', 1, 2, 0, 6);

-- Assembly 77 names version 1 («Проект») of the demo's limits layer; it has no sub-assemblies.
INSERT INTO DEMO_ASSEMBLIES VALUES (1, 77, 1, 1, 'Сборка проекта', NULL);
CREATE TABLE AM_VERSIONS_IN_ASM (ID INTEGER NOT NULL PRIMARY KEY, ASM_CODE INTEGER, ALIAS VARCHAR(100), NUM INTEGER,
  NO_COPY INTEGER);
INSERT INTO AM_VERSIONS_IN_ASM VALUES (1, 77, 'Бюджет.Лимиты', 1, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (2266, 'Версии в сборках', 'AM_VERSIONS_IN_ASM', 'Платформа.Версионность.ОписаниеВерсийВСборках');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (22661, 2266, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (22662, 2266, 'КодСборки', 'ASM_CODE', 1, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (22663, 2266, 'АлиасСлоя', 'ALIAS', 3, 1, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (22664, 2266, 'НомерВерсии', 'NUM', 1, 1, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (22665, 2266, 'НеКопировать', 'NO_COPY', 1, 2, 4);
CREATE TABLE AM_ASM_TREE (ID INTEGER NOT NULL PRIMARY KEY, PARENT INTEGER, CHILD INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias)
  VALUES (2267, 'Подчиненные сборки', 'AM_ASM_TREE', 'Платформа.Версионность.ОписаниеПодчиненныхСборок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (22671, 2267, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (22672, 2267, 'КодГлавнойСборки', 'PARENT', 1, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (22673, 2267, 'КодПодчиненнойСборки', 'CHILD', 1, 1, 2);

-- The kinds the amendment parameter and its children are made of; flags and the source-data
-- option answer their check state.
INSERT INTO DEMO_PANEL_PARAMS VALUES (60, 92260, 'Платформа.ПараметрыОграничений.Параметр.ПоправкиКЗакону', 'Поправки',
  'Поправки', NULL, 0, NULL, 0, 1, 0, 1, 1, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (61, 92261, 'Платформа.ПараметрыОграничений.Параметр.Ссылка', 'Ссылка', 'Ссылка',
  NULL, 0, NULL, 0, 0, 0, 1, 1, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (62, 92262, 'Платформа.ПараметрыОграничений.Параметр.Состояние', 'Состояние',
  'Состояние', NULL, 0, NULL, 0, 0, 0, 1, 1, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (63, 92263, 'Платформа.ПараметрыОграничений.Параметр.ИсходныеДанные', 'Исходные',
  'Исходные', NULL, 0, NULL, 0, 0, 0, 1, 5, NULL, NULL);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (60, 92264, '', '', 9109, 'ПолучитьРезультат', 5, 0, 0, 0, NULL);
INSERT INTO DEMO_HANDLER_CONNECTIONS VALUES (61, 92265, '', '', 92263, 'ПолучитьРезультат', 5, 0, 0, 0, NULL);

-- Every write into the layer-data table leaves a row here, so a test sees what a save wrote.
CREATE TABLE AM_WRITES (ROW_ID INTEGER);
SET TERM ^ ;
CREATE TRIGGER AM_COUNT_WRITES FOR LayerData AFTER INSERT OR UPDATE OR DELETE AS
BEGIN
  INSERT INTO AM_WRITES VALUES (COALESCE(NEW.ID, OLD.ID));
END^
SET TERM ; ^
