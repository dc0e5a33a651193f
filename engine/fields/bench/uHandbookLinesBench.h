#pragma once
// What the handbook benchmarks share: a handbook layer of classification codes with their names
// ("Справочник.Коды") and a layer of budget lines ("Бюджет.Строки") whose field "КБК" is a
// handbook field over it, filling the lines' "КодКБК" and "Наименование".

#include <string>

#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

namespace mv::bench {

inline constexpr const char* kHandbookLinesFixture = R"(
CREATE TABLE CODES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(100));
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, CODE_REF INTEGER, CODE VARCHAR(20), AMOUNT INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (1, 'Коды', 'CODES', 'Справочник.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (11, 1, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (12, 1, 'Код', 'CODE', 3, 1, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (13, 1, 'Наименование', 'NAME', 3, 2, 100);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2, 'Строки', 'LINES', 'Бюджет.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (21, 2, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName, AggregationType) VALUES (22, 2, 'КБК', 'CODE_REF', 13, 1, 0, 'Справочник.Коды', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName) VALUES (23, 2, 'КодКБК', 'CODE', 3, 1, 20, 22, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, LinkedField, LinkedName) VALUES (24, 2, 'Наименование', 'NAME', 3, 4, 100, 22, 'Наименование');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (25, 2, 'Сумма', 'AMOUNT', 1, 2, 0);
)";

// Code i of the handbook as text ("1000" onwards, cycling through `codes` codes).
inline std::string HandbookCodeOf(int i, int codes) { return std::to_string(1000 + i % codes); }

// `codes` codes, each named after itself, and `lines` lines: line i has code 7 i and amount i.
inline void FillHandbookLines(TestDatabase& db, int codes, int lines) {
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  FbStatement code(transaction, "insert into CODES values (?, ?, ?)");
  for (int i = 0; i < codes; ++i) {
    code.Bind(0, Variant(i + 1));
    code.Bind(1, Variant(HandbookCodeOf(i, codes)));
    code.Bind(2, Variant("Наименование кода " + HandbookCodeOf(i, codes)));
    code.Execute(transaction);
  }
  FbStatement line(transaction, "insert into LINES (ID, CODE, AMOUNT) values (?, ?, ?)");
  for (int i = 0; i < lines; ++i) {
    line.Bind(0, Variant(i + 1));
    line.Bind(1, Variant(HandbookCodeOf(i * 7, codes)));
    line.Bind(2, Variant(i));
    line.Execute(transaction);
  }
  transaction.End();
}

}  // namespace mv::bench
