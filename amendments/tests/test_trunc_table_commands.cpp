// The tool-bar commands of the amendments table over "Тест.Строки" (trunc_table_fixture.sql):
// adding, accepting, moving and deleting requests and operations, as the focused column names them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "amendments/tests/uTruncTableFixture.h"
#include "amendments/uTruncTableButtons.h"
#include "amendments/uTruncTableCommands.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uDialogService.h"
#include "workflow/states/tests/uFakeScheme.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// Drives the tool-bar controllers by name and judges them by what was stored. The layers handed to
// a command (requests_, bindings_, table_) come from the base fixture, while StoredRequests and
// StoredOperations read through layers of their own, so a change that was made in requests_ but
// not saved does not pass for a stored one.
class TruncTableCommands : public TruncTable {
 protected:
  void SetUp() override {
    TruncTable::SetUp();
    Prepare();
  }
  void TearDown() override {
    // The asker is set apart from any one test, so a lambda left by the test that adds an
    // operation would otherwise still answer, or throw, in a later one.
    SetOperationNameAsker({});
    TruncTable::TearDown();
  }
  // Completes the short command name to the registered controller name and executes it
  // synchronously. Refusals reach the caller as exceptions, which the tests catch or expect.
  void Run(const char* name, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = Params(values);
    CreateController(std::string("РеестрПоправок.ТаблицаПоправок.") + name)->Execute(params.Get());
  }
  // The stored requests, read anew: "ИД:Номер/Приоритет/state" in ИД order.
  std::string StoredRequests() {
    auto fresh = manager_->CreateLayer(Variant("Тест.Заявки"));
    fresh->Open(nullptr, false);
    TStaticSet& rows = *fresh->GetData();
    // The order is fixed by ИД so that the whole text can be compared. Each entry ends with a
    // space, the last one too, which is why the expected strings end with one: "11:1/2/2 " is
    // request 11 with number 1, priority 2 and state 2.
    rows.SetIndexFieldNames("ИД");
    std::string out;
    for (rows.First(); !rows.Eof(); rows.Next())
      out += rows.FieldByName("ИД").AsString() + ":" + rows.FieldByName("Номер").AsString() + "/" +
             rows.FieldByName("Приоритет").AsString() + "/" + rows.FieldByName("DocStateRef").AsString() + " ";
    return out;
  }
  // The stored operations of a request: "ИД#НомерОперации" in number order.
  std::string StoredOperations(int64_t requestID) {
    // The layer is opened without parameters, so its rows are not narrowed to one request; the
    // loop picks those whose Заявка_ИД matches. Sorting by НомерОперации makes the text show the
    // order of the operations, and the ids show which one holds which place.
    auto fresh = manager_->CreateLayer(Variant("Тест.Операции"));
    fresh->Open(nullptr, false);
    TStaticSet& rows = *fresh->GetData();
    rows.SetIndexFieldNames("НомерОперации");
    std::string out;
    for (rows.First(); !rows.Eof(); rows.Next())
      if (rows.FieldByName("Заявка_ИД").AsInteger() == requestID)
        out += rows.FieldByName("ИД").AsString() + "#" + rows.FieldByName("НомерОперации").AsString() + " ";
    return out;
  }
};

TEST_F(TruncTableCommands, AddingARequestNumbersItAboveTheHighestAndStoresItsFirstOperation) {
  Run("ДобавитьПоправку", {{"Поправки", Layer(requests_)},
                           {"ОписанияОпераций", Layer(bindings_)},
                           {"Таблица", Layer(table_)},
                           {"СписокПоправок", Variant("2")},
                           {"ИмяПоправки", Variant("Письмо министра")},
                           {"ПроставитьЛС", Variant(false)},
                           {"ИмяОперации", Variant("Перенос")},
                           {"ЛСЗаявки", Variant(int32_t{123456789})}});
  TStaticSet& listed = *requests_->GetData();
  // Besides proving that the given name went into Основание, this makes the new request current.
  // The field checks below and the operations detail are read from that current row.
  ASSERT_TRUE(listed.Locate("Основание", Variant("Письмо министра")));
  // The stored requests carry the numbers 1 to 4, as the texts from StoredRequests show, so the
  // next one is 4 + 1 = 5.
  EXPECT_EQ(listed.FieldByName("Номер").AsString(), "5");
  EXPECT_FALSE(listed.FieldByName("ДатаСоздания").IsNull());
  TStaticSet& operations = *requests_->GetDetail("Операции", false, false)->GetData();
  ASSERT_EQ(operations.RecordCount(), 1);
  operations.First();
  EXPECT_EQ(operations.FieldByName("НомерОперации").AsInteger(), 1);
  EXPECT_EQ(operations.FieldByName("ТипОперации").AsInteger(), 2);
  EXPECT_EQ(operations.FieldByName("Слой_Алиас").AsString(), "Тест.Строки");
  EXPECT_EQ(operations.FieldByName("СлойОписания").AsString(), "Тест.ДанныеОпераций");
  EXPECT_EQ(operations.FieldByName("ИмяОперации").AsString(), "Перенос");
  // Pending updates are checked on both layers, because the values above would look the same if
  // the command had filled the rows without saving them.
  EXPECT_FALSE(operations.UpdatesPending()) << "the operation is stored";
  EXPECT_FALSE(listed.UpdatesPending()) << "the request is stored";
}

TEST_F(TruncTableCommands, OperationsMoveByExchangingNumbersAndStopAtTheEnds) {
  // Request 11 holds 101, 102, 103; a fourth operation makes 1 … 4.
  ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int64_t{11})));
  ComPtr<ILayer> operations = requests_->GetDetail("Операции", false, false);
  TStaticSet& ops = *operations->GetData();
  ops.Append();
  ops.FieldByName("ИД").SetAsInteger(104);
  ops.FieldByName("НомерОперации").SetAsInteger(4);
  ops.Post();
  // A shift is carried out as a chain of exchanges with the next neighbour. For {102, 2} number 2
  // is exchanged with 103 and then 3 with 104, so 102 ends with 4 while 103 and 104 slide down to
  // 2 and 3. For {102, -5} one exchange with 101 reaches the start and the remaining steps have no
  // effect.
  const struct {
    int64_t operation;
    int32_t shift;
    const char* numbers;  // of 101 … 104
  } cases[] = {
      {102, 2, "1 4 2 3"},
      {102, -5, "2 1 3 4"},
      {103, 1, "1 2 4 3"},
      {101, 0, "1 2 3 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.operation) + " by " + std::to_string(c.shift));
    // Restores the numbers to id - 100, so 103 gets 3 again. Without this a case would start from
    // the order left by the one before, and its expected text would no longer hold.
    for (int64_t id = 101; id <= 104; ++id) {
      ASSERT_TRUE(ops.Locate("ИД", Variant(id)));
      ops.Edit();
      ops.FieldByName("НомерОперации").SetAsInteger(id - 100);
      ops.Post();
    }
    MoveRecordByNumber(*operations, c.operation, c.shift);
    std::string numbers;
    // Reads by id and not by number, so the position in the text stands for the operation and the
    // value for its new place.
    for (int64_t id = 101; id <= 104; ++id) {
      ASSERT_TRUE(ops.Locate("ИД", Variant(id)));
      numbers += (numbers.empty() ? "" : " ") + ops.FieldByName("НомерОперации").AsString();
    }
    EXPECT_EQ(numbers, c.numbers);
  }
}

TEST_F(TruncTableCommands, MovingAnOperationOfTheFocusedColumnStoresTheNewOrder) {
  // The column name carries the operation: the ending _opd_101 leads to operation 101 of request
  // 11. A shift of 2 takes it from place 1 to place 3, and 102 and 103 each move down by one.
  Run("ПереместитьОперацию", {{"Поправки", Layer(requests_)},
                              {"Таблица", Layer(table_)},
                              {"ИмяПоля", Variant("Сумма_opd_101")},
                              {"Смещение", Variant(int32_t{2})}});
  EXPECT_EQ(StoredOperations(11), "102#1 103#2 101#3 ");
  // Past the last one: a clear refusal, nothing changed or stored.
  try {
    // Another sum column of the same operation is used here, which must lead to 101 just as the
    // first did. Since 101 now stands third of three, a shift by 1 has nowhere to go. Unlike
    // MoveRecordByNumber called directly, the command reports this instead of stopping quietly.
    Run("ПереместитьОперацию", {{"Поправки", Layer(requests_)},
                                {"Таблица", Layer(table_)},
                                {"ИмяПоля", Variant("Сумма1_opd_101")},
                                {"Смещение", Variant(int32_t{1})}});
    // FAIL records the failure and returns from the test; it throws nothing, so the catch below
    // cannot swallow it.
    FAIL() << "moved past the last";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("уже последняя"));
  }
  EXPECT_EQ(StoredOperations(11), "102#1 103#2 101#3 ");
}

TEST_F(TruncTableCommands, DeletingAnOperationRenumbersTheRest) {
  Run("УдалитьОперацию", {{"Поправки", Layer(requests_)}, {"Таблица", Layer(table_)}, {"ИмяПоля", Variant("Сумма_opd_102")}});
  // The numbers stay without gaps: after 102 is gone, 103 moves from 3 to 2 while 101 keeps 1.
  EXPECT_EQ(StoredOperations(11), "101#1 103#2 ");
}

TEST_F(TruncTableCommands, ColumnsOutsideTheBlocksAndZeroShiftsChangeNothing) {
  // One text covers the requests and the operations of both 11 and 12, so a wrongly chosen request
  // or operation would show up as well as a wrong number.
  const std::string before = StoredRequests() + StoredOperations(11) + StoredOperations(12);
  // None of these names leads to an operation or a request, and the last is not a column at all.
  // The commands must then return without an exception, since nothing here catches one.
  for (const char* field : {"КБК", "_modifications_title", "нет_такого"}) {
    SCOPED_TRACE(field);
    Run("УдалитьОперацию", {{"Поправки", Layer(requests_)}, {"Таблица", Layer(table_)}, {"ИмяПоля", Variant(field)}});
    Run("УдалитьПоправку", {{"Поправки", Layer(requests_)}, {"Таблица", Layer(table_)}, {"ИмяПоля", Variant(field)}});
    Run("ПереместитьПоправку", {{"Поправки", Layer(requests_)},
                                {"Таблица", Layer(table_)},
                                {"ИмяПоля", Variant(field)},
                                {"Смещение", Variant(int32_t{1})}});
  }
  // Here the column does name an operation, so it is the zero shift alone that has to keep the
  // order.
  Run("ПереместитьОперацию", {{"Поправки", Layer(requests_)},
                              {"Таблица", Layer(table_)},
                              {"ИмяПоля", Variant("Сумма_opd_102")},
                              {"Смещение", Variant(int32_t{0})}});
  EXPECT_EQ(StoredRequests() + StoredOperations(11) + StoredOperations(12), before);
}

TEST_F(TruncTableCommands, AddingAnOperationAsksItsNameAndPutsItLastInTheRequest) {
  // Stands in for the question put to the user; the returned text becomes ИмяОперации of the new
  // row, by which it is located below.
  SetOperationNameAsker([] { return std::string("Уточнение"); });
  Run("ДобавитьОперацию", {{"Поправки", Layer(requests_)},
                           {"ОписанияОпераций", Layer(bindings_)},
                           {"Таблица", Layer(table_)},
                           {"ИмяПоля", Variant("Сумма_opd_101")},
                           {"ТипОперации", Variant(int32_t{2})}});
  const std::string stored = StoredOperations(11);
  EXPECT_THAT(stored, HasSubstr("101#1 102#2 103#3 "));
  // The id of the new operation is not known beforehand, so just its number is checked. It is 4
  // because request 11 already holds 1 to 3.
  EXPECT_THAT(stored, HasSubstr("#4 "));
  TStaticSet& ops = *requests_->GetDetail("Операции", false, false)->GetData();
  ASSERT_TRUE(ops.Locate("ИмяОперации", Variant("Уточнение")));
  EXPECT_EQ(ops.FieldByName("Слой_Алиас").AsString(), "Тест.Строки");

  // A cancelled name stores nothing.
  SetOperationNameAsker([]() -> std::string { throw EBaseException("тест", kOperationNameCancelled); });
  EXPECT_THROW(Run("ДобавитьОперацию", {{"Поправки", Layer(requests_)},
                                       {"ОписанияОпераций", Layer(bindings_)},
                                       {"Таблица", Layer(table_)},
                                       {"ИмяПоля", Variant("Сумма_opd_101")},
                                       {"ТипОперации", Variant(int32_t{2})}}),
               EBaseException);
  EXPECT_EQ(StoredOperations(11), stored);
}

TEST_F(TruncTableCommands, BlocksMoveBySwappingPrioritiesWithTheNeighbouringBlock) {
  // Blocks: 11 (priority 2), then 12 (1); the rejected 13 (priority 3) has no block and is passed over.
  Run("ПереместитьПоправку", {{"Поправки", Layer(requests_)},
                              {"Таблица", Layer(table_)},
                              {"ИмяПоля", Variant("_mod12")},
                              {"Смещение", Variant(int32_t{-1})}});
  EXPECT_EQ(StoredRequests(), "11:1/1/2 12:2/2/1 13:3/3/1 14:4/0/1 ");
  // An operation column moves its whole request: 201 belongs to 12, so shifting it right gives the
  // priorities back, 2 to 11 and 1 to 12.
  Run("ПереместитьПоправку", {{"Поправки", Layer(requests_)},
                              {"Таблица", Layer(table_)},
                              {"ИмяПоля", Variant("Сумма_opd_201")},
                              {"Смещение", Variant(int32_t{1})}});
  EXPECT_EQ(StoredRequests(), "11:1/2/2 12:2/1/1 13:3/3/1 14:4/0/1 ");
  // Block 12 is the last one again. Request 14 with priority 0 does not count as a neighbour to
  // its right, so the command refuses and the priorities stay.
  EXPECT_THROW(Run("ПереместитьПоправку", {{"Поправки", Layer(requests_)},
                                          {"Таблица", Layer(table_)},
                                          {"ИмяПоля", Variant("_mod12")},
                                          {"Смещение", Variant(int32_t{1})}}),
               EBaseException);
  EXPECT_EQ(StoredRequests(), "11:1/2/2 12:2/1/1 13:3/3/1 14:4/0/1 ");
}

TEST_F(TruncTableCommands, TheFocusedColumnEnablesTheButtonsOfItsKind) {
  requests_->GetCustomizer()->SetEditMode(1);
  // The expectations follow position. Block 11 is first and can go right, block 12 is last and can
  // go left. Likewise 101 offers a move to the right, 103 one to the left and 102 both, though its
  // case also passes the requests layer, which adds the buttons for adding and deleting.
  const struct {
    const char* field;
    bool withRequests;
    const char* enabled;
  } cases[] = {
      {"КБК", false, "ДетализацияВниз"},
      {"КБК", true, "ДобавитьПоправку ДетализацияВниз"},
      {"_mod12", false, "ПоправкаВлево ПринятьПоправку ОтменитьПоправку ДетализацияВниз ПринятьЗаявку ОтменитьЗаявку"},
      {"Сумма_opd_102", true,
       "ДобавитьПоправку УдалитьПоправку ПоправкаВправо ПринятьПоправку ОтменитьПоправку ДобавитьОперацию "
       "ДобавитьОперациюИндексации ОперацияИндексации УдалитьОперацию ОперацияВлево ОперацияВправо "
       "ОбновитьДанныеОперации ДетализацияВниз ПринятьЗаявку ОтменитьЗаявку"},
      {"Сумма_opd_101", false, "ПоправкаВправо ПринятьПоправку ОтменитьПоправку ОперацияВправо ОбновитьДанныеОперации "
                               "ДетализацияВниз ПринятьЗаявку ОтменитьЗаявку"},
      {"Сумма1_opd_103", false, "ПоправкаВправо ПринятьПоправку ОтменитьПоправку ОперацияВлево ОбновитьДанныеОперации "
                                "ДетализацияВниз ПринятьЗаявку ОтменитьЗаявку"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.withRequests ? " with requests" : ""));
    TTruncTableFocus focus;
    focus.field = c.field;
    focus.hasDetail = true;
    focus.requests = c.withRequests ? requests_.Get() : nullptr;
    std::string enabled;
    // Collects the enabled buttons in the order in which they are returned, so the comparison
    // covers that order too. The prefix "Кнопка_" is cut by its length in bytes, which keeps the
    // multi-byte letters after it whole.
    for (const auto& [button, on] : TruncTableButtonStates(*table_, focus))
      if (on) enabled += (enabled.empty() ? "" : " ") + button.substr(std::string("Кнопка_").size());
    EXPECT_EQ(enabled, c.enabled);
  }
}

TEST(TruncTableYears, ChosenItemsPickTheSumFieldsByPosition) {
  // The number after the equals sign is a position counted from 1 and the text before it plays no
  // part: "X=1" picks A and "Z=3" picks C. An empty choice gives an empty list, while an item
  // without a number is refused.
  EXPECT_EQ(ChosenSumFields("A,B,C", {"X=1", "Z=3"}), "A,C");
  EXPECT_EQ(ChosenSumFields("A,B,C", {}), "");
  EXPECT_THROW(ChosenSumFields("A,B,C", {"X"}), EIllegalArgumentException);
  EXPECT_THROW(ChosenSumFields("A,B,C", {"X=один"}), EIllegalArgumentException);
}

// Draft 1 → accepted 2.
FakeScheme Acceptance() {
  return {"Заявки", {{1, "Черновик"}, {2, "Принята"}}, {{"Принять", 1, 2}}, {{"Принять", {{1, 2}}}}};
}

TEST_F(TruncTableCommands, AcceptingARequestRunsTheWorkflowActionOnTheRequestOfTheColumn) {
  auto workflow = BuildWorkflow(Acceptance());
  ComPtr<IAction> accept = workflow->GetActionByName("Принять");
  // The requests layer stands elsewhere: the column decides.
  requests_->GetData()->First();
  Run("УстановитьПринятиеЗаявки", {{"Заявки", Layer(requests_)},
                                   {"Таблица", Layer(table_)},
                                   {"ТекущееПоле", Variant("Сумма_opd_201")},
                                   {"Значение", Variant(true)},
                                   {"ДействиеУтвердить", Variant(ComPtr<IUnknown>(accept))}});
  // The state of request 12 alone goes from 1 to 2; the numbers and priorities are untouched.
  EXPECT_EQ(StoredRequests(), "11:1/2/2 12:2/1/2 13:3/3/1 14:4/0/1 ");

  // The handler makes the action answer that it is unavailable. The command has to ask for this
  // before running it and turn the answer into a refusal.
  On(accept, "ПроверкаДоступностиДействия", [](IParamValues* p) { p->Set_AsBoolean("Результат", false); });
  try {
    Run("УстановитьПринятиеПоправки", {{"Поправки", Layer(requests_)},
                                       {"Таблица", Layer(table_)},
                                       {"ТекущееПоле", Variant("КБК")},
                                       {"Значение", Variant(false)},
                                       {"ДействиеУтвердить", Variant(ComPtr<IUnknown>(accept))}});
    FAIL() << "an unavailable action ran";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("не доступно"));
  }
  workflow->Finalize();
}

TEST_F(TruncTableCommands, AcceptingTheAmendmentAsksFirstAndNoEndsIt) {
  auto* dialogs = dynamic_cast<THeadlessDialogService*>(GetDialogService().Get());
  ASSERT_NE(dialogs, nullptr);
  // Queues the answer No for a question containing this text. It has to be in place before the
  // command runs, because the headless service answers from what was expected.
  dialogs->Expect(dbNo, "", "убедитесь в принятости");
  auto workflow = BuildWorkflow(Acceptance());
  ComPtr<IAction> accept = workflow->GetActionByName("Принять");
  // The КБК column belongs to no request, so the request is set by the current row here.
  ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int64_t{12})));
  Run("УстановитьПринятиеПоправки", {{"Поправки", Layer(requests_)},
                                     {"Таблица", Layer(table_)},
                                     {"ТекущееПоле", Variant("КБК")},
                                     {"Значение", Variant(true)},
                                     {"ДействиеУтвердить", Variant(ComPtr<IUnknown>(accept))}});
  // Without this check the test would also pass if the command had stopped before asking, since
  // the stored states would be unchanged in that case too.
  EXPECT_EQ(dialogs->PendingQuestions(), 0u);
  EXPECT_EQ(StoredRequests(), "11:1/2/2 12:2/1/1 13:3/3/1 14:4/0/1 ");
  workflow->Finalize();
}

}  // namespace
