// A save the database refuses half way is undone as a whole and can simply be tried again: a
// document and its lines in the shared layer-data table (row versions kept by the database), the
// database refusing the n-th row written, for every n the save writes. The failed save leaves the
// database, the pending edits and the row versions the layers hold as they were; the retry writes
// each row exactly once. Embedded and through a server.

#include <gmock/gmock.h>

#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/layer/tests/uTestCommit.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Documents 1 and 2, lines 11 and 12 of document 1. Every row written goes into WRITES in the
// writing transaction; the row whose number in it equals REFUSE_AT.N is refused.
constexpr const char* kRows = R"(
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (1, 70, 2025, 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef, RVersion) VALUES (2, 70, 2025, 1, 4);
INSERT INTO LayerData (ID, LayerRef, INTFIELD01, INTFIELD00, MONEYFIELD00, DocStateRef) VALUES (11, 71, 1, 2025, 100, 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD01, INTFIELD00, MONEYFIELD00, DocStateRef, RVersion)
  VALUES (12, 71, 1, 2025, 200, 1, 7);
set generator G_Shared to 100;
CREATE TABLE WRITES (ROW_ID INTEGER);
CREATE TABLE REFUSE_AT (N INTEGER);
CREATE EXCEPTION E_REFUSED 'база данных отказала в записи';
SET TERM ^ ;
CREATE TRIGGER LayerData_Written FOR LayerData ACTIVE AFTER INSERT OR UPDATE POSITION 10 AS
BEGIN
  INSERT INTO WRITES (ROW_ID) VALUES (NEW.ID);
  IF ((SELECT COUNT(*) FROM WRITES) = (SELECT MAX(N) FROM REFUSE_AT)) THEN EXCEPTION E_REFUSED;
END^
SET TERM ; ^
)";

// What the save below writes: document 1 (its state), line 12 (the state reaching an unchanged
// line), document 2, line 11, the new line.
constexpr int kRowsWritten = 5;

// One workplace on a database of its own.
class Workplace {
 public:
  explicit Workplace(DatabaseReach reach) : db_(std::string(mv::testing::kDocumentLinesLayers) + kRows, reach) {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Док"));
    header_->Open(nullptr, false);
    other_ = MakeCom<TQueryManager>(db_.Settings());
  }
  ~Workplace() {
    lines_.Reset();
    header_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Document 2: its year; document 1: its state; line 11: its amount; a new line. Answers the new
  // line's ID.
  int64_t Edit() {
    Change(*header_, 2, "Год", Variant(int32_t{2026}));
    Change(*header_, 1, "DocStateRef", Variant(int32_t{2}));
    lines_ = header_->GetDetail("Строки", false, false);
    Change(*lines_, 11, "Сумма", Variant(150));
    TStaticSet& lines = *lines_->GetData();
    lines.Append();
    lines.FieldByName("Сумма").SetValue(Variant(5));
    lines.Post();
    return lines.FieldByName("ID").AsInteger();
  }
  static void Change(ILayer& layer, int id, const char* field, const Variant& value) {
    TStaticSet& data = *layer.GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    WriteFieldValue(data.FieldByName(field), value);
    data.Post();
  }
  std::string CommitError() { return mv::testing::CommitError(*header_); }
  void OtherExecutes(const std::string& sql) { other_->Execute(sql, {}); }
  std::string Stored(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // ID:year:state(:amount) of every row, as committed.
  std::string Rows() {
    return Stored(
        "select list(ID || ':' || INTFIELD00 || ':' || DocStateRef || coalesce(':' || cast(MONEYFIELD00 as integer), ''), "
        "' ') from (select * from LayerData order by ID)");
  }
  // The rows whose row version in the layers differs from the committed one, as ID:held/stored.
  std::string VersionsAstray() {
    std::string astray;
    for (ILayer* layer : {header_.Get(), lines_.Get()}) {
      TStaticSet& data = *layer->GetData();
      for (RecBuf row : data.RecordBuffers()) {
        const TSector id = data.FindSector("ID");
        const TSector version = data.FindSector("RVersion");
        const std::string held = version.IsNull(row) ? "null" : version.AsString(row);
        const std::string stored =
            Stored("select coalesce(cast(RVersion as varchar(20)), 'null') from LayerData where ID = " + id.AsString(row));
        if (held != stored && !(stored.empty() && data.Relation().StatusOf(row) == UpdateStatus::Inserted))
          astray += id.AsString(row) + ":" + held + "/" + stored + " ";
      }
    }
    return astray;
  }

  TestDatabase db_;
  ComPtr<IQueryManager> other_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
  ComPtr<ILayer> lines_;
};

constexpr const char* kStoredBefore = "1:2025:1 2:2025:1 11:2025:1:100 12:2025:1:200";

class SaveRetry : public ::testing::TestWithParam<DatabaseReach> {};

}  // namespace

TEST_P(SaveRetry, ASaveRefusedAtAnyRowLeavesEverythingAsItWasAndTheRetryWritesEachRowOnce) {
  for (int refused = 1; refused <= kRowsWritten; ++refused) {
    SCOPED_TRACE("the database refuses row " + std::to_string(refused) + " written");
    Workplace place(GetParam());
    const int64_t newLine = place.Edit();
    place.OtherExecutes("insert into REFUSE_AT (N) values (" + std::to_string(refused) + ")");

    EXPECT_THAT(place.CommitError(), HasSubstr("база данных отказала в записи"));
    EXPECT_EQ(place.Rows(), kStoredBefore);
    EXPECT_EQ(place.Stored("select count(*) from WRITES"), "0");
    EXPECT_TRUE(place.header_->GetUpdatesPending());
    EXPECT_EQ(place.lines_->GetData()->ChangeLog().size(), 2u) << "line 11 and the new line, not line 12";
    EXPECT_EQ(place.VersionsAstray(), "") << "the layers hold the row versions the database kept";

    place.OtherExecutes("delete from REFUSE_AT");
    const std::string retried = place.CommitError();
    EXPECT_EQ(retried, "");
    if (!retried.empty()) continue;
    const std::string id = std::to_string(newLine);
    EXPECT_EQ(place.Stored("select list(ROW_ID, ' ') from (select ROW_ID from WRITES order by ROW_ID)"),
              "1 2 11 12 " + id);
    EXPECT_EQ(place.Rows(), "1:2025:2 2:2026:1 11:2025:2:150 12:2025:2:200 " + id + ":2025:2:5");
    EXPECT_FALSE(place.header_->GetUpdatesPending());
    EXPECT_EQ(place.VersionsAstray(), "");

    // The versions read back by the retry are the database's: the next save passes their check.
    place.OtherExecutes("delete from WRITES");
    Workplace::Change(*place.header_, 2, "Год", Variant(int32_t{2027}));
    Workplace::Change(*place.header_, 1, "DocStateRef", Variant(int32_t{3}));
    Workplace::Change(*place.lines_, 11, "Сумма", Variant(151));
    EXPECT_EQ(place.CommitError(), "");
    EXPECT_EQ(place.Rows(), "1:2025:3 2:2027:1 11:2025:3:151 12:2025:3:200 " + id + ":2025:3:5");
  }
}

INSTANTIATE_TEST_SUITE_P(Reach, SaveRetry, ::testing::ValuesIn(kEveryReach), ReachInstanceName());
