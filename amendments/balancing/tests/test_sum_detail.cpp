// The drill-down texts of a basis amount: which requests and operations count for each item of
// the chooser, the "равна нулю" texts, and outside values that cannot change the storage reads.

#include <gtest/gtest.h>

#include "amendments/balancing/tests/uSumDetailFixture.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostItf.h"

namespace mv::testing {

namespace {

const std::string kSourceA =
    "Исходные суммы: Сумма 2026 (2026) = 100     Сумма 2027 = 10     Сумма 2 = 0\r\n"
    "\r\nПоправка №П-6:Заявка №1:Операция №0\r\nИзм. 2026 = 5     Изм. 2027 = 0     Изм. 2 = 1";
const std::string kBeforeA =
    "\r\nСумма заявок ДО:\r\n\r\nПоправка №П-5:Заявка №1:Операция №0\r\nИзм. 2026 = 1     Изм. 2027 = 0     Изм. 2 = 0";
const std::string kAfterA =
    "\r\nСумма заявок ПОСЛЕ:\r\n\r\nПоправка №П-5:Заявка №10:Операция №0\r\nИзм. 2026 = 3     Изм. 2027 = 0     Изм. 2 = 0";
const std::string kCurrentA =
    "\r\nСумма текущей заявки:\r\n\r\nПоправка №П-5:Заявка №2:Операция №0\r\nИзм. 2026 = 2     Изм. 2027 = 20     Изм. 2 = 0";

class TRecordingProgress : public ComImplements<ComObjectRoot, IServerProgress> {
 public:
  void Begin(int32_t) override { log.push_back("begin"); }
  void Close() override { log.push_back("close"); }
  void SetPosition(int32_t position, int32_t maximum) override { positions.push_back(position * 100 / maximum); }
  void SetText(const std::string& text) override { log.push_back(text); }
  bool Cancelled() override { return false; }
  std::vector<int32_t> positions;
  std::vector<std::string> log;
};

}  // namespace

class SumDetail : public SumDetailDatabase {};

// Per item: the approved requests of the other amendments of the same assembly make the source,
// the request's own amendment counts in request-number order (not storage order) without the
// rejected request, an operation without rows for the line or without a binding is passed over.
TEST_F(SumDetail, EachChooserItemExplainsItsRequestsOfLineA) {
  const struct {
    const char* choice;
    std::string text;
  } cases[] = {
      {kSourceSumChoice, kSourceA},
      {kBeforeSumChoice, "\r\n" + kBeforeA},
      {kAfterSumChoice, "\r\n" + kAfterA},
      {kFinalSumChoice, kSourceA + "\r\n" + kBeforeA + "\r\n" + kAfterA + "\r\n" + kCurrentA},
  };
  for (const auto& item : cases) EXPECT_EQ(SumDetailText(item.choice, *basis_->GetData(), scope_), item.text) << item.choice;

  scope_.beforeAndAfter = true;
  const std::string together =
      "\r\nСумма заявок ДО и ПОСЛЕ:\r\n"
      "\r\nПоправка №П-5:Заявка №1:Операция №0\r\nИзм. 2026 = 1     Изм. 2027 = 0     Изм. 2 = 0"
      "\r\nПоправка №П-5:Заявка №10:Операция №0\r\nИзм. 2026 = 3     Изм. 2027 = 0     Изм. 2 = 0";
  EXPECT_EQ(SumDetailChoices(true), (std::vector<std::string>{kSourceSumChoice, kBeforeAndAfterSumChoice, kFinalSumChoice}));
  EXPECT_EQ(SumDetailText(kBeforeAndAfterSumChoice, *basis_->GetData(), scope_), "\r\n" + together);
  EXPECT_EQ(SumDetailText(kFinalSumChoice, *basis_->GetData(), scope_), kSourceA + "\r\n" + together + "\r\n" + kCurrentA);
}

// The first request has nothing before it; without other amendments the source reads nothing at
// all (and no storage query runs); on line B only the current request's second operation counts.
TEST_F(SumDetail, EmptyDetailsGiveTheirZeroTexts) {
  scope_.requestID = 21;
  scope_.otherAmendments.clear();
  EXPECT_EQ(SumDetailText(kBeforeSumChoice, *basis_->GetData(), scope_), "\r\n\r\nСумма заявок ДО равна нулю\r\n");
  EXPECT_EQ(SumDetailText(kSourceSumChoice, *basis_->GetData(), scope_), "");

  // A request without an assembly counts only for a drill-down without one.
  scope_.assemblyCode = std::nullopt;
  EXPECT_EQ(SumDetailText(kBeforeAndAfterSumChoice, *basis_->GetData(), scope_),
            "\r\n\r\nСумма заявок ДО и ПОСЛЕ:\r\n\r\nПоправка №П-5:Заявка №0:Операция №0\r\n"
            "Изм. 2026 = 9     Изм. 2027 = 0     Изм. 2 = 0");
  scope_.assemblyCode = 0;

  scope_.requestID = 22;
  OnLine("B");
  EXPECT_EQ(SumDetailText(kFinalSumChoice, *basis_->GetData(), scope_),
            "Исходные суммы равны нулю"
            "\r\n\r\nСумма заявок ДО равна нулю\r\n"
            "\r\n\r\nСумма заявок ПОСЛЕ равна нулю\r\n"
            "\r\n\r\nСумма текущей заявки:\r\n\r\nПоправка №П-5:Заявка №2:Операция №1\r\nИзм. 2026 = 22     Изм. 2027 = 0     Изм. 2 = 0");

  scope_.requestID = 777;
  EXPECT_EQ(SumDetailText(kFinalSumChoice, *basis_->GetData(), scope_),
            "Исходные суммы равны нулю"
            "\r\n\r\nСумма заявок ДО равна нулю\r\n"
            "\r\n\r\nСумма заявок ПОСЛЕ равна нулю\r\n"
            "\r\n\r\nСумма текущей заявки равна нулю\r\n");
}

// An id list is whole numbers or nothing is read; a layer alias is a value of the statement, so
// one holding a double quote reads its own rows of a shared table.
TEST_F(SumDetail, OutsideValuesCannotChangeTheStorageReads) {
  for (const char* list : {"1);drop", "6 or 1=1", "6,abc"})
    EXPECT_THROW(ReadIDList("test", list), EIllegalArgumentException) << list;
  EXPECT_EQ(ReadIDList("test", " 6, ,7 "), (std::vector<int64_t>{6, 7}));

  const auto rows = SelectStoredRows("Тест.\"Заявки\"", {"ИД", "Поправка_ИД"}, {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsInt64(), 99);
  EXPECT_TRUE(rows[0][1].IsNullOrEmpty()) << "a field the layer lacks reads null";
  EXPECT_TRUE(SelectStoredRows("Тест.\"Заявки\"", {"ИД"}, {{"AcceptDate", TStoredTest::Kind::Filled, {}}}).empty());
  EXPECT_TRUE(SelectStoredRows(kRequestsAlias, {"ИД"}, {{"ИД", TStoredTest::Kind::In, {}}}).empty());
}

TEST_F(SumDetail, PlanYearPlaceholdersOfALabelAreFilled) {
  const struct {
    const char* label;
    const char* filled;
  } cases[] = {
      {"Сумма <Планирование.ПлановыйГод> и <Планирование.ПлановыйГод>", "Сумма 2026 и 2026"},
      {"<Планирование.ПлановыйГод2> год", "2028 год"},
      {"<Планирование.ПлановыйГод1> и <Планирование.ПлановыйГод2>", "2027 и <Планирование.ПлановыйГод2>"},
      {"<Планирование.ПлановыйГод12>", "<Планирование.ПлановыйГод12>"},
      {"<Планирование.ПлановыйГод", "<Планирование.ПлановыйГод"},
      {"Сумма", "Сумма"},
  };
  for (const auto& item : cases) EXPECT_EQ(FillPlanYearLabel(item.label, nullptr), item.filled) << item.label;
}

}  // namespace mv::testing

namespace mv::testing {

// The host's progress shows the drill-down's caption, advances per operation and closes.
TEST_F(SumDetail, ProgressShowsTheCaptionAdvancesAndCloses) {
  auto progress = MakeCom<TRecordingProgress>();
  project_->PublishInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress.Get()));
  const std::string text = SumDetailText(kSourceSumChoice, *basis_->GetData(), scope_);
  project_->WithdrawInterface(IServerProgress::IID, static_cast<IServerProgress*>(progress.Get()));
  EXPECT_EQ(text, kSourceA);
  EXPECT_EQ(progress->log, (std::vector<std::string>{"Детализация исходной суммы", "begin", "close"}));
  EXPECT_EQ(progress->positions, (std::vector<int32_t>{0, 0, 50, 100})) << "two operations of request 31";
}

}  // namespace mv::testing
