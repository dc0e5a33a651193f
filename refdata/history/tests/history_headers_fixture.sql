-- Handbooks whose records lie under header records named by keys built through a reference and
-- an enumeration, and a handbook kept per budget.
--   "Тест.ИсторияРаздел" (2961): key "Раздел".
--   "Тест.ИсторияВладелец" (2962): key = the section reference (its key "Раздел", carried by
--   "КодРаздела"), "Код" and the kind "Вид" (enumeration 2960); detail "Строки" by "Код".
--   "Тест.ИсторияСтрока" (2963): header link "Владелец" with the linked fields "КодРаздела",
--   "Код" and "Вид"; key "Шифр".
--   "Тест.ИсторияВладелецБезСвязей" (2964): key = a section reference whose linked field carries
--   another name, then a section reference that no field links to.
--   "Тест.БюджетныйСправочник" (2965): budget-dependent, key "Шифр".
INSERT INTO Enums (ID, Name) VALUES (2960, 'Тест.ВидыЗаписей');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (29601, 2960, 7, 'Основной');
INSERT INTO EnumValues (ID, EnumRef, Val, Name) VALUES (29602, 2960, 9, 'Прочий');

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2961, 'Разделы истории', 0, 'LayerData', 'Тест.ИсторияРаздел');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29610, 2961, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29611, 2961, 'Раздел', 'STRFIELD00', 3, 1, 20, 1, 1);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2962, 'Владельцы истории', 0, 'LayerData', 'Тест.ИсторияВладелец');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29620, 2962, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey, ClsName) VALUES (29621, 2962, 'РазделСсылка', 'INTFIELD00', 13, 1, 0, 1, 1, 'Тест.ИсторияРаздел');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField, LinkedName) VALUES (29622, 2962, 'КодРаздела', 'STRFIELD01', 3, 1, 20, 2, 29621, 'Раздел');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29623, 2962, 'Код', 'STRFIELD00', 3, 1, 20, 3, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey, EnumRef) VALUES (29624, 2962, 'Вид', 'INTFIELD01', 8, 1, 0, 4, 3, 2960);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName, AggregationType)
  VALUES (29625, 2962, 'Строки', 14, 4, 5, 'Тест.ИсторияСтрока', 'Код=Код', 2);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2963, 'Строки истории', 0, 'LayerData', 'Тест.ИсторияСтрока');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29630, 2963, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29631, 2963, 'Шифр', 'STRFIELD00', 3, 1, 20, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29632, 2963, 'Наименование', 'STRFIELD01', 3, 2, 255, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, AggregationType, ClsName) VALUES (29633, 2963, 'Владелец', 'INTFIELD00', 1, 1, 0, 3, 3, 'Тест.ИсторияВладелец');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField, LinkedName) VALUES (29634, 2963, 'КодРаздела', 'STRFIELD02', 3, 1, 20, 4, 29633, 'КодРаздела');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField, LinkedName) VALUES (29635, 2963, 'Код', 'STRFIELD03', 3, 1, 20, 5, 29633, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField, LinkedName, EnumRef) VALUES (29636, 2963, 'Вид', 'INTFIELD01', 8, 1, 0, 6, 29633, 'Вид', 2960);

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2964, 'Владельцы без связей', 0, 'LayerData', 'Тест.ИсторияВладелецБезСвязей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29640, 2964, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey, ClsName) VALUES (29641, 2964, 'РазделСсылка', 'INTFIELD00', 13, 1, 0, 1, 1, 'Тест.ИсторияРаздел');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, LinkedField, LinkedName) VALUES (29642, 2964, 'Прочее', 'STRFIELD01', 3, 1, 20, 2, 29641, 'Иное');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey, ClsName) VALUES (29643, 2964, 'ВтораяСсылка', 'INTFIELD01', 13, 1, 0, 3, 2, 'Тест.ИсторияРаздел');

INSERT INTO Layers (ID, Name, LayerType, TableName, Alias, IsMultiBudget) VALUES (2965, 'Справочник по бюджетам', 0, 'LayerData', 'Тест.БюджетныйСправочник', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29650, 2965, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, NaturalKey) VALUES (29651, 2965, 'Шифр', 'STRFIELD00', 3, 1, 100, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (29652, 2965, 'Наименование', 'STRFIELD01', 3, 2, 255, 2);
