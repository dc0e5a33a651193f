// A handbook opened in its history mode: the view as on a date rolls back the changes accepted
// since, pending requests are laid over it, and saving is refused with a warning.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "refdata/history/uHistoryControllers.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/tests/uRequestsTestSupport.h"

using namespace mv;
using namespace mv::requests;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

constexpr const char* kAlias = "Тест.БезКонтекста";
constexpr int kHandbookLayer = 2992;

// The handbook now: A was renamed twice, C was added, D was deleted, B never changed.
//   request 1 (accepted 10.01.2020 12:00): A "Альфа0" → "Альфа1"
//   request 2 (accepted 10.02.2020 09:30): A "Альфа1" → "Альфа2"; C added as "Гамма"
//   request 3 (accepted 10.03.2020 18:00): D "Дельта" deleted
//   request 5 (pending):                   B → "Бета5"; X (not in the handbook) → "Икс"
class HistoryView : public mv::testing::RequestsDatabase {
 protected:
  void SetUp() override {
    RequestsDatabase::SetUp();
    AddHandbookRecord(501, kHandbookLayer, "A", "Альфа2");
    AddHandbookRecord(502, kHandbookLayer, "B", "Бета");
    AddHandbookRecord(503, kHandbookLayer, "C", "Гамма");
    Change(11, 1, "A", kModified, "Альфа0", "Альфа1", "2020-01-10 12:00:00");
    Change(12, 2, "A", kModified, "Альфа1", "Альфа2", "2020-02-10 09:30:00");
    Change(13, 2, "C", kInserted, "", "Гамма", "2020-02-10 09:30:00");
    Change(14, 3, "D", kDeleted, "Дельта", "", "2020-03-10 18:00:00");
    Change(15, 5, "B", kModified, "Бета", "Бета5", nullptr);
    Change(16, 5, "X", kModified, "", "Икс", nullptr);
    ControllersFactory()->Registrator()->RegisterInstance(
        kShowWarningController, MakeCom<mv::testing::TLambdaController>([this](IParamValues* params) {
          warnings_.emplace_back(params->Get_AsString("Текст"),
                                 params->HasValue("Время") ? params->Get_Value("Время").AsInt32Or(0) : 0);
        }));
  }
  void TearDown() override {
    history_.Reset();
    RequestsDatabase::TearDown();
  }
  // A change row of a request without an account, with its one field change; accepted at
  // `accepted` unless that is null, and accepted by the administrator unless it is request 1: the
  // dated view takes every row accepted since its date, decided or not.
  void Change(int id, int request, const std::string& key, int status, const std::string& oldName,
              const std::string& newName, const char* accepted) {
    AddChange(id, Variant::Null(), request, kAlias, Variant::Null(), key, Variant::Null(), status);
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("update NSI_CHANGES set ACCEPT_DATE = ?, UPDATE_DATE = ?, DECISION = ? where ID = ?",
                  {accepted ? Variant(accepted) : Variant::Null(), Variant("2019-12-01 00:00:00"),
                   accepted && request != 1 ? Variant(1) : Variant::Null(), Variant(id)});
    MakeCom<TQueryManager>(db_.Settings())
        ->Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, NATURAL_KEY, FIELD_NAME, NEW_VALUE, OLD_VALUE, "
                  "STATUS_ID) values (?, ?, ?, ?, 'Наименование', ?, ?, ?)",
                  {Variant(id + 100), Variant(request), Variant(kAlias), Variant(key),
                   newName.empty() ? Variant::Null() : Variant(newName),
                   oldName.empty() ? Variant::Null() : Variant(oldName), Variant(status)});
  }
  void OpenHistory(std::initializer_list<std::pair<const char*, Variant>> params) {
    history_ = Layer(kAlias);
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set(kHistoryVar, Variant(int32_t{1}));
    for (const auto& [name, value] : params) context->Set(name, value);
    history_->Open(context.Get(), true);
  }
  // "key=name/status" of every record shown, by natural key.
  std::vector<std::string> Shown() {
    TStaticSet& data = *history_->GetData();
    data.SetIndexFieldNames("NaturalKey");
    std::vector<std::string> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName("NaturalKey").AsString() + "=" + data.FieldByName("Наименование").AsString() + "/" +
                     std::to_string(data.FieldByName("СтатусИД").AsInteger()));
    return rows;
  }
  std::string StoredNames() {
    std::string names;
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())
        ->FetchInto("select STRFIELD00, STRFIELD01 from LayerData where LayerRef = 2992 order by STRFIELD00", {}, rows);
    for (rows.First(); !rows.Eof(); rows.Next()) names += rows.Fields(0).AsString() + "=" + rows.Fields(1).AsString() + ";";
    return names;
  }

  ComPtr<ILayer> history_;
  std::vector<std::pair<std::string, int32_t>> warnings_;
};

TEST_F(HistoryView, EachDateShowsThatDaysValues) {
  struct Case {
    const char* date;
    std::vector<std::string> shown;
  };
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
    EXPECT_FALSE(history_->GetData()->UpdatesPending()) << "the built rows are the layer's stored state";
    EXPECT_FALSE(history_->GetData()->Filtered()) << "the build leaves no filter behind";
    EXPECT_EQ(history_->GetContextParams()->Get(kHistoryVar), Variant(int32_t{2}));
  }
}

TEST_F(HistoryView, OptionsKeepAddedRecordsDropDeletedOnesAndLimitMarks) {
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryShowAdded, Variant(int32_t{1})},
               {kHistoryShowDeleted, Variant(int32_t{0})}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа0/2", "B=Бета/0", "C=Гамма/3"}));
  // A change accepted after the limit day (even on that day) is not rolled back nor marked: A keeps
  // its newest name until request 1, accepted before the limit, rolls it back.
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryDateTo, Variant("10.02.2020")}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа0/2", "B=Бета/0", "D=Дельта/0"}));
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryShowUpdates, Variant(int32_t{1})}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа0/2", "D=Дельта/1"})) << "only changed records stay";
  OpenHistory({{kHistoryView, Variant("01.01.2020")}, {kHistoryShowUpdates, Variant(int32_t{1})},
               {kHistoryShowUpdatesExclusions, Variant("*")}});
  EXPECT_EQ(Shown().size(), 3u) << "an excluded layer keeps every record";
}

TEST_F(HistoryView, PendingRequestsAreLaidOverWithAMissingRecordMarkedSix) {
  OpenHistory({{kHistoryRequests, Variant("'',5")}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/0", "B=Бета5/2", "C=Гамма/0", "X=Икс/6"}));
  // A list naming requests already accepted, or no request at all, changes nothing.
  for (const char* list : {"'',1", "'',1) OR (1=1"}) {
    OpenHistory({{kHistoryRequests, Variant(list)}});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/0", "B=Бета/0", "C=Гамма/0"})) << list;
  }
}

TEST_F(HistoryView, MarksShowWhatAcceptedRequestsChangedWithoutRollingBack) {
  // Marks go with a view; one after every acceptance rolls nothing back.
  OpenHistory({{kHistoryView, Variant("11.03.2020")}, {kHistoryMarkChangesFrom, Variant("'',2")}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/2", "B=Бета/0", "C=Гамма/3"}));
  // Marks come only from changes the administrator accepted.
  OpenHistory({{kHistoryView, Variant("11.03.2020")}, {kHistoryMarkChangesFrom, Variant("'',1")}});
  EXPECT_EQ(Shown(), (std::vector<std::string>{"A=Альфа2/0", "B=Бета/0", "C=Гамма/0"}));
}

TEST_F(HistoryView, SavingIsRefusedWithAWarningAndWritesNothing) {
  OpenHistory({{kHistoryView, Variant("01.01.2020")}});
  TStaticSet& data = *history_->GetData();
  ASSERT_TRUE(data.Locate("Шифр", Variant("B")));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("Правка");
  data.Post();
  history_->CommitUpdates(false);
  EXPECT_THAT(warnings_, ElementsAre(Pair(kHistorySaveBlockedMessage, 10000)));
  EXPECT_EQ(StoredNames(), "A=Альфа2;B=Бета;C=Гамма;");
  EXPECT_FALSE(history_->GetUpdatesPending()) << "the edit is discarded";
  // Outside the history mode the same layer saves.
  history_->GetContextParams()->Remove(kHistoryView);
  ASSERT_TRUE(data.Locate("Шифр", Variant("A")));
  data.Edit();
  data.FieldByName("Наименование").SetAsString("Новое");
  data.Post();
  history_->CommitUpdates(false);
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(StoredNames(), "A=Новое;B=Бета;C=Гамма;");
}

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
  source->Set(kHistoryRequests, Variant("'',5"));
  params->Set_AsInteger("ВключитьИсторию", 2);
  transfer->Execute(params.Get());
  EXPECT_EQ(target->Get(kHistoryVar), Variant(int32_t{2}));
  EXPECT_EQ(target->Get(kHistoryDateTo), Variant("01.01.2020"));
  EXPECT_EQ(target->Get(kHistoryRequests), Variant("'',5"));
}

}  // namespace
