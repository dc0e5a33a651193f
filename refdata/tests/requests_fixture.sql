-- Handbooks of the request tests, kept in LayerData.
--   "Тест.Справочник" (2990): natural key "Шифр"; header link "Владелец" to "Тест.Владелец" with the
--   linked field "КодБК"; owner-like fields "Год" and "БК" (a name inside "КодБК") with roles 1
--   and "Вид" with role 4.
--   "Тест.БезКонтекста" (2992): no header link; "Шифр" and "Наименование".
--   "Тест.Документ" (2993): a layer with a detail field of type 19.
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2991, 'Владельцы', 0, 'LayerData', 'Тест.Владелец');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29910, 2991, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29911, 2991, 'Код', 'STRFIELD00', 3, 1, 20, 1, 1);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2990, 'Справочник с контекстом', 0, 'LayerData', 'Тест.Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29900, 2990, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29901, 2990, 'Шифр', 'STRFIELD00', 3, 1, 100, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29902, 2990, 'Наименование', 'STRFIELD01', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, AggregationType, ClsName) VALUES (29903, 2990, 'Владелец', 'INTFIELD00', 1, 1, 0, 3, 3, 'Тест.Владелец');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField) VALUES (29904, 2990, 'КодБК', 'STRFIELD02', 3, 1, 20, 4, 29903);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, AggregationType) VALUES (29905, 2990, 'Год', 'INTFIELD01', 1, 1, 0, 5, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, AggregationType) VALUES (29906, 2990, 'БК', 'STRFIELD03', 3, 1, 20, 6, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, AggregationType) VALUES (29907, 2990, 'Вид', 'INTFIELD02', 1, 4, 0, 7, 4);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2992, 'Справочник без контекста', 0, 'LayerData', 'Тест.БезКонтекста');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29920, 2992, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29921, 2992, 'Шифр', 'STRFIELD00', 3, 1, 100, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29922, 2992, 'Наименование', 'STRFIELD01', 3, 2, 255, 2);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2993, 'Документ с детализацией', 0, 'LayerData', 'Тест.Документ');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29930, 2993, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29931, 2993, 'Строки', 'Строки', 19, 4, 1, 'Тест.БезКонтекста', 'Шифр=ID', 2);

-- Three handbook levels: "Тест.Раздел" (2994) → its documents "Тест.ДокументРаздела" (2995,
-- linked by "Раздел") → their rows "Тест.БезКонтекста" (detail "Позиции", linked by "Шифр").
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2995, 'Документы раздела', 0, 'LayerData', 'Тест.ДокументРаздела');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29950, 2995, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29951, 2995, 'Раздел', 'INTFIELD00', 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29952, 2995, 'Позиции', 14, 4, 2, 'Тест.БезКонтекста', 'Шифр=ID', 2);
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2994, 'Разделы документов', 0, 'LayerData', 'Тест.Раздел');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29940, 2994, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29941, 2994, 'Документы', 14, 4, 1, 'Тест.ДокументРаздела', 'Раздел=ID', 2);
