/*
 * Supplies one block of INSERT statements that make a small but complete case for the check.
 * Layers 991 to 993 describe the metadata tables themselves, which lets the check open them as
 * layers, and layer 520 is the one to be checked. LayerFields rows hang on their layer by
 * RecordIndex, and FieldTypeRef 30 in row 5202 binds that field to the type.
 */
#pragma once
// The metadata the applied-type check reads (the layer descriptions over Layers, the applied
// types and their descriptions), the type "Тест.Код" (30, a text) and the layer "Тест.Коды" (520,
// in LayerData) whose "Код" is of it: shared by the check's tests and its benchmark.

namespace mv::testing {

// The field names given here are those the check reads by name, so renaming one breaks the lookup.
// Field 5202 has role 1, one of the roles the check accepts. The types layer has no recommended
// column field, so a field that has to move gets no preferred column. The type's only description
// row sets no mask and thus gives no minimum length. The text must not contain a closing
// parenthesis followed directly by a double quote, which would end the raw string.
inline constexpr const char* kAppTypeMetadata = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (991, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9911, 991, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9912, 991, 'АлиасСлоя', 'Alias', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9913, 991, 'ТаблицаБД', 'TableName', 3, 2, 2, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (992, 'Прикладные типы', 'LAYERFIELDTYPES', 'Платформа.ПрикладныеТипы.ПрикладныеТипы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9921, 992, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9922, 992, 'АлиасТипа', 'Alias', 3, 2, 1, 255);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (993, 'Описания типов', 'LAYERFIELDTYPESDETAIL', 'Платформа.ПрикладныеТипы.ОписанияПрикладныхТипов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9931, 993, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9932, 993, 'ParentId', 'RecordIndex', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9933, 993, 'БазовыйТип', 'MasterFieldType', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9934, 993, 'Маска', 'Mask', 3, 2, 3, 255);
INSERT INTO LAYERFIELDTYPES (ID, Alias) VALUES (30, 'Тест.Код');
INSERT INTO LAYERFIELDTYPESDETAIL (ID, RecordIndex, MasterFieldType) VALUES (301, 30, 3);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (520, 'Коды', 'LayerData', 'Тест.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5201, 520, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, FieldTypeRef) VALUES (5202, 520, 'Код', 'STRFIELD11', 3, 1, 1, 100, 30);
)";

}  // namespace mv::testing
