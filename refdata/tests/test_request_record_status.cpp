// Recording edits of a handbook shown in a request, the owners' status 4, the status filter and
// the colour shift of dimmed cells.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "refdata/tests/uRequestHandbookSupport.h"
#include "refdata/uRequestRecordStatus.h"

using namespace mv;
using namespace mv::requests;

namespace {

// The text is built in a fixed order of terms, 1, 2, 3, 0, 5, 4, 6, whatever order the options
// come in. Deleted adds 1, modified adds 2, inserted adds 3 and unchanged adds both 0 and 5. The
// terms for 4 and 6 stand at the end even when nothing is asked for.
TEST(StatusFilter, TermsFollowTheOptionsInTheirFixedOrder) {
  struct Case {
    std::vector<const char*> shown;
    const char* text;
  };
  const Case cases[] = {
      {{}, "(4=UpdateStatus)or(6=UpdateStatus)"},
      {{"ПоказыватьУдаленные"}, "(1=UpdateStatus)or(4=UpdateStatus)or(6=UpdateStatus)"},
      {{"ПоказыватьИзмененные"}, "(2=UpdateStatus)or(4=UpdateStatus)or(6=UpdateStatus)"},
      {{"ПоказыватьНеИзмененные", "ПоказыватьДобавленные"},
       "(3=UpdateStatus)or(0=UpdateStatus)or(5=UpdateStatus)or(4=UpdateStatus)or(6=UpdateStatus)"},
      {{"ПоказыватьНеИзмененные", "ПоказыватьДобавленные", "ПоказыватьИзмененные", "ПоказыватьУдаленные"},
       "(1=UpdateStatus)or(2=UpdateStatus)or(3=UpdateStatus)or(0=UpdateStatus)or(5=UpdateStatus)or(4=UpdateStatus)or("
       "6=UpdateStatus)"},
  };
  for (const Case& c : cases) {
    auto options = MakeCom<TParamValues>();
    for (const char* name : c.shown) options->Set_AsBoolean(name, true);
    // An option present but false asks for nothing.
    if (c.shown.empty()) options->Set_AsBoolean("ПоказыватьУдаленные", false);
    // The whole text is compared, brackets included. The same text is expected as the dataset's
    // filter in the last test below.
    EXPECT_EQ(StatusFilterText(*options), c.text);
  }
}

// The shift of a channel is channel/255*percentage, so the percentage is the number of steps a
// full channel moves. A channel of 170 at 60 moves by 40, and a zero channel does not move.
TEST(ShiftColor, ChannelsMoveByTheirShareAndRoundHalfToEven) {
  struct Case {
    uint32_t color;
    bool lighten;
    double percentage;
    uint32_t expected;
  };
  // The two halves together fix the rounding: rounding half up would turn 254.5 into 255, and
  // cutting off the fraction would turn 253.5 into 253.
  const Case cases[] = {
      // 0xF4 - 244/255*60 = 186.59, 0xAA → 130, 0x88 → 104.
      {0x0088AAF4, false, 60, 0x006882BB},
      {0x00FFFFFF, true, 60, 0x00FFFFFF},   // clamped at 255
      {0x00000000, false, 60, 0x00000000},  // nothing to darken
      {0x000000FF, false, 0.5, 0x000000FE}, // 254.5 goes to the even 254
      {0x000000FF, false, 1.5, 0x000000FE}, // 253.5 goes to the even 254
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShiftColor(c.color, c.lighten, c.percentage), c.expected) << std::hex << c.color << " by " << c.percentage;
}

class RecordingEdits : public mv::testing::RequestHandbookDatabase {
 protected:
  void SetUp() override {
    RequestHandbookDatabase::SetUp();
    // The first two records share the code "K", so only their owner paths can tell them apart. The
    // third has an apostrophe and SQL text in its code.
    AddHandbookRecord(801, 2992, "K", "Первое");
    AddHandbookRecord(802, 2992, "K", "Второе");
    AddHandbookRecord(803, 2992, "x'); drop table LayerData; --", "Опасное");
    handbook_ = OpenRequestHandbook("Тест.БезКонтекста");
    // The same code under two owners.
    TStaticSet& data = *handbook_->GetData();
    // The sector is looked up once and then used on each record buffer, which sets the paths
    // without moving the current record or starting an edit.
    TSector caption = data.SectorByName(kCaptionNaturalKey);
    for (RecBuf record : data.RecordBuffers())
      caption.SetString(record, data.SectorByName("ID").AsInteger(record) == 802 ? "Владелец2" : "Владелец1");
    LoadChanges("Тест.БезКонтекста");
  }
  // Repeats the order of a user's edit: find the record, change one field, record the change,
  // post. RecordEdit must see the record while it is still being edited, since it also writes the
  // record's status.
  void Edit(int64_t id, const char* field, const Variant& value) {
    TStaticSet& data = *handbook_->GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    data.FieldByName(field).SetValue(value);
    // The field-change layer is handed over as a function that returns it, not as the layer
    // itself.
    RecordEdit(*handbook_, *changes_, [&] { return fieldChanges_; });
    data.Post();
  }
  // "НатуральныйКлючЗаголовка/НатуральныйКлюч:СтатусИД" of every change row.
  std::vector<std::string> ChangeRows() {
    // The rows are sorted before they are returned, so the tests do not depend on the order in
    // which changes were written. The walk leaves changes_ at its end.
    std::vector<std::string> rows;
    TStaticSet& data = *changes_->GetData();
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName(kHeaderNaturalKey).AsString() + "/" + data.FieldByName(kNaturalKey).AsString() +
                     ":" + data.FieldByName(kStatusID).AsString());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // "НатуральныйКлючЗаголовка/ИмяПоля:СтароеЗначение→Значение" of every field-change row.
  std::vector<std::string> FieldRows() {
    std::vector<std::string> rows;
    TStaticSet& data = *fieldChanges_->GetData();
    // A null old value is spelled "null", so that it cannot be taken for an empty string.
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName(kHeaderNaturalKey).AsString() + "/" + data.FieldByName(kFieldName).AsString() +
                     ":" + (data.FieldByName(kOldValue).IsNull() ? "null" : data.FieldByName(kOldValue).AsString()) +
                     "→" + data.FieldByName(kValue).AsString());
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  int64_t RecordStatus(int64_t id) {
    TStaticSet& data = *handbook_->GetData();
    // EXPECT_TRUE is needed here, because ASSERT_TRUE returns without a value and can be used only
    // in functions returning void.
    EXPECT_TRUE(data.Locate("ID", Variant(id)));
    return data.FieldByName(kUpdateStatus).AsInteger();
  }

  ComPtr<ILayer> handbook_;
};

TEST_F(RecordingEdits, EditingTwiceKeepsOneRowWithTheFirstOldValue) {
  Edit(801, "Наименование", Variant("Правка"));
  // The second edit starts from "Правка", but the row must keep "Первое", the value before the
  // first edit. Only the new value is replaced.
  Edit(801, "Наименование", Variant("Вторая правка"));
  EXPECT_THAT(ChangeRows(), ::testing::ElementsAre("Владелец1/K:2"));
  EXPECT_THAT(FieldRows(), ::testing::ElementsAre("Владелец1/Наименование:Первое→Вторая правка"));
  EXPECT_EQ(RecordStatus(801), kModified);
  TStaticSet& fields = *fieldChanges_->GetData();
  fields.First();
  EXPECT_EQ(fields.FieldByName(kStatusID).AsInteger(), kModified);

  // Edited back to its old value: the row follows, keeping its status and its first old value.
  Edit(801, "Наименование", Variant("Первое"));
  EXPECT_THAT(FieldRows(), ::testing::ElementsAre("Владелец1/Наименование:Первое→Первое"));
}

TEST_F(RecordingEdits, TheSameCodeUnderTwoOwnersKeepsTwoRows) {
  Edit(801, "Наименование", Variant("У первого"));
  Edit(802, "Наименование", Variant("У второго"));
  // The third edit must find the first owner's row again. A search by the code "K" alone could hit
  // the second owner's row and overwrite its value.
  Edit(801, "Наименование", Variant("У первого снова"));
  EXPECT_THAT(ChangeRows(), ::testing::ElementsAre("Владелец1/K:2", "Владелец2/K:2"));
  EXPECT_THAT(FieldRows(), ::testing::ElementsAre("Владелец1/Наименование:Первое→У первого снова",
                                                  "Владелец2/Наименование:Второе→У второго"));
}

TEST_F(RecordingEdits, KeyFieldsAndUnchangedValuesWriteNothing) {
  // A new code is not recorded, because it belongs to the record's key. The second edit sets the
  // name that record 802 already has, so there is no difference to write down.
  Edit(801, "Шифр", Variant("Другой"));
  Edit(802, "Наименование", Variant("Второе"));
  EXPECT_TRUE(ChangeRows().empty());
  EXPECT_TRUE(FieldRows().empty());
  EXPECT_EQ(RecordStatus(801), kUnchanged);
}

TEST_F(RecordingEdits, AnInsertedRecordGetsStatusThree) {
  TStaticSet& data = *handbook_->GetData();
  data.Append();
  data.FieldByName("Шифр").SetAsString("N");
  // No controller for new records runs in this test, so the record's key is set by hand. The owner
  // path stays unset, which is why the expected rows begin with a bare slash.
  SetSystemValue(data, kRecordNaturalKey, Variant("N"));
  data.FieldByName("Наименование").SetAsString("Новая");
  RecordEdit(*handbook_, *changes_, [&] { return fieldChanges_; });
  data.Post();
  EXPECT_THAT(ChangeRows(), ::testing::ElementsAre("/N:3"));
  // Only the name is looked for, so rows for other fields of the new record may be present too. A
  // new record has no earlier value, hence the null.
  EXPECT_THAT(FieldRows(), ::testing::Contains("/Наименование:null→Новая"));
  EXPECT_EQ(data.FieldByName(kUpdateStatus).AsInteger(), kInserted);
}

TEST_F(RecordingEdits, AHostileKeyIsRecordedAndSavedAsAValue) {
  Edit(803, "Наименование", Variant("Исправлено"));
  ASSERT_THAT(ChangeRows(), ::testing::ElementsAre("Владелец1/x'); drop table LayerData; --:2"));
  // Both layers are written to the database first, because the counts below query the tables and
  // not the datasets.
  changes_->CommitUpdates(false);
  fieldChanges_->CommitUpdates(false);
  // The doubled apostrophe is how SQL writes one inside a literal, so this looks for exactly the
  // key of record 803.
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where NATURAL_KEY = 'x''); drop table LayerData; --'"), 1);
  EXPECT_EQ(Count("select count(*) from NSI_FIELD_CHANGES where NEW_VALUE = 'Исправлено'"), 1);
  // All three handbook records are still there, so the SQL text inside the key was stored and not
  // run.
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 2992"), 3);
}

TEST_F(RecordingEdits, TheFilterShowsTheAskedStatuses) {
  Edit(801, "Наименование", Variant("Правка"));
  auto options = MakeCom<TParamValues>();
  options->Set_AsBoolean("ПоказыватьИзмененные", true);
  // The options travel in the layer's context and not in the controller's parameters, so the same
  // params serve for both calls below.
  handbook_->GetContextParams()->Set(kFilterOptionsVar, Variant(ComPtr<IUnknown>(static_cast<IParamValues*>(options.Get()))));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(handbook_));
  CreateController("НСИ.Заявки.ФильтрацияЗаписей")->Execute(params.Get());
  TStaticSet& data = *handbook_->GetData();
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.Filter(), "(2=UpdateStatus)or(4=UpdateStatus)or(6=UpdateStatus)");
  // RecordCount follows the filter: of the three records only 801 has status 2, and the other two
  // are unchanged.
  EXPECT_EQ(data.RecordCount(), 1);

  handbook_->GetContextParams()->Remove(kFilterOptionsVar);
  // With the options gone, the same controller takes the old filter off instead of leaving it in
  // place, and all three records show again.
  CreateController("НСИ.Заявки.ФильтрацияЗаписей")->Execute(params.Get());
  EXPECT_FALSE(data.Filtered());
  EXPECT_EQ(data.RecordCount(), 3);
}

}  // namespace
