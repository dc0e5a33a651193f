// The amendments table over "Тест.Строки" (trunc_table_fixture.sql) around its lines: inserted
// lines attached to operations, natural-key checks, the edit unlocks and insertion mode, indexing,
// the general limits and the amendments applied before opening.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "amendments/tests/uTruncTableFixture.h"
#include "amendments/uTruncTableInsertedLines.h"
#include "amendments/uTruncTableLineImages.h"
#include "amendments/uTruncTableLimits.h"
#include "amendments/uTruncTableUnlocks.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// Works on the prepared table with insertion and deletion opened. Lines are typed into the table
// through InsertLine, and the tests then look at what the controllers made of them in the
// operation descriptions under requests_.
class TruncTableLines : public TruncTable {
 protected:
  void SetUp() override {
    TruncTable::SetUp();
    Prepare();
    // Lines may be inserted and deleted, as the insertion mode of the window opens them.
    Run("ОткрытьВставкуУдаление", Params({{"Слой", Layer(table_)}}));
  }
  void Run(const char* name, ComPtr<TParamValues> params) {
    CreateController(std::string("РеестрПоправок.ТаблицаПоправок.") + name)->Execute(params.Get());
  }
  // Enters a line as a user would, with an amount in one column, or with none when column is null.
  // That second form yields the line which the attaching command must refuse.
  void InsertLine(const char* key, const char* column = nullptr, double amount = 0) {
    TField& code = Data().FieldByName("КБК");
    // The key may be read-only for typing, so its flag is remembered, lifted for the insertion and
    // put back afterwards. The tests about unlocking keys thus see the state the table had, not
    // one left by this helper.
    const bool locked = code.ReadOnly();
    code.SetReadOnly(false);
    Data().Append();
    code.SetAsString(key);
    if (column) Data().FieldByName(column).SetAsFloat(amount);
    Data().Post();
    code.SetReadOnly(locked);
  }
  // Called twice in a row by some tests to imitate a save that is repeated. The result must not
  // depend on whether the lines were attached before.
  void AttachInsertedLines() {
    Run("ВставитьЗаписиВОперации",
        Params({{"Слой", Layer(table_)}, {"Поправки", Layer(requests_)}, {"ОписанияОпераций", Layer(bindings_)}}));
  }
  // The rows of an operation's description: "Код=Объём" in order.
  std::string DescriptionRows(int64_t requestID, int64_t operationID) {
    // The path goes from request to operation to description, and at each level the master row is
    // located before its detail is taken. As a side effect the current rows of requests_ and its
    // operations move.
    EXPECT_TRUE(requests_->GetData()->Locate("ИД", Variant(requestID)));
    ComPtr<ILayer> operations = requests_->GetDetail("Операции", false, false);
    EXPECT_TRUE(operations->GetData()->Locate("ИД", Variant(operationID)));
    TStaticSet& rows = *operations->GetDetail("ОписаниеОперации", false, false)->GetData();
    // Sorting by Код makes the text independent of the order in which rows were added, so D=40
    // comes after C=70 wherever it was appended.
    rows.SetIndexFieldNames("Код");
    std::string out;
    for (rows.First(); !rows.Eof(); rows.Next())
      out += rows.FieldByName("Код").AsString() + "=" + rows.FieldByName("Объём").AsString() + " ";
    return out;
  }
  void CheckKeys() { Run("ПроверитьУникальностьНатуральныхКлючей", Params({{"Слой", Layer(table_)}, {"Грид", Variant("")}})); }
};

TEST_F(TruncTableLines, AnInsertedLineIsAttachedOnceToEachOperationItCarriesAnAmountIn) {
  // The amount stands in the column of operation 201 alone. Its description therefore gains D=40,
  // and operation 101 of the other request gains nothing.
  InsertLine("D", "Сумма_opd_201", 40);
  AttachInsertedLines();
  EXPECT_EQ(DescriptionRows(12, 201), "A=30 C=70 D=40 ");
  EXPECT_EQ(DescriptionRows(11, 101), "A=200 ");
  // A retried save attaches it again without a second row.
  AttachInsertedLines();
  EXPECT_EQ(DescriptionRows(12, 201), "A=30 C=70 D=40 ");
}

TEST_F(TruncTableLines, AnInsertedLineWithoutAmountsIsRefusedAndNoLongerAnInsertion) {
  InsertLine("E");
  try {
    AttachInsertedLines();
    FAIL() << "a line without amounts passed";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), kNoAmountInInsertedLine);
  }
  // Narrows the set to inserted rows. A count of 0 shows that the refused line is no longer held
  // as an insertion; the filter is then set back to the live rows.
  Data().SetUpdateRecordTypes(UpdateKinds::Inserted);
  EXPECT_EQ(Data().RecordCount(), 0);
  Data().SetUpdateRecordTypes(UpdateKinds::Live);
}

// A line attached to its operation by a save that was then refused gets its key corrected: the
// operation's row follows it, so the retried save finds that row instead of adding a second one.
// A stored line's key change is no business of the follow-up.
TEST_F(TruncTableLines, AnInsertedLineWhoseKeyChangesTakesItsOperationsRowAlong) {
  InsertLine("D", "Сумма_opd_201", 40);
  AttachInsertedLines();
  // The first change is to the line inserted above, the second to a stored one. Both are keys, so
  // the command has to tell the two kinds of line apart.
  TypeOwn("D", "КБК", "F");
  TypeOwn("A", "КБК", "Z");
  Run("КонтрольИзмененияЗаписейВставленныхПоправками",
      Params({{"Слой", Layer(table_)}, {"Поправки", Layer(requests_)}, {"ОписанияОпераций", Layer(bindings_)}}));
  // D=40 has become F=40, amount included. The rows for A keep their code in both operations,
  // although the table's line now reads Z.
  EXPECT_EQ(DescriptionRows(12, 201), "A=30 C=70 F=40 ");
  AttachInsertedLines();
  EXPECT_EQ(DescriptionRows(12, 201), "A=30 C=70 F=40 ");
  EXPECT_EQ(DescriptionRows(11, 101), "A=200 ");
}

// The image is that of the line before its first edit since its insertion; stored lines, lines
// not edited since, and a new line in the slot of one that went have none.
TEST(TruncTableLineImages, AnInsertedLineKeepsItsValuesFromBeforeItsFirstEdit) {
  TStaticSet set;
  set.AddField("ID", FieldType::Integer);
  set.AddField("КБК", FieldType::String, 20);
  set.Open();
  const auto add = [&](const char* key) {
    set.Append();
    set.FieldByName("КБК").SetAsString(key);
    set.Post();
  };
  const auto retype = [&](const char* key) {
    set.Edit();
    set.FieldByName("КБК").SetAsString(key);
    set.Post();
  };
  add("A");
  // Turns line A into a stored one. Lines added after this point count as insertions until the
  // updates are cancelled.
  set.CommitUpdates();
  KeepInsertedLineImages(set);
  // Asking twice for the same set must do no harm: the image read further down still has to be the
  // value from before the first edit.
  KeepInsertedLineImages(set);
  retype("Z");
  EXPECT_FALSE(InsertedLineValue(set, "КБК")) << "a stored line";
  add("D");
  EXPECT_FALSE(InsertedLineValue(set, "КБК")) << "not edited since";
  retype("E");
  // The second edit must not renew the image. The key went from D to E to F, and the value kept is
  // D, not E.
  retype("F");
  ASSERT_TRUE(InsertedLineValue(set, "КБК"));
  EXPECT_EQ(InsertedLineValue(set, "КБК")->AsString(), "D");
  // An unknown field is an error even though the line has an image, which sets it apart from the
  // empty answer for a line without one.
  EXPECT_THROW(InsertedLineValue(set, "НетТакого"), std::exception);
  // Takes back the inserted line, and the next one may get its slot. An image tied to the slot
  // alone would then give the new line G the old value D.
  set.CancelUpdates();
  add("G");
  EXPECT_FALSE(InsertedLineValue(set, "КБК")) << "a new line where one went";
}

TEST_F(TruncTableLines, ARepeatedNaturalKeyIsRefusedWithTheKeyValues) {
  EXPECT_EQ(NaturalKeyFieldsOf(*table_), std::vector<std::string>{"КБК"});
  // The cases cover a clash between two new lines and one between a changed and a stored line. In
  // the last case A is deleted before B takes its key, so one live line holds A and the check
  // passes. The quote in O'Brien must come through unharmed, both in the comparison and in the
  // message.
  const struct {
    const char* what;
    std::function<void()> change;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"a new unique line", [&] { InsertLine("F", "Сумма_opd_201", 1); }, nullptr},
      {"two new lines with a quote", [&] { InsertLine("O'Brien", "Сумма_opd_201", 1); InsertLine("O'Brien", "Сумма_opd_201", 2); },
       "Нарушена уникальность натурального ключа в слое \"Строки\":\r\nКБК = O'Brien"},
      {"a line changed to a stored key", [&] { TypeOwn("B", "КБК", "A"); },
       "Нарушена уникальность натурального ключа в слое \"Строки\":\r\nКБК = A"},
      {"a deleted line does not count", [&] { ASSERT_TRUE(Data().Locate("КБК", Variant("A"))); Data().Delete(); TypeOwn("B", "КБК", "A"); },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the stored lines. Otherwise the O'Brien pair would still clash in the
    // cases after it.
    Data().CancelUpdates();
    c.change();
    // Taken between the change and the check, so that it counts the case's own edits and a
    // difference afterwards can come from the check alone. It is compared after a refusal as well
    // as after a pass.
    const int pending = static_cast<int>(Data().ChangeLog().size());
    if (!c.refusal) {
      EXPECT_NO_THROW(CheckKeys());
    } else {
      try {
        CheckKeys();
        ADD_FAILURE() << "passed";
      } catch (const EBaseException& e) {
        EXPECT_EQ(std::string(e.what()), c.refusal);
      }
    }
    EXPECT_EQ(static_cast<int>(Data().ChangeLog().size()), pending) << "the check changes no line";
  }
}

TEST_F(TruncTableLines, UnlocksNameTheKeysAndTheEditableBlockColumns) {
  auto helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  ComPtr<ILockSchema> schema = helper->CreateLockSchema();
  const Variant schemaParam{ComPtr<IUnknown>(schema)};
  Run("РазблокироватьКлючи", Params({{"Слой", Layer(table_)}, {"СхемаБлокировок", schemaParam}}));
  Run("РазблокироватьПоляПоправок", Params({{"Слой", Layer(table_)}, {"СхемаБлокировок", schemaParam}}));
  // The same unlock is run a second time on purpose. Together with the keys unlock there must be
  // two locks, not three.
  Run("РазблокироватьПоляПоправок", Params({{"Слой", Layer(table_)}, {"СхемаБлокировок", schemaParam}}));
  ASSERT_EQ(schema->GetLockCount(), 2) << "the request-columns unlock replaces itself";
  // Keyed by name so that the order of the locks in the schema does not matter. A name that is
  // missing yields an empty pointer below, which the ASSERT_TRUE calls catch before it is used.
  std::map<std::string, ComPtr<ILockInfo>> locks;
  for (int32_t i = 0; i < schema->GetLockCount(); ++i) locks[schema->GetLock(i)->GetName()] = schema->GetLock(i);
  ComPtr<ILockInfo> keys = locks[kKeysUnlock];
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->GetFieldInfoCount(), 1);
  EXPECT_EQ(keys->GetFieldInfo(0)->GetFieldName(), "КБК");
  EXPECT_EQ(keys->GetFieldInfo(0)->GetLockAction(), 2);
  ComPtr<ILockInfo> columns = locks[kRequestColumnsUnlock];
  ASSERT_TRUE(columns);
  EXPECT_TRUE(columns->FindFieldInfo("Сумма_opd_201"));
  EXPECT_TRUE(columns->FindFieldInfo("Сумма1_opd_101"));
  EXPECT_FALSE(columns->FindFieldInfo("_mod11")) << "a header column";
  EXPECT_FALSE(columns->FindFieldInfo("_op_sumСумма_101")) << "a hidden column";
  EXPECT_FALSE(columns->FindFieldInfo("КБК")) << "no block column";
}

TEST_F(TruncTableLines, InsertionModeAddsAndRemovesBothUnlocksAndRefreshesEveryLine) {
  // Registers under this name a controller that passes the same parameters first to the keys
  // unlock and then to the insertion unlock. Switching the mode on is expected to leave the two
  // locks made by this pair.
  ControllersFactory()->Registrator()->RegisterInstance(kUnlockKeysAndInsertion, MakeController([](IParamValues* p) {
    CreateController("РеестрПоправок.ТаблицаПоправок.РазблокироватьКлючи")->Execute(p);
    CreateController("РеестрПоправок.ТаблицаПоправок.РазблокироватьВставкуВБазис")->Execute(p);
  }));
  int refreshed = 0;
  // Replaces the refresh with a counter. It reads 2 after switching on and 6 after switching off
  // twice, which fits two refreshes per call.
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Блокировки.ОбновлениеБлокировокПоИзменению",
                                                        MakeController([&](IParamValues*) { ++refreshed; }));
  ComPtr<ILockSchema> schema = CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema();
  const Variant schemaParam{ComPtr<IUnknown>(schema)};
  // Placed on a chosen line because refreshing walks the table; the command has to bring the
  // current row back to it.
  ASSERT_TRUE(Data().Locate("КБК", Variant("B")));
  Run("ВключитьВыключитьРежимВставки", Params({{"Слой", Layer(table_)}, {"СхемаБлокировок", schemaParam}, {"Включить", Variant(true)}}));
  EXPECT_EQ(schema->GetLockCount(), 2);
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(Data().FieldByName("КБК").AsString(), "B") << "the user's line stays current";
  Run("ВключитьВыключитьРежимВставки", Params({{"Слой", Layer(table_)}, {"СхемаБлокировок", schemaParam}, {"Включить", Variant(false)}}));
  Run("ВключитьВыключитьРежимВставки", Params({{"Слой", Layer(table_)}, {"СхемаБлокировок", schemaParam}, {"Включить", Variant(false)}}));
  EXPECT_EQ(schema->GetLockCount(), 0);
  EXPECT_EQ(refreshed, 6) << "switching off refreshes even with nothing to remove";
}

TEST_F(TruncTableLines, AStoredLineMayChangeItsKeysOnlyOnceItBelongsToNoOperation) {
  // One parameter object serves all three questions, and the command writes its answer into
  // Результат of that same object.
  auto asked = Params({{"Слой", Layer(table_)}});
  ASSERT_TRUE(Data().Locate("КБК", Variant("A")));
  Run("МожноРедактироватьКлючи", asked);
  EXPECT_FALSE(asked->Get_AsBoolean("Результат")) << "a stored line of the amendment";
  // Fills UpdateGroupIndex, which comes out as -1 for line A. With that value the line belongs to
  // no operation and the same question is answered with yes.
  Run("ЗаполнитьПолеПривязкиКОперации", Params({{"Слой", Layer(table_)}}));
  EXPECT_EQ(Data().FieldByName("UpdateGroupIndex").AsInteger(), -1);
  Run("МожноРедактироватьКлючи", asked);
  EXPECT_TRUE(asked->Get_AsBoolean("Результат"));
  TField& group = Data().FieldByName("UpdateGroupIndex");
  group.SetReadOnly(false);
  // The line is left unposted, so it is still being inserted when the question is put. It is given
  // operation 201 to show that this state outweighs the operation; Cancel then drops it.
  Data().Append();
  group.SetAsInteger(201);
  Run("МожноРедактироватьКлючи", asked);
  EXPECT_TRUE(asked->Get_AsBoolean("Результат")) << "a line being inserted, whatever its operation";
  Data().Cancel();
}

TEST_F(TruncTableLines, ColumnsTellTheirRequestAndOperation) {
  // A sum column gives both ids, a header column gives the request alone, and a key column gives
  // neither. What is not found is reported as -1.
  const struct {
    const char* field;
    int64_t operation, request;
  } cases[] = {{"Сумма_opd_201", 201, 12}, {"_mod11", -1, 11}, {"КБК", -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto asked = Params({{"Таблица", Layer(table_)}, {"ИмяПоля", Variant(c.field)}});
    Run("ПолучитьИДЗаявкиИДОперацииПоИмениТекщегоПоля", asked);
    // The fallback is 0, which no case expects, so a result that was not written at all fails
    // instead of passing for -1.
    EXPECT_EQ(asked->Get_Value("ОперИД").AsInt64Or(0), c.operation);
    EXPECT_EQ(asked->Get_Value("ЗаявкаИД").AsInt64Or(0), c.request);
  }
}

TEST_F(TruncTableLines, AnIndexingTakesItsPercentOfTheSumAfterThePreviousOperation) {
  // Operation 103 becomes an indexing of Сумма by 10 %.
  ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int64_t{11})));
  ComPtr<ILayer> operations = requests_->GetDetail("Операции", false, false);
  ASSERT_TRUE(operations->GetData()->Locate("ИД", Variant(int64_t{103})));
  operations->GetData()->Edit();
  operations->GetData()->FieldByName("ПодТипОперации").SetAsInteger(2);
  operations->GetData()->Post();
  TStaticSet& properties = *operations->GetDetail("Свойства", false, false)->GetData();
  // The rate is kept as a property row: the name is the sum field and the value the percentage, as
  // text.
  properties.Append();
  properties.FieldByName("Имя").SetAsString("Сумма");
  properties.FieldByName("Значение").SetAsString("10");
  properties.Post();
  // Comes after the operation and its property are in place and before the base is read, so the
  // base and the computed sum refer to the same state of the table.
  Apply();
  // The base is the running sum after 102, the operation just before 103. A base of 300 would give
  // 300 / 100 * 10 = 30.
  const double base = std::stod(Cell("A", "_op_sumСумма_102"));
  const std::string untouched = Cell("B", "Сумма_opd_103");
  Run("ВычислитьСуммыОперацииИндексации", Params({{"МаппингКлючи", Variant("КБК=Код")},
                                                   {"СписокОпераций", Variant("")},
                                                   {"Поправки", Layer(requests_)},
                                                   {"ПолеСуммы", Variant("Сумма")},
                                                   {"Таблица", Layer(table_)},
                                                   {"МаппингСуммы", Variant("Сумма=Объём")},
                                                   {"ОписаниеОпераций", Layer(bindings_)},
                                                   {"ТекЗаявкаИД", Variant(int64_t{11})},
                                                   {"ОперИД", Variant(int64_t{103})},
                                                   {"Сохранять", Variant(false)}}));
  EXPECT_DOUBLE_EQ(std::stod(Cell("A", "Сумма_opd_103")), base / 100 * 10);
  EXPECT_EQ(Cell("B", "Сумма_opd_103"), untouched) << "a line the operation does not name";
}

// Adds what the limits need to the table of lines: applied amendments, plan years and the layer of
// balances. The controller that applies amendments is replaced by a recorder, so the tests can
// count how often the bases are asked for.
class TruncTableLimits : public TruncTableLines {
 protected:
  void SetUp() override {
    TruncTableLines::SetUp();
    Apply();
    ControllersFactory()->Registrator()->RegisterInstance("РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки",
                                                          MakeController([this](IParamValues* p) {
                                                            // One entry per call, as document id, colon and list
                                                            // of amendments: "7:11" is document 7 with request
                                                            // 11.
                                                            applied_.push_back(p->Get_AsString("Документ.ИД") + ":" +
                                                                               p->Get_AsString("Поправки.Список"));
                                                          }));
    const char* years[] = {"2026", "2027", "2028"};
    // The first year goes under the bare property name and the next two get the suffixes 1 and 2,
    // so 2027 is ПлановыйГод1 and 2028 is ПлановыйГод2.
    for (int i = 0; i < 3; ++i)
      ContextualProperties().Set(i == 0 ? "Планирование.ПлановыйГод" : "Планирование.ПлановыйГод" + std::to_string(i), years[i]);
    limits_ = Opened("Тест.Остатки");
  }
  void TearDown() override {
    // The properties are set outside the fixture object, so they would outlive it and reach later
    // tests if they were not cleared.
    ContextualProperties().ClearSources();
    TruncTableLines::TearDown();
  }
  // Adds up one column over the lines of the table and leaves the table past its last line, so a
  // caller that needs a current row has to locate it again.
  double Column(const std::string& field) {
    double total = 0;
    for (Data().First(); !Data().Eof(); Data().Next()) total += Data().FieldByName(field).AsFloat();
    return total;
  }
  // Gives one line of text per year, in the form "year: incomes + sources - expenses = balance",
  // sorted by year.
  std::string Limits() {
    TStaticSet& rows = *limits_->GetData();
    rows.SetIndexFieldNames("Год");
    std::string out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      out += rows.FieldByName("Год").AsString() + ": " + rows.FieldByName("Доходы").AsString() + " + " +
             rows.FieldByName("Источники").AsString() + " - " + rows.FieldByName("Расходы").AsString() + " = " +
             rows.FieldByName("Остаток").AsString() + "\n";
    }
    return out;
  }
  ComPtr<ILayer> limits_;
  std::vector<std::string> applied_;
};

// Formats like a plain stream, without the trailing zeros of std::to_string: 2100 gives "2100".
// The default precision is six significant digits, so 1234567 would become "1.23457e+06" and no
// longer match the text of a field.
std::string Sum(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

TEST_F(TruncTableLimits, TheBalanceIsIncomesPlusSourcesLessExpensesPerPlanYear) {
  auto manager = MakeCom<TTruncTableLimitManager>(table_, requests_, limits_, bindings_);
  auto refresh = MakeCom<TCalcGeneralLimitsController>(ComPtr<ITruncTableLimitManager>(manager));
  refresh->Execute(nullptr);
  // The expenses are the sums after the table's last operation (201); the mapping names two years.
  const double expenses0 = Column("_op_sumСумма_201");
  const double expenses1 = Column("_op_sumСумма1_201");
  EXPECT_EQ(Limits(), "2026: 2000 + 100 - " + Sum(expenses0) + " = " + Sum(2100 - expenses0) + "\n" + "2027: 900 + 50 - " +
                          Sum(expenses1) + " = " + Sum(950 - expenses1) + "\n");
  EXPECT_EQ(applied_, (std::vector<std::string>{"7:11", "7:11"})) << "incomes and sources, the accepted request";
  // A second refresh reuses the bases.
  refresh->Execute(nullptr);
  // Still two entries, so the second refresh made no further call to apply amendments.
  EXPECT_EQ(applied_.size(), 2u);
  EXPECT_THAT(Limits(), HasSubstr("2026: 2000 + 100"));
}

TEST_F(TruncTableLimits, TablesThePanelCannotServeAreRefusedClearly) {
  const struct {
    const char* alias;
    const char* message;
  } cases[] = {
      {"Тест.Поправка", "Не могу найти слой в списке курсора по базисам: Тест.Поправка"},
      {"Тест.ДанныеОпераций", "не поддерживает таблицу поправок с типом базиса 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alias);
    try {
      // The refusal comes from constructing the manager, before any refresh, so the object is not
      // even kept. The two aliases fail for different reasons: one is not in the list of bases,
      // the other has a basis type the panel does not support.
      MakeCom<TTruncTableLimitManager>(Opened(c.alias), requests_, limits_, bindings_);
      ADD_FAILURE() << "accepted";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST_F(TruncTableLines, PriorAmendmentsOfTheProjectGoIntoTheOpeningParameters) {
  std::vector<std::string> aspects;
  // Records the connected aspects by name instead of connecting them. The list is emptied before
  // each case.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.ПодключитьАспект", MakeController([&](IParamValues* p) { aspects.push_back(p->Get_AsString("ИмяАспекта")); }));
  ComPtr<ILayer> amendments = Opened("РеестрПоправок.ПоправкиКЗакону.Поправки");
  const struct {
    int64_t amendment;
    bool written;
  } cases[] = {{5, true}, {8, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amendment);
    aspects.clear();
    ASSERT_TRUE(amendments->GetData()->Locate("ИД", Variant(c.amendment)));
    // New variables for each amendment, so that the list written for 5 cannot be mistaken for one
    // written for 8.
    ComPtr<IVariables> opening = CoVariables::Create();
    Run("ПрименитьПоправкиДо", Params({{"Поправки", Layer(amendments)},
                                       {"Таблица", Layer(table_)},
                                       {"ПараметрыОткрытияТаблицы", Variant(ComPtr<IUnknown>(opening))}}));
    EXPECT_EQ(opening->Has("Поправки.Список"), c.written);
    if (!c.written) continue;
    EXPECT_EQ(opening->Get("Документ.ИД").AsInt32Or(0), 7);
    EXPECT_THAT(opening->Get("Поправки.Список").AsString(), HasSubstr("6"));
    // The fallback is true, so the check passes only when the command has explicitly written
    // false.
    EXPECT_FALSE(opening->Get("ВыполнитьРазыменовки").AsBoolOr(true));
    EXPECT_EQ(aspects, std::vector<std::string>{"РеестрПоправок.ПоправкиКЗакону.АспектПримененияПоправок"});
  }
}

}  // namespace
