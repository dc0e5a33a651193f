/*
 * Holds a Firebird script that lets layers describe the metadata tables themselves: layer 991
 * reads Layers, layer 990 reads LayerFields, and the detail "Поля" joins them by "СлойИД=ID", that
 * is LayerFields.RecordIndex equal to Layers.ID. A designer opened on layer 991 therefore edits
 * the same rows the engine builds its layers from. Layer 140 with its own table TEST_PROPERTIES is
 * an ordinary layer to work on. The script extends Layers and LayerFields with ALTER TABLE, so
 * both must exist before it runs.
 */
#pragma once
// The metadata the layer-description designer works on: "Платформа.Слои.ОписанияСлоев" (991)
// over Layers with its detail "Поля", the field descriptions (990) over LayerFields, and the
// system properties (140). A layer's save writes its control marks: the metadata tables get the
// columns here. Shared by the designer's tests.

namespace mv::testing {

// Run it once per database: adding a column that exists is an error, and kLinksFixture adds the
// same columns and reuses the IDs 990 and 991. TEST_PROPERTIES gets the control columns in its
// CREATE TABLE, as the ALTER statements reach only the two metadata tables. Its field sizes repeat
// the column sizes, 255 for "Ключ" and 1024 for "Значение", and should change together with them.
// As an example of the join, the header row of "Платформа.Свойства" has ID 140, so its detail
// "Поля" shows the records 1401 to 1403.
inline constexpr const char* kDesignerMetadata = R"(
ALTER TABLE Layers ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER, ADD NaturalKey VARCHAR(255);
ALTER TABLE LayerFields ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER;
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (990, 'Описания полей', 'LayerFields', 'Платформа.Слои.ОписанияПолей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9901, 990, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9902, 990, 'СлойИД', 'RecordIndex', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9903, 990, 'ИмяПоля', 'FieldName', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9904, 990, 'ИмяПоляБД', 'DBName', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9905, 990, 'ТипПоля', 'FieldType', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9906, 990, 'РольПоля', 'FieldRole', 1, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9907, 990, 'РазмерПоля', 'FieldSize', 1, 2, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9908, 990, 'НатуральныйКлюч', 'NaturalKey', 1, 2, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9909, 990, 'ГлавноеПолеИД', 'LinkedField', 1, 2, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9910, 990, 'Маска', 'Mask', 3, 2, 9, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (991, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9911, 991, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9912, 991, 'Наименование', 'Name', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9913, 991, 'АлиасСлоя', 'Alias', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9914, 991, 'ТаблицаБД', 'TableName', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, ClsName, LinkedName) VALUES (9915, 991, 'Поля', 14, 4, 4, 'Платформа.Слои.ОписанияПолей', 'СлойИД=ID');
CREATE TABLE TEST_PROPERTIES (ID INTEGER NOT NULL PRIMARY KEY, PROP_KEY VARCHAR(255), PROP_VALUE VARCHAR(1024),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (140, 'Свойства', 'TEST_PROPERTIES', 'Платформа.Свойства');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (1401, 140, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (1402, 140, 'Ключ', 'PROP_KEY', 3, 1, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (1403, 140, 'Значение', 'PROP_VALUE', 3, 2, 1024, 2);
)";

}  // namespace mv::testing
