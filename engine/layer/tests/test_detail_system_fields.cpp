// A document and its parts in one table: when the document's state changes, the save of the
// document carries the new state to the rows of its parts in the database and in the open part
// layers, which have nothing left to save.

#include <gmock/gmock.h>

#include "engine/components/uConditionDelegate.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uQueryParams.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "engine/layer/uUpdateSystemFieldsDetailsProcessor.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// Documents and parts are rows of one table, told apart by PARENT_REF, which is null for a
// document. Document 1 owns parts 11 and 12, document 2 owns part 21, and all start in state 1, so
// a state carried too far would show on 2 or 21. The detail field "Части" links the part's
// "Родитель" to the document's ID.
constexpr const char* kFixture = R"(
CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, PARENT_REF INTEGER, DOCSTATEREF INTEGER, TXT VARCHAR(40),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO PARTS (ID, PARENT_REF, DOCSTATEREF, TXT) VALUES (1, NULL, 1, 'док 1');
INSERT INTO PARTS (ID, PARENT_REF, DOCSTATEREF, TXT) VALUES (2, NULL, 1, 'док 2');
INSERT INTO PARTS (ID, PARENT_REF, DOCSTATEREF, TXT) VALUES (11, 1, 1, 'часть 1.1');
INSERT INTO PARTS (ID, PARENT_REF, DOCSTATEREF, TXT) VALUES (12, 1, 1, 'часть 1.2');
INSERT INTO PARTS (ID, PARENT_REF, DOCSTATEREF, TXT) VALUES (21, 2, 1, 'часть 2.1');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (50, 'Документы', 'PARTS', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (51, 'Части', 'PARTS', 'Док.Части');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (501, 50, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (502, 50, 'Родитель', 'PARENT_REF', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (503, 50, 'DocStateRef', 'DOCSTATEREF', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (504, 50, 'Текст', 'TXT', 3, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType) VALUES (505, 50, 'Части', 14, 4, 'Док.Части', 'Родитель=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (511, 51, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (512, 51, 'Родитель', 'PARENT_REF', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (513, 51, 'DocStateRef', 'DOCSTATEREF', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (514, 51, 'Текст', 'TXT', 3, 2, 40);
)";

class DetailSystemFields : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // The part layer is opened during the save and not by the tests, so there is no instance to
    // connect to here; its controller goes on the prototype, before any layer is created.
    for (const char* alias : {"Док", "Док.Части"}) {
      ComPtr<ILayer> prototype = manager_->GetPrototype(Variant(alias));
      prototype->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForLayer>());
    }
    header_ = manager_->CreateLayer(Variant("Док"));
    // The update of the document's system fields, whose processor carries them to the parts.
    header_->ConnectController("ФормированиеЗапросовНаИзменение", MakeController([this](IParamValues* params) {
      // The lambda runs when the save asks for its queries and reads header_ then, so header_ must
      // still be held at every commit.
      auto query = MakeCom<TModifyRecordQuery>("PARTS");
      // The new state is taken from the document's own data set; DOCSTATEREF is the one column
      // this query writes.
      query->GetFields()->Put("DOCSTATEREF", MakeCom<TSectorQueryParam>(*header_->GetData(), "DocStateRef", false));
      query->SetProcessor(MakeCom<TUpdateSystemFieldsDetailsProcessor>(*header_, false, false));
      // The query is added under its own name to the collection handed in, which is how it joins
      // the save.
      params->Get_AsItf("Запросы").As<IParamValues>()->Set_AsItf("ОбновлениеСистемныхПолейДет", ComPtr<IUnknown>(query));
    }));
    // Both layers read PARTS, so the document layer is opened with a null parent as its condition;
    // otherwise the parts would count as documents too.
    ComPtr<IVariables> documents = CoVariables::Create();
    documents->Set("$Layer.Родитель", "1");
    documents->Set("$Layer.Родитель.Ограничение", "null");
    header_->Open(documents.Get(), false);
  }
  // Layers go before the manager that made them, and both before the global variables are freed.
  void TearDown() override {
    header_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // Changes the row in the data set only; nothing reaches the database until the test calls
  // CommitUpdates. A missing ID fails the assertion and leaves this helper, not the test.
  void Edit(int id, const char* field, const Variant& value) {
    TStaticSet& data = *header_->GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    WriteFieldValue(data.FieldByName(field), value);
    data.Post();
  }
  // Reads through the second connection, so only committed states show. The inner select fixes the
  // order of the list: the untouched fixture gives "1:1 2:1 11:1 12:1 21:1".
  std::string States() {
    return QueryValue(other_, "select list(ID || ':' || DOCSTATEREF, ' ') from (select * from PARTS order by ID)").AsString();
  }

  // Declared first because other_ is attached with its settings, and so destroyed last, after the
  // connection and the layers.
  TestDatabase db_{kFixture};
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
};

TEST_F(DetailSystemFields, ANewDocumentStateReachesThePartsOfTheDocumentOnly) {
  Edit(1, "DocStateRef", Variant(int32_t{5}));
  header_->CommitUpdates(false);
  // Document 1 and its parts 11 and 12 move from 1 to 5; document 2 and its part 21 stay at 1.
  EXPECT_EQ(States(), "1:5 2:1 11:5 12:5 21:1");
  ComPtr<ILayer> parts = header_->GetDetailByID(1, "Части");
  ASSERT_TRUE(parts) << "the parts were opened for the record";
  EXPECT_FALSE(parts->GetData()->UpdatesPending()) << "their rows are saved already";
  TStaticSet& rows = *parts->GetData();
  // The open rows must carry the new state too, not just the table, or the layer would show 1
  // where the database holds 5.
  for (rows.First(); !rows.Eof(); rows.Next()) EXPECT_EQ(rows.FieldByName("DocStateRef").AsInteger(), 5);
}

TEST_F(DetailSystemFields, AnUpdateThatLeavesTheSystemFieldsAloneTouchesNoPart) {
  // Only TXT changes, which the system fields query does not write, so its processor has nothing
  // to carry to part 21.
  Edit(2, "Текст", "другой");
  header_->CommitUpdates(false);
  EXPECT_EQ(States(), "1:1 2:1 11:1 12:1 21:1");
  EXPECT_FALSE(header_->GetDetailByID(2, "Части")) << "no detail was even opened";
}

// Documents and their lines as two layers of the shared layer-data table: a new line takes the
// document's system fields.
constexpr const char* kSharedFixture = R"(
INSERT INTO LayerData (ID, LayerRef, DocStateRef, SenderID, INTFIELD00) VALUES (1, 60, 7, 3, 2025);
INSERT INTO LayerData (ID, LayerRef, DocStateRef, INTFIELD01) VALUES (11, 61, 7, 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (60, 'Документы', 'LayerData', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (61, 'Строки', 'LayerData', 'Док.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (601, 60, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (602, 60, 'Год', 'INTFIELD00', 1, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType) VALUES (603, 60, 'Строки', 14, 4, 'Док.Строки', 'Документ=ID', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (611, 61, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (612, 61, 'Документ', 'INTFIELD01', 1, 1, 0);
)";

TEST(DetailsInTheSharedTable, ANewLineTakesTheSystemFieldsOfItsDocument) {
  TestDatabase db(kSharedFixture);
  {
    // The inner block releases project, manager and layers before FreeGlobalVars runs, the order
    // TearDown keeps in the fixture above.
    ComPtr<THostProject> project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    ComPtr<ILayer> header = manager->CreateLayer(Variant("Док"));
    header->Open(nullptr, false);
    // The table holds two rows, one with LayerRef 60 and one with 61; a count of 1 shows that the
    // layer reads by its own LayerRef.
    ASSERT_EQ(header->GetData()->RecordCount(), 1) << "the document layer reads its own rows of the table";
    ComPtr<ILayer> lines = header->GetDetail("Строки", false, false);
    ASSERT_EQ(lines->GetData()->RecordCount(), 1);
    TStaticSet& data = *lines->GetData();
    // The values are checked before any Post, so they must be filled in by the append itself.
    data.Append();
    // Comes from the detail link "Документ=ID": the document's ID is 1.
    EXPECT_EQ(data.FieldByName("Документ").AsInteger(), 1);
    EXPECT_EQ(data.FieldByName("DocStateRef").AsInteger(), 7);
    EXPECT_EQ(data.FieldByName("SenderID").AsInteger(), 3);
    // Drops the unposted line; the test saves nothing.
    data.Cancel();
  }
  FreeGlobalVars();
}

}  // namespace
