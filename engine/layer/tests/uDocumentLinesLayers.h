#pragma once
// The metadata of a document and its lines in the shared layer-data table, for layer tests:
// "Док" (documents by year) with the detail "Строки" of kind 2 (saved by its own statements),
// linked by the document's ID and year; each line has an amount. The rows are the test's own.

namespace mv::testing {

inline constexpr const char* kDocumentLinesLayers = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (70, 'Документы', 'LayerData', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (71, 'Строки', 'LayerData', 'Док.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (701, 70, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (702, 70, 'Год', 'INTFIELD00', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType)
  VALUES (703, 70, 'Строки', 14, 4, 'Док.Строки', 'Документ=ID,Год=Год', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (711, 71, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (712, 71, 'Документ', 'INTFIELD01', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (713, 71, 'Год', 'INTFIELD00', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (714, 71, 'Сумма', 'MONEYFIELD00', 23, 2);
)";

}  // namespace mv::testing
