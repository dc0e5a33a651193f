-- Added by the tests of reference, detail and register parameters: the header kinds and the
-- reference kind, and a layer with a reference to the codes handbook, a detail kept in
-- "CalcData" and one kept elsewhere.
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
