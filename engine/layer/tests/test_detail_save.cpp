// A document and its lines in the shared layer-data table, saved through the save road the
// layers manager wires, while "another user" works on the same database through a second
// connection: a line is written only under a header record that still exists and still carries
// the values the line refers to, and a document's new state reaches its lines.

#include <gmock/gmock.h>

#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/dataaccess/uRowVersionChecks.h"
#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/layer/tests/uTestCommit.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Document 1 of 2025 with one line.
constexpr const char* kRows = R"(
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (1, 70, 2025, 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD01, INTFIELD00, MONEYFIELD00, DocStateRef) VALUES (11, 71, 1, 2025, 100, 1);
set generator G_Shared to 100;
)";

constexpr const char* kHeaderGone =
    "Не удалось сохранить данные детализации: Док.Строки. Возможно, документ был изменен или удален другим пользователем";

class DetailSave : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Док"));
    header_->Open(nullptr, false);
    ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
    lines_ = header_->GetDetail("Строки", false, false);
  }
  void TearDown() override {
    lines_.Reset();
    header_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  void AddLine(double amount) {
    TStaticSet& data = *lines_->GetData();
    data.Append();
    data.FieldByName("Сумма").SetValue(Variant(amount));
    data.Post();
  }
  void ChangeLine(int id, double amount) {
    TStaticSet& data = *lines_->GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    data.FieldByName("Сумма").SetValue(Variant(amount));
    data.Post();
  }
  // The message of the header's failed commit; empty when it succeeded.
  std::string CommitError() { return mv::testing::CommitError(*header_); }
  std::string Lines() {
    return Stored(
        "select list(INTFIELD01 || '/' || INTFIELD00 || ':' || cast(MONEYFIELD00 as integer), ' ') "
        "from (select * from LayerData where LayerRef = 71 order by ID)");
  }
  std::string Stored(const std::string& sql) { return QueryValue(other_, sql).AsString(); }
  void OtherExecutes(const std::string& sql) { otherManager_->Execute(sql, {}); }

  TestDatabase db_{std::string(mv::testing::kDocumentLinesLayers) + kRows};
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<IQueryManager> otherManager_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
  ComPtr<ILayer> lines_;
};

}  // namespace

TEST_F(DetailSave, LinesAreSavedUnderAHeaderThatIsStillThere) {
  AddLine(5);
  ChangeLine(11, 150);
  EXPECT_EQ(CommitError(), "");
  EXPECT_EQ(Lines(), "1/2025:150 1/2025:5") << "the new line took the document's ID and year";
}

TEST_F(DetailSave, ALineStillBeingEditedIsSavedWithTheHeader) {
  TStaticSet& data = *lines_->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(11)));
  data.Edit();
  data.FieldByName("Сумма").SetValue(Variant(150.0));
  EXPECT_EQ(CommitError(), "");
  EXPECT_EQ(data.State(), DataSetState::Browse);
  EXPECT_EQ(Lines(), "1/2025:150") << "the typed amount reached the database";
  EXPECT_FALSE(header_->GetUpdatesPending());
}

// A value typed into a line not yet posted is the document's pending change, so closing the
// document asks about it; entering a line without changing it is not.
TEST_F(DetailSave, AValueStillBeingTypedIsAPendingChange) {
  TStaticSet& data = *lines_->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(11)));
  data.Edit();
  EXPECT_FALSE(header_->GetUpdatesPending()) << "nothing typed yet";
  data.FieldByName("Сумма").SetValue(Variant(150.0));
  EXPECT_TRUE(lines_->GetUpdatesPending());
  EXPECT_TRUE(QueryAs<IObjectPropsAccessor>(header_.Get())->GetPropValue("ЕстьИзменения").AsBool());
  data.FieldByName("Сумма").SetValue(Variant(100.0));
  EXPECT_FALSE(header_->GetUpdatesPending()) << "the stored value typed back";
  data.Cancel();
  EXPECT_FALSE(header_->GetUpdatesPending());
}

TEST_F(DetailSave, ANewDocumentAndItsLinesAreSavedTogether) {
  TStaticSet& documents = *header_->GetData();
  documents.Append();
  documents.FieldByName("Год").SetValue(Variant(int32_t{2026}));
  documents.Post();
  const int64_t id = documents.FieldByName("ID").AsInteger();
  lines_ = header_->GetDetail("Строки", false, false);
  AddLine(7);
  EXPECT_EQ(CommitError(), "") << "the header check sees the header written earlier in the same transaction";
  EXPECT_EQ(Lines(), "1/2025:100 " + std::to_string(id) + "/2026:7");
}

TEST_F(DetailSave, NoLineIsWrittenUnderAHeaderAnotherUserDeleted) {
  OtherExecutes("delete from LayerData where ID = 1");
  ChangeLine(11, 150);
  EXPECT_THAT(CommitError(), HasSubstr(kHeaderGone));
  EXPECT_EQ(Lines(), "1/2025:100");
  EXPECT_TRUE(lines_->GetUpdatesPending()) << "the edit stays to be saved elsewhere or dropped";

  lines_->Rollback(false);
  AddLine(5);
  EXPECT_NE(CommitError(), "") << "a new line is refused as well";
  EXPECT_EQ(Lines(), "1/2025:100") << "no orphan line";
}

TEST_F(DetailSave, NoLineIsWrittenUnderAHeaderWhoseLinkedValuesChanged) {
  OtherExecutes("update LayerData set INTFIELD00 = 2026 where ID = 1");
  ChangeLine(11, 150);
  EXPECT_THAT(CommitError(), HasSubstr(kHeaderGone));
  EXPECT_EQ(Lines(), "1/2025:100");
}

// A detail that holds the lines of several documents (as a comparison of documents gathers them
// under one) checks each line against the document its own link values name: a line of another
// document is saved beside the document's own, and one whose document another user deleted is
// still refused, staying to be saved.
TEST_F(DetailSave, ALineOfAnotherDocumentIsCheckedAgainstItsOwnDocument) {
  OtherExecutes("insert into LayerData (ID, LayerRef, INTFIELD00, DocStateRef) values (2, 70, 2026, 1)");
  OtherExecutes(
      "insert into LayerData (ID, LayerRef, INTFIELD01, INTFIELD00, MONEYFIELD00, DocStateRef) "
      "values (21, 71, 2, 2026, 200, 1)");
  ComPtr<ILayer> allLines = manager_->CreateLayer(Variant("Док.Строки"));
  allLines->Open(nullptr, false);
  TStaticSet& read = *allLines->GetData();
  read.SetFilter("ID=21");
  read.SetFiltered(true);
  lines_->GetData()->PumpData(read, UpdateStatus::Unmodified);
  CheckDetailRowsAgainstTheirOwnHeaders(*lines_);

  ChangeLine(11, 150);
  ChangeLine(21, 250);
  EXPECT_EQ(CommitError(), "");
  EXPECT_EQ(Lines(), "1/2025:150 2/2026:250");

  OtherExecutes("delete from LayerData where ID = 2");
  ChangeLine(21, 300);
  EXPECT_THAT(CommitError(), HasSubstr(kHeaderGone));
  EXPECT_EQ(Lines(), "1/2025:150 2/2026:250");
  EXPECT_TRUE(lines_->GetUpdatesPending());
}

TEST_F(DetailSave, TheHeaderCheckNeedsAHeaderRecordWithAnID) {
  ComPtr<IList> links = header_->GetDetailLinkFields("Строки");
  try {
    MakeCom<TRunCheckHasCaptionQuery>(*header_, *links);
    ADD_FAILURE() << "a layer without header has no header record to check";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "\"TRunCheckHasCaptionQuery\": Ошибка получения заголовка для слоя \"Док\"");
  }
  TStaticSet& documents = *header_->GetData();
  documents.Edit();
  TField& id = documents.FieldByName("ID");
  id.SetReadOnly(false);
  id.Clear();
  documents.Post();
  try {
    MakeCom<TRunCheckHasCaptionQuery>(*lines_, *links);
    ADD_FAILURE() << "a header record without ID";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "\"TRunCheckHasCaptionQuery\": Не определено поле ID заголовка для слоя \"Док.Строки\"");
  }
}

TEST_F(DetailSave, ADocumentsNewStateReachesItsLinesInTheSameSave) {
  TStaticSet& documents = *header_->GetData();
  documents.Edit();
  TField& state = documents.FieldByName("DocStateRef");
  state.SetReadOnly(false);  // the workflow's to change
  state.SetValue(Variant(int32_t{5}));
  documents.Post();
  EXPECT_EQ(CommitError(), "");
  EXPECT_EQ(Stored("select list(ID || ':' || DocStateRef, ' ') from (select * from LayerData order by ID)"), "1:5 11:5");
  EXPECT_EQ(lines_->GetData()->FieldByName("DocStateRef").AsInteger(), 5);
  EXPECT_FALSE(lines_->GetUpdatesPending());
}
