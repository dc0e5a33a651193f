/*
 * Holds a Firebird script that describes four layers over one physical table, LayerData. A row
 * belongs to a layer through LayerRef, and each layer gives the generic columns its own meaning,
 * so INTFIELD00 is a descriptor's "ИД" in layer 610 but the "Extensions_Отключено" mark in layers
 * 600 and 700. Extension rows refer to a descriptor through "ИДЗаголовка", which holds the
 * descriptor's "ИД" and not its record ID. The script creates no tables, so Layers, LayerFields,
 * LayerData and the generator G_Shared must exist before it runs.
 */
#pragma once
// The block descriptors' metadata layers, kept in LayerData: descriptors (610: "Тест" 1 and
// "Планирование" 2 of scope 0, the client descriptor "Клиент" 3), layer extensions (600), field
// extensions (700) and the synchronization events (620). New rows take their IDs above the
// fixtures' own. Shared by the tests of re-pointed descriptor fields.

namespace mv::testing {

// Only descriptors get data rows; the extension and event layers start empty, so a test adds the
// rows it needs. Record 6111 is the descriptor "Тест" with "ИД" 1, and an extension of it
// therefore carries 1 in INTFIELD05. "ОбластьПрименения" is 1 for "Клиент" alone, the value the
// descriptor code compares with its client scope. "Время" holds 8 characters, exactly a date
// written as year, month and day. The generator is set to 100000, so the first GEN_ID(G_Shared, 1)
// gives 100001, above the highest ID here, 7019. kLinksFixture uses layer IDs 600 and 700 for
// other layers, so the two scripts do not combine.
inline constexpr const char* kBlockDescriptorsMetadata = R"(
INSERT INTO Layers (ID, Name, TableName, Alias, ReadOnly) VALUES (610, 'Дескрипторы', 'LayerData', 'Платформа.ДескрипторыБлоков', 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6101, 610, 'ИД', 'INTFIELD00', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6102, 610, 'Имя', 'STRFIELD00', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6103, 610, 'ОбластьПрименения', 'INTFIELD01', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6104, 610, 'Описание', 'STRFIELD01', 3, 2, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6105, 610, 'МаркетинговоеНазвание', 'STRFIELD02', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6106, 610, 'Версия', 'STRFIELD03', 3, 2, 6, 255);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, INTFIELD01) VALUES (6111, 610, 1, 'Тест', 0);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, INTFIELD01) VALUES (6112, 610, 2, 'Планирование', 0);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, STRFIELD00, INTFIELD01) VALUES (6113, 610, 3, 'Клиент', 1);

INSERT INTO Layers (ID, Name, TableName, Alias, ReadOnly) VALUES (600, 'Расширения слоев', 'LayerData', 'Платформа.ДескрипторыБлоков.РасширенияСлоев', 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6001, 600, 'Extensions_Отключено', 'INTFIELD00', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6002, 600, 'Extensions_Приоритет', 'INTFIELD01', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6003, 600, 'LAYERALIAS', 'STRFIELD00', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6004, 600, 'ИДЗаголовка', 'INTFIELD05', 1, 2, 4);

INSERT INTO Layers (ID, Name, TableName, Alias, ReadOnly) VALUES (700, 'Расширения полей', 'LayerData', 'Платформа.ДескрипторыБлоков.РасширенияПолейСлоя', 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7011, 700, 'Extensions_Отключено', 'INTFIELD00', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7012, 700, 'Extensions_Приоритет', 'INTFIELD01', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7013, 700, 'LAYERALIAS', 'STRFIELD00', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7014, 700, 'RECORDINDEX', 'INTFIELD02', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7015, 700, 'FIELDNAME', 'STRFIELD01', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7016, 700, 'DBNAME', 'STRFIELD02', 3, 2, 6, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7017, 700, 'FieldType', 'INTFIELD03', 1, 2, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7018, 700, 'FieldRole', 'INTFIELD04', 1, 2, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7019, 700, 'ИДЗаголовка', 'INTFIELD05', 1, 2, 9);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (620, 'События', 'LayerData', 'Платформа.Синхронизация.События');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6201, 620, 'Время', 'STRFIELD00', 3, 2, 1, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6202, 620, 'Текст', 'STRFIELD01', 3, 2, 2, 1024);

SET GENERATOR G_Shared TO 100000;
)";

}  // namespace mv::testing
