// The operations of request 12 on its first basis (operations_fixture.sql): grouping the shown
// operations into the basis, showing and hiding one, appending, recalculating, and the computed
// kinds (indexing, indexing by years, equalising) with the numbers they must give.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "amendments/balancing/uBasisComputedOperations.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// Runs the body and hands back the message of an EBaseException, so a test can compare the exact
// text with EXPECT_EQ. An exception of a type not derived from EBaseException is not caught here
// and fails the calling test by itself.
std::string FailureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const EBaseException& e) {
    return e.Message();
  }
  // A body that throws nothing yields this text instead of an empty string, so the comparison in
  // the caller fails with a readable value.
  return "(no failure)";
}

// Each case changes the stored operation first and only then builds the request and the manager,
// so the basis is grouped from the changed rows. The operation adds 50 to line A: 200 + 50 = 250
// at the end when it counts, 0 and 200 when it does not.
TEST_F(BasisOperations, OnlyShownOperationsReachTheChangeColumns) {
  const struct {
    const char* title;
    const char* sql;
    const char* upd;
    const char* end;
  } cases[] = {
      {"shown", "", "50", "250"},
      {"hidden", "UPDATE TB_OPERATIONS SET SHOWN = 0 WHERE RID = 121", "0", "200"},
      {"of another basis", "UPDATE TB_OPERATIONS SET ALIAS = 'Тест.Базис2' WHERE RID = 121", "0", "200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // An empty statement means the case runs on the data as it already stands.
    if (*c.sql) Execute(c.sql);
    FreshRequest();
    ComPtr<ILayer> basis = Basis(Manager({}, "1"));
    EXPECT_EQ(Cell(*basis, "A", "СуммаUpd"), c.upd);
    EXPECT_EQ(Cell(*basis, "A", "СуммаEnd"), c.end);
    // The amount before the operations stays 200 in every case, whether or not the 50 is counted.
    EXPECT_EQ(Cell(*basis, "A", "СуммаEndBefore"), "200");
  }
}

// The expected rows read as the line's code, a colon and then Сумма/Сумма1/Сумма2. With 10 percent
// and an amount of 200 + 50 before operation 123, Сумма becomes 25.
TEST_F(BasisOperations, IndexingTakesThePercentOfTheAmountBeforeTheOperation) {
  const struct {
    const char* title;
    const char* sql;
    const char* rows;
  } cases[] = {
      // The earlier operation's 50 counts, shown or hidden; Сумма1 and Сумма2 have no property
      // row and keep their whole amounts.
      {"after an operation adding 50", "", "A:25/10/1 "},
      {"after a hidden operation adding 50", "UPDATE TB_OPERATIONS SET SHOWN = 0 WHERE RID = 121", "A:25/10/1 "},
      // 10% of 200.
      {"alone", "DELETE FROM TB_NOTES WHERE OPERATION_ID = 121", "A:20/10/1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    if (*c.sql) Execute(c.sql);
    FreshRequest();
    ComPtr<ITruncBalanceManItf> manager = Manager({}, "1");
    Basis(manager);
    ComPtr<ILayer> list = OnOperation(manager, 123);
    RunOperation(kIndexingOperationName, manager, list);
    EXPECT_EQ(OperationRows(*list), c.rows);
  }
}

// Runs the same operation twice with different properties. An index touches its own year's amount
// and leaves the others as they were, and the second run must not build on the deltas of the
// first.
TEST_F(BasisOperations, IndexingByYearsChangesOnlyTheYearsWithAnIndex) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "1");
  Basis(manager);
  ComPtr<ILayer> list = OnOperation(manager, 123);
  // "Индекс 2" only: Сумма2 is 10% of the line's 190 + 50; Сумма1 keeps the copied 10, Сумма
  // stays empty.
  SetProperties(*list, {{"Индекс 2", "10"}});
  RunOperation(kIndexingForYearOperationName, manager, list);
  EXPECT_EQ(OperationRows(*list), "A:/10/24 ");
  // Both years now have an index over the same 240: 50% gives 120 and 10% gives 24. Сумма2 comes
  // out as 24 again, so the 24 written by the first run is not part of the amount it is taken
  // from.
  SetProperties(*list, {{"Индекс 1", "50"}, {"Индекс 2", "10"}});
  RunOperation(kIndexingForYearOperationName, manager, list);
  EXPECT_EQ(OperationRows(*list), "A:/120/24 ");
}

// Equalising needs to know how much of a line the lower basis already holds. The first half runs
// it where there is no such detail and expects a refusal, the second half runs it on a basis that
// has one.
TEST_F(BasisOperations, EqualisingNegatesWhatIsNotDistributedAndNeedsALowerBasis) {
  {
    // The inner block releases this manager and its list before the second manager is created.
    ComPtr<ITruncBalanceManItf> last = Manager({}, "1");
    Basis(last);
    ComPtr<ILayer> list = OnOperation(last, 123);
    EXPECT_EQ(FailureOf([&] { RunOperation(kEqualizeOperationName, last, list); }), "Отсутствует детализация для выравнивания сумм.");
    EXPECT_EQ(OperationRows(*list), "A:// ") << "nothing changes";
  }
  ComPtr<ITruncBalanceManItf> manager = Manager();
  ComPtr<ILayer> basis = Basis(manager);
  // The sums below hold for this basis only, so the test stops here if the manager opens on
  // another one.
  ASSERT_EQ(AliasOf(basis), "Тест.Базис1");
  // A: 190 + 10 before + 50 + 300 after = 550, of which the lower basis's line A holds
  // 7 + 10 + 300 = 317: 233 stay undistributed.
  EXPECT_EQ(Cell(*basis, "A", "СуммаDist"), "317");
  EXPECT_EQ(Cell(*basis, "A", "СуммаNotDist"), "233");
  ComPtr<ILayer> list = OnOperation(manager, 123);
  TStaticSet& data = *basis->GetData();
  RunOperation(kEqualizeOperationName, manager, list);
  // The undistributed 233 comes back negated: 550 - 233 = 317, which is exactly what the lower
  // basis holds for line A.
  EXPECT_EQ(OperationRows(*list), "A:-233/-10/-1 ");
  // The basis's events were switched off and on in pairs.
  for (int kind : {SetEvents::FieldChanges, SetEvents::CalcFields, SetEvents::Notifications}) EXPECT_TRUE(data.EventsEnabled(kind)) << kind;
  EXPECT_FALSE(data.ControlsDisabled());
}

// Shows operation 121 and hides it again on a basis that is already open, checking that the second
// step undoes the first. Line A also has other contributions, while line C gets its only one from
// this operation, so the two lines behave differently when it is hidden.
TEST_F(BasisOperations, ShowingAndHidingMovesTheOperationsDataInAndOut) {
  // The extra note and the hidden flag are stored before the manager exists, so the basis starts
  // without the operation's 50 on line A and without line C.
  Execute("INSERT INTO TB_NOTES (ID, OPERATION_ID, KBK, SUM0, LayerRef) VALUES (4, 121, 'C', 8, 3111)");
  Execute("UPDATE TB_OPERATIONS SET SHOWN = 0 WHERE RID = 121");
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "1");
  ComPtr<ILayer> basis = Basis(manager);
  TStaticSet& data = *basis->GetData();
  const int rows = data.RecordCount();
  // The comma runs Cell first, which leaves the basis on line A, and then reads Count from that
  // current record. The later bare reads of Count rely on the Cell call just before them in the
  // same way.
  const int64_t countA = (Cell(*basis, "A", "Count"), data.FieldByName("Count").AsInteger());
  ComPtr<ILayer> list = OnOperation(manager, 121);
  // Posts the flag on the list's current operation and then runs the controller. None of the
  // parameters says whether to show or hide, so the flag has to be in the list before Execute.
  const auto showHide = [&](int shown) {
    TStaticSet& operations = *list->GetData();
    operations.Edit();
    operations.FieldByName("Показать_Скрыть").SetAsInteger(shown);
    operations.Post();
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
    params->Set_AsItf("Базис", ComPtr<IUnknown>(basis));
    params->Set_AsString("МаппигКлючи", manager->GetMappingKeys());
    params->Set_AsString("МаппингСуммы", manager->GetMappingParams());
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager));
    CreateController(kShowHideOperationsName)->Execute(params.Get());
  };
  showHide(1);
  EXPECT_EQ(Cell(*basis, "A", "СуммаUpd"), "50");
  EXPECT_EQ(Cell(*basis, "A", "СуммаEnd"), "250") << "the end columns follow";
  EXPECT_EQ(data.FieldByName("Count").AsInteger(), countA + 1);
  EXPECT_EQ(data.RecordCount(), rows + 1) << "line C exists only for the operation";
  EXPECT_EQ(Cell(*basis, "C", "СуммаUpd"), "8");
  EXPECT_EQ(Cell(*basis, "C", "Count"), "1");
  EXPECT_EQ(Cell(*basis, "C", "ЗаписьВставлена"), "1");
  auto cache = Prop(manager, "Кэш").AsInterface<IObjectCache>();
  EXPECT_FALSE(cache->Get(kEditingMark).AsBool()) << "the mark is cleared after the change";

  // Hiding takes one contribution off each line: A falls back to countA and stays, while C goes
  // from 1 to none and its record is removed, which brings the record count back too.
  showHide(0);
  EXPECT_EQ(Cell(*basis, "A", "СуммаUpd"), "0");
  EXPECT_EQ(data.FieldByName("Count").AsInteger(), countA) << "a line of other contributions stays";
  EXPECT_EQ(data.RecordCount(), rows);
  EXPECT_FALSE(data.Locate("КБК", Variant("C")));
}

// Starts from a request with no operations and appends two, so the numbers must be 0 and 1. The
// appended operation takes its alias from the table passed in and its type from the code.
TEST_F(BasisOperations, AppendedOperationsAreNumberedFromZero) {
  // The operations list is a detail of the requests, so the request has to be current before the
  // detail is taken.
  ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int32_t{11})));
  ComPtr<ILayer> list = requests_->GetDetail("Операции", false, false);
  ASSERT_TRUE(list->GetData()->IsEmpty());
  ComPtr<ILayer> basis = Opened("Тест.Базис1");
  std::string lastMove;
  list->ConnectController("СмещениеКурсора", MakeController([&](IParamValues*) {
                            lastMove = list->GetData()->FieldByName("НомерОперации").AsString();
                          }));
  // The table is a parameter because it decides the outcome: a basis with a matching operation
  // description gets the operation, another layer is refused.
  const auto append = [&](const ComPtr<ILayer>& table, const char* name) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Поправка", ComPtr<IUnknown>(requests_));
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
    params->Set_AsString("ИмяОперации", name);
    params->Set_AsItf("ОписанияОпераций", ComPtr<IUnknown>(descriptions_));
    params->Set_AsItf("Таблица", ComPtr<IUnknown>(table));
    params->Set_AsString("КодОперации", "2");
    CreateController(kPlusMinusOperationName)->Execute(params.Get());
  };
  append(basis, "Первая");
  append(basis, "Вторая");
  TStaticSet& operations = *list->GetData();
  EXPECT_EQ(operations.RecordCount(), 2);
  // Checked before the loop below, which moves the cursor off the appended operation.
  EXPECT_EQ(operations.FieldByName("НомерОперации").AsInteger(), 1) << "the new operation is current";
  EXPECT_EQ(operations.FieldByName("ИмяОперации").AsString(), "Вторая");
  for (operations.First(); !operations.Eof(); operations.Next()) {
    EXPECT_EQ(operations.FieldByName("Заявка_ИД").AsInteger(), 11);
    EXPECT_EQ(operations.FieldByName("ТипОперации").AsInteger(), 2);
    EXPECT_EQ(operations.FieldByName("ПодТипОперации").AsInteger(), 2);
    EXPECT_EQ(operations.FieldByName("Показать_Скрыть").AsInteger(), 1);
    EXPECT_EQ(operations.FieldByName("Слой_Алиас").AsString(), "Тест.Базис1");
  }
  EXPECT_EQ(lastMove, "1") << "the list announces the new current operation";

  // A layer without an operation description of type 2 gets no operation.
  EXPECT_EQ(FailureOf([&] { append(Opened("Тест.ИзмененияЗаявок"), "Лишняя"); }), "TAppendOperationInTruncTable: внутренняя ошибка");
  EXPECT_EQ(operations.RecordCount(), 2);
  // The refused append must not leave a half-entered record: the count is unchanged and the list
  // is not in an insert or edit state.
  EXPECT_EQ(operations.State(), DataSetState::Browse);
}

// For operation 123 the recalculation gives the same 25/10/1 as running the indexing directly, 10%
// of 250. Running it again must give the same row, neither a doubled amount nor a second stored
// one.
TEST_F(BasisOperations, RecalculatingResetsTheDataAndRunsTheKindsController) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "1");
  Basis(manager);
  ComPtr<ILayer> list = OnOperation(manager, 123);
  ComPtr<ILayer> kinds = Opened("Тест.ПодТипыОпераций");
  // Captures manager and list by reference, so assigning other ones to these variables later makes
  // the same lambda recalculate a different operation.
  const auto recalc = [&] {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager));
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
    params->Set_AsItf("Таблица", ComPtr<IUnknown>(manager->GetCurrentBasis()));
    params->Set_AsItf("ПодТипыОпераций", ComPtr<IUnknown>(kinds));
    CreateController(kRecalcOperationName)->Execute(params.Get());
  };
  recalc();
  EXPECT_EQ(OperationRows(*list), "A:25/10/1 ");
  recalc();
  EXPECT_EQ(OperationRows(*list), "A:25/10/1 ") << "computed again from rows without deltas";
  // Committed: the stored rows read back the same, once.
  ComPtr<ILayer> stored = Opened("Тест.ПримечанияОпераций");
  // Narrowed to the one operation, so a count of 1 shows that the second recalculation replaced
  // the stored row instead of adding to it.
  stored->GetData()->SetFilter("Операция_ИД = 123");
  stored->GetData()->SetFiltered(true);
  ASSERT_EQ(stored->GetData()->RecordCount(), 1);
  EXPECT_EQ(stored->GetData()->FieldByName("Сумма").AsString(), "25");

  // A subtype with no known kind must end in an error that names it, here 77. The change is stored
  // before the new request and manager, which then read it.
  Execute("UPDATE TB_OPERATIONS SET SUBTYPE = 77 WHERE RID = 121");
  FreshRequest();
  ComPtr<ITruncBalanceManItf> other = Manager({}, "1");
  Basis(other);
  manager = other;
  list = OnOperation(other, 121);
  EXPECT_EQ(FailureOf(recalc), "Попытка пересчитать операцию:0 не известный тип операции 77");
}

// An empty parameter set must be refused with EIllegalArgumentException by each controller listed.
// No manager or list is opened here, so the refusal cannot depend on one.
TEST_F(BasisOperations, ParametersAreCheckedFirst) {
  for (const char* name : {kIndexingOperationName, kIndexingForYearOperationName, kEqualizeOperationName, kRecalcOperationName,
                           kShowHideOperationsName, kPlusMinusOperationName, kGroupOperationsController}) {
    auto params = MakeCom<TParamValues>();
    EXPECT_THROW(CreateController(name)->Execute(params.Get()), EIllegalArgumentException) << name;
  }
}

}  // namespace
