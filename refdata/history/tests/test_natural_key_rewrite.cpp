// Rewriting the natural keys that change requests keep after a handbook's keys changed: renames
// and swaps reach change rows, detail rows and field-change rows; a failure leaves every row as
// it was; the key recalculation runs the rewrite by name.

#include <gmock/gmock.h>

#include "engine/dataaccess/uNaturalKeyRecalculation.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/uNaturalKeyRewrite.h"
#include "refdata/tests/uRequestsTestSupport.h"
#include "refdata/uRequestKeys.h"

using namespace mv;
using namespace mv::requests;

namespace {

constexpr const char* kAlias = "Тест.БезКонтекста";
constexpr const char* kDetailAlias = "Тест.Деталь";
constexpr int kHandbookLayer = 2992;

class NaturalKeyRewrite : public mv::testing::RequestsDatabase {
 protected:
  void SetUp() override {
    RequestsDatabase::SetUp();
    AddHandbookRecord(501, kHandbookLayer, "A", "Альфа");
    AddHandbookRecord(502, kHandbookLayer, "B", "Бета");
    // Request 1 changes A, B, a detail row of A and a row two levels down; request 2 changes a
    // detail row of A's detail under the same keys, which is not request 1's.
    Row(11, 1, kAlias, Variant::Null(), Variant::Null(), "A");
    Row(12, 1, kAlias, Variant::Null(), Variant::Null(), "B");
    Row(13, 1, kDetailAlias, Variant(kAlias), Variant("A"), "d1");
    Row(14, 1, "Тест.Деталь2", Variant(kDetailAlias), Variant("A;d1"), "e1");
    Row(16, 2, "Тест.Деталь2", Variant(kDetailAlias), Variant("A;d1"), "e2");
  }
  void TearDown() override {
    handbook_.Reset();
    RequestsDatabase::TearDown();
  }
  void Row(int id, int request, const char* alias, const Variant& headerAlias, const Variant& headerKey, const char* key) {
    AddChange(id, Variant::Null(), request, alias, headerKey, key, Variant::Null(), kModified);
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("update NSI_CHANGES set HEADER_ALIAS = ? where ID = ?", {headerAlias, Variant(id)});
    AddFieldChange(id + 100, Variant::Null(), request, alias, headerKey, key, Variant::Null(), "Наименование", "x");
  }
  // Gives records (by ID) new codes and keys, left pending as the key recalculation leaves them.
  void Recode(std::initializer_list<std::pair<int, const char*>> codes) {
    handbook_ = Layer(kAlias);
    handbook_->Open(nullptr, false);
    TStaticSet& data = *handbook_->GetData();
    for (const auto& [id, to] : codes) {
      ASSERT_TRUE(data.Locate("ID", Variant(id)));
      data.Edit();
      data.FieldByName("Шифр").SetAsString(to);
      SetSystemValue(data, "NaturalKey", Variant(to));
      data.Post();
    }
  }
  void Rewrite() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(handbook_));
    CreateController(kUpdateNaturalKeyController)->Execute(params.Get());
  }
  // "ID:header key|key" of every change row, and "ID:header key|key|field" of every field row.
  std::string Stored() {
    std::string text;
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())
        ->FetchInto("select ID, HEADER_KEY, NATURAL_KEY, '' from NSI_CHANGES union all "
                    "select ID, HEADER_KEY, NATURAL_KEY, FIELD_NAME from NSI_FIELD_CHANGES order by 1",
                    {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next())
      text += rows.Fields(0).AsString() + ":" + rows.Fields(1).AsString() + "|" + rows.Fields(2).AsString() +
              (rows.Fields(3).AsString().empty() ? "" : "|" + rows.Fields(3).AsString()) + " ";
    return text;
  }

  ComPtr<ILayer> handbook_;
};

TEST_F(NaturalKeyRewrite, RenameReachesChangeDetailAndFieldRows) {
  Recode({{501, "Z"}});
  Rewrite();
  EXPECT_EQ(Stored(),
            "11:|Z 12:|B 13:Z|d1 14:Z;d1|e1 16:A;d1|e2 "
            "111:|Z|Наименование 112:|B|Наименование 113:Z|d1|Наименование 114:Z;d1|e1|Наименование "
            "116:A;d1|e2|Наименование ");
}

TEST_F(NaturalKeyRewrite, SwapRewritesBothAndLeavesNoMarkedName) {
  Recode({{501, "B"}, {502, "A"}});
  Rewrite();
  EXPECT_EQ(Stored(),
            "11:|B 12:|A 13:B|d1 14:B;d1|e1 16:A;d1|e2 "
            "111:|B|Наименование 112:|A|Наименование 113:B|d1|Наименование 114:B;d1|e1|Наименование "
            "116:A;d1|e2|Наименование ");
}

TEST_F(NaturalKeyRewrite, AFailureBetweenTheSavesOfASwapLeavesEveryRowAsBefore) {
  const std::string before = Stored();
  // The second save of the swap (the names put back) is refused.
  RunSqlScript(db_.Connection(), "CREATE EXCEPTION E_REFUSED 'refused row';\nSET TERM ^ ;\n"
                                 "CREATE TRIGGER T_REFUSE FOR NSI_FIELD_CHANGES BEFORE UPDATE AS BEGIN\n"
                                 "  IF (OLD.FIELD_NAME STARTING WITH '<!--DUMMYFIELD-->') THEN EXCEPTION E_REFUSED;\n"
                                 "END^\nSET TERM ; ^\n");
  Recode({{501, "B"}, {502, "A"}});
  EXPECT_ANY_THROW(Rewrite());
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from NSI_FIELD_CHANGES where FIELD_NAME containing 'DUMMYFIELD'")
                .AsInt64(),
            0);
}

TEST_F(NaturalKeyRewrite, UnchangedKeysAndHandbooksWithoutRowsLeaveEverythingAlone) {
  const std::string before = Stored();
  Recode({});
  TStaticSet& data = *handbook_->GetData();
  ASSERT_TRUE(data.Locate("NaturalKey", Variant("A")));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("Новое");
  data.Post();
  Rewrite();
  EXPECT_EQ(Stored(), before);
}

TEST_F(NaturalKeyRewrite, KeyRecalculationRunsTheRewriteByName) {
  // A record stored under a stale key: the recalculation computes "C" from its code.
  MakeCom<TQueryManager>(db_.Settings())
      ->Execute("insert into LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, NaturalKey) values (503, 2992, 'C', 'Гамма', 'OLD')",
                {});
  Row(15, 3, kAlias, Variant::Null(), Variant::Null(), "OLD");
  // The request layers were written after the manager started: it learns of them.
  manager_->GetLayerID(kHeaderLayer, true);
  ComPtr<ILayer> handbook = Layer(kAlias);
  handbook->Open(nullptr, false);
  std::string errors;
  RecalculateNaturalKeysInLayer(*handbook, true, nullptr, errors);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(QueryValue(db_.Connection(), "select NaturalKey from LayerData where ID = 503").AsString(), "C");
  EXPECT_EQ(QueryValue(db_.Connection(), "select NATURAL_KEY from NSI_CHANGES where ID = 15").AsString(), "C");
  EXPECT_EQ(QueryValue(db_.Connection(), "select NATURAL_KEY from NSI_FIELD_CHANGES where ID = 115").AsString(), "C");
}

}  // namespace
