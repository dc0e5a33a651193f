// The uniqueness of natural keys on a throw-away database seen by two connections: a duplicate
// is refused with the key's values and nothing of the save is written, a record keeps its own
// key, empty values, the layer's restriction, the option that switches the check off and a
// misconfigured key; a save of many new records is refused exactly where one by one it would be.

#include <gmock/gmock.h>

#include "engine/dataaccess/tests/uSaveChecksFixture.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uSaveConditions.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;

namespace {

class NaturalKeyUniqueness : public mv::testing::SaveChecksTest {
 protected:
  std::string Items() {
    return Stored("select list(ID || ':' || coalesce(CODE, '-') || '/' || coalesce(NUM, -1) || '/' || coalesce(KIND, -1), ' ') "
                  "from (select * from ITEMS order by ID)");
  }
};

constexpr const char* kDuplicateOfRow1 =
    "Нарушена уникальность натурального ключа в слое \"Статьи\":\r\n\r\n\"Код статьи\" = A-1\r\n\"Номер\" = 5\r\n"
    "\"Вид расходов\" = 1";

}  // namespace

TEST_F(NaturalKeyUniqueness, ADuplicateIsRefusedWithTheKeyValuesAndNothingIsWritten) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  const std::string before = Items();
  Add(*items, {{"Код", Variant("D-4")}, {"Номер", Variant(4)}, {"Вид", Variant(1)}});
  Add(*items, {{"Код", Variant("A-1")}, {"Номер", Variant(5)}, {"Вид", Variant(1)}});
  EXPECT_EQ(CommitError(*items), kDuplicateOfRow1);
  EXPECT_EQ(Items(), before) << "the record saved before the duplicate is undone too";
  EXPECT_TRUE(items->GetUpdatesPending());

  // A key another user wrote after the layer was read counts the same.
  OtherExecutes("insert into ITEMS (ID, CODE, NUM, KIND) values (3, 'D-4', 4, 1)");
  ASSERT_TRUE(items->GetData()->Locate("ID", Variant(101)));
  items->GetData()->Delete();
  EXPECT_EQ(CommitError(*items),
            "Нарушена уникальность натурального ключа в слое \"Статьи\":\r\n\r\n\"Код статьи\" = D-4\r\n\"Номер\" = 4\r\n"
            "\"Вид расходов\" = 1");
  OtherExecutes("delete from ITEMS where ID = 3");
  EXPECT_EQ(CommitError(*items), "");
  EXPECT_EQ(Items(), before + " 100:D-4/4/1");
}

TEST_F(NaturalKeyUniqueness, AModifiedRecordKeepsItsOwnKeyButCannotTakeAnothers) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  Change(*items, 1, "Сумма", Variant(99));
  EXPECT_EQ(CommitError(*items), "") << "its own row is no duplicate";
  Change(*items, 2, "Код", Variant("A-1"));
  Change(*items, 2, "Номер", Variant(5));
  Change(*items, 2, "Вид", Variant(1));
  EXPECT_EQ(CommitError(*items), kDuplicateOfRow1);

  // Deleted rows are saved first: the key a deleted row frees may be taken in the same save.
  ASSERT_TRUE(items->GetData()->Locate("ID", Variant(1)));
  items->GetData()->Delete();
  EXPECT_EQ(CommitError(*items), "");
  EXPECT_EQ(Items(), "2:A-1/5/1");
}

// A stored record saved with the key it was read with is not asked about again (the table is not
// read once per saved record): a duplicate the table held before does not stop an edit of its
// other fields, while taking a key another row holds is refused as ever.
TEST_F(NaturalKeyUniqueness, ARecordKeepingTheKeyAndBudgetItWasReadWithIsNotCheckedAgain) {
  OtherExecutes("insert into ITEMS (ID, CODE, NUM, KIND) values (3, 'A-1', 5, 1)");
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  Change(*items, 1, "Сумма", Variant(99));
  EXPECT_EQ(CommitError(*items), "");
  Change(*items, 2, "Код", Variant("A-1"));
  Change(*items, 2, "Номер", Variant(5));
  Change(*items, 2, "Вид", Variant(1));
  EXPECT_EQ(CommitError(*items), kDuplicateOfRow1);
}

TEST_F(NaturalKeyUniqueness, EmptyValuesMatchNullsAndATextAlsoMatchesTheEmptyText) {
  OtherExecutes("insert into ITEMS (ID, CODE, NUM, KIND) values (3, '', 9, null)");
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  Add(*items, {{"Номер", Variant(9)}});
  EXPECT_EQ(CommitError(*items),
            "Нарушена уникальность натурального ключа в слое \"Статьи\":\r\n\r\n\"Код статьи\" пустой\r\n\"Номер\" = 9\r\n"
            "\"Вид расходов\" пустой");
  items->Rollback(false);
  OtherExecutes("update ITEMS set KIND = 0 where ID = 3");
  Add(*items, {{"Номер", Variant(9)}});
  EXPECT_EQ(CommitError(*items), "") << "an empty number matches null only, not 0";
}

TEST_F(NaturalKeyUniqueness, ValuesReachTheCheckBoundSoQuotesAreJustText) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  const std::string hostile = "A-1' or '1'='1\"; --";
  Add(*items, {{"Код", Variant(hostile)}, {"Номер", Variant(5)}, {"Вид", Variant(1)}});
  EXPECT_EQ(CommitError(*items), "");
  EXPECT_EQ(Stored("select NaturalKey from ITEMS where ID = 100"), "\"A-1' or '1'='1\"; --\",5,Текущие");
  Add(*items, {{"Код", Variant(hostile)}, {"Номер", Variant(5)}, {"Вид", Variant(1)}});
  EXPECT_THAT(CommitError(*items), ::testing::HasSubstr("\"Код статьи\" = " + hostile));
}

TEST_F(NaturalKeyUniqueness, TheCheckStaysWithinTheRestrictionTheLayerIsReadUnder) {
  ComPtr<ILayer> items = manager_->CreateLayer(Variant("Тест.Статьи"));
  items->ConnectController("ПолучениеОграниченийДляСлоя", mv::testing::MakeController([](IParamValues* params) {
    params->Set_AsItf("Результат", MakeCom<TConditionConstructor>()->ParseCondition("Номер <> 5"));
  }));
  items->Open(nullptr, false);
  EXPECT_FALSE(items->GetData()->Locate("ID", Variant(1)));
  Add(*items, {{"Код", Variant("A-1")}, {"Номер", Variant(5)}, {"Вид", Variant(1)}});
  EXPECT_EQ(CommitError(*items), "") << "row 1 lies outside the layer's rows";
}

TEST_F(NaturalKeyUniqueness, Option0x40SwitchesTheCheckOff) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи", NaturalKeyOptions::NoUniquenessCheck);
  Add(*items, {{"Код", Variant("A-1")}, {"Номер", Variant(5)}, {"Вид", Variant(1)}});
  EXPECT_EQ(CommitError(*items), "");
  EXPECT_EQ(Stored("select count(*) from ITEMS where CODE = 'A-1'"), "2");
}

TEST_F(NaturalKeyUniqueness, AReferenceKeyComparesItsLinkedFields) {
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("A-1")}, {"Год", Variant(2025)}});
  EXPECT_EQ(CommitError(*lines),
            "Нарушена уникальность натурального ключа в слое \"Строки\":\r\n\r\n\"Код статьи\" = A-1\r\n\"Год\" = 2025");
}

TEST_F(NaturalKeyUniqueness, AKeyFieldThatIsNoKeyOrValueIsAConfigurationError) {
  OtherExecutes("update LayerFields set FieldRole = 4 where ID = 5003");
  manager_->RefreshCache();
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  Add(*items, {{"Код", Variant("E-5")}});
  EXPECT_EQ(CommitError(*items),
            "В слое \"Статьи\" неверно настроен натуральный ключ. Поле \"Номер\" не может быть частью натурального ключа.");
}

TEST_F(NaturalKeyUniqueness, AMultiBudgetLayerComparesKeysWithinTheRecordsBudgetAndTheSharedOne) {
  OtherExecutes("update Layers set IsMultiBudget = 1 where ID = 60");
  OtherExecutes("update LayerData set BudgetRef = 5 where ID = 11");
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("A-1")}, {"Год", Variant(2025)}, {"BudgetRef", Variant(6)}});
  EXPECT_EQ(CommitError(*lines), "") << "another budget";
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("A-1")}, {"Год", Variant(2025)}, {"BudgetRef", Variant(5)}});
  EXPECT_THAT(CommitError(*lines), ::testing::HasSubstr("Нарушена уникальность натурального ключа"));
  lines->Rollback(false);
  OtherExecutes("update LayerData set BudgetRef = 0 where ID = 12");
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("B 2")}, {"Год", Variant(2025)}, {"BudgetRef", Variant(7)}});
  EXPECT_THAT(CommitError(*lines), ::testing::HasSubstr("Нарушена уникальность натурального ключа"))
      << "a row of budget 0 belongs to every budget";
}

TEST_F(NaturalKeyUniqueness, ContextsForChecksAreFilledByTheLayersParameterPassing) {
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  std::vector<int32_t> variants;
  lines->ConnectController("ПередачаПараметров", mv::testing::MakeController([&](IParamValues* params) {
    ComPtr<IAssignParamsEvent> event = params->Get_AsItf("ОписаниеПередачи").As<IAssignParamsEvent>();
    variants.push_back(event->GetAssignVariant());
    event->GetTargetParams()->Set("Передано", Variant(event->GetTargetParams()->Has("$System.ControlLayerAlias")));
  }));
  EXPECT_EQ(CreatePassParamsContext(*lines)->Get("Передано").AsBool(), false);
  ComPtr<IVariables> control = CreateControlContext(*lines, *items);
  EXPECT_TRUE(control->Get("Передано").AsBool()) << "the saved layer's alias is there for the handlers";
  EXPECT_EQ(control->Get("$System.ControlLayerAlias").AsString(), "Тест.Статьи");
  EXPECT_EQ(control->Get("$Modification.ВыбратьПоправкиСОсновнымиДанными").AsInt32(), 1);
  EXPECT_EQ(control->Get("$Version.ВыбратьБезОграничений").AsInt32(), 1);
  EXPECT_THAT(variants, ::testing::ElementsAre(6, 7));
}

namespace {

// A save of 300 new records (the check asks about them many per statement, in more than two
// statements) whose keys are "N-<i>", i, 1 except where a case puts another key.
struct ManyRecordsCase {
  const char* name;
  const char* storedBefore;  // what another user wrote first; may be empty
  std::vector<std::pair<int, std::tuple<Variant, Variant, Variant>>> keys;  // position → Код, Номер, Вид
  std::string refusal;       // empty: the save succeeds
};

constexpr int kManyRecords = 300;

}  // namespace

// Every way the key of one record among many can be taken: by another record of the same save
// (also in another statement of the batch, or through the database's equal comparison of texts
// that differ in trailing spaces), by a stored row, with an empty key part or a quote in it.
// A refused save writes nothing and stays pending; a save of distinct keys writes every record.
TEST_F(NaturalKeyUniqueness, ManyNewRecordsAreRefusedExactlyWhereOneByOneTheyWouldBe) {
  const std::string twin = "\"Код статьи\" = T-1 \r\n\"Номер\" = 1\r\n\"Вид расходов\" = 1";
  const std::vector<ManyRecordsCase> cases = {
      {"distinct keys", "", {}, ""},
      {"a record repeating one of another statement", "", {{250, {Variant("N-10"), Variant(10), Variant(1)}}},
       "\"Код статьи\" = N-10\r\n\"Номер\" = 10\r\n\"Вид расходов\" = 1"},
      {"a stored key in the second statement", "", {{200, {Variant("A-1"), Variant(5), Variant(1)}}}, kDuplicateOfRow1},
      {"an empty key part matching a stored null", "insert into ITEMS (ID, CODE, NUM, KIND) values (3, '', 9, null)",
       {{150, {Variant(), Variant(9), Variant()}}},
       "\"Код статьи\" пустой\r\n\"Номер\" = 9\r\n\"Вид расходов\" пустой"},
      {"a quote in a stored key", "insert into ITEMS (ID, CODE, NUM, KIND) values (3, 'Q''1', 1, 1)",
       {{140, {Variant("Q'1"), Variant(1), Variant(1)}}}, "\"Код статьи\" = Q'1\r\n"},
      {"texts the database takes for equal", "",
       {{20, {Variant("T-1"), Variant(1), Variant(1)}}, {260, {Variant("T-1 "), Variant(1), Variant(1)}}}, twin},
      {"texts differing in case are distinct", "",
       {{30, {Variant("t-2"), Variant(2), Variant(1)}}, {270, {Variant("T-2"), Variant(2), Variant(1)}}}, ""},
  };
  for (const ManyRecordsCase& c : cases) {
    SCOPED_TRACE(c.name);
    OtherExecutes("delete from ITEMS where ID > 2");
    if (*c.storedBefore) OtherExecutes(c.storedBefore);
    ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
    const std::string before = Items();
    for (int i = 0; i < kManyRecords; ++i) {
      std::tuple<Variant, Variant, Variant> key{Variant("N-" + std::to_string(i)), Variant(i), Variant(1)};
      for (const auto& [position, other] : c.keys)
        if (position == i) key = other;
      Add(*items, {{"Код", std::get<0>(key)}, {"Номер", std::get<1>(key)}, {"Вид", std::get<2>(key)}});
    }
    const std::string error = CommitError(*items);
    if (c.refusal.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(Stored("select count(*) from ITEMS where ID >= 100"), std::to_string(kManyRecords));
    } else {
      EXPECT_THAT(error, ::testing::StartsWith("Нарушена уникальность натурального ключа в слое \"Статьи\""));
      EXPECT_THAT(error, ::testing::HasSubstr(c.refusal));
      EXPECT_EQ(Items(), before);
      EXPECT_TRUE(items->GetUpdatesPending());
    }
  }
}

// What the batch learnt holds for one save: a key another user takes between a refused save and
// its retry (one of a record the refused save never reached) is refused at the retry, and once
// that row is gone the retry writes everything.
TEST_F(NaturalKeyUniqueness, ARetriedSaveOfManyRecordsAsksTheTableAgain) {
  ComPtr<ILayer> items = OpenLayer("Тест.Статьи");
  for (int i = 0; i < kManyRecords; ++i)
    Add(*items, {{"Код", Variant(i == 200 ? std::string("A-1") : "N-" + std::to_string(i))}, {"Номер", Variant(i == 200 ? 5 : i)},
                 {"Вид", Variant(1)}});
  EXPECT_EQ(CommitError(*items), kDuplicateOfRow1);
  OtherExecutes("update ITEMS set CODE = 'A-0' where ID = 1");
  OtherExecutes("insert into ITEMS (ID, CODE, NUM, KIND) values (3, 'N-250', 250, 1)");
  EXPECT_EQ(CommitError(*items),
            "Нарушена уникальность натурального ключа в слое \"Статьи\":\r\n\r\n\"Код статьи\" = N-250\r\n\"Номер\" = 250\r\n"
            "\"Вид расходов\" = 1");
  OtherExecutes("delete from ITEMS where ID = 3");
  EXPECT_EQ(CommitError(*items), "");
  EXPECT_EQ(Stored("select count(*) from ITEMS where ID >= 100"), std::to_string(kManyRecords));
}

// New records of several budgets are asked about within their own budget: a record that repeats
// a key of its budget is refused though a record of another budget, unique in its own, is saved
// beside it.
TEST_F(NaturalKeyUniqueness, NewRecordsOfSeveralBudgetsAreAskedAboutWithinTheirOwn) {
  OtherExecutes("update Layers set IsMultiBudget = 1 where ID = 60");
  OtherExecutes("update LayerData set BudgetRef = 5 where ID = 11");
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("B 2")}, {"Год", Variant(2025)}, {"BudgetRef", Variant(6)}});
  Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("A-1")}, {"Год", Variant(2025)}, {"BudgetRef", Variant(5)}});
  EXPECT_EQ(CommitError(*lines),
            "Нарушена уникальность натурального ключа в слое \"Строки\":\r\n\r\n\"Код статьи\" = A-1\r\n\"Год\" = 2025");
  ASSERT_TRUE(lines->GetData()->Locate("BudgetRef", Variant(5)));
  lines->GetData()->Delete();
  EXPECT_EQ(CommitError(*lines), "");
}

// Keys of wide text columns: many new records are asked about in statements whose values stay
// within what the database takes in one statement.
TEST_F(NaturalKeyUniqueness, ManyNewRecordsWithAWideTextKeyAreSaved) {
  ComPtr<ILayer> lines = OpenLayer("Тест.Строки");
  for (int i = 0; i < kManyRecords; ++i)
    Add(*lines, {{"LayerRef", Variant(60)}, {"КодСтатьи", Variant("A-1")}, {"Год", Variant(1700 + i)}});
  EXPECT_EQ(CommitError(*lines), "");
  EXPECT_EQ(Stored("select count(*) from LayerData where LayerRef = 60"), std::to_string(kManyRecords + 2));
}
