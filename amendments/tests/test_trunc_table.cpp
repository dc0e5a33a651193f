// The amendments table over "Тест.Строки" (trunc_table_fixture.sql): preparing its columns,
// applying and recalculating its operations, saving typed amounts into the operations' rows, and
// the field-description routines it shares with the balancing table.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "amendments/tests/uTruncTableFixture.h"
#include "amendments/uTruncTable.h"
#include "amendments/uTruncTableRecalc.h"
#include "amendments/uTruncTableSave.h"
#include "amendments/uTruncTableUtils.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// Checks the description rows that preparation generates, and through them the calculation chain:
// the table's own sum feeds the first operation's result, each result feeds the next one, and the
// last result of request 11 feeds the first operation of request 12. A change to numbering or
// linking shows up here before it shows up as wrong amounts.
TEST_F(TruncTable, PreparationAddsOneBlockPerRequestWithOperationsOnTheLayer) {
  Prepare();
  ComPtr<ILayerFieldsDescription> fields = table_->GetDescription()->Fields();
  // Block k starts at 990000000 + k*100000 and sum s within it at + s*1000, so the second sum of
  // request 11 has its title at 990102000. LinkedField holds the ID of the result column that
  // takes the value: Сумма, Сумма_opd_101 and _op_sumСумма_101 point to -990101010, -990101010 and
  // -990101020, the results of 101, 101 and 102. LinkedName is the argument filled there, so a
  // running value enters a percentage as "Value" but a sum as "Value1".
  const struct {
    const char* name;
    int32_t position, id, type, role, readOnly;
    bool hidden;
    int32_t linkedField;
    const char* linkedName;
    const char* handler;
    const char* label;
  } cases[] = {
      {"_modifications_title", 990000000, -990000000, 1, 5, 1, false, 0, "", "", "Дороги"},
      {"_mod11", 990100000, -990100000, 1, 5, 0, false, 0, "", "", "Заявка №1 (Утверждена); Основание: Письмо"},
      {"_oper_titleСумма_11", 990101000, -990102000, 4, 5, 2, false, 0, "", "", "Сумма, руб."},
      {"Сумма_opd_101", 990101010, -990101011, 4, 4, 3, false, -990101010, "Value2", "", "Добавить"},
      {"_op_sumСумма_101", 990101011, -990101010, 4, 4, 3, true, -990101020, "Value", "ActiveSum", "Сумма, руб."},
      {"Сумма_opd_102", 990101020, -990101021, 2, 4, 3, false, -990101020, "Percent", "", "Индексировать"},
      {"_op_sumСумма_102", 990101021, -990101020, 4, 4, 3, true, -990101030, "Value1", "PercentValueWithNull", "Сумма, руб."},
      {"_op_sumСумма_103", 990170000, -990101030, 4, 4, 3, false, -990201010, "Value1", "ActiveSum", "Сумма, руб."},
      {"_oper_titleСумма1_11", 990102000, -990103000, 4, 5, 2, false, 0, "", "", "Сумма 1, руб."},
      {"Сумма1_opd_101", 990102010, -990102011, 4, 4, 3, false, -990102010, "Value2", "", "Добавить"},
      {"_op_sumСумма1_103", 990171000, -990102030, 4, 4, 3, false, -990202010, "Value1", "ActiveSum", "Сумма 1, руб."},
      {"_mod12", 990200000, -990200000, 1, 5, 0, false, 0, "", "", "Заявка №2; Основание: Заявление"},
      {"_op_sumСумма_201", 990270000, -990201010, 4, 4, 3, false, 0, "", "ActiveSum", "Сумма, руб."},
      {"Сумма", 2, 28013, 23, 2, 1, false, -990101010, "Value1", "", "Сумма, руб."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Find also makes the found row current, and the getters below read that row, so nothing may
    // move the description between them.
    ASSERT_TRUE(fields->Find(c.name));
    EXPECT_EQ(fields->Get_FieldPosition(), c.position);
    EXPECT_EQ(fields->Get_ID(), c.id);
    EXPECT_EQ(fields->Get_FieldType(), c.type);
    EXPECT_EQ(fields->Get_FieldRole(), c.role);
    EXPECT_EQ(fields->FieldByName("ReadOnly").AsInteger(), c.readOnly);
    EXPECT_EQ(fields->IsHidden(), c.hidden);
    EXPECT_EQ(fields->Get_LinkedField(), c.linkedField);
    // Unlinked columns have no argument to fill, so their linked name is left unchecked.
    if (c.linkedField != 0) {
      EXPECT_EQ(fields->Get_LinkedName(), c.linkedName);
    }
    EXPECT_EQ(fields->Get_HandlerName(), c.handler);
    EXPECT_EQ(fields->Get_DisplayLabel(), c.label);
    EXPECT_EQ(fields->Get_Required(), 0);
  }
  // Rejected requests, notes and operations of other layers make no columns.
  for (const char* absent : {"_mod13", "_mod14", "Сумма_opd_301", "Сумма_opd_401", "Сумма_opd_402"})
    EXPECT_FALSE(fields->Find(absent)) << absent;
  // The table's own fields are read-only now; the lines came back unchanged.
  ASSERT_TRUE(fields->Find("КБК"));
  EXPECT_EQ(fields->FieldByName("ReadOnly").AsInteger(), 1);
  EXPECT_EQ(Data().RecordCount(), 2);
  EXPECT_EQ(Cell("A", "Сумма"), "1000");
  EXPECT_FALSE(Data().UpdatesPending());
  // The column must exist in the opened data as well as in the description, or the amounts would
  // have nowhere to go.
  EXPECT_TRUE(Data().FindField("_op_sumСумма_201"));

  // Preparation has to replace the columns it generated earlier. If it added to them, the second
  // text would differ from the first.
  const std::string first = Description();
  Prepare();
  EXPECT_EQ(Description(), first) << "a second preparation gives the same description";
}

// The edit is made before the columns exist, so preparation has to carry both the typed value and
// the row's Modified status over to the restructured table. Losing the status would mean the value
// is shown but not saved.
TEST_F(TruncTable, PreparationKeepsPendingChangesOfTheLines) {
  Type("B", "Сумма", "15");
  Prepare();
  EXPECT_EQ(Cell("B", "Сумма"), "15");
  EXPECT_EQ(Data().GetUpdateStatus(), UpdateStatus::Modified);
}

// For line A the chain runs 1000 + 200 = 1200, 110 % of that is 1320, less 50 is 1270, so request
// 11 changes the sum by 270. Request 12 starts from 1270 and adds 30, giving 1300. Line B has no
// amounts and keeps its 10 with a change of 0. Line C has no sum of its own, so its chain starts
// from nothing and the row count grows from 2 to 3.
TEST_F(TruncTable, ApplyingMergesTheOperationsAndRecalculatesTheChains) {
  Prepare();
  Apply();
  const struct {
    const char* line;
    const char* field;
    const char* value;
  } cases[] = {
      {"A", "Сумма_opd_101", "200"},        {"A", "_op_sumСумма_101", "1200"}, {"A", "Сумма_opd_102", "110"},
      {"A", "_op_sumСумма_102", "1320"},    {"A", "_op_sumСумма_103", "1270"}, {"A", "_oper_titleСумма_11", "270"},
      {"A", "_op_sumСумма_201", "1300"},    {"A", "_oper_titleСумма_12", "30"}, {"A", "_op_sumСумма1_201", "500"},
      {"B", "_op_sumСумма_201", "10"},      {"B", "_oper_titleСумма_11", "0"},
      // A line only operation 201 knows comes in with its amount.
      {"C", "Сумма_opd_201", "70"},         {"C", "_op_sumСумма_201", "70"},   {"C", "_oper_titleСумма_12", "70"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cell(c.line, c.field), c.value) << c.line << " " << c.field;
  EXPECT_EQ(Data().RecordCount(), 3);
}

// Chains of one line as a table: the sum, the amounts of 101 (+), 102 (%), 103 (+), 201 (+), and
// the results of each with the two change columns.
TEST_F(TruncTable, RecalculationFollowsTheChainAcrossRequests) {
  Prepare();
  // A change column is the request's last result less the value the request started from. In the
  // second case that is 600 - 500 = 100 for request 11 and 650 - 600 = 50 for request 12. In the
  // third an empty sum counts as 0, and 50 % of it is still 0.
  const struct {
    const char *sum, *d101, *d102, *d103, *d201;
    const char *r101, *r102, *r103, *r201, *change11, *change12;
  } cases[] = {
      {"1000", "200", "110", "-50", "", "1200", "1320", "1270", "1270", "270", "0"},
      // An empty percentage keeps the running value; an empty amount adds nothing.
      {"500", "100", "", "", "50", "600", "600", "600", "650", "100", "50"},
      {"", "", "50", "", "", "0", "0", "0", "0", "0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sum) + " " + c.d101 + " " + c.d102);
    // Preparation has made the table's own sum read-only, so from then on the tests fill it with
    // TypeOwn, while the operation columns still take Type.
    TypeOwn("A", "Сумма", c.sum);
    Type("A", "Сумма_opd_101", c.d101);
    Type("A", "Сумма_opd_102", c.d102);
    Type("A", "Сумма_opd_103", c.d103);
    Type("A", "Сумма_opd_201", c.d201);
    // Apply is not called in this test, so the amounts come from the typing above and the stored
    // operations play no part in the expected results.
    RecalcAllCalcSumms2("Сумма", table_, requests_, 1, bindings_);
    EXPECT_EQ(Cell("A", "_op_sumСумма_101"), c.r101);
    EXPECT_EQ(Cell("A", "_op_sumСумма_102"), c.r102);
    EXPECT_EQ(Cell("A", "_op_sumСумма_103"), c.r103);
    EXPECT_EQ(Cell("A", "_op_sumСумма_201"), c.r201);
    EXPECT_EQ(Cell("A", "_oper_titleСумма_11"), c.change11);
    EXPECT_EQ(Cell("A", "_oper_titleСумма_12"), c.change12);
  }
}

// No recalculation is called here: typing alone must run the chain. 1000 + 300 = 1300, 110 % is
// 1430, less 50 is 1380, plus 30 is 1410. The change of request 12 stays 30 because its start and
// its end both moved by 110.
TEST_F(TruncTable, TypingOneAmountRecalculatesItsChain) {
  Prepare();
  Apply();
  Type("A", "Сумма_opd_101", "300");
  EXPECT_EQ(Cell("A", "_op_sumСумма_101"), "1300");
  EXPECT_EQ(Cell("A", "_op_sumСумма_102"), "1430");
  EXPECT_EQ(Cell("A", "_op_sumСумма_103"), "1380");
  EXPECT_EQ(Cell("A", "_op_sumСумма_201"), "1410");
  EXPECT_EQ(Cell("A", "_oper_titleСумма_11"), "380");
  EXPECT_EQ(Cell("A", "_oper_titleСумма_12"), "30");
}

TEST_F(TruncTable, SavingWritesTheAmountsIntoTheOperationsRows) {
  Prepare();
  Apply();
  ConnectSaveQueries();
  Type("A", "Сумма_opd_101", "300");
  Type("B", "Сумма_opd_101", "5");  // line B has no row of operation 101 yet
  // Committing the table passes the typed amounts on to the operations' rows, and those rows are
  // then committed by the next call, so the order matters. The save queries must be connected
  // before this point.
  table_->CommitUpdates(false);
  CommitOperationRows();
  // Each entry reads operation:line=amount. The row 101:A is updated, 101:B is inserted, and the
  // untouched amounts keep their rows. Cells left empty, such as operation 102 on line B, must not
  // produce rows.
  EXPECT_EQ(StoredOperationRows(), "101:A=300 101:B=5 102:A=110 103:A=-50 201:A=30 201:C=70 ");
}

TEST_F(TruncTable, AFailingSaveKeepsTheEditsAndTheChain) {
  Prepare();
  Apply();
  ConnectSaveQueries();
  // Two rows of operation 101 for line A: the amount cannot go to one of them.
  Execute("insert into TT_OPDATA (ID, OPERATION_ID, KBK, SUM0, LayerRef) values (280509, 101, 'A', 1, 2805)");
  // Keeps a reference to the earlier detail layer until the test ends, since the next line
  // replaces the one the fixture holds.
  auto stale = requests_;
  requests_ = amendment_->GetDetail("Заявки", true, false);
  Type("A", "Сумма_opd_101", "300");
  // A plain try block is used because the message matters too: it must name the operation whose
  // rows are ambiguous, so that the user can find it.
  try {
    table_->CommitUpdates(false);
    ADD_FAILURE() << "the save went through";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("операцию 101"));
  }
  // After a failed save the edit must stay pending and visible so it can be corrected and saved
  // again. The further typing checks that recalculation still works: 1000 + 400 = 1400.
  EXPECT_TRUE(Data().UpdatesPending());
  EXPECT_EQ(Cell("A", "Сумма_opd_101"), "300");
  Type("A", "Сумма_opd_101", "400");
  EXPECT_EQ(Cell("A", "_op_sumСумма_101"), "1400") << "the chain's handlers are still attached";
}

TEST_F(TruncTable, HostileInputIsRefusedAndLeavesTheTableAsItWas) {
  Prepare();
  const std::string before = Description();
  TypeOwn("B", "Сумма", "15");
  // A 100th request with an operation on the table.
  const std::string hundred =
      " with recursive r (n) as (select 100 from rdb$database union all select n + 1 from r where n < 199) ";
  // The recursive query yields 100 to 199, so 100 requests join the two that already have columns.
  // Operations refer to a request by its RID, hence n + 1000 in both inserts. By the numbering of
  // the blocks, the 99th starts at 999900000 and a 100th would start at 1000000000.
  Execute("insert into TT_REQUESTS (ID, RID, AMENDMENT_ID, NUM, PRIORITY_, LayerRef)" + hundred +
          "select n, n + 1000, 5, 'N', 0, 2803 from r");
  Execute("insert into TT_OPERATIONS (ID, RID, REQUEST_ID, NUM, OPTYPE, ALIAS, LayerRef)" + hundred +
          "select n, n + 5000, n + 1000, 1, 2, 'Тест.Строки', 2804 from r");
  requests_ = amendment_->GetDetail("Заявки", true, false);
  AllowEditing();
  // The refusal must come before anything is altered: the description equals the earlier snapshot,
  // and line B keeps its typed 15 and its Modified status.
  EXPECT_THROW(Prepare(), EIllegalArgumentException);
  EXPECT_EQ(Description(), before);
  EXPECT_EQ(Cell("B", "Сумма"), "15");
  EXPECT_EQ(Data().GetUpdateStatus(), UpdateStatus::Modified);
  for (const char* name : {"Сумма\"", "Сумма'); drop", "Сум ма"}) {
    EXPECT_THROW(Prepare(name), EIllegalArgumentException) << name;
    EXPECT_EQ(Description(), before) << name;
  }
  ComPtr<ILayerFieldsDescription> fields = table_->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Сумма_opd_101"));
  fields->Edit();
  fields->Set_FieldName("Сумма_opd_1x");
  fields->Post();
  // The suffix after _opd_ must be a whole number. Reading "1x" as 1 would silently attach the
  // column to another operation.
  EXPECT_THROW(OperIDOfColumn(*fields, "Сумма_opd_1x"), EIllegalArgumentException);
}

// Controllers are looked up by these strings at run time, as the lock test below does, so a
// renamed or unregistered one would compile and fail only when called.
TEST_F(TruncTable, TheControllersAreRegisteredByName) {
  for (const char* name : {"РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой", "РеестрПоправок.ТаблицаПоправок.ПрименитьПоправки",
                           "РеестрПоправок.ТаблицаПоправок.СформироватьЗапросНаСохранениеОпераций",
                           "РеестрПоправок.ТаблицаПоправок.ПересчитатьВычислимыеСуммы",
                           "РеестрПоправок.ТаблицаПоправок.БлокировкаПринятыхПоправок",
                           "Платформа.Интерфейсы.ДанныеЛинейно.ПересчитатьИтоговыеСуммы"})
    EXPECT_TRUE(FindController(name)) << name;
}

TEST_F(TruncTable, ColumnLookupsAndTheAcceptedRequestsLock) {
  Prepare();
  ComPtr<ILayerFieldsDescription> fields = table_->GetDescription()->Fields();
  // The answer -1 means "none" and is also given for a column that does not exist. A result column
  // such as _op_sumСумма_101 belongs to a request but yields no operation, although its name ends
  // in the operation's number.
  const struct {
    const char* name;
    int64_t request, blockRequest, operation;
  } cases[] = {
      {"Сумма_opd_101", 11, 11, 101}, {"_op_sumСумма_101", 11, 11, -1}, {"_op_sumСумма_201", 12, 12, -1},
      {"_modifications_title", -1, -1, -1}, {"КБК", -1, -1, -1},       {"Нет", -1, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModifIDOfColumn(*fields, c.name), c.request) << c.name;
    EXPECT_EQ(ModifIDOfBlockColumn(*fields, c.name), c.blockRequest) << c.name;
    EXPECT_EQ(OperIDOfColumn(*fields, c.name), c.operation) << c.name;
  }
  // Find leaves the title row of request 12 current, and SetReadOnlyCode takes no column name, so
  // it acts on that row. The lookup therefore has to come directly before it.
  ASSERT_TRUE(fields->Find("_mod12"));
  SetReadOnlyCode(*fields, 1);
  // The lock has three outcomes, because the controller may leave "Результат" unset. Code 1 on the
  // title row of request 12 forbids editing Сумма_opd_201, request 11 stays editable, and КБК lies
  // outside the request blocks and gets no answer.
  auto lock = [&](const char* field) {
    auto params = Params({{"Слой", Layer(table_)}, {"ИмяПоля", Variant(field)}});
    CreateController("РеестрПоправок.ТаблицаПоправок.БлокировкаПринятыхПоправок")->Execute(params.Get());
    return params->HasValue("Результат") ? (params->Get_Value("Результат").AsBool() ? "можно" : "нельзя") : "нет ответа";
  };
  EXPECT_STREQ(lock("Сумма_opd_101"), "можно");
  EXPECT_STREQ(lock("Сумма_opd_201"), "нельзя");
  EXPECT_STREQ(lock("КБК"), "нет ответа");
}

TEST_F(TruncTable, TheOperationWalkGoesBlockByBlockInNumberOrder) {
  // The walk depends on the generated columns: the same requests yield no operations until the
  // table is prepared.
  auto empty = TableOperations(table_, bindings_, requests_);
  EXPECT_TRUE(empty.empty());
  Prepare();
  std::string walk;
  for (const auto& operation : TableOperations(table_, bindings_, requests_))
    walk += std::to_string(operation->GetModifID()) + "/" + std::to_string(operation->GetOperationID()) + " ";
  EXPECT_EQ(walk, "11/101 11/102 11/103 12/201 ");
  auto walker = MakeCom<TTruncTableOperIterator>(table_, bindings_, requests_);
  EXPECT_THROW(walker->Next(), EBaseException);
  EXPECT_THROW(walker->Remove(), ENotImplemented);
}

TEST_F(TruncTable, BindingParametersOfAnOperationType) {
  std::string value = "как было";
  // The value is passed by reference and overwritten only if the binding has the parameter, so a
  // caller can preset a default. A missing binding is an error instead, and its message gives the
  // operation code and the layer alias.
  GetBindingParameter("Тест.Строки", 2, "Маппинг.Ключи", value);
  EXPECT_EQ(value, "КБК=Код");
  value = "как было";
  GetBindingParameter("Тест.Строки", 2, "Данные.Источник", value);
  EXPECT_EQ(value, "как было") << "a parameter the binding lacks leaves the value";
  try {
    GetBindingParameter("Тест.Нет", 2, "Маппинг.Ключи", value);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Не найдена привязка операции к слою:\r\nКод операции = 2\r\nАлиас слоя = \"Тест.Нет\"");
  }
  EXPECT_EQ(GetBindingKeyNames("Тест.Строки", 2), std::vector<std::string>{"КБК"});
  // Column names are built from the sum names and the operation's number, here 57, so the
  // descriptor can be made without layers.
  auto operation = MakeCom<TTruncTableOperInfo>(nullptr, nullptr, nullptr, 5, 57);
  EXPECT_EQ(GetOperationDataColumns("Тест.Строки", 1, *operation),
            (std::vector<std::string>{"Сумма_opd_57", "Сумма1_opd_57"}));
  EXPECT_EQ(operation->GetSumName(), "Сумма1") << "the descriptor keeps the last sum name";
  EXPECT_THROW(GetBindingKeyNames("Тест.Нет", 2), EBaseException);
}

// The merge options of operation 57 with the key pairs КБК=КБК and ЛС=Счет and the parameter
// Сумма=Сумма, for different hidden keys.
class TFakeOperation : public ComImplements<TTruncTableOperInfo> {
 public:
  TFakeOperation() : ComImplements(nullptr, nullptr, nullptr, 5, 57) {}
  // Answers from constants, so the option builders can be tested without a binding in the
  // database. A name other than "Маппинг.Ключи" gets the sums' mapping.
  std::string GetOperationParam(const std::string& name) override {
    return name == "Маппинг.Ключи" ? "КБК=КБК,ЛС=Счет" : "Сумма=Сумма";
  }
};

TEST(TruncTableOptions, MergeOptionsOfAnOperation) {
  auto operation = MakeCom<TFakeOperation>();
  // Hiding a key removes it from the keys= list but leaves its pair in the mapping, and with both
  // keys hidden the keys= part disappears altogether. The %d stays in the text as a place for the
  // operation's number. Сумма1 is requested but has no pair in the parameter, so it adds nothing.
  const struct {
    std::vector<std::string> hidden;
    const char* expected;
  } cases[] = {
      {{}, "keys=КБК,ЛС;КБК=КБК;ЛС=Счет;Сумма_opd_%d=Sum(Сумма)"},
      {{"ЛС"}, "keys=КБК;КБК=КБК;ЛС=Счет;Сумма_opd_%d=Sum(Сумма)"},
      {{"КБК", "ЛС"}, "КБК=КБК;ЛС=Счет;Сумма_opd_%d=Sum(Сумма)"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildOperationMergeOptions(*operation, "Сумма,Сумма1", c.hidden), c.expected);
  // Pairs whose left name was not requested are dropped, here Сумма2. The right name is placed
  // inside Sum(...), so one that is not a plain name is refused.
  EXPECT_EQ(BuildOperationDataSums("Сумма=Объём,Сумма2=Объём2,Сумма1=Объём1", "Сумма,Сумма1"),
            "Сумма_opd_%d=Sum(Объём);Сумма1_opd_%d=Sum(Объём1)");
  EXPECT_THROW(BuildOperationDataSums("Сумма=Объём)+1", "Сумма"), EIllegalArgumentException);
}

TEST(TruncTableOptions, PairListsAndRenumbering) {
  // Mode 2 sums the right-hand name, which is empty for an item without "=". Mode 1 sums the
  // left-hand name, and mode 0 lists the left-hand names. The separator argument shows in mode 0
  // only; the other two join with semicolons.
  EXPECT_EQ(BuildPairList({"A=X", "B"}, 2, ','), "A=Sum(X);B=Sum()");
  EXPECT_EQ(BuildPairList({"A=X", "B"}, 1, ','), "A=Sum(A);B=Sum(B)");
  EXPECT_EQ(BuildPairList({"A=X", "B"}, 0, ','), "A,B");
  for (int mode : {0, 1, 2, 3}) EXPECT_EQ(BuildPairList({}, mode, ','), "") << mode;
  // The numbers 1, 3, 7 are closed up to 1, 2, 3. With 2 kept free, the later rows move on by one
  // and give 1, 3, 4. The values -1, 1 and 9 leave no gap.
  const struct {
    int32_t freeNumber;
    const char* expected;
  } cases[] = {{2, "1,3,4"}, {-1, "1,2,3"}, {1, "1,2,3"}, {9, "1,2,3"}};
  for (const auto& c : cases) {
    TStaticSet set;
    set.AddField("ID", FieldType::Integer);
    set.AddField("N", FieldType::Integer);
    set.Open();
    for (int n : {1, 3, 7}) {
      set.Append();
      set.FieldByName("ID").SetAsInteger(n * 10);
      set.FieldByName("N").SetAsInteger(n);
      set.Post();
    }
    set.SetIndexFieldNames("ID");
    RenumberOperations(set, "N", c.freeNumber);
    // Renumbering must hand the set back with the caller's sort order, whatever order it uses
    // while working.
    EXPECT_EQ(set.IndexFieldNames(), "ID");
    std::string numbers;
    for (set.First(); !set.Eof(); set.Next()) numbers += (numbers.empty() ? "" : ",") + set.FieldByName("N").AsString();
    EXPECT_EQ(numbers, c.expected) << c.freeNumber;
  }
  // The whole text has to be a number: "12a" must not pass as 12, nor an empty text as 0. A
  // leading minus is accepted.
  EXPECT_THROW(WholeNumberOf("Тест", "12a"), EIllegalArgumentException);
  EXPECT_THROW(WholeNumberOf("Тест", ""), EIllegalArgumentException);
  EXPECT_EQ(WholeNumberOf("Тест", "-7"), -7);
}

// The shared field-description routines on the lines' description with generated rows added.
TEST_F(TruncTable, FieldDescriptionRoutines) {
  ComPtr<ILayerFieldsDescription> fields = table_->GetDescription()->Fields();
  auto add = [&](const char* name, int32_t position, int32_t role) {
    fields->Append();
    fields->Set_ID(-position);
    fields->Set_FieldName(name);
    fields->Set_FieldType(4);
    fields->Set_FieldRole(role);
    fields->Set_FieldPosition(position);
    // Links the new row to the field Сумма, whose ID is 28013, so that clearing the links below
    // has something to clear.
    fields->Set_LinkedField(28013);
    fields->Post();
  };
  add("Заголовок", 990000000, 5);
  add("Первая", 990000001, 4);
  add("Итог", 2000000000, 4);
  add("Скрытая", 5, -1);
  // The heading at 990000000 survives, while the rows at 990000001 and 2000000000 go. Скрытая at
  // position 5 also stays and is used in the lock check below.
  DeleteGeneratedFieldDescriptions(*fields);
  EXPECT_TRUE(fields->Find("Заголовок"));
  EXPECT_FALSE(fields->Find("Первая"));
  EXPECT_FALSE(fields->Find("Итог"));
  ClearAllLinkedFields(*fields);
  for (fields->First(); !fields->Eof(); fields->Next()) EXPECT_EQ(fields->Get_LinkedField(), 0) << fields->Get_FieldName();
  // The exception is written in lower case and must still spare Сумма1, so names are compared
  // without regard to case, Cyrillic included. Скрытая sits at position 5, inside the range, but
  // with role -1 it is not locked; the heading's position is far outside.
  LockFieldsInRangeExcept(*fields, 1, 5, "сумма1");
  const struct {
    const char* name;
    int32_t readOnly;
  } cases[] = {{"ID", 0}, {"КБК", 1}, {"Сумма", 1}, {"Сумма1", 0}, {"Скрытая", 0}, {"Заголовок", 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(fields->Find(c.name));
    EXPECT_EQ(fields->FieldByName("ReadOnly").AsInteger(), c.readOnly) << c.name;
  }
}

}  // namespace
