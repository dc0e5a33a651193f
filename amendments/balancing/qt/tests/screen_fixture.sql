-- The balancing screen's own rows. Operation kinds as its buttons read them ("Тест.КнопкиОпераций"): three kinds
-- whose "Порядок" (3, 1, 2) differs from their storage order, each naming a picture of the test
-- collection; kind 2 has a handler and a data handler that the tests register.
CREATE TABLE TB_OPBUTTONS (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, NAME_ VARCHAR(100), ORDER_ INTEGER,
  HANDLER VARCHAR(255), DATA_HANDLER VARCHAR(255), PICTURE VARCHAR(100),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (3190, 'Кнопки операций', 0, 'TB_OPBUTTONS', 'Тест.КнопкиОпераций');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31900, 3190, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31901, 3190, 'Код', 'CODE', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31902, 3190, 'Name', 'NAME_', 3, 2, 100, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31903, 3190, 'Порядок', 'ORDER_', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31904, 3190, 'Обработчик', 'HANDLER', 3, 2, 255, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31905, 3190, 'ОбработчикДанных', 'DATA_HANDLER', 3, 2, 255, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (31906, 3190, 'КартинкаИмя', 'PICTURE', 3, 2, 100, 6);
INSERT INTO TB_OPBUTTONS (ID, CODE, NAME_, ORDER_, HANDLER, DATA_HANDLER, PICTURE, LayerRef)
  VALUES (1, 1, 'Плюс/минус', 3, NULL, NULL, 'плюс.png', 3190);
INSERT INTO TB_OPBUTTONS (ID, CODE, NAME_, ORDER_, HANDLER, DATA_HANDLER, PICTURE, LayerRef)
  VALUES (2, 2, 'Индексация', 1, 'Тест.ОбработчикОперации', 'Тест.ОбработчикДанных', 'индекс.png', 3190);
INSERT INTO TB_OPBUTTONS (ID, CODE, NAME_, ORDER_, HANDLER, DATA_HANDLER, PICTURE, LayerRef)
  VALUES (3, 3, 'По годам', 2, NULL, NULL, 'годы.png', 3190);

-- The basis types the screen's tabs show.
INSERT INTO Enums (ID, Name) VALUES (3190, 'РеестрПоправок.ТаблицаБалансировкиПоправок.Типбазиса');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (31901, 3190, 2, 'Источники');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (31902, 3190, 0, 'Расходы');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (31903, 3190, 1, 'Доходы');

-- The bind of the operations-list editor's grids with their layers.
INSERT INTO TB_BIND_TYPES VALUES (2, 2, 'МодельПредставление');
INSERT INTO TB_BIND_NAMES VALUES (5, 5, 'Модель', 2);
INSERT INTO TB_BIND_NAMES VALUES (6, 6, 'Представление', 2);
INSERT INTO TB_BINDS VALUES (2, 12, 'Платформа.Представления.Грид.СвязьСоСлоем', 2);
