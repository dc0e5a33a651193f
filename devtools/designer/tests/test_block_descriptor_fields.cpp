// Fields that block descriptors add or re-point, on a throw-away database with the product's
// registrations: a data move carries their rows and re-points their descriptors, a new column of
// a field may go into a client descriptor's extension, and a failed save leaves all as it was.

#include <gmock/gmock.h>

#include "devtools/designer/tests/uBlockDescriptorsFixture.h"
#include "devtools/designer/tests/uDesignerMetadataFixture.h"
#include "devtools/designer/tests/uDesignerWorkplace.h"
#include "devtools/designer/uBlockDescriptorFields.h"
#include "platform/com/uDateTime.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The designer's metadata and the block descriptors'. "Тест.Проекты" (505) keeps
// its rows in LayerData: "Имя" in STRFIELD10 by its field row, "Проект" in STRFIELD12 added by
// the descriptor "Тест" (1) through a field extension (7001); the same descriptor's component
// extension (803) for the layer has a field task (801 to 805) that sets up "Задача" (type 3, size
// 100) in STRFIELD09, a field the layer's description lacks; a test that points the task at "Код"
// makes it set that field's columns instead. "Клиент.Слой" (506) lies under a client descriptor.
// T_DST is a table of its own to move rows into.
const std::string kFixture = std::string(mv::testing::kDesignerMetadata) + mv::testing::kBlockDescriptorsMetadata + R"(
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, INTFIELD01, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD03, INTFIELD04, INTFIELD05)
  VALUES (7001, 700, 0, 1, 'Тест.Проекты', 'Проект', 'STRFIELD12', 3, 2, 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (505, 'Проекты', 'LayerData', 'Тест.Проекты');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5051, 505, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5052, 505, 'Имя', 'STRFIELD10', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5053, 505, 'Код', 'STRFIELD11', 3, 2, 2, 40);
INSERT INTO LayerData (ID, LayerRef, STRFIELD09, STRFIELD10, STRFIELD11, STRFIELD12) VALUES (1, 505, 'З1', 'Альфа', 'К1', 'П1');
INSERT INTO LayerData (ID, LayerRef, STRFIELD09, STRFIELD10, STRFIELD11, STRFIELD12) VALUES (2, 505, 'З2', 'Бета', 'К2', 'П2');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (506, 'Слой клиента', 'LayerData', 'Клиент.Слой');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5062, 506, 'Имя', 'STRFIELD10', 3, 2, 1, 100);
CREATE TABLE CONTROLLER_DEFS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255), KIND INTEGER, DEBUG_FLAG INTEGER);
INSERT INTO CONTROLLER_DEFS VALUES (1, 1, 'Платформа.Слои.ЗадатьОписаниеПоля', 0, 0);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (801, 'Контроллеры', 'CONTROLLER_DEFS', 'Платформа.Контроллеры.ОписаниеКонтроллеров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8011, 801, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8012, 801, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8013, 801, 'Вид', 'KIND', 1, 2, 3, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8014, 801, 'Отладка', 'DEBUG_FLAG', 1, 2, 4, 0, 0);
CREATE TABLE CONTROLLER_PARAMS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, NAME VARCHAR(255), TYPE_NAME VARCHAR(100),
  DIRECTION INTEGER, DEFAULT_VALUE VARCHAR(255), IS_REQUIRED INTEGER, CONTROLLER_ID INTEGER);
INSERT INTO CONTROLLER_PARAMS VALUES (1, 11, 'Имя', 'Строка', 0, NULL, 1, 1);
INSERT INTO CONTROLLER_PARAMS VALUES (2, 12, 'ИмяПоляБД', 'Строка', 0, NULL, 0, 1);
INSERT INTO CONTROLLER_PARAMS VALUES (3, 13, 'ТипПоля', 'Строка', 0, NULL, 0, 1);
INSERT INTO CONTROLLER_PARAMS VALUES (4, 14, 'РазмерПоля', 'Строка', 0, NULL, 0, 1);
INSERT INTO CONTROLLER_PARAMS VALUES (5, 15, 'РольПоля', 'Строка', 0, NULL, 0, 1);
INSERT INTO CONTROLLER_PARAMS VALUES (6, 16, 'Вставить', 'Строка', 0, NULL, 0, 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (802, 'Параметры', 'CONTROLLER_PARAMS', 'Платформа.Контроллеры.ОписаниеПараметров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8021, 802, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8022, 802, 'Наименование', 'NAME', 3, 2, 2, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8023, 802, 'Тип', 'TYPE_NAME', 3, 2, 3, 100, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8024, 802, 'Направление', 'DIRECTION', 1, 2, 4, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8025, 802, 'ПоУмолчанию', 'DEFAULT_VALUE', 3, 2, 5, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8026, 802, 'Обязательный', 'IS_REQUIRED', 1, 2, 6, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8027, 802, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 7, 0, 1);
CREATE TABLE BLK_EXT (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, HEADER INTEGER, OFF_FLAG VARCHAR(5), COMPONENT VARCHAR(100), SYS_TYPE INTEGER);
INSERT INTO BLK_EXT VALUES (1, 50, 1, NULL, 'Тест.Проекты', NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (803, 'Расширения компонентов', 'BLK_EXT', 'Платформа.ДескрипторыБлоков.РасширенияКомпонентов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (8031, 803, 'ИД', 'ITEM_ID', 1, 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (8032, 803, 'ИДЗаголовка', 'HEADER', 1, 2, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (8033, 803, 'Отключить', 'OFF_FLAG', 3, 2, 3, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (8034, 803, 'ИмяКомпонента', 'COMPONENT', 3, 2, 4, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (8035, 803, 'ТипСистемы', 'SYS_TYPE', 1, 2, 5, 0);
CREATE TABLE HANDLER_CONNECTIONS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, OBJECT_NAME VARCHAR(255), OBJECT_PATH VARCHAR(255),
  HEADER_ID INTEGER, EVENT_NAME VARCHAR(255), CONTROLLER_ID INTEGER, KIND INTEGER, DISABLED INTEGER, PRIORITY INTEGER, COND VARCHAR(255));
INSERT INTO HANDLER_CONNECTIONS VALUES (1, 60, NULL, '', 50, 'ПослеНастройкиСлоя', 1, 0, 0, 0, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (804, 'Подключения', 'HANDLER_CONNECTIONS', 'Платформа.Компоненты.ОписаниеПодключенийОбработчиков');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8041, 804, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8042, 804, 'ИмяОбъекта', 'OBJECT_NAME', 3, 2, 2, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8043, 804, 'ПутьКОбъекту', 'OBJECT_PATH', 3, 2, 3, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8044, 804, 'ИДЗаголовка', 'HEADER_ID', 1, 2, 4, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8045, 804, 'ИмяТочкиПодключения', 'EVENT_NAME', 3, 2, 5, 255, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8046, 804, 'ИДКонтроллера', 'CONTROLLER_ID', 1, 2, 6, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8047, 804, 'Тип', 'KIND', 1, 2, 7, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8048, 804, 'Отключено', 'DISABLED', 1, 2, 8, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8049, 804, 'ПриоритетПодключения', 'PRIORITY', 1, 2, 9, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8040, 804, 'Условие', 'COND', 3, 2, 10, 255, 0);
CREATE TABLE CALLER_MAPPINGS (ID INTEGER NOT NULL PRIMARY KEY, ITEM_ID INTEGER, PARAM_ID INTEGER, SOURCE_NAME VARCHAR(100),
  SOURCE_STRING VARCHAR(255), DIRECTION INTEGER, CONVERTER VARCHAR(255), CONNECTION_ID INTEGER);
INSERT INTO CALLER_MAPPINGS VALUES (1, 70, 11, 'Константа', 'Задача', 0, NULL, 60);
INSERT INTO CALLER_MAPPINGS VALUES (2, 71, 12, 'Константа', 'STRFIELD09', 0, NULL, 60);
INSERT INTO CALLER_MAPPINGS VALUES (3, 72, 13, 'Константа', '3', 0, NULL, 60);
INSERT INTO CALLER_MAPPINGS VALUES (4, 73, 14, 'Константа', '100', 0, NULL, 60);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (805, 'Передача параметров', 'CALLER_MAPPINGS', 'Платформа.Компоненты.ОписаниеПередачиПараметров');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8051, 805, 'ИД', 'ITEM_ID', 1, 1, 1, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8052, 805, 'ИДПараметра', 'PARAM_ID', 1, 2, 2, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8053, 805, 'ИмяИсточника', 'SOURCE_NAME', 3, 2, 3, 100, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8054, 805, 'СтрокаИсточника', 'SOURCE_STRING', 3, 2, 4, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8055, 805, 'Направление', 'DIRECTION', 1, 2, 5, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8056, 805, 'ИмяКонвертера', 'CONVERTER', 3, 2, 6, 255, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, Required) VALUES (8057, 805, 'ИДПодключения', 'CONNECTION_ID', 1, 2, 7, 0, 1);
CREATE TABLE T_DST (ID INTEGER NOT NULL PRIMARY KEY, STRFIELD10 VARCHAR(100), STRFIELD11 VARCHAR(40), EXTRA VARCHAR(100),
  EXTRA2 VARCHAR(100));
)";

// Each test gets a workplace on a fresh copy of the fixture database. The tests drive either
// UpdateFieldDBNames and ReadStoredLayer directly, or the designer's save through Header,
// SetColumns, SetTable and Save with the expected dialogs queued beforehand. The short helpers
// below read the three places that can hold a field's columns: the extension row, the task's
// parameter row and the field row.
class BlockDescriptorFields : public mv::testing::TDesignerWorkplace {
 protected:
  BlockDescriptorFields() : TDesignerWorkplace(kFixture) { Start(); }

  // Row 7001 is the extension that adds "Проект"; the fixture gives it STRFIELD12.
  std::string ExtensionColumn() { return Text("select STRFIELD02 from LayerData where ID = 7001"); }
  // Mapping row 2 feeds parameter 12, "ИмяПоляБД"; the fixture gives it STRFIELD09.
  std::string TaskColumn() { return Text("select SOURCE_STRING from CALLER_MAPPINGS where ID = 2"); }
  void Exec(const std::string& sql) { manager_->GetQueryManager()->Execute(sql, {}); }
  // The field task names `field` (a field of the description when it is "Код") from a fresh start on.
  void PointTaskAt(const std::string& field) {
    // Mapping row 1 feeds parameter 11, "Имя". The field name is spliced into the statement, so it
    // must hold no apostrophe.
    Exec("update CALLER_MAPPINGS set SOURCE_STRING = '" + field + "' where ID = 1");
    Start();
  }
  // Row 5053 describes "Код", which the fixture puts in STRFIELD11. A task naming that field
  // overrides these columns without changing the row.
  std::string FieldRowColumn() { return Text("select DBName from LayerFields where ID = 5053"); }
  // The texts of the event rows, kept in LayerData under layer 620, in the order of their IDs so
  // that ElementsAre can compare them. Each row's date is checked on the way, so a caller only has
  // to compare texts.
  std::vector<std::string> Events() {
    std::vector<std::string> texts;
    TStaticSet rows;
    manager_->GetQueryManager()->FetchInto("select STRFIELD00, STRFIELD01 from LayerData where LayerRef = 620 order by ID",
                                           {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
      EXPECT_EQ(rows.Fields(0).AsString(), Today8());
      texts.push_back(rows.Fields(1).AsString());
    }
    return texts;
  }
  static std::string Today8() {
    const DateParts today = DecodeDateTime(Today());
    // The year times 10000 leaves four digits for month and day: month 3 and day 5 add 305, so the
    // text ends in "0305" without any padding.
    return std::to_string(today.year * 10000 + today.month * 100 + today.day);
  }
  // Everything a failed save must leave as it was.
  std::string Snapshot() {
    // Joins the cells of five queries into one text for comparing before and after. Event,
    // descriptor and extension rows are covered too, since they lie in LayerData. Only the listed
    // columns are compared, so a test that may change another one, such as STRFIELD07, has to add
    // it here.
    std::string text;
    for (const char* sql : {"select ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, STRFIELD09, STRFIELD10, STRFIELD11, "
                            "STRFIELD12, INTFIELD05 from LayerData order by ID",
                            "select ID, STRFIELD10, STRFIELD11, EXTRA, EXTRA2 from T_DST order by ID",
                            "select ID, SOURCE_STRING from CALLER_MAPPINGS order by ID",
                            "select ID, DBName from LayerFields order by ID", "select ID, TableName from Layers order by ID"}) {
      TStaticSet set;
      manager_->GetQueryManager()->FetchInto(sql, {}, set);
      for (set.First(); !set.Eof(); set.Next()) {
        // The bar after each cell keeps a value that slid into the neighbouring column from giving
        // the same text, and the ORDER BY clauses keep the order of rows from making a difference.
        for (int i = 0; i < set.FieldCount(); ++i) text += set.Fields(i).AsString() + "|";
        text += "\n";
      }
    }
    return text;
  }
};

// The third field source is optional: extension fields are read in both calls, a field task's only
// when a layers manager is passed.
TEST_F(BlockDescriptorFields, TheStoredLayerHoldsTheFieldsItsDescriptorsAdd) {
  const auto listed = [&](ILayersManager* fieldTasks) {
    TStoredLayer stored;
    // The alias is given in lower case although the layer is stored as "Тест.Проекты", so the
    // lookup has to ignore letter case.
    EXPECT_TRUE(ReadStoredLayer(*manager_->GetQueryManager(), "тест.проекты", stored, fieldTasks));
    std::vector<std::string> fields;
    for (const TTransferField& field : stored.fields)
      fields.push_back(field.name + "=" + field.dbName + (field.addedByDescriptor ? " (дескриптор)" : ""));
    return fields;
  };
  // Without the manager "Задача" is absent, while "Проект" is there because its extension is an
  // ordinary row of LayerData.
  EXPECT_THAT(listed(nullptr), ElementsAre("ID=ID", "Имя=STRFIELD10", "Код=STRFIELD11", "Проект=STRFIELD12 (дескриптор)"));
  EXPECT_THAT(listed(manager_.Get()), ElementsAre("ID=ID", "Имя=STRFIELD10", "Код=STRFIELD11", "Проект=STRFIELD12 (дескриптор)",
                                                  "Задача=STRFIELD09 (дескриптор)"));
}

// One call re-points two fields that are stored differently, which shows the two paths side by
// side: the descriptor's extension is written at once, the own field's row only goes into the
// queue.
TEST_F(BlockDescriptorFields, RepointingChangesTheExtensionOfADescriptorsFieldAndTheRowOfAnOwnField) {
  TStatementQueue queue;
  // A comma separates the assignments, so the columns of one field are joined by a plus; the
  // statement below stores them as "STRFIELD14,STRFIELD15".
  const std::string report = UpdateFieldDBNames(*manager_, "Тест.Проекты", "Проект=STRFIELD13,Имя=STRFIELD14+STRFIELD15", false, queue);
  EXPECT_EQ(report, "Обновлено описание слоя Тест.Проекты,  дескрипторы блоков Тест");
  EXPECT_EQ(ExtensionColumn(), "STRFIELD13") << "the extension is committed at once";
  ASSERT_EQ(queue.size(), 1u) << "only the own field's row waits for the data move";
  EXPECT_EQ(queue[0].sql, "UPDATE LAYERFIELDS SET DBNAME=? WHERE ID=?");
  EXPECT_EQ(queue[0].params[0].AsString(), "STRFIELD14,STRFIELD15");
  EXPECT_EQ(queue[0].params[1].AsInt32(), 5052);
  // Only the descriptor's change leaves an event; re-pointing the own field "Имя" adds none.
  EXPECT_THAT(Events(), ElementsAre("В дескрипторе Тест заменено поле БД в расширенном описании поля. Имя поля: \"Проект\". "
                                    "Слой: Тест.Проекты Старое значение: \"STRFIELD12\". Новое значение: STRFIELD13"));
  // The queue is never run in this test, so the row still has to show its old column.
  EXPECT_EQ(Text("select DBName from LayerFields where ID = 5052"), "STRFIELD10");
}

// A task's column is queued like a field row's, not written at once like an extension's, so that
// it can change together with the data.
TEST_F(BlockDescriptorFields, AFieldTaskOfADescriptorIsRepointedByTheQueuedStatement) {
  TStatementQueue queue;
  // The report starts with a blank because its first part, about the layer's description, is left
  // out when no field row changes.
  EXPECT_EQ(UpdateFieldDBNames(*manager_, "Тест.Проекты", "Задача=STRFIELD08", false, queue), " дескрипторы блоков Тест");
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].sql, "UPDATE CALLER_MAPPINGS SET SOURCE_STRING=? WHERE ID in(?)");
  EXPECT_EQ(Text("select SOURCE_STRING from CALLER_MAPPINGS where ID = 2"), "STRFIELD09") << "only the queue changes the task";
  EXPECT_THAT(Events(), ElementsAre("В дескрипторе Тест заменено полеБД в задании описания поля. Имя поля: \"Задача\". "
                                    "Слой: Тест.Проекты Старое значение: \"STRFIELD09\". Новое значение: STRFIELD08"));
  // Running the queue is the caller's part; until then the reads above must still find STRFIELD09.
  RunInUpdateBatch(*manager_->GetQueryManager(), queue);
  EXPECT_EQ(Text("select SOURCE_STRING from CALLER_MAPPINGS where ID = 2"), "STRFIELD08");
  // The parameter that names the field must stay: the statement may select only the row with the
  // columns.
  EXPECT_EQ(Text("select SOURCE_STRING from CALLER_MAPPINGS where ID = 1"), "Задача");
}

// The fourth argument allows new extensions. "Код" has only its field row, so a client descriptor
// is made for it instead of changing the row.
TEST_F(BlockDescriptorFields, WithCreationAFieldWithoutExtensionGetsOneOfAClientDescriptor) {
  TStatementQueue queue;
  // The report names the new client descriptor and nothing of the layer's description, since that
  // stays as it was.
  EXPECT_EQ(UpdateFieldDBNames(*manager_, "Тест.Проекты", "Код=STRFIELD13", true, queue),
            " дескрипторы блоков Клиентский.Тест");
  EXPECT_TRUE(queue.empty()) << "the field row keeps its column: the extension overrides it";
  // The new header row under layer 610 carries a version made of "1.0." and today's eight digits,
  // hence the call to Today8.
  EXPECT_EQ(Text("select STRFIELD03 from LayerData where LayerRef = 610 and STRFIELD00 = 'Клиентский.Тест' and "
                 "INTFIELD01 = 1 and STRFIELD01 = 'Тест' and STRFIELD02 = 'Тест'"),
            "1.0." + Today8());
  // INTFIELD00 of the header is the number that the extension and layer rows refer to in
  // INTFIELD05; the next two checks follow this link.
  const std::string descriptor = Text("select INTFIELD00 from LayerData where LayerRef = 610 and STRFIELD00 = 'Клиентский.Тест'");
  EXPECT_EQ(Text("select STRFIELD02 from LayerData where LayerRef = 700 and STRFIELD01 = 'Код' and INTFIELD05 = " + descriptor),
            "STRFIELD13");
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 600 and STRFIELD00 = 'Тест.Проекты' and INTFIELD05 = " +
                 descriptor),
            "1");
  TStoredLayer stored;
  ASSERT_TRUE(ReadStoredLayer(*manager_->GetQueryManager(), "Тест.Проекты", stored, nullptr));
  // The third field is "Код", after "ID" and "Имя". No manager is passed, so the new column can
  // only come from the extension.
  EXPECT_EQ(stored.fields[2].dbName, "STRFIELD13") << "the layer reads the extension's column";

  // A second field of the layer goes to the same client descriptor.
  UpdateFieldDBNames(*manager_, "Тест.Проекты", "Имя=STRFIELD14", true, queue);
  // The count already includes the client descriptor made by the first call; making another for
  // "Имя" would raise it to 5.
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 610"), "4");
}

// Creation is allowed here too, but "Клиент.Слой" already lies under a client descriptor, so the
// call must fall back to queueing the field row.
TEST_F(BlockDescriptorFields, UnderAClientDescriptorNoExtensionIsCreatedAndTheFieldRowChanges) {
  TStatementQueue queue;
  EXPECT_EQ(UpdateFieldDBNames(*manager_, "Клиент.Слой", "Имя=STRFIELD13", true, queue), "Обновлено описание слоя Клиент.Слой");
  ASSERT_EQ(queue.size(), 1u);
  // The second parameter is the ID in the WHERE clause, here the row of "Имя" in layer 506.
  EXPECT_EQ(queue[0].params[1].AsInt32(), 5062);
  // Headers and extensions are counted together, so a new row of either kind would show.
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef in (610, 700)"), "4");
  // An unknown alias raises instead of returning an empty report.
  EXPECT_THROW(UpdateFieldDBNames(*manager_, "Нет.Слоя", "Имя=A", true, queue), EBaseException);
}

// "Имя" is given the column "Проект" uses. The save has to move both fields in one go: writing
// "Имя" into STRFIELD12 first would destroy the values that "Проект" still has to carry to
// STRFIELD00.
TEST_F(BlockDescriptorFields, AColumnTakenFromADescriptorsFieldMovesItToAFreeColumnWithItsRows) {
  Header("Тест.Проекты");
  SetColumns("Имя", "STRFIELD12");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Поле STRFIELD12 занято полем слоя, добавленным через дескриптор. Заменить поле бд в дескрипторе на "
                   "STRFIELD00 и перенести данные?");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Переместить данные в слое Тест.Проекты\n\rиз полей: \n\rИмя в STRFIELD12\n\rПроект в STRFIELD00?");
  // Agreeing here empties STRFIELD10, which no field uses after the move; the check of row 2
  // relies on it.
  dialogs_->Expect(dbYes, "Копирование данных", "Очистить неиспользуемые поля?");
  Save();
  // Nothing may be left pending: an expected question that was not asked means the save took
  // another path.
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(ExtensionColumn(), "STRFIELD00");
  // Coalesce is needed because joining a NULL would make the whole text NULL; the "-" thus proves
  // that the old column was emptied.
  EXPECT_EQ(Text("select STRFIELD12 || '/' || STRFIELD00 || '/' || coalesce(STRFIELD10, '-') from LayerData where ID = 2"),
            "Бета/П2/-");
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 620"), "1");
  // Read back through the engine, which shows that the descriptions and the moved rows agree, not
  // only that each was changed.
  EXPECT_EQ(AsTheEngineReads("Тест.Проекты", 1, "Имя"), "Альфа");
  EXPECT_EQ(AsTheEngineReads("Тест.Проекты", 1, "Проект"), "П1");
}

// T_DST has STRFIELD10 and STRFIELD11 but neither STRFIELD12 nor STRFIELD09. The two fields from
// descriptors therefore need substitutes, and both their descriptors and their data have to
// follow.
TEST_F(BlockDescriptorFields, ATableMoveCarriesTheFieldsDescriptorsAddIntoSubstituteColumns) {
  Header("Тест.Проекты");
  SetTable("T_DST");
  dialogs_->Expect(dbYes, "Копирование данных", "из таблицы LayerData в T_DST");
  // The missing columns come in the order of the layer's fields, "Проект" before "Задача", and the
  // substitutes are given out in the same order: EXTRA, then EXTRA2.
  dialogs_->Expect(dbYes, "Отсутствующие поля таблицы", "Поля STRFIELD12,STRFIELD09 не найдены в таблице T_DST.");
  dialogs_->Expect(dbYes, "Копирование данных", "Удалить старые данные?");
  Save();
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(ExtensionColumn(), "EXTRA");
  EXPECT_EQ(TaskColumn(), "EXTRA2");
  // Own fields keep their column names in the new table; the last two values come from STRFIELD12
  // and STRFIELD09.
  EXPECT_EQ(Text("select STRFIELD10 || '/' || STRFIELD11 || '/' || EXTRA || '/' || EXTRA2 from T_DST where ID = 1"),
            "Альфа/К1/П1/З1");
  EXPECT_EQ(Text("select EXTRA2 from T_DST where ID = 2"), "З2");
  // The old rows go only because the question about deleting old data was answered with yes.
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 505"), "0");
  EXPECT_EQ(AsTheEngineReads("Тест.Проекты", 2, "Проект"), "П2");
}

// The same exchange as with "Проект", but the column belongs to a field task, so the change must
// land in the task's parameter row and not in an extension.
TEST_F(BlockDescriptorFields, AColumnTakenFromAFieldTasksFieldMovesItToAFreeColumnWithItsRows) {
  Header("Тест.Проекты");
  SetColumns("Имя", "STRFIELD09");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Поле STRFIELD09 занято полем слоя, добавленным через дескриптор. Заменить поле бд в дескрипторе на "
                   "STRFIELD00 и перенести данные?");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Переместить данные в слое Тест.Проекты\n\rиз полей: \n\rИмя в STRFIELD09\n\rЗадача в STRFIELD00?");
  dialogs_->Expect(dbYes, "Копирование данных", "Очистить неиспользуемые поля?");
  Save();
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(TaskColumn(), "STRFIELD00");
  // Row 1 held "Альфа" in STRFIELD10 and "З1" in STRFIELD09: the first takes the second's place,
  // the second goes to STRFIELD00 and the column left behind is emptied.
  EXPECT_EQ(Text("select STRFIELD09 || '/' || STRFIELD00 || '/' || coalesce(STRFIELD10, '-') from LayerData where ID = 1"),
            "Альфа/З1/-");
  EXPECT_THAT(Events(), ElementsAre("В дескрипторе Тест заменено полеБД в задании описания поля. Имя поля: \"Задача\". "
                                    "Слой: Тест.Проекты Старое значение: \"STRFIELD09\". Новое значение: STRFIELD00"));
}

// Two refusals in a row: no to moving the task's field, then no to two fields sharing a column.
// Only the second ends the save, with the text of its question as the error.
TEST_F(BlockDescriptorFields, AClashWithAFieldTasksFieldRefusedLeavesAllAsItWas) {
  const std::string before = Snapshot();
  Header("Тест.Проекты");
  SetColumns("Имя", "STRFIELD09");
  dialogs_->Expect(dbNo, "Копирование данных", "Поле STRFIELD09 занято полем слоя, добавленным через дескриптор.");
  dialogs_->Expect(dbNo, "Дублирование полей", "Поле БД STRFIELD09 используется в нескольких полях слоя:\n\rИмя,Задача");
  try {
    Save();
    // Without this line a save that went through would pass unnoticed, because the checks of the
    // error sit in the handler.
    ADD_FAILURE() << "the clash must refuse the save";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Поле БД STRFIELD09 используется в нескольких полях слоя:\n\rИмя,Задача");
  }
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  // The snapshot is compared after the error, so a change written before the questions were
  // answered would be found.
  EXPECT_EQ(Snapshot(), before);
}

// With the task naming "Код", that field reads STRFIELD09 from the task while its own row still
// says STRFIELD11. The clash on STRFIELD09 has to be settled in the task, as a change to the row
// would have no effect on what the layer reads.
TEST_F(BlockDescriptorFields, AClashOnTheColumnsATaskGivesAFieldRepointsTheTaskNotTheFieldRow) {
  PointTaskAt("Код");
  Header("Тест.Проекты");
  SetColumns("Имя", "STRFIELD09");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Поле STRFIELD09 занято полем слоя, добавленным через дескриптор. Заменить поле бд в дескрипторе на "
                   "STRFIELD00 и перенести данные?");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Переместить данные в слое Тест.Проекты\n\rиз полей: \n\rИмя в STRFIELD09\n\rКод в STRFIELD00?");
  dialogs_->Expect(dbYes, "Копирование данных", "Очистить неиспользуемые поля?");
  Save();
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(TaskColumn(), "STRFIELD00");
  EXPECT_EQ(FieldRowColumn(), "STRFIELD11") << "the layer does not read the row's columns";
  // "З1" in STRFIELD00 shows that the data came from the task's column. "К1" stays in STRFIELD11
  // although no field reads it there.
  EXPECT_EQ(Text("select STRFIELD09 || '/' || STRFIELD00 || '/' || STRFIELD11 from LayerData where ID = 1"), "Альфа/З1/К1");
  EXPECT_THAT(Events(), ElementsAre("В дескрипторе Тест заменено полеБД в задании описания поля. Имя поля: \"Код\". "
                                    "Слой: Тест.Проекты Старое значение: \"STRFIELD09\". Новое значение: STRFIELD00"));
}

// The counterpart of the test above: STRFIELD11 is named only by the overridden row of "Код", so
// it counts as free. No question about a descriptor's field may come, and only "Имя" is moved.
TEST_F(BlockDescriptorFields, TheColumnsOfTheRowOfAFieldATaskGivesOthersAreFree) {
  PointTaskAt("Код");
  Header("Тест.Проекты");
  SetColumns("Имя", "STRFIELD11");
  dialogs_->Expect(dbYes, "Копирование данных",
                   "Переместить данные в слое Тест.Проекты\n\rиз полей: \n\rИмя в STRFIELD11?");
  dialogs_->Expect(dbYes, "Копирование данных", "Очистить неиспользуемые поля?");
  Save();
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(TaskColumn(), "STRFIELD09");
  // "Альфа" replaces the unread "К1", while "З1" stays where the task points.
  EXPECT_EQ(Text("select STRFIELD11 || '/' || STRFIELD09 || '/' || coalesce(STRFIELD10, '-') from LayerData where ID = 1"),
            "Альфа/З1/-");
}

// A table move of a layer whose field task names "Код", whose row points at STRFIELD07.
struct TTaskTableMoveCase {
  // Becomes part of the test's name unchanged, so it may hold only letters, digits and
  // underscores.
  const char* name;
  // What the task is made to name: "Код" itself, or a spelling of it that does not match.
  const char* taskField;
  const char* missing;      // the columns the new table lacks
  const char* moved;        // T_DST's first row: STRFIELD10/STRFIELD11/EXTRA
  const char* taskColumn;   // the task's columns after the move
  const char* rowColumn;    // the field row's: a row re-pointed in the designer's rows is stored by its save
};

// GoogleTest finds this by its name and prints the case by it; otherwise a failure would show the
// raw bytes of the struct.
void PrintTo(const TTaskTableMoveCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the fixture above, so the cases use the same database and helpers.
class TaskTableMoves : public BlockDescriptorFields, public ::testing::WithParamInterface<TTaskTableMoveCase> {};

TEST_P(TaskTableMoves, CarryAFieldFromTheColumnsTheLayerReads) {
  // STRFIELD07 is missing in T_DST just as the task's STRFIELD09 is, so whichever column the layer
  // reads, "Код" needs a substitute.
  Exec("update LayerFields set DBName = 'STRFIELD07' where ID = 5053");
  // Gives the row's column values of its own, "С1" and "С2". The moved text then tells which
  // column was read: "З1" means the task's, "С1" the row's.
  Exec("update LayerData set STRFIELD07 = 'С' || ID where LayerRef = 505");
  // Comes after the two updates because it starts the workplace anew, and the changed field row
  // has to be there by then.
  PointTaskAt(GetParam().taskField);
  Header("Тест.Проекты");
  Fields();  // the designer shows the field rows: a field row there takes a substitute column
  SetTable("T_DST");
  dialogs_->Expect(dbYes, "Копирование данных", "из таблицы LayerData в T_DST");
  // The list names the column "Код" is read from and then that of "Проект", so it already shows
  // whether the task was applied.
  dialogs_->Expect(dbYes, "Отсутствующие поля таблицы",
                   std::string("Поля ") + GetParam().missing + " не найдены в таблице T_DST.");
  dialogs_->Expect(dbYes, "Копирование данных", "Удалить старые данные?");
  Save();
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Text("select STRFIELD10 || '/' || STRFIELD11 || '/' || EXTRA from T_DST where ID = 1"), GetParam().moved);
  // Exactly one of the two places may change, the one the layer reads; the other keeps a column
  // that the new table does not have.
  EXPECT_EQ(TaskColumn(), GetParam().taskColumn);
  EXPECT_EQ(FieldRowColumn(), GetParam().rowColumn);
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 505"), "0");
}

// In both cases "Код" gets STRFIELD11, the column of T_DST its fields leave free, and "Проект"
// gets EXTRA. When the name matches, the task is re-pointed and the row keeps STRFIELD07. When
// only the letter case differs, the task has no effect and keeps STRFIELD09, and the row is
// re-pointed.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskTableMoves,
    ::testing::Values(TTaskTableMoveCase{"task_names_the_field", "Код", "STRFIELD09,STRFIELD12", "Альфа/З1/П1", "STRFIELD11",
                                         "STRFIELD07"},
                      TTaskTableMoveCase{"task_names_it_in_another_letter_case", "код", "STRFIELD07,STRFIELD12",
                                         "Альфа/С1/П1", "STRFIELD09", "STRFIELD11"}),
    [](const ::testing::TestParamInfo<TTaskTableMoveCase>& info) { return std::string(info.param.name); });

// The task's column text goes on after the column name with more SQL. The move must look the whole
// text up in the catalogue and refuse it before any statement is built from it and run.
TEST_F(BlockDescriptorFields, AFieldTasksHostileColumnRefusesTheTableMoveAndWritesNothing) {
  Exec("update CALLER_MAPPINGS set SOURCE_STRING = 'STRFIELD09); delete from LayerData --' where ID = 2");
  Start();
  // Taken after the task was changed, so the altered text is part of the state that has to
  // survive.
  const std::string before = Snapshot();
  Header("Тест.Проекты");
  SetTable("T_DST");
  dialogs_->Expect(dbYes, "Копирование данных", "из таблицы LayerData в T_DST");
  // The question shows the text as it is stored; answering yes must not get it past the catalogue
  // check.
  dialogs_->Expect(dbYes, "Отсутствующие поля таблицы", "STRFIELD09); delete from LayerData --");
  dialogs_->Expect(dbYes, "Копирование данных", "Удалить старые данные?");
  try {
    Save();
    ADD_FAILURE() << "a column the catalogue does not know must refuse the move";
  } catch (const EUnknownTableName& e) {
    // The error quotes the whole text as one column name, which shows that it was not split at the
    // bracket or the semicolon.
    EXPECT_STREQ(e.what(), "Поле БД STRFIELD09); delete from LayerData -- не найдено в таблице LayerData");
  }
  EXPECT_EQ(Snapshot(), before);
}

// A field task's parameters as the stored layer makes them a field: each case changes the task's
// rows of a fresh database first.
struct TTaskCase {
  // May hold blanks, unlike the names of the table move cases; the name generator below replaces
  // them.
  const char* name;
  // Statements run in this order before the workplace is started again; an empty list tests the
  // fixture's own task.
  std::vector<std::string> changes;
  const char* expected;  // the field whose columns the task gives: name=columns role/type/size; empty for none
};

// Keeps GoogleTest from printing the struct as raw bytes when a case fails.
void PrintTo(const TTaskCase& c, std::ostream* os) { *os << c.name; }

// Each case changes the task in a database of its own, so the cases cannot influence one another.
class FieldTaskParameters : public BlockDescriptorFields, public ::testing::WithParamInterface<TTaskCase> {};

TEST_P(FieldTaskParameters, GiveAFieldColumnsOnlyWhenTheyAndTheNumbersParse) {
  // The changes go in before Start, so the layers manager passed to ReadStoredLayer comes from a
  // start that already found them.
  for (const std::string& change : GetParam().changes) Exec(change);
  Start();
  TStoredLayer stored;
  ASSERT_TRUE(ReadStoredLayer(*manager_->GetQueryManager(), "Тест.Проекты", stored, manager_.Get()));
  std::string given;
  // Splits the fields three ways: own ones must match their rows, "Проект" is passed over because
  // an extension adds it, and the rest must come from the task. The results are joined without a
  // separator, so a second field from the task would spoil the comparison.
  for (const TTransferField& field : stored.fields)
    if (!field.addedByDescriptor)
      EXPECT_EQ(field.dbName, Text("select DBName from LayerFields where ID = " + std::to_string(field.id)))
          << field.name << " keeps the columns of its row";
    else if (field.name != "Проект")
      given += field.name + "=" + field.dbName + " " + std::to_string(field.role) + "/" + std::to_string(field.type) + "/" +
               std::to_string(field.size);
  EXPECT_EQ(given, GetParam().expected);
}

// The fixture's task gives role 2, type 3 and size 100; the role is 2 without a parameter for it.
// A number that does not parse or does not fit becomes 0 and the field stays, while a blank name
// or no usable column drops the field. For "Код" the size is 40, from its row, and not the task's
// 100. Parameter 16, "Вставить", cancels the override when it is "true" but not when it is "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTaskParameters,
    ::testing::Values(
        TTaskCase{"given", {}, "Задача=STRFIELD09 2/3/100"},
        TTaskCase{"role", {"insert into CALLER_MAPPINGS values (5, 74, 15, 'Константа', '4', 0, NULL, 60)"},
                  "Задача=STRFIELD09 4/3/100"},
        TTaskCase{"size not a number", {"update CALLER_MAPPINGS set SOURCE_STRING = 'сто' where ID = 4"}, "Задача=STRFIELD09 2/3/0"},
        TTaskCase{"type beyond an integer", {"update CALLER_MAPPINGS set SOURCE_STRING = '99999999999' where ID = 3"},
                  "Задача=STRFIELD09 2/0/100"},
        TTaskCase{"empty columns", {"update CALLER_MAPPINGS set SOURCE_STRING = NULL where ID = 2"}, ""},
        TTaskCase{"only separators", {"update CALLER_MAPPINGS set SOURCE_STRING = ' ,+ ' where ID = 2"}, ""},
        TTaskCase{"no columns parameter", {"delete from CALLER_MAPPINGS where ID = 2"}, ""},
        TTaskCase{"blank name", {"update CALLER_MAPPINGS set SOURCE_STRING = '  ' where ID = 1"}, ""},
        TTaskCase{"disabled task", {"update HANDLER_CONNECTIONS set DISABLED = 1 where ID = 1"}, ""},
        // A field the description holds takes the task's columns, its row's type and size.
        TTaskCase{"a field the description holds", {"update CALLER_MAPPINGS set SOURCE_STRING = 'Код' where ID = 1"},
                  "Код=STRFIELD09 2/3/40"},
        TTaskCase{"a field the description holds in another letter case",
                  {"update CALLER_MAPPINGS set SOURCE_STRING = 'код' where ID = 1"}, ""},
        TTaskCase{"a field the description holds appended",
                  {"update CALLER_MAPPINGS set SOURCE_STRING = 'Код' where ID = 1",
                   "insert into CALLER_MAPPINGS values (5, 74, 16, 'Константа', 'true', 0, NULL, 60)"},
                  ""},
        TTaskCase{"a field the description holds not appended",
                  {"update CALLER_MAPPINGS set SOURCE_STRING = 'Код' where ID = 1",
                   "insert into CALLER_MAPPINGS values (5, 74, 16, 'Константа', '0', 0, NULL, 60)"},
                  "Код=STRFIELD09 2/3/40"}),
    [](const ::testing::TestParamInfo<TTaskCase>& info) {
      std::string name;
      // GoogleTest accepts only letters, digits and underscores in a test's name, so "size not a
      // number" becomes "size_not_a_number".
      for (const char* c = info.param.name; *c; ++c) name += *c == ' ' ? '_' : *c;
      return name;
    });

// Covers the latest moment of failure: the rows are already copied, the old ones deleted and the
// descriptors re-pointed when the save breaks off. All of that has to be undone together, the
// events included.
TEST_F(BlockDescriptorFields, ASaveThatFailsAfterTheMoveLeavesDataDescriptorsAndEventsAsTheyWere) {
  const std::string before = Snapshot();
  Header("Тест.Проекты");
  SetTable("T_DST");
  dialogs_->Expect(dbYes, "Копирование данных", "из таблицы LayerData в T_DST");
  // Only a part of the question is given here, the same one the successful move expects at greater
  // length.
  dialogs_->Expect(dbYes, "Отсутствующие поля таблицы", "STRFIELD12");
  dialogs_->Expect(dbYes, "Копирование данных", "Удалить старые данные?");
  // The statement passed to Save names a table that does not exist, so the failure comes from the
  // database and not from a check made beforehand.
  EXPECT_THROW(Save("update NO_SUCH_TABLE set X = 1"), std::exception);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
