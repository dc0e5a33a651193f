// The controllers of handbook levels inside a request: owner keys of new records, the owners'
// status 4 and changed-detail counters, system fields, the two calculation steps and the rights
// restriction passed to a detail.

#include <gmock/gmock.h>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefItf.h"
#include "refdata/tests/uRequestHandbookSupport.h"
#include "refdata/uRequestRecordControllers.h"
#include "refdata/uRequestRecordStatus.h"
#include "refdata/uRequestRecordStyle.h"
#include "refdata/uRequestUtilityControllers.h"

using namespace mv;
using namespace mv::requests;

namespace {

// A section (600) with one document (700) whose two rows (801, 802) are a detail of it.
class RequestLevels : public mv::testing::RequestHandbookDatabase {
 protected:
  // The SQL updates run before the handbook is opened, so the layers read the finished rows. Each
  // owner is then put on its single record before its detail is fetched, section first and
  // document second. The tests rely on that position, because they read the owners through their
  // current record.
  void SetUp() override {
    RequestHandbookDatabase::SetUp();
    AddHandbookRecord(600, 2994, "S", "Раздел");
    AddHandbookRecord(700, 2995, "D", "Документ");
    // INTFIELD00 of the document holds the ID of its section. Without it the check for one
    // document in the section's detail below would fail.
    Execute("update LayerData set INTFIELD00 = 600 where ID = 700");
    AddHandbookRecord(801, 2992, "700", "Первая");
    AddHandbookRecord(802, 2992, "700", "Вторая");
    // Both rows were added with the same third argument, 700, so they get natural keys of their
    // own here. The system fields test tells them apart by R1 and R2.
    Execute("update LayerData set NaturalKey = 'R1' where ID = 801");
    Execute("update LayerData set NaturalKey = 'R2' where ID = 802");
    section_ = OpenRequestHandbook("Тест.Раздел");
    section_->GetData()->First();
    ASSERT_EQ(section_->GetData()->RecordCount(), 1);
    documents_ = section_->GetDetail("Документы", false, false);
    ASSERT_EQ(documents_->GetData()->RecordCount(), 1);
    documents_->GetData()->First();
    GiveRequestFields(*documents_);
    rows_ = documents_->GetDetail("Позиции", false, false);
    GiveRequestFields(*rows_);
    ASSERT_EQ(rows_->GetData()->RecordCount(), 2);
  }
  // Writes the status straight into the record buffer, with no Edit or Post, and leaves the layer
  // standing on that record. A failed ASSERT_TRUE leaves only this helper; the calling test goes
  // on.
  static void SetStatus(ILayer& layer, int64_t id, int32_t status) {
    TStaticSet& data = *layer.GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.SectorByName(kUpdateStatus).SetInteger(data.CurrentRecord(), status);
  }
  // Reads whatever record the layer stands on. The owners have one record each and stay on it, but
  // rows_ moves with every SetStatus.
  static int64_t Current(ILayer& layer, const char* field) { return layer.GetData()->FieldByName(field).AsInteger(); }
  // Hands the layer over under the parameter name the controllers look it up by, as an ILayer
  // pointer inside a Variant.
  void RunOn(IController& controller, ILayer& layer) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    controller.Execute(params.Get());
  }

  ComPtr<ILayer> section_, documents_, rows_;
};

TEST_F(RequestLevels, StatusFourClimbsToEveryOwnerAndLeavesWithTheLastChange) {
  SetStatus(*rows_, 801, kModified);
  // One call on the innermost level has to reach both owners, the document and the section above
  // it.
  PropagateDetailChangeStatus(*rows_);
  EXPECT_EQ(Current(*documents_, kUpdateStatus), kDetailChanged);
  EXPECT_EQ(Current(*section_, kUpdateStatus), kDetailChanged);

  SetStatus(*rows_, 801, kUnchanged);
  PropagateDetailChangeStatus(*rows_);
  EXPECT_EQ(Current(*documents_, kUpdateStatus), kUnchanged);
  EXPECT_EQ(Current(*section_, kUpdateStatus), kUnchanged);

  // An owner changed itself keeps its own status.
  documents_->GetData()->SectorByName(kUpdateStatus).SetInteger(documents_->GetData()->CurrentRecord(), kModified);
  // Row 801 is unchanged again, so 802 is the only change that could climb. The document is
  // modified itself and must not be lowered to status 4.
  SetStatus(*rows_, 802, kInserted);
  PropagateDetailChangeStatus(*rows_);
  EXPECT_EQ(Current(*documents_, kUpdateStatus), kModified);
}

// The document counts its changed rows one by one, while the section counts the document only when
// the number jumps between 0 and 2. Traced through the steps, the document shows 2, 0, 1, 2 and
// the section 1, 0, 0, 0.
TEST_F(RequestLevels, CountersCrossTheThresholdsOnlyFromAndToNothing) {
  auto counter = MakeCom<TCalcModifedRecordForCaption>();
  // Each step starts from saved owners: only an owner unchanged in its dataset passes a change on.
  auto step = [&](int32_t first, int32_t second) {
    SetStatus(*rows_, 801, first);
    SetStatus(*rows_, 802, second);
    RunOn(*counter, *rows_);
    // The counters are read before the owners are committed. They survive the commit, which the
    // last two steps need: each starts from the number the step before it left in the document.
    const std::pair<int64_t, int64_t> counters{Current(*documents_, kChangedDetailCount),
                                               Current(*section_, kChangedDetailCount)};
    documents_->GetData()->CommitUpdates();
    section_->GetData()->CommitUpdates();
    return counters;
  };
  EXPECT_EQ(step(kModified, kDeleted), std::make_pair(int64_t{2}, int64_t{1})) << "0 to 2 adds one";
  EXPECT_EQ(step(kUnchanged, kUnchanged), std::make_pair(int64_t{0}, int64_t{0})) << "2 to 0 takes it off";
  EXPECT_EQ(step(kModified, kUnchanged), std::make_pair(int64_t{1}, int64_t{0})) << "0 to 1 stays below";
  EXPECT_EQ(step(kModified, kModified), std::make_pair(int64_t{2}, int64_t{0})) << "1 to 2 starts from something";

  // While changes are loaded the counters wait.
  rows_->GetContextParams()->Set(kLockHeaderUpdateVar, Variant("1"));
  // Both rows are unchanged now, so a recount would give the document 0. The expected pair is that
  // of the step before, which shows that the controller left both counters alone.
  EXPECT_EQ(step(kUnchanged, kUnchanged), std::make_pair(int64_t{2}, int64_t{0}));
}

TEST_F(RequestLevels, ANewRecordTakesItsOwnersKeyPath) {
  TStaticSet& documents = *documents_->GetData();
  // The new row's path is the owner's own path, a semicolon and the owner's code: "S" and "D" give
  // "S;D".
  documents.SectorByName(kCaptionNaturalKey).SetString(documents.CurrentRecord(), "S");
  auto onNew = MakeCom<TNCIOnNewRecordController>();
  TStaticSet& rows = *rows_->GetData();
  rows.Append();
  // The controller works on the appended record before it is posted. Cancel then drops that
  // record, so the next Append starts from an empty one.
  RunOn(*onNew, *rows_);
  EXPECT_EQ(rows.FieldByName(kCaptionNaturalKey).AsString(), "S;D");
  rows.Cancel();

  // An owner without a path of its own passes on just its code, "D", with no semicolon in front.
  documents.SectorByName(kCaptionNaturalKey).SetVariant(documents.CurrentRecord(), Variant::Null());
  rows_->GetContextParams()->Set(kLockHeaderUpdateVar, Variant("1"));
  rows.Append();
  RunOn(*onNew, *rows_);
  EXPECT_TRUE(rows.FieldByName(kCaptionNaturalKey).IsNull()) << "nothing while changes are loaded";
  rows_->GetContextParams()->Remove(kLockHeaderUpdateVar);
  // The same pending record is used again. Only the lock has gone, so the lock alone kept the path
  // empty.
  RunOn(*onNew, *rows_);
  EXPECT_EQ(rows.FieldByName(kCaptionNaturalKey).AsString(), "D");
  rows.Cancel();
}

TEST_F(RequestLevels, SystemFieldsTakeTheOwnerPathAndTheCountersOfTheirChangeRows) {
  // The change row is matched by the pair of owner path "D" and record key "R2". Its stored count
  // of 5 is set before LoadChanges, which has to read it from the table.
  AddChange(1, Variant::Null(), 1, "Тест.БезКонтекста", Variant("D"), "R2", Variant::Null());
  Execute("update NSI_CHANGES set DETAIL_CHANGES = 5 where ID = 1");
  LoadChanges("Тест.БезКонтекста");
  // The history is set on the document while the controller runs on its rows, so it has to be
  // found from the detail's side.
  documents_->GetContextParams()->Set(kChangeHistoryVar, Variant(changes_));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(rows_));
  CreateController("НСИ.Заявки.ЗаполнитьСистемныеПоля")->Execute(params.Get());
  TStaticSet& rows = *rows_->GetData();
  std::vector<std::string> shown;
  for (rows.First(); !rows.Eof(); rows.Next())
    shown.push_back(rows.FieldByName(kRecordNaturalKey).AsString() + ":" + rows.FieldByName(kCaptionNaturalKey).AsString() +
                    ":" + rows.FieldByName(kChangedDetailCount).AsString());
  // Both rows take the path from their owner, but only R2 has a change row. R1 therefore shows 0,
  // not an empty counter. The order of the rows is left open.
  EXPECT_THAT(shown, ::testing::UnorderedElementsAre("R1:D:0", "R2:D:5"));
}

TEST(RequestPipeline, TwoStepsUnlessStoredRecordsAreLoading) {
  auto steps = MakeCom<TArrayList>();
  auto params = MakeCom<TParamValues>();
  // The controller adds its steps to the list it is given, so steps can be examined after the call
  // without reading anything back from the parameters.
  params->Set_AsItf("Описание", steps);
  auto controller = MakeCom<TAddCalcToPipeLineController>();
  controller->Execute(params.Get());
  ASSERT_EQ(steps->Size(), 2);
  const std::pair<const char*, int32_t> expected[] = {{"НСИ.Заявки.ЗагрузитьИзмененияСправочника", 105},
                                                      {"НСИ.Заявки.ЗаполнитьСистемныеПоля", 0}};
  for (int32_t i = 0; i < 2; ++i) {
    ComPtr<IPipelineStepDef> step = steps->Get(i).As<IPipelineStepDef>();
    EXPECT_EQ(step->Get_ControllerName(), expected[i].first);
    EXPECT_EQ(step->Get_Priority(), expected[i].second);
    EXPECT_EQ(step->Get_ParamMappings()->Size(), 1);
  }
  // The flag lives outside the controller and is put back right after the call, or it would reach
  // later tests. The list is the one already filled, so a second pair of steps would make its size
  // 4.
  SetStoredRecordsLoading(true);
  controller->Execute(params.Get());
  SetStoredRecordsLoading(false);
  EXPECT_EQ(steps->Size(), 2);
}

TEST_F(RequestLevels, RightsPassingServesTwoNamesWithTwoInstances) {
  ComPtr<IController> request = CreateController("НСИ.Заявки.ПередатьОграничениеПоПравам");
  ComPtr<IController> platform = CreateController("Платформа.ПередатьОграничениеПоПравам");
  ASSERT_TRUE(request && platform);
  EXPECT_NE(request.Get(), platform.Get());
  // Asking twice for one name gives the same object, so anything the controller kept in a field
  // would carry over from call to call.
  EXPECT_EQ(request.Get(), CreateController("НСИ.Заявки.ПередатьОграничениеПоПравам").Get());
}

TEST(RequestStyle, OldValueHintsWrapAtWordsAndFollowAHintThatIsNoDefault) {
  EXPECT_EQ(OldValueHint("Прежнее имя"), "Старое значение: \r\nПрежнее имя");
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += (i ? " " : "") + std::string("слово");  // 179 letters
  const std::string prefix = "Старое значение: \r\n";
  const std::string hint = OldValueHint(longText);
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  ASSERT_EQ(hint.rfind(prefix, 0), 0u);
  std::vector<std::string> lines;
  // The last line has no break after it, so next becomes the end of the text and the following
  // step, two past it, ends the loop.
  for (size_t at = prefix.size(), next; at <= hint.size(); at = next + 2) {
    next = hint.find("\r\n", at);
    if (next == std::string::npos) next = hint.size();
    lines.push_back(hint.substr(at, next - at));
  }
  ASSERT_EQ(lines.size(), 2u);
  // Length is counted in letters, not bytes: in UTF-8 these 16 words take 16*10+15 = 175 bytes.
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ' '), 15)
      << "16 words take 95 letters, a 17th would make 101";
  // The break replaces exactly one space, so joining the lines with a space must give the text
  // back with no word cut or lost.
  EXPECT_EQ(lines[0] + " " + lines[1], longText);
  // The flag tells whether the field's hint is a default one. A default hint gives way to the old
  // value, another stays in front of it after a blank line, and an empty one adds no blank line.
  EXPECT_EQ(CombineHint("Подсказка поля", false, "Старое значение: \r\nX"),
            "Подсказка поля\r\n\r\nСтарое значение: \r\nX");
  EXPECT_EQ(CombineHint("Подсказка поля", true, "Старое значение: \r\nX"), "Старое значение: \r\nX");
  EXPECT_EQ(CombineHint("", false, "Старое значение: \r\nX"), "Старое значение: \r\nX");
}

TEST_F(RequestLevels, RowsCellsAndHintsFollowTheRecordedChanges) {
  TStaticSet& rows = *rows_->GetData();
  SetInEveryRecord(rows, kCaptionNaturalKey, Variant("D"));
  LoadChanges("Тест.БезКонтекста");
  rows_->GetContextParams()->Set(kChangeHistoryVar, Variant(changes_));
  // The state is set on the document only. The check after the style is created reads it from the
  // rows, so it must have reached the detail by then.
  documents_->GetContextParams()->Set(kHeaderStateVar, Variant(1));
  ASSERT_TRUE(rows.Locate("ID", Variant(801)));
  rows.Edit();
  rows.FieldByName("Наименование").SetAsString("Правка");
  // The edit is recorded after the new value is set and before Post. After the commit below, the
  // dataset has no pending edit left, so colour and hint must come from the recorded change.
  RecordEdit(*rows_, *changes_, [&] { return fieldChanges_; });
  rows.Post();
  rows.CommitUpdates();

  // Shown for editing, as a request opens its handbook.
  rows_->GetCustomizer()->SetEditMode(1);
  TRequestRecordStyle style(*rows_, [&] { return fieldChanges_; });
  EXPECT_EQ(rows_->GetContextParams()->Get(kHeaderStateVar).AsInt32(), 1);
  constexpr uint32_t kWhite = 0x00FFFFFF;
  ASSERT_TRUE(rows.Locate("ID", Variant(801)));
  EXPECT_EQ(RowColor(rows), std::optional<uint32_t>(kModifiedColor));
  EXPECT_EQ(style.CellColor(rows, "Наименование", kWhite, true, true), kChangedCellColor);
  EXPECT_EQ(style.OldValueHintOf(rows, "Наименование"), "Старое значение: \r\nПервая");
  // Only the name was edited, so the code has no old value to show although its record is changed.
  EXPECT_EQ(style.OldValueHintOf(rows, "Шифр"), "");
  EXPECT_EQ(style.CellColor(rows, "ID", kWhite, true, false), ShiftColor(kWhite, false, kDimmedShift))
      << "a cell the user may not touch on a changed record is darkened";

  ASSERT_TRUE(rows.Locate("ID", Variant(802)));
  EXPECT_EQ(RowColor(rows), std::nullopt);
  EXPECT_EQ(style.CellColor(rows, "ID", kWhite, false, false), kButtonFaceColor);

  // Back to the old value: the cell takes the colour it was given.
  ASSERT_TRUE(rows.Locate("ID", Variant(801)));
  // RecordEdit is not called this time, so the recorded change still says "Первая" became
  // "Правка". The cell loses its colour because its present value equals the recorded old one.
  rows.Edit();
  rows.FieldByName("Наименование").SetAsString("Первая");
  rows.Post();
  rows.CommitUpdates();
  EXPECT_EQ(style.CellColor(rows, "Наименование", kWhite, true, true), kWhite);
}

}  // namespace
