// Deleting many documents with their lines in one save (the shared layer-data table, row versions
// kept by the database): the rows go many per statement, yet a row another workplace changed or
// deleted since it was read refuses the save just as one by one, leaving everything in place and
// the deletions pending; deletions still come before the inserts and changes of the same save,
// and a layer whose delete runs something per row keeps deleting row by row.

#include <gmock/gmock.h>

#include <functional>
#include <vector>

#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/layer/tests/uTestCommit.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// Documents 1..600 of 2025, document i with the code i and the lines 10000 + 2i and 10001 + 2i.
// Every delete, update and insert of the table is logged in OPS in the order the database ran
// them; the codes of the documents are unique.
constexpr const char* kRows = R"(
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) VALUES (704, 70, 'Код', 'INTFIELD02', 1, 2);
CREATE UNIQUE INDEX UX_DOC_CODE ON LayerData (INTFIELD02);
CREATE GENERATOR G_OPS;
CREATE TABLE OPS (N INTEGER, ROW_ID INTEGER, KIND CHAR(1));
SET TERM ^ ;
CREATE TRIGGER LayerData_Ops FOR LayerData ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  INSERT INTO OPS (N, ROW_ID, KIND) VALUES (GEN_ID(G_OPS, 1), CASE WHEN DELETING THEN OLD.ID ELSE NEW.ID END,
    CASE WHEN DELETING THEN 'D' WHEN UPDATING THEN 'U' ELSE 'I' END);
END^
EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 600) DO BEGIN
  INSERT INTO LayerData (ID, LayerRef, INTFIELD00, INTFIELD02) VALUES (:i, 70, 2025, :i);
  INSERT INTO LayerData (ID, LayerRef, INTFIELD01, INTFIELD00, MONEYFIELD00) VALUES (10000 + 2 * :i, 71, :i, 2025, :i);
  INSERT INTO LayerData (ID, LayerRef, INTFIELD01, INTFIELD00, MONEYFIELD00) VALUES (10001 + 2 * :i, 71, :i, 2025, 1);
  i = i + 1; END END^
SET TERM ; ^
DELETE FROM OPS;
set generator G_Shared to 100000;
)";

constexpr int kDocuments = 600;

std::string Refusal(const char* layerName) {
  return std::string("Не удалось сохранить данные слоя: \"") + layerName +
         "\". Возможно, другой пользователь уже изменил или удалил сохраняемые данные.";
}

class BatchDeletes : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Док"));
    header_->Open(nullptr, false);
  }
  void TearDown() override {
    header_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Deletes the documents whose ID `picked` chooses, through the layer.
  void DeleteDocuments(const std::function<bool(int64_t)>& picked) {
    TStaticSet& data = *header_->GetData();
    std::vector<int64_t> ids;
    for (data.First(); !data.Eof(); data.Next())
      if (picked(data.FieldByName("ID").AsInteger())) ids.push_back(data.FieldByName("ID").AsInteger());
    for (int64_t id : ids) {
      ASSERT_TRUE(data.Locate("ID", Variant(id)));
      data.Delete();
    }
  }
  void DeleteAll() {
    DeleteDocuments([](int64_t) { return true; });
  }
  std::string Stored(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // Documents and lines left.
  std::string Counts() {
    return Stored("select (select count(*) from LayerData where LayerRef = 70) || ' ' || "
                  "(select count(*) from LayerData where LayerRef = 71) from RDB$DATABASE");
  }
  void OtherExecutes(const std::string& sql) { other_->Execute(sql, {}); }

  TestDatabase db_{std::string(mv::testing::kDocumentLinesLayers) + kRows};
  ComPtr<IQueryManager> other_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
};

}  // namespace

TEST_F(BatchDeletes, ManyDocumentsGoWithTheirLinesAndNothingElse) {
  // Every seventh document stays, so that each statement meets rows it must not take.
  DeleteDocuments([](int64_t id) { return id % 7 != 0; });
  EXPECT_EQ(mv::testing::CommitError(*header_), "");
  EXPECT_EQ(Counts(), "85 170");
  EXPECT_EQ(Stored("select count(*) from LayerData where LayerRef = 70 and mod(ID, 7) <> 0"), "0");
  EXPECT_EQ(Stored("select count(*) from LayerData where LayerRef = 71 and mod(INTFIELD01, 7) <> 0"), "0");
  EXPECT_FALSE(header_->GetUpdatesPending());
}

// A row changed or deleted by another workplace after the layer read it, anywhere among the rows
// one statement deletes: the save is refused with the message of the row's layer, nothing is
// deleted and the deletions stay pending; the retry is refused again until the layer reads anew.
// Lines are read when their document goes, unless their detail was open before.
namespace {

struct StaleRow {
  const char* what;
  int64_t linesReadOf;  // the document whose lines are read before, or 0
  const char* otherSql;
  const char* layerName;
  const char* countsRefused;
  const char* countsSaved;  // after reading anew: the lines of a document the other deleted stay
};

class BatchDeleteRefusals : public BatchDeletes, public ::testing::WithParamInterface<StaleRow> {};

}  // namespace

TEST_P(BatchDeleteRefusals, ARowAnotherWorkplaceChangedRefusesTheSaveUntilTheDataAreReadAnew) {
  const StaleRow& stale = GetParam();
  if (stale.linesReadOf != 0) {
    ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(stale.linesReadOf)));
    ASSERT_FALSE(header_->GetDetail("Строки", false, false)->GetData()->IsEmpty());
  }
  DeleteAll();
  OtherExecutes(stale.otherSql);
  EXPECT_EQ(mv::testing::CommitError(*header_), Refusal(stale.layerName));
  EXPECT_EQ(Counts(), stale.countsRefused);
  EXPECT_TRUE(header_->GetUpdatesPending());
  EXPECT_EQ(mv::testing::CommitError(*header_), Refusal(stale.layerName)) << "the retry sees the same change";

  header_->Rollback(false);
  header_->Open(nullptr, false);
  DeleteAll();
  EXPECT_EQ(mv::testing::CommitError(*header_), "");
  EXPECT_EQ(Counts(), stale.countsSaved);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchDeleteRefusals,
    ::testing::Values(StaleRow{"DocumentInALaterStatement", 0, "update LayerData set MONEYFIELD00 = 1 where ID = 300",
                               "Документы", "600 1200", "0 0"},
                      StaleRow{"FirstDocument", 0, "update LayerData set MONEYFIELD00 = 1 where ID = 1", "Документы",
                               "600 1200", "0 0"},
                      StaleRow{"DocumentDeleted", 0, "delete from LayerData where ID = 599", "Документы", "599 1200", "0 2"},
                      StaleRow{"LineReadBefore", 10, "update LayerData set MONEYFIELD00 = 7 where ID = 10021", "Строки",
                               "600 1200", "0 0"}),
    [](const ::testing::TestParamInfo<StaleRow>& info) { return std::string(info.param.what); });

// Deletions run first, so a new or changed document may take the code a deleted one frees;
// inserts and changes follow in the order they were made.
TEST_F(BatchDeletes, DeletionsComeBeforeTheInsertsAndChangesOfTheSameSave) {
  TStaticSet& data = *header_->GetData();
  ASSERT_TRUE(data.Locate("ID", Variant(600)));
  data.Edit();
  data.FieldByName("Код").SetValue(Variant(int32_t{5}));
  data.Post();
  data.Append();
  data.FieldByName("Год").SetValue(Variant(int32_t{2026}));
  data.FieldByName("Код").SetValue(Variant(int32_t{6}));
  data.Post();
  const int64_t added = data.FieldByName("ID").AsInteger();
  DeleteDocuments([](int64_t id) { return id < 600; });

  EXPECT_EQ(mv::testing::CommitError(*header_), "");
  EXPECT_EQ(Stored("select list(ID || ':' || INTFIELD02, ' ') from (select * from LayerData where LayerRef = 70 order by ID)"),
            "600:5 " + std::to_string(added) + ":6");
  EXPECT_EQ(Stored("select count(*) from OPS where KIND = 'D' and ROW_ID < 600"), "599");
  EXPECT_EQ(Stored("select count(*) from OPS where KIND = 'D' and ROW_ID < 600 and N > "
                   "(select min(N) from OPS where ROW_ID in (600, " + std::to_string(added) + "))"),
            "0")
      << "no document was deleted after the first change";
  EXPECT_EQ(Stored("select list(KIND, '') from (select KIND from OPS where ROW_ID in (600, " + std::to_string(added) +
                   ") order by N)"),
            "UI");
}

// A handler of the delete statement runs for every row: such a layer deletes row by row.
TEST_F(BatchDeletes, AHandlerOfTheDeleteStatementStillRunsForEveryRow) {
  int handled = 0;
  header_->ConnectController("ФормированиеЗапросовНаУдаление", mv::testing::MakeController([&](IParamValues* params) {
                               auto queries = params->Get_AsItf("Запросы").As<IParamValues>();
                               QueryAs<IConnectionPoints>(queries->Get_AsItf("Основной").Get())
                                   ->ConnectController("ПослеВыполненияЗапроса",
                                                       mv::testing::MakeController([&](IParamValues*) { ++handled; }));
                             }));
  DeleteDocuments([](int64_t id) { return id <= 300; });
  EXPECT_EQ(mv::testing::CommitError(*header_), "");
  EXPECT_EQ(handled, 300);
  EXPECT_EQ(Counts(), "300 600");
}
