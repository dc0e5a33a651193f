/*
 * Supplies the database script, the generated rows and the controller that tests of backup copies
 * start from. The script goes to the database first, and the statement from ExpenseRowsSql can be
 * appended to it, since those rows belong to layer 500 described there.
 * RegisterComparisonDataDetails works on the controllers' registry instead of the database, but
 * depends on the same script: it refers to the detail and the fields of layer 602 by their names.
 * Renaming a layer alias or a field in the script therefore means changing the code below and the
 * tests as well.
 */
#pragma once
// Metadata of a throw-away database for the backup copies (fixtures: the product's metadata
// defines these layers): the copy header (600) over BACKUP_COPIES with its detail "Слои" (604, one
// row per layer of a copy, read from the catalogue), the catalogue of copied fields (601) over
// BACKUP_CATALOGUE, the comparison list (602, never saved) with its data detail "Данные" (the
// layer its row names); "Тест.Расходы" (500) keeps its rows in LayerData,
// "Тест.Справочник" (510) in a table of its own whose code sits in the column NaturalKey and
// whose quantity in a column LayerData_Backup lacks.
// The applied-types layer (603) knows the type "Тест.Название" (40) of the documents' "Название".
// "Тест.Строки" (520, table T_LINES of its own) has the natural key "Код" under the header context
// "Период" (aggregation type 4). "Тест.Документы" (530) has the detail "Строки" over
// "Тест.СтрокиДокумента" (531), linked by "Документ".
// "Тест.Версии" (540, multi-budget) keeps its rows in LayerData with their version and budget.
// The field descriptions (990, "Платформа.Слои.ОписанияПолей") are LayerFields itself; layer 777
// has two main fields ("Статья", "Итог") and a field linked to each.
// A layer's save writes its control marks: the tables get those columns.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

namespace mv::testing {

// Layers, LayerFields, LayerData and the applied-type tables are filled but not created here, so
// the database must already have them. A field belongs to the layer whose ID is its RecordIndex,
// and both kinds of ID must stay unique. BACKUP_COPY_LAYERS comes after the catalogue it reads and
// folds its rows by copy and alias: the two field rows of a copied "Тест.Расходы" become one, with
// the smaller ID. Each statement ends with a semicolon, so more can be appended. The text must not
// contain a closing parenthesis directly followed by a double quote, which would end the literal.
inline constexpr const char* kBackupFixture = R"(
CREATE TABLE BACKUP_COPIES (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(255), COPYDATE TIMESTAMP, COPYTYPE INTEGER,
  OPTIONS VARCHAR(1024), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (600, 'Копии', 'BACKUP_COPIES', 'Платформа.РезервноеКопирование.КопииЗаголовок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6001, 600, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6002, 600, 'Название', 'NAME', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6003, 600, 'Дата', 'COPYDATE', 11, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6004, 600, 'Тип', 'COPYTYPE', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6005, 600, 'Опции', 'OPTIONS', 3, 2, 4, 1024);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (6006, 600, 'Слои', 14, 4, 'Платформа.РезервноеКопирование.СлоиКопии', 'DocumentID=ID', 2, 5);
CREATE TABLE BACKUP_CATALOGUE (ID INTEGER NOT NULL PRIMARY KEY, FIELDNAME VARCHAR(255), DISPLAYLABEL VARCHAR(255),
  DBNAME VARCHAR(255), FIELDTYPE INTEGER, FIELDROLE INTEGER, FIELDSIZE INTEGER, LINKEDFIELD INTEGER, LAYERREF INTEGER,
  LAYERALIAS VARCHAR(255), NATURALKEYPOS INTEGER, NATURALKEY VARCHAR(255), OWNERUSER INTEGER, RECORDINDEX INTEGER,
  DOCUMENTID INTEGER, CAPTIONINCOPY INTEGER, MAINFIELDNAME VARCHAR(255), APPLIEDTYPENAME VARCHAR(255),
  ControlResult INTEGER, ControlMessage VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (601, 'Слои в копиях', 'BACKUP_CATALOGUE', 'Платформа.РезервноеКопирование.СлоиВКопии');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6101, 601, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6102, 601, 'FieldName', 'FIELDNAME', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6103, 601, 'DisplayLabel', 'DISPLAYLABEL', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6104, 601, 'DBName', 'DBNAME', 3, 2, 3, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6105, 601, 'FieldType', 'FIELDTYPE', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6106, 601, 'FieldRole', 'FIELDROLE', 1, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6107, 601, 'FieldSize', 'FIELDSIZE', 1, 2, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6108, 601, 'LinkedField', 'LINKEDFIELD', 1, 2, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6109, 601, 'LayerRef', 'LAYERREF', 1, 2, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6110, 601, 'LayerAlias', 'LAYERALIAS', 3, 2, 9, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6111, 601, 'NaturalKeyPos', 'NATURALKEYPOS', 1, 2, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6112, 601, 'NaturalKey', 'NATURALKEY', 3, 2, 11, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6113, 601, 'OWNERUSER', 'OWNERUSER', 1, 2, 12);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6114, 601, 'RecordIndex', 'RECORDINDEX', 1, 2, 13);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6115, 601, 'DocumentID', 'DOCUMENTID', 1, 2, 14);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6116, 601, 'ЗаголовокВКопии', 'CAPTIONINCOPY', 1, 2, 15);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6117, 601, 'ГлавноеПолеИмя', 'MAINFIELDNAME', 3, 2, 16, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6118, 601, 'ПрикладнойТипНазвание', 'APPLIEDTYPENAME', 3, 2, 17, 255);
CREATE VIEW BACKUP_COPY_LAYERS (ID, DOCUMENTID, LAYERALIAS, CAPTIONINCOPY) AS
  SELECT MIN(ID), DOCUMENTID, LAYERALIAS, MAX(CAPTIONINCOPY) FROM BACKUP_CATALOGUE GROUP BY DOCUMENTID, LAYERALIAS;
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (604, 'Слои копии', 'BACKUP_COPY_LAYERS', 'Платформа.РезервноеКопирование.СлоиКопии');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6401, 604, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6402, 604, 'DocumentID', 'DOCUMENTID', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6403, 604, 'LayerAlias', 'LAYERALIAS', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6404, 604, 'ЗаголовокВКопии', 'CAPTIONINCOPY', 1, 2, 3);
CREATE TABLE BACKUP_COMPARISON (ID INTEGER NOT NULL PRIMARY KEY, LAYERALIAS VARCHAR(255), COPYID INTEGER, ASSEMBLY INTEGER,
  CAPTIONINCOPY INTEGER, CHANGED INTEGER, ADDED INTEGER, REMOVED INTEGER, DETAILSCHANGED INTEGER, STATUS INTEGER,
  COPYLAYERID INTEGER, DATAVERSION INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (602, 'Сопоставление', 'BACKUP_COMPARISON', 'Платформа.РезервноеКопирование.Сопоставление');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6201, 602, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6202, 602, 'LayerAlias', 'LAYERALIAS', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6203, 602, 'ИДКопии', 'COPYID', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6204, 602, 'Сборка_Код', 'ASSEMBLY', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6205, 602, 'ЗаголовокВКопии', 'CAPTIONINCOPY', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6206, 602, 'Изменено', 'CHANGED', 1, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6207, 602, 'Добавлено', 'ADDED', 1, 2, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6208, 602, 'Удалено', 'REMOVED', 1, 2, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6209, 602, 'ИзмененоДеталей', 'DETAILSCHANGED', 1, 2, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6210, 602, 'Backup_СтатусИД', 'STATUS', 1, 2, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6211, 602, 'ИДВКопии', 'COPYLAYERID', 1, 2, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6212, 602, 'Версия', 'DATAVERSION', 1, 2, 11);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, AggregationType, FieldPosition) VALUES (6213, 602, 'Данные', 19, 4, 'LayerAlias', 2, 12);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Расходы', 'LayerData', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5001, 500, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5002, 500, 'Статья', 'STRFIELD10', 3, 1, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5003, 500, 'Сумма', 'FLOATFIELD03', 2, 2, 2);
CREATE TABLE T_REF (ID INTEGER NOT NULL PRIMARY KEY, NaturalKey VARCHAR(40), TITLE VARCHAR(100), QTY INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (510, 'Справочник', 'T_REF', 'Тест.Справочник');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5101, 510, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5102, 510, 'Код', 'NaturalKey', 3, 1, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5103, 510, 'Название', 'TITLE', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5104, 510, 'Количество', 'QTY', 1, 2, 3);
INSERT INTO T_REF (ID, NaturalKey, TITLE, QTY) VALUES (1, 'А1', 'Первый', 10);
INSERT INTO T_REF (ID, NaturalKey, TITLE, QTY) VALUES (2, 'А2', 'Второй', 20);
CREATE TABLE T_LINES (ID INTEGER NOT NULL PRIMARY KEY, PERIOD INTEGER, CODE VARCHAR(20), AMOUNT INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (520, 'Строки', 'T_LINES', 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5201, 520, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, AggregationType) VALUES (5202, 520, 'Период', 'PERIOD', 1, 1, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey) VALUES (5203, 520, 'Код', 'CODE', 3, 1, 2, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5204, 520, 'Сумма', 'AMOUNT', 1, 2, 3);
INSERT INTO T_LINES (ID, PERIOD, CODE, AMOUNT) VALUES (1, 2025, 'A', 10);
INSERT INTO T_LINES (ID, PERIOD, CODE, AMOUNT) VALUES (2, 2026, 'A', 20);
INSERT INTO T_LINES (ID, PERIOD, CODE, AMOUNT) VALUES (3, 2025, 'B', 30);
CREATE TABLE T_DOCS (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(40), ControlResult INTEGER,
  ControlMessage VARCHAR(255), LayerRef INTEGER);
CREATE TABLE T_DOC_LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, QTY INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), LayerRef INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (530, 'Документы', 'T_DOCS', 'Тест.Документы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (531, 'Строки документа', 'T_DOC_LINES', 'Тест.СтрокиДокумента');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5301, 530, 'ID', 'ID', 1, 0, 0);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (603, 'Прикладные типы', 'LAYERFIELDTYPES', 'Платформа.ПрикладныеТипы.ПрикладныеТипы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (6301, 603, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (6302, 603, 'АлиасТипа', 'Alias', 3, 2, 1, 255);
INSERT INTO LAYERFIELDTYPES (ID, Alias) VALUES (40, 'Тест.Название');
INSERT INTO LAYERFIELDTYPESDETAIL (ID, RecordIndex, MasterFieldType) VALUES (401, 40, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, FieldTypeRef) VALUES (5302, 530, 'Название', 'TITLE', 3, 2, 1, 40, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (5303, 530, 'Строки', 14, 4, 'Тест.СтрокиДокумента', 'Документ=ID', 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5311, 531, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5312, 531, 'Документ', 'DOC_REF', 1, 1, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5313, 531, 'Количество', 'QTY', 1, 2, 2);
INSERT INTO T_DOCS (ID, TITLE) VALUES (1, 'Первый');
INSERT INTO T_DOCS (ID, TITLE) VALUES (2, 'Второй');
INSERT INTO T_DOCS (ID, TITLE) VALUES (3, 'Третий');
INSERT INTO T_DOC_LINES (ID, DOC_REF, QTY) VALUES (11, 1, 5);
INSERT INTO T_DOC_LINES (ID, DOC_REF, QTY) VALUES (21, 2, 7);
INSERT INTO T_DOC_LINES (ID, DOC_REF, QTY) VALUES (31, 3, 9);
INSERT INTO Layers (ID, Name, TableName, Alias, IsMultiBudget) VALUES (540, 'Версии', 'LayerData', 'Тест.Версии', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5401, 540, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5402, 540, 'Статья', 'STRFIELD10', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5403, 540, 'LayerVersion', 'LayerVersion', 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5404, 540, 'BudgetRef', 'BudgetRef', 1, 0, 3);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, LayerVersion, BudgetRef) VALUES (54001, 540, 'Первая', 1, 2);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, LayerVersion, BudgetRef) VALUES (54002, 540, 'Вторая', 1, 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (990, 'Описания полей', 'LayerFields', 'Платформа.Слои.ОписанияПолей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9901, 990, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9902, 990, 'СлойИД', 'RecordIndex', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9903, 990, 'ИмяПоля', 'FieldName', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9904, 990, 'ГлавноеПолеИД', 'LinkedField', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole) VALUES (77701, 777, 'Статья', 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, LinkedField) VALUES (77702, 777, 'Подстатья', 1, 2, 77701);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole) VALUES (77703, 777, 'Итог', 1, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, LinkedField) VALUES (77704, 777, 'Подытог', 1, 2, 77703);
)";

// Stands in for the metadata's "…Интерфейсы.НастроитьДетализацииДанных": when the comparison
// list opens a row's data detail "Данные", the copy is merged into it, the list handing down its
// settings as "СлойЗаголовок".
inline void RegisterComparisonDataDetails() {
  // Two controllers are nested here: the outer one is registered by name and prepares a comparison
  // list, the inner one reacts when a detail of that list opens. Neither lambda captures anything;
  // both take what they need from the parameters of the call, so they can outlive this function
  // and serve several lists.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.РезервноеКопирование.Интерфейсы.НастроитьДетализацииДанных", MakeController([](IParamValues* p) {
        // In this call "Слой" is the comparison list itself. The merge parameters filled further
        // down use the same name for the opened detail, so the two must not be confused.
        ComPtr<ILayer> list = QueryAs<ILayer>(p->Get_AsItf("Слой"));
        // Connecting the handler is all the outer controller does; no copy is read at this point.
        // The merging waits for the list's event, so the rows of a copy are loaded only for a
        // detail that is really opened.
        list->ConnectController("ОткрытиеДанныхДетализации", MakeController([](IParamValues* opened) {
          // The handler is connected to the list as a whole and the event tells by name which
          // detail opened, so a detail with another name is left as it is. The name must match
          // that of field 6213 of layer 602 exactly; if only one of them were renamed, the detail
          // would open without the copy's rows and without an error from here.
          if (opened->Get_AsString("ИмяДетализации") != "Данные") return;
          // The header is the layer the detail was opened from, here the comparison list. It is
          // used twice below: its data gives the ID of the copy, and the layer itself is handed to
          // the merge.
          ComPtr<ILayer> header = QueryAs<ILayer>(opened->Get_AsItf("Заголовок"));
          // A fresh set of parameters keeps the event's own ones unchanged. Passing the event's
          // set on would not work, since it names its layers "Заголовок" and "Детализация", while
          // the merge is given them as "СлойЗаголовок" and "Слой".
          auto merge = MakeCom<TParamValues>();
          // The copy's ID comes from the header's data, field "ИДКопии" stored in COPYID, and not
          // from a setting common to the list. Rows that refer to different copies can therefore
          // each open the data of their own copy, provided the header stands on the row whose
          // detail is opening.
          merge->Set_AsInteger("ИДКопии", header->GetData()->FieldByName("ИДКопии").AsInteger());
          // The target of the merge is the opened detail, so the copy's rows end up there. Handing
          // over the header here would direct them into the comparison list.
          merge->Set_AsItf("Слой", opened->Get_AsItf("Детализация"));
          // The merge gets the whole layer and not single values, so it can read the list's
          // settings for itself. The typed pointer is turned into a plain interface pointer, the
          // form the parameter takes.
          merge->Set_AsItf("СлойЗаголовок", ComPtr<IUnknown>(header));
          // The merge controller is looked up by name each time a detail opens, not when this
          // function runs. The backup controllers may thus be registered before or after this
          // call, but they must be there by the time the first detail is opened.
          CreateController("Платформа.РезервноеКопирование.ЗагрузитьДанныеКопииВСлой")->Execute(merge.Get());
        }));
      }));
}

// Rows 10001 .. 10000 + count of "Тест.Расходы": "Статья" "Статья <n>", "Сумма" n.
inline std::string ExpenseRowsSql(int count) {
  // Both recursions count from 0 to 99, so i * 100 + j takes each value from 0 to 9999 once. Row
  // 777 comes from i = 7 and j = 76: ID 10001 + 776 = 10777, "Статья 777", sum 777. A count of 0
  // gives no rows, and one above 10000 still gives 10000. IDs end at 20000 at most, below the rows
  // 54001 and 54002 that the script puts into the same table. Single must hold exactly one row, or
  // the numbers would repeat. The statement has no closing semicolon; whoever appends it to a
  // script adds one.
  return "INSERT INTO LayerData (ID, LayerRef, STRFIELD10, FLOATFIELD03) "
         "WITH RECURSIVE a(i) AS (SELECT 0 FROM Single UNION ALL SELECT i + 1 FROM a WHERE i < 99), "
         "b(j) AS (SELECT 0 FROM Single UNION ALL SELECT j + 1 FROM b WHERE j < 99) "
         "SELECT 10001 + i * 100 + j, 500, 'Статья ' || (1 + i * 100 + j), 1 + i * 100 + j FROM a CROSS JOIN b "
         "WHERE i * 100 + j < " + std::to_string(count);
}

}  // namespace mv::testing
