// A handbook opened in its history mode: the view as on a date rolls back the changes accepted
// since, pending requests are laid over it, and saving is refused with a warning.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/uHistoryControllers.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/history/tests/uHistoryFixture.h"

using namespace mv;
using namespace mv::requests;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

using HistoryView = mv::testing::HistoryDatabase;

// The number after the slash is the record's status: 0 for a record shown as it stands, 1 for one
// deleted since the date, 2 for one whose values were rolled back. A record added since is left
// out, as C is until 11.02.2020.
TEST_F(HistoryView, EachDateShowsThatDaysValues) {
  struct Case {
    const char* date;
    std::vector<std::string> shown;
  };
  // The dates step across the acceptances one at a time: A goes from Альфа0 through Альфа1 to
  // Альфа2, C appears next, and D vanishes last because by then its deletion is already in force.
  const Case cases[] = {
      {"01.01.2020", {"A=Альфа0/2", "B=Бета/0", "D=Дельта/1"}},
      // A change accepted on the day itself is rolled back: the view shows the day as it began.
      {"10.01.2020", {"A=Альфа0/2", "B=Бета/0", "D=Дельта/1"}},
      {"11.01.2020", {"A=Альфа1/2", "B=Бета/0", "D=Дельта/1"}},
      {"11.02.2020", {"A=Альфа2/0", "B=Бета/0", "C=Гамма/0", "D=Дельта/1"}},
      {"11.03.2020", {"A=Альфа2/0", "B=Бета/0", "C=Гамма/0"}},
  };
  for (const Case& c : cases) {
    OpenHistory({{kHistoryView, Variant(c.date)}});
    EXPECT_EQ(Shown(), c.shown) << c.date;
    // Rolled back values are written into the data set during the build; left pending, they would
    // look like edits waiting to be saved.
    EXPECT_FALSE(history_->GetData()->UpdatesPending()) << "the built rows are the layer's stored state";
    EXPECT_FALSE(history_->GetData()->Filtered()) << "the build leaves no filter behind";
    EXPECT_EQ(history_->GetContextParams()->Get(kHistoryVar), Variant(int32_t{2}));
  }
}

TEST_F(HistoryView, OptionsKeepAddedRecordsDropDeletedOnesAndLimitMarks) {
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryShowAdded, Variant(int32_t{1})},
               {kHistoryShowDeleted, Variant(int32_t{0})}});
  // C was added after the date, so it shows only on request and carries status 3; D was deleted
  // after it and is dropped by the zero.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа0/2", "B=Бета/0", "C=Гамма/3"}));
  // A change accepted after the limit day (even on that day) is not rolled back nor marked: A keeps
  // its newest name until request 1, accepted before the limit, rolls it back.
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryDateTo, Variant("10.02.2020")}});
  // The limit costs D its mark but not its place: without the limit the same date gives D status
  // 1.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа0/2", "B=Бета/0", "D=Дельта/0"}));
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryShowUpdates, Variant(int32_t{1})}});
  // B is the record with status 0 on this date, so it is the one that goes.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа0/2", "D=Дельта/1"})) << "only changed records stay";
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryShowUpdates, Variant(int32_t{1})},
               {kHistoryShowUpdatesExclusions, Variant("*")}});
  // With "*" as the exclusion B is back, which makes three records again: A, B and D.
  EXPECT_EQ(Shown().size(), 3u) << "an excluded layer keeps every record";
}

TEST_F(HistoryView, PendingRequestsAreLaidOverWithAMissingRecordMarkedSix) {
  OpenHistory({{kHistoryRequests, Variant("'',5")}});
  // Without a view date the pending request lies over the current values, so A shows its newest
  // name and D is absent. Request 5 renames B, and its row for X matches no record, so X gets a
  // row of its own with status 6.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/0", "B=Бета5/2", "C=Гамма/0", "X=Икс/6"}));
  // A list naming requests already accepted, or no request at all, changes nothing.
  for (const char* list : {"'',1", "'',1) OR (1=1"}) {
    OpenHistory({{kHistoryRequests, Variant(list)}});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/0", "B=Бета/0", "C=Гамма/0"})) << list;
  }
}

TEST_F(HistoryView, ARowWhoseHeaderHasNoRowOfItsOwnWarnsAndFindsNoRecord) {
  AddHandbookRecord(601, 2990, "S1", "Запись");
  AddChange(21, Variant::Null(), 6, "Тест.Справочник", Variant("K1"), "S1", Variant::Null(), kModified);
  // The row now names the layer its header key K1 belongs to, but request 6 has no change row for
  // K1 in that layer. That gap is what the warning reports.
  Execute("update NSI_CHANGES set HEADER_ALIAS = 'Тест.Владелец' where ID = 21");
  // The field change repeats the request, alias, header key and key of change row 21, since these
  // tie the new name to it.
  AddFieldChange(121, Variant::Null(), 6, "Тест.Справочник", Variant("K1"), "S1", Variant::Null(), "Наименование", "Новая");
  history_ = Layer("Тест.Справочник");
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set(kHistoryVar, Variant(int32_t{1}));
  context->Set(kHistoryRequests, Variant("'',6"));
  history_->Open(context.Get(), true);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].first,
            "В истории НСИ не найдено записи заголовка по слою Тест.Владелец!\r\nЗаявка НСИ: 6()\r\nКод записи: \r\n"
            "НК заголовка K1");
  std::vector<std::string> shown;
  TStaticSet& data = *history_->GetData();
  for (data.First(); !data.Eof(); data.Next())
    shown.push_back(data.FieldByName("Наименование").AsString() + "/" +
                    std::to_string(data.FieldByName("СтатусИД").AsInteger()));
  // With no header found, the change is not matched to S1 by its key alone: the stored record
  // keeps status 0 and the new name goes into a separate row marked 6.
  EXPECT_THAT(shown, ::testing::UnorderedElementsAre("Запись/0", "Новая/6")) << "the stored record is not touched";
  EXPECT_FALSE(data.Filtered()) << "the header's restriction is lifted after the row";
}

TEST_F(HistoryView, MarksShowWhatAcceptedRequestsChangedWithoutRollingBack) {
  // Marks go with a view; one after every acceptance rolls nothing back.
  OpenHistory({{kHistoryView, Variant("11.03.2020")}, {kHistoryMarkChangesFrom, Variant("'',2")}});
  // Request 2 changed A and added C, hence the marks 2 and 3, while both keep their current
  // values.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/2", "B=Бета/0", "C=Гамма/3"}));
  // Marks come only from changes the administrator accepted.
  OpenHistory({{kHistoryView, Variant("11.03.2020")}, {kHistoryMarkChangesFrom, Variant("'',1")}});
  // Request 1 takes part in the rollback of A for earlier dates, yet as a source of marks it
  // leaves every status at 0.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/0", "B=Бета/0", "C=Гамма/0"}));
}

TEST_F(HistoryView, SavingIsRefusedWithAWarningAndWritesNothing) {
  OpenHistory({{kHistoryView, Variant("01.01.2020")}});
  TStaticSet& data = *history_->GetData();
  ASSERT_TRUE(data.Locate("Шифр", Variant("B")));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("Правка");
  data.Post();
  // The refusal comes as a warning, not as an exception, so the caller carries on after this call.
  history_->CommitUpdates(false);
  EXPECT_THAT(warnings_, ElementsAre(Pair(kHistorySaveBlockedMessage, 10000)));
  // These names come from the database, not from the view: D, which the view restores, is not
  // among them, and B keeps its old name.
  EXPECT_EQ(StoredNames(), "A=Альфа2;B=Бета;C=Гамма;");
  EXPECT_FALSE(history_->GetUpdatesPending()) << "the edit is discarded";
  // Outside the history mode the same layer saves.
  history_->GetContextParams()->Remove(kHistoryView);
  // Removing the view date from the layer's own context is enough to end the mode; the layer is
  // not opened again.
  ASSERT_TRUE(data.Locate("Шифр", Variant("A")));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("Новое");
  data.Post();
  history_->CommitUpdates(false);
  EXPECT_EQ(warnings_.size(), 1u);
  // Only the edited record reaches the database. The view's other differences are not saved with
  // it: D is not inserted, and C, hidden on that date, is not deleted.
  EXPECT_EQ(StoredNames(), "A=Новое;B=Бета;C=Гамма;");
}

// The same parameter object is filled step by step, so each call differs from the one before by
// what was added: first nothing, then the source, then both contexts.
TEST_F(HistoryView, ParameterTransferNeedsBothEndsAndAHistorySource) {
  ComPtr<IController> transfer = CreateController("НСИ.История.ПередатьПараметры");
  ComPtr<IVariables> source = CoVariables::Create();
  ComPtr<IVariables> target = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(transfer->Execute(params.Get()), EBaseException);
  params->Set_Value("КонтекстИсточник", Variant(source));
  EXPECT_THROW(transfer->Execute(params.Get()), EBaseException);
  params->Set_Value("КонтекстЦель", Variant(target));
  source->Set(kHistoryDateTo, Variant("01.01.2020"));
  transfer->Execute(params.Get());
  EXPECT_FALSE(target->Has(kHistoryVar)) << "a source with only the date limit is no history source";
  // A request list alone makes the source a history one; no view date is needed.
  source->Set(kHistoryRequests, Variant("'',5"));
  params->Set_AsInteger("ВключитьИсторию", 2);
  transfer->Execute(params.Get());
  // The mode is taken from the ВключитьИсторию parameter, as the source holds none.
  EXPECT_EQ(target->Get(kHistoryVar), Variant(int32_t{2}));
  // The date limit, which could not start a transfer by itself, goes along once the request list
  // is there.
  EXPECT_EQ(target->Get(kHistoryDateTo), Variant("01.01.2020"));
  EXPECT_EQ(target->Get(kHistoryRequests), Variant("'',5"));
}

}  // namespace
