// The commit-progress protocol without a window: the reporter's records and levels, the cancel
// flag, the channel's end, and what the window's model makes of the records.

#include <gmock/gmock.h>

#include <thread>

#include "engine/layer/uCommitProgressModel.h"
#include "engine/layer/uLayerCommitProgress.h"

using namespace mv;
namespace cp = mv::commit_progress;
using ::testing::ElementsAre;

namespace {

// Keeps every channel a root save opens on the bound thread.
class TKeepingHost : public ICommitProgressHost {
 public:
  // Sharing ownership keeps a channel readable after its save has ended or its reporter is gone.
  void Attach(std::shared_ptr<TCommitProgressChannel> channel) override { channels.push_back(std::move(channel)); }
  std::vector<std::shared_ptr<TCommitProgressChannel>> channels;
};

// Take empties the channel, so these records cannot be read a second time.
std::vector<uint32_t> Messages(TCommitProgressChannel& channel) {
  std::vector<uint32_t> numbers;
  for (const auto& record : channel.Take()) numbers.push_back(record.Message);
  return numbers;
}

TCommitProgressModel Applied(const std::vector<TLayerCommitProgressCommMsg>& records) {
  TCommitProgressModel model("Расходы");
  for (const auto& record : records) model.Apply(record);
  return model;
}

// Visibility of the three rows from the root down, in a form that can be compared at once.
std::vector<bool> VisibleRows(const TCommitProgressModel& model) {
  return {model.Row(0).visible, model.Row(1).visible, model.Row(2).visible};
}

TLayerCommitProgressCommMsg Msg(uint32_t message, int32_t arg1 = 0, int32_t arg2 = 0, int32_t value = 0, uint8_t kind = 0,
                                const char* text = "") {
  return {message, arg1, arg2, value, kind, text};
}

// The index counts from 0, as the reporter sends it; the model adds 1 for the text but not for the
// position.
TLayerCommitProgressCommMsg Record(int32_t index, int32_t count, int32_t id, uint8_t kind) {
  return Msg(cp::kRecord, index, count, id, kind);
}

TLayerCommitProgressCommMsg Enter(const char* caption) { return Msg(cp::kEnterLevel, 0, 0, 0, 0, caption); }

}  // namespace

// No host is bound on this thread, so there is no channel to post to. The reporter still tracks
// its state, and callers need not check whether a window exists.
TEST(CommitProgressReporter, AHeadlessSaveReportsToNothing) {
  auto progress = MakeCom<TLayerCommitProgress>();
  progress->BeginSave("Расходы");
  EXPECT_TRUE(progress->Active());
  progress->ReportRecord(0, 1, CommitRowKind::Modified, Variant(1));
  progress->FinishSave();
  EXPECT_FALSE(progress->Active());
}

TEST(CommitProgressReporter, NestedLayersEnterAndLeaveLevelsAndOnlyTheRootEndsTheChannel) {
  TKeepingHost host;
  // The binding has to be in place before BeginSave, which is when the root save hands its channel
  // to the host.
  TCommitProgressHostScope bound(host);
  auto progress = MakeCom<TLayerCommitProgress>();
  progress->BeginSave("Документы");
  ASSERT_EQ(host.channels.size(), 1u);
  // Refers to the channel object and not to the vector's element, so it stays valid when a later
  // save adds another channel.
  TCommitProgressChannel& channel = *host.channels[0];
  EXPECT_EQ(channel.Caption(), "Документы");

  progress->ReportRecord(0, 2, CommitRowKind::Inserted, Variant());
  progress->ReportDetail("Строки", Variant(57), 1, 0);
  // A second BeginSave on an active reporter opens no channel; it goes one level down in the same
  // one.
  progress->BeginSave("Строки");
  progress->ReportError("вложенная ошибка", false);  // a nested layer's own failure is not shown
  progress->ReportError("собранная ошибка", true);
  progress->FinishSave();
  EXPECT_TRUE(progress->Active()) << "a nested layer's end leaves the root saving";
  EXPECT_FALSE(channel.Ended());
  progress->ReportAttachedLayer("Лимиты", 0, 1);
  progress->ReportError("корневая ошибка", false);
  progress->FinishSave();
  EXPECT_FALSE(progress->Active());
  EXPECT_TRUE(channel.Ended());

  const auto records = channel.Take();
  std::vector<uint32_t> numbers;
  for (const auto& record : records) numbers.push_back(record.Message);
  // Calls and records do not pair up one to one. The root BeginSave and the nested error reported
  // with false post nothing, while each FinishSave posts two records: finished and leave for the
  // nested layer, finished and ended for the root.
  EXPECT_THAT(numbers, ElementsAre(cp::kRecord, cp::kDetail, cp::kEnterLevel, cp::kError, cp::kSaveFinished,
                                   cp::kLeaveLevel, cp::kAttachedLayer, cp::kError, cp::kSaveFinished, cp::kSaveEnded));
  EXPECT_EQ(records[0].Value, 0) << "a null ID is reported as 0";
  EXPECT_EQ(records[0].Kind, 2);
  EXPECT_EQ(records[1].Value, 57);
  EXPECT_EQ(records[1].Text, "Строки");
  // Record 3 is the nested error reported with true, which travels in Arg1; the one reported with
  // false left no record before it.
  EXPECT_EQ(records[3].Arg1, 1);

  progress->EndSave();
  progress->ReportRecord(0, 1, CommitRowKind::Modified, Variant(1));
  EXPECT_TRUE(channel.Take().empty()) << "an inactive reporter posts nothing";

  progress->BeginSave("Документы");
  EXPECT_EQ(host.channels.size(), 2u) << "every root save opens a channel of its own";
}

TEST(CommitProgressReporter, AStoppedSaveRaisesAtTheNextReportAndEndsTheRootSave) {
  TKeepingHost host;
  TCommitProgressHostScope bound(host);
  auto progress = MakeCom<TLayerCommitProgress>();
  progress->BeginSave("Расходы");
  // A nested level is opened so that the cancellation has more than one level to close.
  progress->BeginSave("Строки");
  TCommitProgressChannel& channel = *host.channels.at(0);
  // Cancel by itself interrupts nothing. The saving side learns of it at its next report, which
  // throws in place of carrying on.
  channel.Cancel();
  try {
    progress->ReportRecord(0, 5, CommitRowKind::Modified, Variant(3));
    FAIL() << "the report after Stop raises";
  } catch (const ELayerCommitCancelled& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Сохранение данных отменено"));
  }
  EXPECT_FALSE(progress->Active()) << "the cancellation ends the root save, nested levels and all";
  EXPECT_TRUE(channel.Ended());
  EXPECT_EQ(Messages(channel).back(), cp::kSaveEnded);
  // Cleanup after the exception may still call the reporter; these calls must stay quiet and not
  // raise a second time.
  EXPECT_NO_THROW(progress->EndSave());
  EXPECT_NO_THROW(progress->ReportError("после отмены", false));
}

TEST(CommitProgressReporter, DestroyingAnActiveReporterEndsItsSave) {
  TKeepingHost host;
  TCommitProgressHostScope bound(host);
  auto progress = MakeCom<TLayerCommitProgress>();
  progress->BeginSave("Расходы");
  // A copy of the shared pointer outlives the reporter; the Reset below releases the only
  // reference to the reporter and runs its destructor.
  std::shared_ptr<TCommitProgressChannel> channel = host.channels.at(0);
  progress.Reset();
  EXPECT_TRUE(channel->Ended());
}

TEST(CommitProgressChannel, ReportsQueuedDuringTheWaitAllArriveAndTheEndIsSeen) {
  constexpr int kReports = 100'000;
  TKeepingHost host;
  std::thread saving([&] {
    // The host is bound per thread, so the scope has to be created on the thread that saves.
    TCommitProgressHostScope bound(host);
    auto progress = MakeCom<TLayerCommitProgress>();
    progress->BeginSave("Расходы");
    for (int i = 0; i < kReports; ++i) progress->ReportRecord(i, kReports, CommitRowKind::Modified, Variant(i));
    progress->FinishSave();
  });
  // The join comes before any look at host.channels, which the saving thread fills without a lock.
  saving.join();
  ASSERT_EQ(host.channels.size(), 1u);
  TCommitProgressChannel& channel = *host.channels[0];
  EXPECT_TRUE(channel.WaitForEnd(std::chrono::milliseconds(0)));
  const auto records = channel.Take();
  // The two extra records are the finished and ended messages of the root save.
  ASSERT_EQ(records.size(), static_cast<size_t>(kReports) + 2);
  EXPECT_EQ(records[kReports - 1].Value, kReports - 1);
  EXPECT_EQ(records.back().Message, cp::kSaveEnded);
  EXPECT_TRUE(channel.Take().empty());
}

TEST(CommitProgressChannel, TheWaitEndsEarlyOnlyWithTheSave) {
  TCommitProgressChannel channel("Расходы");
  EXPECT_FALSE(channel.WaitForEnd(std::chrono::milliseconds(10)));
  std::thread ending([&] { channel.End(); });
  // The 30 seconds are only an upper limit. The wait returns true whether End runs before it
  // starts or during it.
  EXPECT_TRUE(channel.WaitForEnd(std::chrono::seconds(30)));
  ending.join();
}

TEST(CommitProgressModel, ReportsShowTheirTextsOnTheRowOfTheirLevel) {
  struct Case {
    const char* name;
    std::vector<TLayerCommitProgressCommMsg> records;
    int row;
    std::string text;
    int32_t position, maximum;
    std::vector<bool> visible;
  };
  // Position is the index as sent while the text counts from 1: Record(2, 4, 8, 1) gives position
  // 2 of 4 and "3 из 4". Entering a level shows nothing by itself; a row appears with the first
  // step reported on it. Levels below the third share the last row, and a step on a higher row
  // hides those under it.
  const Case cases[] = {
      {"record", {Record(0, 10, 57, 1)}, 0, "Сохранение записи 1 из 10 [57]", 0, 10, {true, false, false}},
      {"null ID", {Record(4, 5, 0, 2)}, 0, "Сохранение записи 5 из 5 [0]", 4, 5, {true, false, false}},
      {"detail on its master's row",
       {Msg(cp::kDetail, 1, 3, 9, 0, "Строки")},
       0, "Сохранение детализации (2 из 3) Строки [9]", 1, 3, {true, false, false}},
      {"attached layer",
       {Msg(cp::kAttachedLayer, 0, 2, 0, 0, "Лимиты")},
       0, "Сохранение прикреплённого слоя (1 из 2) Лимиты", 0, 2, {true, false, false}},
      {"nested layer on row 2", {Record(0, 1, 1, 1), Enter("Строки"), Record(2, 4, 8, 1)}, 1,
       "Сохранение записи 3 из 4 [8]", 2, 4, {true, true, false}},
      {"nested layer finished", {Enter("Строки"), Msg(cp::kSaveFinished)}, 1, "Сохранение завершено", 100, 100,
       {false, true, false}},
      {"third level", {Enter("Строки"), Enter("Суммы"), Record(0, 2, 3, 1)}, 2, "Сохранение записи 1 из 2 [3]", 0, 2,
       {false, false, true}},
      {"fourth level shares row 3", {Enter("a"), Enter("b"), Enter("c"), Record(1, 2, 4, 1)}, 2,
       "Сохранение записи 2 из 2 [4]", 1, 2, {false, false, true}},
      {"back on the root row hides the rows below",
       {Enter("Строки"), Record(0, 1, 1, 1), Msg(cp::kLeaveLevel), Msg(cp::kSaveFinished)}, 0,
       "Сохранение завершено", 100, 100, {true, false, false}},
      {"leaving the root level changes nothing", {Msg(cp::kLeaveLevel), Record(0, 1, 1, 1)}, 0,
       "Сохранение записи 1 из 1 [1]", 0, 1, {true, false, false}},
  };
  for (const Case& c : cases) {
    const TCommitProgressModel model = Applied(c.records);
    EXPECT_EQ(model.Row(c.row).text, c.text) << c.name;
    EXPECT_EQ(model.Row(c.row).position, c.position) << c.name;
    EXPECT_EQ(model.Row(c.row).maximum, c.maximum) << c.name;
    EXPECT_EQ(VisibleRows(model), c.visible) << c.name;
    EXPECT_TRUE(model.WantsShow()) << c.name;
  }
  EXPECT_FALSE(Applied({Enter("Строки")}).WantsShow()) << "only a shown step asks for the window";
}

TEST(CommitProgressModel, CountersFillTheStatusPanels) {
  TCommitProgressModel model("Расходы");
  EXPECT_EQ(model.Caption(), "Сохранение слоя Расходы");
  // Three records of kind 1, two of kind 2 and one of kind 3 make up the panel text. Kind 7 is
  // none of these and changes no counter.
  for (uint8_t kind : {1, 1, 1, 2, 2, 3, 7}) model.Apply(Record(0, 7, 1, kind));
  EXPECT_EQ(model.Panel(0), "") << "no error: the error panel stays empty";
  EXPECT_EQ(model.Panel(1), "Изменено: 3 Добавлено: 2 Удалено 1");
  EXPECT_EQ(model.Panel(2), "");
  EXPECT_FALSE(model.HadErrors());

  // An error raises the count, but its text appears on no row, as the loop below checks.
  model.Apply(Msg(cp::kError, 0, 0, 0, 0, "не показывается"));
  model.Apply(Msg(cp::kError, 0, 0, 0, 0, "не показывается"));
  model.Apply(Msg(cp::kDetail, 0, 1, 0, 0, "Строки"));
  EXPECT_EQ(model.Panel(0), "Ошибки: 2");
  EXPECT_EQ(model.Panel(2), "Детализаций: 1");
  EXPECT_TRUE(model.HadErrors());
  for (int row = 0; row < TCommitProgressModel::kRows; ++row)
    EXPECT_EQ(model.Row(row).text.find("не показывается"), std::string::npos);

  EXPECT_FALSE(model.Finished());
  // The message that ends the channel is what finishes the model; neither errors nor counted
  // records do.
  model.Apply(Msg(cp::kSaveEnded));
  EXPECT_TRUE(model.Finished());
}

TEST(CommitProgressModel, ElapsedTimeTurnsToHoursAfterTheFirstHour) {
  // Exactly one hour still reads "60:00", and the hour form starts with the next second,
  // "1:00:01". Hours are not padded: 36'062'000 ms is 10 hours, 1 minute and 2 seconds.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00:00"}, {61'000, "01:01"}, {3'599'000, "59:59"}, {3'600'000, "60:00"}, {3'601'000, "1:00:01"},
      {36'000'000 + 62'000, "10:01:02"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(TCommitProgressModel::ElapsedText(ms), text) << ms;
}
