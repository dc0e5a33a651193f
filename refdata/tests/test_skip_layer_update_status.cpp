// After a handbook level inside a request is saved: stored records deleted by the request stay
// visible, and the change rows' detail counters are recounted from the rows under them.

#include <gmock/gmock.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "refdata/tests/uRequestEditorSupport.h"
#include "refdata/uRequestModel.h"
#include "refdata/uSkipLayerUpdateStatus.h"

using namespace mv;
using namespace mv::requests;

namespace {

class SavedRequestLevel : public mv::testing::RequestEditorDatabase {
 protected:
  ComPtr<ILayer> Changes() { return header_->GetDetail(kChangesDetail, false, false); }
  // A change row: its alias, owner alias and owner key path, key, own status and a counter.
  void AddChangeRow(const char* alias, const char* ownerAlias, const char* ownerKey, const char* key, int status,
                    int counter) {
    TStaticSet& rows = *Changes()->GetData();
    rows.Append();
    rows.FieldByName(kAlias).SetAsString(alias);
    rows.FieldByName(kHeaderAlias).SetAsString(ownerAlias);
    rows.FieldByName(kHeaderNaturalKey).SetAsString(ownerKey);
    rows.FieldByName(kNaturalKey).SetAsString(key);
    rows.FieldByName(kStatusID).SetAsInteger(status);
    rows.FieldByName(kChangedDetailCount).SetAsInteger(counter);
    rows.Post();
  }
  // "key:counter" of every live change row, in key order.
  std::vector<std::string> CounterRows() {
    TStaticSet& rows = *Changes()->GetData();
    rows.SetIndexFieldNames(kNaturalKey);
    std::vector<std::string> texts;
    for (rows.First(); !rows.Eof(); rows.Next())
      if (rows.GetUpdateStatus() != UpdateStatus::Deleted)
        texts.push_back(rows.FieldByName(kNaturalKey).AsString() + ":" + rows.FieldByName(kChangedDetailCount).AsString());
    return texts;
  }
};

TEST_F(SavedRequestLevel, AStoredRecordDeletedStaysVisibleAsDeletedOneTheRequestInsertedGoes) {
  OpenEditor();
  TStaticSet& data = *editor_->GetData();
  data.Append();
  data.FieldByName("Шифр").SetAsString("C");
  data.FieldByName("Наименование").SetAsString("Гамма");
  data.Post();
  editor_->CommitUpdates(true);
  for (const char* key : {"B", "C"}) {
    ASSERT_TRUE(data.Locate("Шифр", Variant(key)));
    data.Delete();
  }
  editor_->CommitUpdates(true);

  ASSERT_TRUE(data.Locate("Шифр", Variant("B")));
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Unmodified);
  EXPECT_EQ(data.FieldByName(kUpdateStatus).AsInteger(), kDeleted);
  EXPECT_FALSE(data.Locate("Шифр", Variant("C")));
  EXPECT_FALSE(editor_->GetUpdatesPending());
  EXPECT_EQ(data.RecordCount(), 2);
}

// The counters follow the rows under each row; a row with neither its own change nor changed
// details left goes, one with its own change stays at 0.
TEST_F(SavedRequestLevel, CountersAreRecountedAndRowsLeftWithoutChangeDropped) {
  OpenEditor();
  AddChangeRow("Тест.Раздел", "", "", "S", kUnchanged, 5);
  AddChangeRow("Тест.ДокументРаздела", "Тест.Раздел", "S", "D", kUnchanged, 0);
  AddChangeRow("Тест.БезКонтекста", "Тест.ДокументРаздела", "S;D", "P1", kInserted, 0);
  AddChangeRow("Тест.БезКонтекста", "Тест.ДокументРаздела", "S;D", "P2", kModified, 0);
  AddChangeRow("Тест.ДокументРаздела", "Тест.Раздел", "S", "E", kUnchanged, 3);
  AddChangeRow("Тест.Раздел", "", "", "T", kUnchanged, 1);
  AddChangeRow("Тест.Раздел", "", "", "U", kModified, 2);
  editor_->GetContextParams()->Set(kChangeHistoryVar, Variant(Changes()));
  TStaticSet& rows = *Changes()->GetData();
  rows.SetIndexFieldNames(kStatusID);
  RecountChangedDetails(*editor_);

  EXPECT_EQ(rows.IndexFieldNames(), kStatusID) << "the rows' order comes back";
  EXPECT_THAT(CounterRows(), ::testing::ElementsAre("D:2", "P1:0", "P2:0", "S:1", "U:0"));
}

TEST_F(SavedRequestLevel, RowsLeadingBackToThemselvesStopWithAnError) {
  OpenEditor();
  AddChangeRow("", "", "", "", kModified, 0);
  editor_->GetContextParams()->Set(kChangeHistoryVar, Variant(Changes()));
  try {
    RecountChangedDetails(*editor_);
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Строки изменений заявки вложены глубже 64 уровней"));
  }
}

}  // namespace
