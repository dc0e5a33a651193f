// The delete guard of hierarchical layers: children of a deleted record are deleted, cleared or
// asked about, by the record's key compared as a literal of its type.

#include <gmock/gmock.h>

#include "controllers/tests/uHierarchyFixture.h"
#include "controllers/uLayerCascadeDeleteRecords.h"
#include "platform/belmaro/uText.h"

using namespace mv;
using mv::testing::HierarchyFixture;

namespace {

class CascadeDelete : public HierarchyFixture {
 protected:
  // Keys "01" and "1" side by side; 3 and 5 are children of "01", 6 a grandchild, 4 a child of "1".
  void OpenTree(int32_t mode) {
    Open({"1:01", "2:1", "3:011:01", "4:12:1", "5:012:01", "6:0111:011", "7:02"});
    layer_->ConnectController("ДоУдаленияЗаписи", MakeCom<TLayerCascadeDeleteRecords>("Код", mode, "Родитель", "__poskey__"));
  }
  void DeleteID(int id) {
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    Data().Delete();
  }
};

}  // namespace

TEST_F(CascadeDelete, ModeOneDeletesTheSubtreeOfTheKeyOnlyWithItsUnsavedChildAndLeavesTheViewAsItWas) {
  OpenTree(TLayerCascadeDeleteRecords::kModeDelete);
  Data().Append();  // an unsaved child of "01"
  Data().FieldByName("Код").SetAsString("013");
  Data().FieldByName("Родитель").SetAsString("01");
  Data().Post();
  ASSERT_TRUE(Data().Locate("ID", Variant(7)));  // a modified row stays shown and kept
  Data().Edit();
  Data().FieldByName("Номер").SetAsInteger(1);
  Data().Post();
  Data().SetFilter("ID <> 2 or ID = 2");
  Data().SetFiltered(true);
  const uint32_t kinds = Data().UpdateRecordTypes();
  DeleteID(1);
  EXPECT_EQ(Rows("Код"), "2:1;4:12;7:02;") << "the children of \"01\", not of \"1\"";
  EXPECT_EQ(Data().Filter(), "ID <> 2 or ID = 2");
  EXPECT_TRUE(Data().Filtered());
  EXPECT_EQ(Data().UpdateRecordTypes(), kinds);
  layer_->CommitUpdates(false);
  layer_->Open(nullptr, false);
  EXPECT_EQ(Rows("Код"), "2:1;4:12;7:02;") << "nothing saved pointing at a deleted parent";
}

// An empty text clears a text reference (a numeric one would be null).
TEST_F(CascadeDelete, ModeTwoClearsTheChildrensReferenceAndReturnsToTheRecord) {
  OpenTree(TLayerCascadeDeleteRecords::kModeClear);
  ASSERT_TRUE(Data().Locate("ID", Variant(1)));
  Data().Delete();
  EXPECT_EQ(Rows("Родитель"), "2:-;3:;4:1;5:;6:011;7:-;");
}

TEST_F(CascadeDelete, ModeZeroAsksAndANoKeepsTheRecordAndItsChildren) {
  OpenTree(TLayerCascadeDeleteRecords::kModeAsk);
  dialogs_->Expect(dbNo, "", "Существуют записи ссылающиеся на удаляемую запись!\n\rУдалить ссылки на текущую запись?");
  EXPECT_EQ(FailureOf([&] { DeleteID(1); }), "Существуют записи ссылающиеся на удаляемую запись!");
  EXPECT_EQ(Rows("Родитель"), "1:-;2:-;3:01;4:1;5:01;6:011;7:-;");
  EXPECT_EQ(Data().FieldByName("ID").AsInteger(), 1);

  dialogs_->Expect(dbYes, "", "Удалить ссылки");
  DeleteID(1);
  EXPECT_EQ(Rows("Родитель"), "2:-;3:;4:1;5:;6:011;7:-;");
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  DeleteID(7);  // nobody refers to it: nothing is asked
}

TEST_F(CascadeDelete, RecordsReferringInACycleAreDeletedOnce) {
  Open({"1:A:B", "2:B:A", "3:C"});
  layer_->ConnectController("ДоУдаленияЗаписи", MakeCom<TLayerCascadeDeleteRecords>("Код", 1, "Родитель", ""));
  ASSERT_TRUE(Data().Locate("ID", Variant(1)));
  Data().Delete();
  EXPECT_EQ(Rows("Код"), "3:C;");
}
