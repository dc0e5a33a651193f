-- Added by the tests of reference, detail and register parameters: the header kinds and the
-- reference kind, and a layer with a reference to the codes handbook, a detail kept in
-- "CalcData" and one kept elsewhere; and two layers whose references name no layer's alias: an
-- unknown one, and the codes handbook with a mapping after the alias.
INSERT INTO DEMO_PANEL_PARAMS VALUES (2301, 92301, 'Платформа.ПараметрыОграничений.Параметр.Заголовок', 'Заголовок',
  'Заголовок', NULL, 0, NULL, 1, 0, 0, 1, 0, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (2302, 92302, 'Платформа.ПараметрыОграничений.Параметр.ЗаголовокЗнач', 'Заголовок',
  'Заголовок', NULL, 0, NULL, 0, 0, 0, 1, 0, NULL, NULL);
INSERT INTO DEMO_PANEL_PARAMS VALUES (2303, 92303, 'Платформа.ПараметрыОграничений.Параметр.Ссылка', 'Ссылка', 'Ссылка',
  NULL, 0, NULL, 0, 1, 0, 1, 1, NULL, NULL);

CREATE TABLE PF_REFS (ID INTEGER NOT NULL PRIMARY KEY, REF_ INTEGER, LayerRef INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2301, 'Ссылки и детали', 0, 'PF_REFS', 'Тест.СсылкиИДетали');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23011, 2301, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  ClsName) VALUES (23012, 2301, 'Код', 'Код', 'REF_', 13, 1, 0, 1, 'Справочник.КБК');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName)
  VALUES (23013, 2301, 'Кварталы', 'Кварталы', 14, 4, 2, 'Бюджет.Расходы.Кварталы', 'Расход=ID');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName)
  VALUES (23014, 2301, 'Итоги', 'Итоги', 14, 4, 3, 'Бюджет.ИтогиПоКодам', 'Год=ID');

CREATE TABLE PF_LOST_REFS (ID INTEGER NOT NULL PRIMARY KEY, REF_ INTEGER);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2302, 'Ссылка в никуда', 0, 'PF_LOST_REFS', 'Тест.ПотеряннаяСсылка');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23021, 2302, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  ClsName) VALUES (23022, 2302, 'Получатель', 'Получатель', 'REF_', 13, 1, 0, 1, 'Нет.ТакогоСлоя');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2303, 'Ссылка с отбором', 0, 'PF_LOST_REFS', 'Тест.СсылкаСОтбором');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (23031, 2303, 'ID', 'ИД', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, FieldPosition,
  ClsName) VALUES (23032, 2303, 'Статья', 'Статья', 'REF_', 13, 1, 0, 1, 'Справочник.КБК:Код=1');

-- The register definitions these tests read are their own: the demo's register metadata layers
-- give way to them.
DELETE FROM LayerFields WHERE RecordIndex BETWEEN 2701 AND 2706;
DELETE FROM Layers WHERE ID BETWEEN 2701 AND 2706;
