// A posted basis row carried into the upper basis, the general balance and the balance on limits,
// the key filter of a basis row, and the balance on limits computed for the top basis and for a
// lower basis's row (balancing, operations and flips fixtures).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "amendments/balancing/tests/uBalancingFixture.h"
#include "amendments/balancing/uBalanceOnLimits.h"
#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisFlips.h"
#include "amendments/balancing/uBasisKeysFilter.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using namespace mv::testing;
using ::testing::HasSubstr;

namespace {

// Lower and upper basis rows as plain sets: key, SEnd, SDist and the two counters.
class UpperBasisFlips : public ::testing::Test {
 protected:
  // Both sets get the same columns, so one mapping of a name to itself fits the keys and the sums
  // of either side.
  void SetUp() override {
    for (TStaticSet* set : {&lower_, &upper_}) {
      set->AddField("КБК", FieldType::String, 20);
      set->AddField("СуммаEnd", FieldType::Float);
      set->AddField("СуммаDist", FieldType::Float);
      set->AddField("Count", FieldType::Integer);
      set->AddField("CntRecFromNextBasis", FieldType::Integer);
      set->Open();
    }
  }
  // Committing makes these values the accepted ones, so a later edit is measured against them and
  // the row does not count as newly inserted. Both counters get the same number.
  static void Row(TStaticSet& set, const char* key, double end, double dist, int count) {
    set.Append();
    set.FieldByName("КБК").SetAsString(key);
    set.FieldByName("СуммаEnd").SetAsFloat(end);
    set.FieldByName("СуммаDist").SetAsFloat(dist);
    set.FieldByName("Count").SetAsInteger(count);
    set.FieldByName("CntRecFromNextBasis").SetAsInteger(count);
    set.Post();
    set.CommitUpdates();
  }
  // The upper rows as "key:SDist/Count/CntRecFromNextBasis ".
  std::string Upper() {
    // The walk honours a filter on the upper set, so hidden rows are missing from the text.
    std::string out;
    for (upper_.First(); !upper_.Eof(); upper_.Next())
      out += upper_.FieldByName("КБК").AsString() + ":" + upper_.FieldByName("СуммаDist").AsString() + "/" +
             upper_.FieldByName("Count").AsString() + "/" + upper_.FieldByName("CntRecFromNextBasis").AsString() + " ";
    return out;
  }
  // The state of the lower row selects the insert or the edit flip. Either one runs before Post,
  // while the set still knows that the row is new, or what its old values were.
  void Flip() {
    if (lower_.State() == DataSetState::Insert)
      FlipInsertToUpperBasis(lower_, upper_, "КБК=КБК", "Сумма=Сумма");
    else
      FlipEditToUpperBasis(lower_, upper_, "КБК=КБК", "Сумма=Сумма");
    lower_.Post();
  }
  // Setting the counter to 0 stands for a lower row that has lost its contributions, which is how
  // the edit flip learns that the row no longer counts above.
  void Edit(const char* key, double end, int count) {
    ASSERT_TRUE(lower_.Locate("КБК", Variant(key)));
    lower_.Edit();
    lower_.FieldByName("СуммаEnd").SetAsFloat(end);
    lower_.FieldByName("Count").SetAsInteger(count);
  }
  TStaticSet lower_, upper_;
};

// The first row creates upper line A with 10 and both counters at 1. The second has the same key,
// so it adds 7 to that line, giving 17 and counters of 2, and no second line appears.
TEST_F(UpperBasisFlips, InsertedLowerRowsCountIntoTheUpperRowOfTheirKeys) {
  lower_.Append();
  lower_.FieldByName("КБК").SetAsString("A");
  lower_.FieldByName("СуммаEnd").SetAsFloat(10);
  Flip();
  EXPECT_EQ(Upper(), "A:10/1/1 ") << "no upper row of the keys: one is made";
  lower_.Append();
  lower_.FieldByName("КБК").SetAsString("A");
  lower_.FieldByName("СуммаEnd").SetAsFloat(7);
  Flip();
  EXPECT_EQ(Upper(), "A:17/2/2 ");
}

// What a flip reads of its mappings is kept per pair of texts: flips with other mappings in
// between, or mappings whose texts joined would read alike, each follow their own.
TEST_F(UpperBasisFlips, EachPairOfMappingsIsFollowedWhateverRanBefore) {
  // If the flip throws, Post is skipped and the lower row stays in the insert state, so the caller
  // has to cancel it before inserting again.
  const auto insert = [&](double end, const char* keys, const char* sums) {
    lower_.Append();
    lower_.FieldByName("КБК").SetAsString("A");
    lower_.FieldByName("СуммаEnd").SetAsFloat(end);
    FlipInsertToUpperBasis(lower_, upper_, keys, sums);
    lower_.Post();
  };
  insert(10, "КБК=КБК", "Сумма=Сумма");
  // Without a sums mapping the 5 goes nowhere, yet the row still counts. The sum therefore runs
  // 10, 10, 17, 20 while the counters run 1, 2, 3, 4.
  insert(5, "КБК=КБК", "");
  EXPECT_EQ(Upper(), "A:10/2/2 ") << "no sums mapped: only the counters move";
  insert(7, "КБК=КБК", "Сумма=Сумма");
  EXPECT_EQ(Upper(), "A:17/3/3 ");
  EXPECT_THROW(insert(1, "КБК=К Б К", "Сумма=Сумма"), EIllegalArgumentException) << "a mapping that is no list of names";
  // Drops the row whose mapping was refused. Its 1 must not turn up in the next result, where 17
  // plus 3 gives 20.
  lower_.Cancel();
  insert(3, "КБК=КБК", "Сумма=Сумма");
  EXPECT_EQ(Upper(), "A:20/4/4 ") << "the refused mapping left nothing behind";
}

// Line A takes the difference each time: 30 + (15 - 10) = 35, then 35 - 15 = 20 when the lower row
// falls to 0. As its own counter goes from 1 to 0, the upper counters go from 2 to 1.
TEST_F(UpperBasisFlips, EditedLowerRowsMoveTheUpperRowByTheirChange) {
  Row(lower_, "A", 10, 0, 1);
  Row(lower_, "B", 4, 0, 1);
  Row(upper_, "A", 0, 30, 2);
  Edit("A", 15, 1);
  Flip();
  EXPECT_EQ(Upper(), "A:35/2/2 ") << "10 -> 15 adds 5";
  Edit("A", 0, 0);
  Flip();
  EXPECT_EQ(Upper(), "A:20/1/1 ") << "the row left the upper row: its counters fall";
  // Line B has no upper row. An edit, unlike an insertion, does not create one, so the change from
  // 4 to 9 leaves the upper basis as it was.
  Edit("B", 9, 1);
  Flip();
  EXPECT_EQ(Upper(), "A:20/1/1 ") << "keys without an upper row change nothing";

  Row(lower_, "C", 6, 0, 1);
  Row(upper_, "C", 0, 6, 1);
  // The lower row gives up its 6 and its one contribution. That takes the upper counter of line C
  // to 0, and the row is removed instead of being left with an empty sum.
  Edit("C", 0, 0);
  Flip();
  EXPECT_EQ(Upper(), "A:20/1/1 ") << "an upper row whose count reaches 0 goes";
}

TEST_F(UpperBasisFlips, AnUpperRowTheRowsFilterHidesStillTakesTheChange) {
  Row(upper_, "A", 0, 30, 2);
  Row(upper_, "B", 0, 5, 1);
  Row(lower_, "A", 10, 0, 1);
  // The screen shows only line B of the upper basis.
  TStaticSet keys;
  keys.AddField("КБК", FieldType::String, 20);
  keys.Open();
  keys.Append();
  keys.FieldByName("КБК").SetAsString("B");
  keys.Post();
  // Narrows the upper basis to the keys in the set, which is line B alone. A flip that searched
  // only the visible rows would miss line A and, on the insertion, make a second one.
  HoldRowsFilter(upper_, MakeCom<TFilterRecordQueryEx>("КБК=КБК", keys).Get());

  Edit("A", 15, 1);
  Flip();
  lower_.Append();
  lower_.FieldByName("КБК").SetAsString("A");
  lower_.FieldByName("СуммаEnd").SetAsFloat(4);
  Flip();
  EXPECT_EQ(Upper(), "B:5/1/1 ") << "the upper basis stays narrowed";
  // Passing nullptr lifts the filter, so the hidden line can be read: 30 + 5 + 4 = 39, with the
  // counters raised from 2 to 3 by the inserted row only.
  HoldRowsFilter(upper_, nullptr);
  EXPECT_EQ(Upper(), "A:39/3/3 B:5/1/1 ") << "line A took both changes and is not doubled";
}

// The row of a year is found wherever the cursor stands, "Год" being text or a number, and a
// pending edit is posted before the cursor moves, as by any search.
TEST(LocateBalanceYear, FindsTheYearsRowFromAnyCursorPosition) {
  // The same cases run for both field types, since the year is given as text and has to match a
  // stored number as well.
  for (const FieldType type : {FieldType::String, FieldType::Integer}) {
    TStaticSet balance;
    balance.AddField("Год", type, type == FieldType::String ? 10 : 0);
    balance.AddField("Остаток", FieldType::Float);
    balance.Open();
    EXPECT_FALSE(LocateBalanceYear(balance, "2026")) << "an empty balance has no row";
    for (const char* year : {"2026", "2027", "2028"}) {
      balance.Append();
      balance.FieldByName("Год").SetAsString(year);
      balance.Post();
    }
    struct Case {
      int from;  // the row the cursor stands on, 1-based
      const char* year;
      bool found;
      const char* current;  // the year of the row the cursor stands on after the search
    };
    // A year that is not there leaves the cursor on its row. "20x7" is no number at all, and for
    // the integer field that must also end as an ordinary miss and not as a conversion error.
    const Case cases[] = {
        {1, "2026", true, "2026"}, {1, "2028", true, "2028"}, {3, "2027", true, "2027"},
        {2, "2027", true, "2027"}, {2, "2030", false, "2027"}, {2, "20x7", false, "2027"},
    };
    for (const Case& c : cases) {
      // Record numbers start at 1, so row 2 is the year 2027.
      balance.SetRecNo(c.from);
      EXPECT_EQ(LocateBalanceYear(balance, c.year), c.found) << c.year << " from row " << c.from;
      EXPECT_EQ(balance.FieldByName("Год").AsString(), c.current) << c.year << " from row " << c.from;
    }
    // The search is for the year the cursor already stands on. Even with no move needed, the
    // pending edit has to be posted and its value kept.
    balance.SetRecNo(2);
    balance.Edit();
    balance.FieldByName("Остаток").SetAsFloat(7);
    EXPECT_TRUE(LocateBalanceYear(balance, "2027"));
    EXPECT_EQ(balance.State(), DataSetState::Browse) << "the edit is posted";
    EXPECT_EQ(balance.FieldByName("Остаток").AsFloat(), 7);
  }
}

TEST(BuildKeyFilter, QuotesTextKeysAndWritesEmptyNumbersAsNull) {
  TStaticSet rows;
  rows.AddField("КБК", FieldType::String, 40);
  rows.AddField("Код", FieldType::Integer);
  rows.Open();
  struct Case {
    const char* text;
    Variant number;
    const char* filter;
  };
  // A quote inside a text key is doubled, so it does not end the literal early. An empty text is
  // compared with "", while an empty number has to be written as "is null", because no number can
  // stand for it. The "a=)" case shows that signs within the quotes stay as they are.
  const Case cases[] = {
      {"A", Variant(5), " (КБК=\"A\") and (Код=5) "},
      {"", Variant::Null(), " (КБК=\"\") and (Код is null) "},
      {"x\") or (1=1", Variant(2), " (КБК=\"x\"\") or (1=1\") and (Код=2) "},
      {"a=)", Variant(3), " (КБК=\"a=)\") and (Код=3) "},
  };
  for (const Case& c : cases) {
    // The new row stays current after Post, and the filter is built from its values.
    rows.Append();
    rows.FieldByName("КБК").SetAsString(c.text);
    rows.FieldByName("Код").SetValue(c.number);
    rows.Post();
    EXPECT_EQ(BuildKeyFilter(rows, "КБК=КБК,Код=Код"), c.filter) << c.text;
  }
  // The hostile key stays one value: its filter keeps its own row only.
  ASSERT_TRUE(rows.Locate("КБК", Variant("x\") or (1=1")));
  // The set holds four rows by now. Applying the built filter to it checks that the filter parser
  // reads the doubled quote back as part of the key.
  rows.SetFilter(BuildKeyFilter(rows, "КБК=КБК,Код=Код"));
  rows.SetFiltered(true);
  EXPECT_EQ(rows.RecordCount(), 1);
  // With no keys mapped there is nothing to compare, and the result is an empty text without
  // brackets or blanks.
  EXPECT_EQ(BuildKeyFilter(rows, ""), "");
}

// The balancing, operations and flips fixtures as one script.
std::string FlipsFixtureScript() {
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's script.
  const std::string path = ::testing::TempDir() + "balancing_flips_fixture_" + std::to_string(::getpid()) + ".sql";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const char* part : {MV_BALANCING_FIXTURE, MV_OPERATIONS_FIXTURE, MV_FLIPS_FIXTURE}) {
    std::ifstream in(part, std::ios::binary);
    // The line break keeps the last statement of one part from running into the first of the next.
    out << in.rdbuf() << "\n";
  }
  return path;
}

// Tests the controllers that carry a basis row into a balance. Each test edits the revenue basis
// or a layer built from it, runs a controller with named parameters as the application would, and
// compares the balance's rows as text.
class BalanceFlips : public BalancingManager {
 protected:
  // The joined script must exist before the base is constructed, so it is built in the base's
  // initialiser.
  BalanceFlips() : BalancingManager(FlipsFixtureScript()) {}
  void SetUp() override {
    BalancingManager::SetUp();
    // The years are looked up by property name: the first has the bare name, the next two have 1
    // and 2 added. In the same way "СуммаEnd", "Сумма1End" and "Сумма2End" belong to 2026, 2027
    // and 2028 in the tests below.
    const char* years[] = {"2026", "2027", "2028"};
    for (int i = 0; i < 3; ++i)
      ContextualProperties().Set(i == 0 ? "Планирование.ПлановыйГод" : "Планирование.ПлановыйГод" + std::to_string(i), years[i]);
    general_ = Opened("Тест.ОбщиеОстатки");
    limits_ = Opened("Тест.ОстаткиПоЛимитам");
    basis_ = Opened("Тест.БазисДоходов");
  }
  void TearDown() override {
    // These properties are not a member of the fixture, so the years set here would otherwise
    // still be in force in a later test.
    ContextualProperties().ClearSources();
    BalancingManager::TearDown();
  }
  // The type is passed as a Variant, so a test can hand over a number or, as one does, a text.
  void Run(IController& controller, const char* balanceName, ComPtr<ILayer> balance, const Variant& type) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Базис", ComPtr<IUnknown>(basis_));
    params->Set_AsItf(balanceName, ComPtr<IUnknown>(balance));
    params->Set_Value("ТипБазиса", type);
    controller.Execute(params.Get());
  }
  // Line D's end sums edited (or a new line inserted) and flipped before the post.
  void FlipRow(IController& controller, const char* balanceName, ComPtr<ILayer> balance, int32_t type,
               std::initializer_list<std::pair<const char*, double>> sums, bool insert = false) {
    // The controller runs between the field changes and Post, because it works out the change from
    // the pending record. For an inserted row there is no old value, so its sums count in full.
    TStaticSet& data = *basis_->GetData();
    if (insert) {
      data.Append();
      data.FieldByName("КБК").SetAsString("E");
    } else {
      ASSERT_TRUE(data.Locate("КБК", Variant("D")));
      data.Edit();
    }
    for (const auto& [field, value] : sums) data.FieldByName(field).SetAsFloat(value);
    Run(controller, balanceName, balance, Variant(type));
    data.Post();
  }
  // Values are joined as text with a bar after each row, so a missing, extra or reordered row
  // shows up in the comparison. The walk leaves the cursor at the end of the layer.
  static std::string Rows(ILayer& layer, std::initializer_list<const char*> fields) {
    TStaticSet& data = *layer.GetData();
    std::string out;
    for (data.First(); !data.Eof(); data.Next()) {
      for (const char* field : fields) out += data.FieldByName(field).AsString() + " ";
      out += "| ";
    }
    return out;
  }
  void AddLimitRow(const char* year, double limit, double sum) {
    TStaticSet& data = *limits_->GetData();
    data.Append();
    data.FieldByName("Год").SetAsString(year);
    data.FieldByName("Лимит").SetAsFloat(limit);
    data.FieldByName("Сумма").SetAsFloat(sum);
    // The remainder is kept equal to limit minus sum, the relation the flips are expected to
    // preserve.
    data.FieldByName("Остаток").SetAsFloat(limit - sum);
    data.Post();
  }
  // A copy of the revenue basis whose line D has `endAfter` as "СуммаEndAfter".
  ComPtr<ILayer> BasisWithEndAfter(double endAfter) {
    // Each call opens a layer of its own, so three calls can carry three different sums at once.
    // The extra column is added between Close and Open, while the set is not in use.
    ComPtr<ILayer> layer = Opened("Тест.БазисДоходов");
    TStaticSet& data = *layer->GetData();
    data.Close();
    data.AddField("СуммаEndAfter", FieldType::Float);
    data.Open();
    data.Append();
    data.FieldByName("КБК").SetAsString("D");
    data.FieldByName("СуммаEndAfter").SetAsFloat(endAfter);
    data.Post();
    return layer;
  }

  ComPtr<ILayer> general_, limits_, basis_;
};

// Each edit moves one year by its difference. Expenses of 2027 rise from 100 to 130, so that year
// shows 30 and a remainder of -30. The inserted sources 1, 2 and 3 then turn the remainders 70,
// -30 and 0 into 71, -28 and 3.
TEST_F(BalanceFlips, ARevenueEditRaisesTheGeneralBalanceAndAnExpenseEditLowersIt) {
  FlipChangeBasisToGeneralBalance flip;
  FlipRow(flip, "ОбщиеОстатки", general_, kIncomesBasis, {{"СуммаEnd", 120}});
  EXPECT_EQ(Rows(*general_, {"Год", "Доходы", "Расходы", "Остаток"}), "2026 320 350 70 | 2027 0 0 0 | 2028 0 0 0 | ")
      << "revenues 100 -> 120: +20";
  FlipRow(flip, "ОбщиеОстатки", general_, kExpensesBasis, {{"Сумма1End", 130}});
  EXPECT_EQ(Rows(*general_, {"Год", "Доходы", "Расходы", "Остаток"}), "2026 320 350 70 | 2027 0 30 -30 | 2028 0 0 0 | ");
  FlipRow(flip, "ОбщиеОстатки", general_, kSourcesBasis, {{"СуммаEnd", 1}, {"Сумма1End", 2}, {"Сумма2End", 3}}, true);
  EXPECT_EQ(Rows(*general_, {"Год", "Источники", "Остаток"}), "2026 101 71 | 2027 2 -28 | 2028 3 3 | ")
      << "an inserted row brings its whole SEnd for each year";
}

// The expense edit from 100 to 120 raises the sum from 350 to 370 and cuts the remainder to 30.
// The revenue edit starts from the posted 120, so 150 adds 30 to the limit: 430 - 370 = 60.
TEST_F(BalanceFlips, AnExpenseEditMovesTheLimitsSumAndARevenueEditTheLimit) {
  AddLimitRow("2026", 400, 350);
  FlipChangeBasisToBalanceForLimits flip;
  FlipRow(flip, "ОстаткиПоЛимитам", limits_, kExpensesBasis, {{"СуммаEnd", 120}});
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 400 370 30 | ");
  FlipRow(flip, "ОстаткиПоЛимитам", limits_, kIncomesBasis, {{"СуммаEnd", 150}});
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 430 370 60 | ");
}

// Where a layer parameter holds a text and another parameter is missing, the missing one is named.
// All required parameters are thus checked for presence before the kind of any of them is looked
// at.
TEST_F(BalanceFlips, AMissingParameterOrOneOfAWrongKindIsNamed) {
  FlipChangeBasisToGeneralBalance toGeneral;
  FlipChangeToPrevBasisController toUpper;
  // How each parameter is given: a layer, a text, an object that is neither, or not at all.
  enum Given { kLayer, kText, kObject, kNone };
  struct Case {
    IController* flip;
    Given basis, target, third, fourth;  // toGeneral: Базис, ОбщиеОстатки, ТипБазиса; toUpper: the four
    const char* message;                 // nullptr: accepted
  };
  const Case cases[] = {
      {&toGeneral, kNone, kLayer, kText, kNone, "Не задан обязательный параметр \"Базис\""},
      {&toGeneral, kText, kLayer, kText, kNone, "в Базис требуется слой"},
      {&toGeneral, kLayer, kNone, kText, kNone, "Не задан обязательный параметр \"ОбщиеОстатки\""},
      {&toGeneral, kLayer, kText, kText, kNone, "в ОбщиеОстатки требуется слой"},
      {&toGeneral, kLayer, kLayer, kNone, kNone, "Не задан обязательный параметр \"ТипБазиса\""},
      {&toGeneral, kText, kLayer, kNone, kNone, "Не задан обязательный параметр \"ТипБазиса\""},
      {&toUpper, kLayer, kLayer, kText, kText, nullptr},
      {&toUpper, kLayer, kText, kText, kText, "в ВерхнийБазис требуется слой"},
      {&toUpper, kText, kLayer, kNone, kText, "Не задан обязательный параметр \"МаппингКлючи\""},
      {&toUpper, kLayer, kLayer, kText, kNone, "Не задан обязательный параметр \"МаппингПараметры\""},
      {&toUpper, kLayer, kLayer, kObject, kText, "в МаппингКлючи требуется текст маппинга"},
  };
  for (const Case& c : cases) {
    // The flip decides both the parameter names and how many are filled in: the general balance
    // takes three, the upper basis four.
    const bool general = c.flip == &toGeneral;
    const char* names[] = {"Базис", general ? "ОбщиеОстатки" : "ВерхнийБазис", general ? "ТипБазиса" : "МаппингКлючи",
                           "МаппингПараметры"};
    auto params = MakeCom<TParamValues>();
    const Given given[] = {c.basis, c.target, c.third, c.fourth};
    for (size_t i = 0; i < (general ? 3u : 4u); ++i) {
      // For the flip into the upper basis the same layer serves as lower and upper one, which is
      // enough to test how parameters are accepted.
      if (given[i] == kLayer) params->Set_AsItf(names[i], ComPtr<IUnknown>(i == 0 ? basis_ : general ? general_ : basis_));
      // A parameter list serves as an object that is neither a layer nor a text value.
      if (given[i] == kObject) params->Set_AsItf(names[i], ComPtr<IUnknown>(MakeCom<TParamValues>()));
      // A text is valid as a mapping and, for the general balance, its third parameter becomes a
      // real basis type. In the place of a layer the same text is the wrong kind.
      if (given[i] == kText) params->Set_Value(names[i], general && i == 2 ? Variant(kIncomesBasis) : Variant("КБК=КБК"));
    }
    SCOPED_TRACE(c.message ? c.message : "accepted");
    if (!c.message) {
      EXPECT_NO_THROW(c.flip->Execute(params.Get()));
      continue;
    }
    try {
      c.flip->Execute(params.Get());
      // Reached only if the call did not throw. ADD_FAILURE records the failure without raising
      // anything, so the handler below does not swallow it.
      ADD_FAILURE() << "accepted";
    } catch (const EIllegalArgumentException& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST_F(BalanceFlips, ARecordTheFilterRejectsOrAnUnknownTypeChangesNoBalance) {
  const std::string before = Rows(*general_, {"Год", "Доходы", "Источники", "Расходы", "Остаток"});
  // The handler rejects line D, yet FlipRow still has to locate that line to edit it. The flip
  // itself therefore has to ask the filter about the row, and the 500 must not reach the balance.
  basis_->GetData()->SetOnFilterRecord([](TStaticSet& set, RecBuf) { return set.FieldByName("КБК").AsString() != "D"; });
  FlipChangeBasisToGeneralBalance general;
  FlipRow(general, "ОбщиеОстатки", general_, kIncomesBasis, {{"СуммаEnd", 500}});
  EXPECT_EQ(Rows(*general_, {"Год", "Доходы", "Источники", "Расходы", "Остаток"}), before);
  // The filter is removed so that the calls below fail because of the type and not because the row
  // is skipped.
  basis_->GetData()->SetOnFilterRecord({});

  FlipChangeBasisToBalanceForLimits limits;
  // Both controllers must refuse the type, and the message has to end with the value that was
  // given.
  for (IController* flip : {static_cast<IController*>(&general), static_cast<IController*>(&limits)}) {
    try {
      Run(*flip, flip == &general ? "ОбщиеОстатки" : "ОстаткиПоЛимитам", flip == &general ? general_ : limits_, Variant("7"));
      ADD_FAILURE() << "an unknown basis type is refused";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string(kUnknownBasisTypeMessage) + "7"));
    }
  }
  EXPECT_EQ(Rows(*general_, {"Год", "Доходы", "Источники", "Расходы", "Остаток"}), before);
}

// The expected row comes from the columns "СуммаEndAfter" of three separate layers: revenues 300
// plus sources 100 give the limit 400, expenses give the sum 350, and 50 remains.
TEST_F(BalanceFlips, TheTopBasisLimitsAreRevenuesAndSourcesAgainstExpensesOnlyWhenAsked) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  Prop(manager, "ТекущийБазис");
  auto run = [&](const char* recalc) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Доходы", ComPtr<IUnknown>(BasisWithEndAfter(300)));
    params->Set_AsItf("Источники", ComPtr<IUnknown>(BasisWithEndAfter(100)));
    params->Set_AsItf("Расходы", ComPtr<IUnknown>(BasisWithEndAfter(350)));
    params->Set_AsItf("результат", ComPtr<IUnknown>(limits_));
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager));
    params->Set_Value("Пересчитать", Variant(recalc));
    TCalcBalanceOnLimitsController().Execute(params.Get());
  };
  // The starting row of 1, 1 and 0 differs from the computed one in each sum, so a run that should
  // do nothing can be told from one that recalculated.
  AddLimitRow("2026", 1, 1);
  run("0");
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 1 1 0 | ") << "not asked to recompute";
  auto hiddenView = MakeCom<TParamValues>();
  // The view is stood in for by a parameter list with a false "Visible", placed in the layer's
  // context. Even an explicit request to recompute is then ignored until the entry is removed.
  hiddenView->Set_Value("Visible", Variant(false));
  limits_->GetContextParams()->Set("Представление", Variant(ComPtr<IUnknown>(hiddenView)));
  run("1");
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 1 1 0 | ") << "its view is hidden";
  limits_->GetContextParams()->Remove("Представление");
  run("1");
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 400 350 50 | ");

  // A planning year is a value, never a piece of the grouping rule.
  ContextualProperties().Set("Планирование.ПлановыйГод", "2026;Лимит=Sum(1)");
  // The refusal has to come before the result is touched, so the row of the previous run is still
  // there afterwards.
  EXPECT_THROW(run("1"), EBaseException);
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 400 350 50 | ");
}

TEST_F(BalanceFlips, ALowerRowsLimitIsTheUpperRowOfItsKeysAndTheCursorComesBack) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  ComPtr<ILayer> upper = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  ComPtr<ILayer> lower = Prop(manager, "СледующийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(lower);
  auto cursor = Prop(manager, "КурсорПоБазисам").AsInterface<IBasisesCursor>();
  auto run = [&] {
    auto params = MakeCom<TParamValues>();
    // The lower basis is given for all three names, so nothing can be added up from revenues and
    // sources here. The limit has to come from the upper basis, reached through the manager.
    for (const char* name : {"Доходы", "Источники", "Расходы"}) params->Set_AsItf(name, ComPtr<IUnknown>(lower));
    params->Set_AsItf("результат", ComPtr<IUnknown>(limits_));
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager));
    // Recomputing is not asked for, and the row is expected all the same: unlike for the top
    // basis, this flag does not hold back the figures of a lower row.
    params->Set_Value("Пересчитать", Variant("0"));
    TCalcBalanceOnLimitsController().Execute(params.Get());
  };
  TStaticSet& rows = *lower->GetData();
  ASSERT_TRUE(rows.Locate("КБК", Variant("A")));
  // Both expected values are copied as text before the run, since the controller moves through the
  // bases and the cursors may stand elsewhere afterwards.
  const std::string lowerSum = rows.FieldByName("СуммаEndAfter").AsString();
  ASSERT_TRUE(upper->GetData()->Locate("КБК", Variant("A")));
  const std::string upperLimit = upper->GetData()->FieldByName("СуммаEndAfter").AsString();
  run();
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма"}), "2026 " + upperLimit + " " + lowerSum + " | ");
  // To read the upper row the controller has to leave the lower basis. If the cursor stayed above,
  // later work with the current basis would act on the wrong one.
  EXPECT_EQ(AliasOf(cursor->Current()), "Тест.Базис2") << "the cursor is back on the lower basis";
  EXPECT_EQ(rows.FieldByName("КБК").AsString(), "A") << "the lower basis keeps its record";

  // Keys the upper basis lacks have no limit there, whatever upper record is current.
  WithFieldsWritable(rows, [&] {
    rows.Append();
    rows.FieldByName("КБК").SetAsString("Z");
    rows.FieldByName("СуммаEndAfter").SetAsFloat(5);
    rows.Post();
  });
  // Puts the upper basis on line A on purpose. A search for Z that failed unnoticed would then
  // pick up A's limit, while the right answer is 0 - 5 = -5.
  ASSERT_TRUE(upper->GetData()->Locate("КБК", Variant("A")));
  run();
  EXPECT_EQ(Rows(*limits_, {"Год", "Лимит", "Сумма", "Остаток"}), "2026 0 5 -5 | ");
}

TEST_F(BalanceFlips, TheBalanceBindGetsItsObjectsAndConnects) {
  // A minimal bind that knows the six object names and counts how often it is connected. The count
  // is at least 1 after the increment, so each connection is reported as successful.
  struct Bind : TAbstractObjectsBind {
    Bind() : TAbstractObjectsBind({"Доходы", "Источники", "Расходы", "МенеджерТаблицы", "Базис", "ОстаткиПоЛимитам"}) {}
    bool DoReconnect(const std::string&) override { return ++connects > 0; }
    int connects = 0;
  };
  auto bind = MakeCom<Bind>();
  auto params = MakeCom<TParamValues>();
  // The same layer stands for four of the objects, since the test checks that they are handed over
  // and not what they contain.
  for (const char* name : {"Доходы", "Источники", "Расходы", "Базис"}) params->Set_AsItf(name, ComPtr<IUnknown>(basis_));
  params->Set_AsItf("ОстаткиПоЛимитам", ComPtr<IUnknown>(limits_));
  params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(Manager()));
  params->Set_AsItf("Связь", ComPtr<IUnknown>(static_cast<IObjectsBind*>(bind.Get())));
  TConnectBalanceForLimitToBasis().Execute(params.Get());
  EXPECT_EQ(bind->connects, 1);
  // Compares the objects themselves through the IObject interface, so an equal copy in the bind
  // would not pass.
  EXPECT_EQ(bind->Get_Obj("ОстаткиПоЛимитам").Get(), static_cast<IObject*>(limits_.Get()));
  EXPECT_TRUE(bind->Get_Obj("МенеджерТаблицы"));
}

// A value box whose value its owner may change: not one of the fixed string values.
class TChangingBox : public ComImplements<TBaseObject, IValueBox> {
 public:
  // The value is made from the current text at each call, so a change of the text is visible to
  // the next reader.
  Variant Value() override { return Variant(text); }
  std::string text;
};

// The mappings are read from whatever each flip is given: a string-value object (its text read
// once), another object put in its place, a plain text, or a box whose value changes.
TEST_F(BalanceFlips, EachFlipIntoTheUpperBasisFollowsTheMappingItIsGiven) {
  // Follows one sum through changing mappings. Of the raises 30, 5, 7, 1, 2 and 4, the 5 and the
  // last 4 come with an empty mapping and must not arrive, so the upper sum ends at start + 30 + 7
  // + 1 + 2 = start + 40.
  ComPtr<ITruncBalanceManItf> manager = Manager();
  ComPtr<ILayer> upper = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  ComPtr<ILayer> lower = Prop(manager, "СледующийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(lower);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Базис", ComPtr<IUnknown>(lower));
  params->Set_AsItf("ВерхнийБазис", ComPtr<IUnknown>(upper));
  params->Set_AsItf("МаппингКлючи", ComPtr<IUnknown>(MakeCom<TStringValue>("КБК=КБК")));
  TStaticSet& rows = *lower->GetData();
  TStaticSet& upperRows = *upper->GetData();
  const auto upperDist = [&] {
    // Line A is located for each reading, because a flip may leave the upper cursor on another
    // row.
    EXPECT_TRUE(upperRows.Locate("КБК", Variant("A")));
    return upperRows.FieldByName("СуммаDist").AsFloat();
  };
  // Line A's SEnd raised by `by` and flipped before the post.
  const auto raise = [&](double by) {
    // Each raise is added to the sum left by the previous one, so the flip sees a difference of
    // exactly `by`. The controller runs inside the helper, between the change and Post, with the
    // columns writable.
    WithFieldsWritable(rows, [&] {
      ASSERT_TRUE(rows.Locate("КБК", Variant("A")));
      rows.Edit();
      rows.FieldByName("СуммаEnd").SetAsFloat(rows.FieldByName("СуммаEnd").AsFloat() + by);
      FlipChangeToPrevBasisController().Execute(params.Get());
      rows.Post();
    });
  };
  const auto sums = [&](ComPtr<IUnknown> object) { params->Set_AsItf("МаппингПараметры", std::move(object)); };
  const double start = upperDist();
  // This object is kept in a variable so that the very same one can be given again after others
  // have taken its place.
  auto mapped = MakeCom<TStringValue>("Сумма=Сумма");
  sums(mapped);
  raise(30);
  EXPECT_DOUBLE_EQ(upperDist(), start + 30);
  sums(MakeCom<TStringValue>(""));
  raise(5);
  EXPECT_DOUBLE_EQ(upperDist(), start + 30) << "another object mapping no sums";
  // The plain value takes the place of the object under the same name.
  params->Set_Value("МаппингПараметры", Variant("Сумма=Сумма"));
  raise(7);
  EXPECT_DOUBLE_EQ(upperDist(), start + 37) << "a plain text";
  sums(mapped);
  raise(1);
  EXPECT_DOUBLE_EQ(upperDist(), start + 38) << "the first object again";
  auto changing = MakeCom<TChangingBox>();
  changing->text = "Сумма=Сумма";
  sums(changing);
  raise(2);
  // The box stays the same object and only its text changes. A mapping remembered by the object
  // alone would still add the 4 and end at start + 44.
  changing->text = "";
  raise(4);
  EXPECT_DOUBLE_EQ(upperDist(), start + 40) << "a box whose value changed is read again";
}

}  // namespace

namespace {

// The fixtures above with the bind's metadata connecting the flip into the upper basis.
std::string BoundFlipsFixtureScript() {
  // The name differs from that of the other script, so the two do not overwrite each other within
  // one test process.
  const std::string path = ::testing::TempDir() + "balancing_bound_flips_fixture_" + std::to_string(::getpid()) + ".sql";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const char* part : {MV_BALANCING_FIXTURE, MV_OPERATIONS_FIXTURE, MV_FLIPS_FIXTURE, MV_FLIPS_BIND_FIXTURE}) {
    std::ifstream in(part, std::ios::binary);
    out << in.rdbuf() << "\n";
  }
  return path;
}

class BoundFlips : public BalancingManager {
 protected:
  // Uses the longer script, whose last part adds the bind. It comes after the other three, so it
  // can refer to what they create.
  BoundFlips() : BalancingManager(BoundFlipsFixtureScript()) {}
};

TEST_F(BoundFlips, PostingALowerBasisRowReachesTheUpperBasisThroughTheBind) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  ComPtr<ILayer> upper = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  ComPtr<ILayer> lower = Prop(manager, "СледующийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(lower);
  TStaticSet& rows = *lower->GetData();
  ASSERT_TRUE(rows.Locate("КБК", Variant("A")));
  // If the upper basis has no line A yet, the starting sum counts as 0, and the flip is expected
  // to bring the line into being with the 30.
  const double dist = upper->GetData()->Locate("КБК", Variant("A")) ? upper->GetData()->FieldByName("СуммаDist").AsFloat() : 0;
  // No flip is called here. Post alone has to set it off through the bind, and it must run early
  // enough to see the change of 30, as in the direct calls above.
  WithFieldsWritable(rows, [&] {
    rows.Edit();
    rows.FieldByName("СуммаEnd").SetAsFloat(rows.FieldByName("СуммаEnd").AsFloat() + 30);
    rows.Post();
  });
  // The line is located again after the post, since it may be new or the cursor may have moved.
  ASSERT_TRUE(upper->GetData()->Locate("КБК", Variant("A")));
  EXPECT_DOUBLE_EQ(upper->GetData()->FieldByName("СуммаDist").AsFloat(), dist + 30);
}

}  // namespace
