-- The field and layer metadata the link finder reads, over LayerFields and Layers themselves:
--   990 "Платформа.Слои.ОписанияПолей", 991 "Платформа.Слои.ОписанияСлоев".
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (990, 'Описания полей', 'LayerFields', 'Платформа.Слои.ОписанияПолей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9901, 990, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9902, 990, 'СлойИД', 'RecordIndex', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9903, 990, 'ИмяПоля', 'FieldName', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9904, 990, 'ТипПоля', 'FieldType', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9905, 990, 'ИмяСубТипа', 'ClsName', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9906, 990, 'РольПоля', 'FieldRole', 1, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9907, 990, 'ГлавноеПолеИД', 'LinkedField', 1, 2, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9908, 990, 'ТипРазыменовки', 'LinkedName', 3, 2, 7, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (991, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9911, 991, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9912, 991, 'Наименование', 'Name', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9913, 991, 'АлиасСлоя', 'Alias', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9914, 991, 'Многоверсионный', 'UseVersions', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9915, 991, 'ТаблицаБД', 'TableName', 3, 2, 4, 255);
