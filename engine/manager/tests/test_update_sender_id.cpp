// The sender-ID reset before a save: changed rows marked as sent lose the mark, the others keep
// it; the data's filter and cursor come back as they were.

#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uUpdateSenderIDController.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {

// The rows cover the cases with few data: "a" and "b" start with the mark 7, and "c" has none. The
// test changes "a" and "c" and leaves "b" alone.
constexpr const char* kFixture = R"(
create table SENT_LINES (ID integer not null primary key, CODE varchar(10), AMOUNT integer, SENDER integer);
insert into SENT_LINES values (1, 'a', 10, 7);
insert into SENT_LINES values (2, 'b', 20, 7);
insert into SENT_LINES values (3, 'c', 30, null);
insert into Layers (ID, Name, TableName, Alias) values (5600, 'Отправленные', 'SENT_LINES', 'Тест.Отправленные');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (5601, 5600, 'ID', 'ID', 1, 0, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (5602, 5600, 'Код', 'CODE', 3, 1, 1, 10);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (5603, 5600, 'Сумма', 'AMOUNT', 1, 2, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (5604, 5600, 'SenderID_forCheck', 'SENDER', 1, 2, 3, 0);
)";

class SenderID : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }

  // The added script inserts into Layers and LayerFields, so it has to run after the script that
  // comes before it.
  TestDatabase db_{mv::testing::ReadEntitiesFixture() + kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

// Moves the cursor to the row with this code and reads its mark. Because of the move it may be
// called only after the cursor position has been checked.
Variant MarkOf(TStaticSet& data, const char* code) {
  EXPECT_TRUE(data.Locate("Код", Variant(code)));
  return data.FieldByName(kSenderIDCheckField).Value();
}

}  // namespace

TEST_F(SenderID, ChangedRowsMarkedAsSentLoseTheMark) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Тест.Отправленные"));
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  // The changes are posted to the layer's data but not saved, so both rows count as changed when
  // the controller runs.
  for (const char* code : {"a", "c"}) {
    ASSERT_TRUE(data.Locate("Код", Variant(code)));
    data.Edit();
    data.FieldByName("Сумма").SetValue(Variant(int32_t{99}));
    data.Post();
  }
  // All three rows pass this filter with the amounts 99, 20 and 99. It is set so that the
  // controller has a filter and a cursor position to put back.
  data.SetFilter("Сумма>15");
  data.SetFiltered(true);
  data.First();
  const Variant current = data.FieldByName("Код").Value();

  auto params = MakeCom<TParamValues>();
  // Without the layer under "Слой" the controller refuses to run. The same parameters are then
  // completed and used for the real call.
  EXPECT_THROW(MakeCom<TUpdateSenderIDController>()->Execute(params.Get()), EIllegalArgumentException);
  params->Set_Value("Слой", ComPtr<IUnknown>(layer));
  MakeCom<TUpdateSenderIDController>()->Execute(params.Get());

  EXPECT_EQ(data.Filter(), "Сумма>15");
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.FieldByName("Код").Value(), current) << "the cursor is back";
  // The filter is switched off only after its state has been checked, so that the lookups below do
  // not depend on it.
  data.SetFiltered(false);
  EXPECT_TRUE(MarkOf(data, "a").IsNull()) << "changed and marked";
  EXPECT_EQ(MarkOf(data, "b"), Variant(int32_t{7})) << "not changed";
  EXPECT_TRUE(MarkOf(data, "c").IsNull()) << "changed, never marked";

  // The controller was run by hand above; this checks that the manager also connects a listener to
  // the event before a save. Other listeners may be there too, hence "at least one".
  ComPtr<IControllerDelegate> beforeSave = layer->Get_ConnectionPoints()->FindDelegate("ДоСохраненияИзменений");
  ASSERT_TRUE(beforeSave) << "connected to every layer in the budget system type";
  EXPECT_GE(beforeSave->ListenerCount(), 1);
}
