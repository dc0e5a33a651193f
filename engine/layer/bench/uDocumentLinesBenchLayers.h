#pragma once
// The metadata both document benchmarks run on: "Док" (documents by year) in the shared
// layer-data table with the detail "Строки" of kind 2 (saved by its own statements), linked by the
// document's ID; each line has an amount. An index on the lines' document keeps a detail's SELECT
// from reading the whole table. The rows are each benchmark's own.

namespace mv::bench {

inline constexpr const char* kDocumentLinesBenchLayers = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (80, 'Документы', 'LayerData', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (81, 'Строки', 'LayerData', 'Док.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (801, 80, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (802, 80, 'Год', 'INTFIELD00', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType)
  VALUES (803, 80, 'Строки', 14, 4, 'Док.Строки', 'Документ=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (811, 81, 'ID', 'ID', 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (812, 81, 'Документ', 'INTFIELD01', 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (813, 81, 'Сумма', 'MONEYFIELD00', 23, 2);
CREATE INDEX IX_BENCH_DOC ON LayerData (LayerRef, INTFIELD01);
)";

}  // namespace mv::bench
