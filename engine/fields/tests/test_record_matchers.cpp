// Record matchers over handbook datasets (equality rules of handbook values, document states,
// filter expressions) and the filter of a layer's dataset by a list of its entities.

#include <gtest/gtest.h>

#include "engine/fields/tests/uHandbookTestData.h"
#include "engine/fields/uFilterLayerForEntityList.h"
#include "engine/fields/uHandbookFields.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uEntityListFactory.h"
#include "engine/manager/uLayerEntityList.h"
#include "engine/manager/uRecordAdapter.h"

using namespace mv;
using mv::testing::AppendRow;

namespace {

// The positions (from 0) of the records of `data` the matcher accepts.
std::vector<int> Accepted(TStaticSet& data, IRecordMatchObject& matcher) {
  std::vector<int> accepted;
  // Goes over the record buffers directly, so neither the cursor nor a filter set on the dataset
  // takes part, and a matcher is judged on its own.
  const auto& records = data.RecordBuffers();
  for (size_t i = 0; i < records.size(); ++i)
    if (matcher.Match(records[i])) accepted.push_back(static_cast<int>(i));
  return accepted;
}

}  // namespace

TEST(HandbookValues, CompareAcrossTypesAsTextAndDoublesWithinTolerance) {
  // Integer 5 equals the text "5" but not "05", so the number is turned into text and the text is
  // not parsed. For doubles a difference of 0.9e-11 still counts as equal and 1e-10 does not. Text
  // is case-sensitive, and Null equals Null but not 0.
  struct Case {
    Variant a, b;
    bool equal;
  } cases[] = {
      {Variant(int32_t{5}), Variant("5"), true},
      {Variant(int64_t{5}), Variant(int32_t{5}), true},
      {Variant(int32_t{5}), Variant("05"), false},
      {Variant(1.000000000001), Variant(1.0), true},
      {Variant(1.0 + 0.9e-11), Variant(1.0), true},
      {Variant(1.0 + 1e-10), Variant(1.0), false},
      {Variant("Абв"), Variant("Абв"), true},
      {Variant("Абв"), Variant("абв"), false},
      {Variant::Null(), Variant::Null(), true},
      {Variant::Null(), Variant(int32_t{0}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HandbookValuesEqual(c.a, c.b), c.equal) << c.a.AsString() << " vs " << c.b.AsString();
}

class DataFieldsMatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    handbook_.AddField("Код", FieldType::String, 10);
    handbook_.AddField("Вид", FieldType::Integer);
    handbook_.AddField("Ставка", FieldType::Float);
    handbook_.Open();
    AppendRow(handbook_, {Variant("5"), Variant(int32_t{1}), Variant(0.1)});
    AppendRow(handbook_, {Variant("5"), Variant(int32_t{2}), Variant(0.3)});
    // In doubles 0.1 + 0.2 is not exactly 0.3, so this row is found by rate 0.3 only if the
    // comparison has a tolerance.
    AppendRow(handbook_, {Variant("7"), Variant(int32_t{1}), Variant(0.1 + 0.2)});

    owner_.AddField("КодБК", FieldType::Integer);
    owner_.AddField("ВидБК", FieldType::Integer);
    owner_.AddField("СтавкаБК", FieldType::Float);
    owner_.Open();
    // The link must exist before the fields are built from the handler: it becomes field 0, which
    // is then marked as the key. The two other pairs are added by hand.
    handler_->AddLink("Код", LinkFlags::Reverse, "КодБК");
    fields_ = MakeCom<THandbookFieldsInfo>(*handler_);
    fields_->Get(0)->SetKey(true);
    fields_->AddMappedField("Вид", "ВидБК", true);
    fields_->AddMappedField("Ставка", "СтавкаБК", false);
    // Ties each pair to real columns of both datasets. This has to come after the columns are
    // added and before a matcher is built, since a matcher refuses a field without its layer
    // column.
    for (int32_t i = 0; i < fields_->Count(); ++i) {
      auto field = fields_->Get(i);
      field->SetHandbookField(&handbook_.FieldByName(field->HandbookFieldName()));
      field->SetLayerField(&owner_.FieldByName(field->LayerFieldName()));
    }
  }

  // Declared before `fields_`, which holds pointers to columns of both datasets. Members are
  // destroyed in reverse order, so the pointers go before the columns.
  TStaticSet handbook_, owner_;
  ComPtr<TLinkedFieldInfo> handler_ = MakeCom<TLinkedFieldInfo>();
  ComPtr<THandbookFieldsInfo> fields_;
};

TEST_F(DataFieldsMatcher, MatchesTheOwnersValuesSkippingEmptyMappedFields) {
  AppendRow(owner_, {Variant(int32_t{5})});
  // With kNoBuffer the values come from the owner's current record, here the row just appended.
  // Only its code is filled, so rows 0 and 1, both with code "5", are accepted.
  TRecordMatchObjectByDataFields byKey(*fields_->List(), kNoBuffer);
  EXPECT_EQ(Accepted(handbook_, byKey), (std::vector<int>{0, 1})) << "integer 5 finds the text \"5\"; null mapped "
                                                                     "fields do not restrict";
  AppendRow(owner_, {Variant(int32_t{5}), Variant(int32_t{2})});
  TRecordMatchObjectByDataFields byKeyAndKind(*fields_->List(), kNoBuffer);
  EXPECT_EQ(Accepted(handbook_, byKeyAndKind), (std::vector<int>{1}));

  // The kind is left empty and does not restrict. Code 7 and rate 0.3 together leave row 2.
  AppendRow(owner_, {Variant(int32_t{7}), Variant(), Variant(0.3)});
  TRecordMatchObjectByDataFields byRate(*fields_->List(), kNoBuffer);
  EXPECT_EQ(Accepted(handbook_, byRate), (std::vector<int>{2})) << "0.1 + 0.2 equals 0.3 within the tolerance";

  // Moves to the row with code 5 alone, so that its buffer can be handed over explicitly.
  owner_.First();
  TRecordMatchObjectByDataFields fromBuffer(*fields_->List(), owner_.CurrentRecord());
  owner_.Last();
  owner_.Edit();
  // This last row is the one `byRate` was built from. No handbook row has code 9, so a matcher
  // that read the owner again would now accept nothing.
  owner_.FieldByName("КодБК").SetAsInteger(9);
  owner_.Post();
  EXPECT_EQ(Accepted(handbook_, fromBuffer), (std::vector<int>{0, 1})) << "values are read from the given record";
  EXPECT_EQ(Accepted(handbook_, byRate), (std::vector<int>{2})) << "values were captured at construction";
}

TEST_F(DataFieldsMatcher, AcceptsEveryRecordWithoutFieldsAndRefusesUnboundFields) {
  auto empty = MakeCom<TArrayList>();
  TRecordMatchObjectByDataFields none(*empty, kNoBuffer);
  // No fields means no conditions, so every record passes.
  EXPECT_EQ(Accepted(handbook_, none), (std::vector<int>{0, 1, 2}));

  // A field without its layer column must fail when the matcher is built, not later in the middle
  // of a search.
  fields_->Get(0)->SetLayerField(nullptr);
  EXPECT_THROW(TRecordMatchObjectByDataFields(*fields_->List(), kNoBuffer), EBaseException);
}

TEST(StateMatcher, AcceptsTheDocumentStatesAskedFor) {
  TStaticSet data;
  data.AddField("DocStateRef", FieldType::Integer);
  data.AddField("AcceptDate", FieldType::DateTime);
  data.AddField("RejectDate", FieldType::DateTime);
  data.Open();
  AppendRow(data, {});                                             // 0: no document
  AppendRow(data, {Variant(int32_t{1})});                          // 1: pending
  AppendRow(data, {Variant(int32_t{1}), Variant(45000.0)});        // 2: accepted
  AppendRow(data, {Variant(int32_t{1}), Variant(), Variant(45000.0)});  // 3: rejected
  AppendRow(data, {Variant(int32_t{1}), Variant(45000.0), Variant(45001.0)});  // 4: accepted, later rejected

  // Row 0, which has no document, passes for all flags, even 0. Row 4 has both dates and counts as
  // accepted only: it is missing from the Rejected case although its reject date is the later one.
  struct Case {
    int flags;
    std::vector<int> accepted;
  } cases[] = {
      {0, {0}},
      {HandbookState::Pending, {0, 1}},
      {HandbookState::Accepted, {0, 2, 4}},
      {HandbookState::Rejected, {0, 3}},
      {HandbookState::Pending | HandbookState::Accepted, {0, 1, 2, 4}},
      {HandbookState::Any, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    TRecordMatchObjectByState matcher(data, c.flags);
    EXPECT_EQ(Accepted(data, matcher), c.accepted) << "flags " << c.flags;
  }
}

TEST(StateMatcher, AcceptsEveryRecordWithoutTheStateColumns) {
  TStaticSet data;
  data.AddField("DocStateRef", FieldType::Integer);
  // RejectDate is left out on purpose. With one of the three columns absent the state cannot be
  // judged, so the pending row passes although only accepted ones are asked for.
  data.AddField("AcceptDate", FieldType::DateTime);
  data.Open();
  AppendRow(data, {Variant(int32_t{1})});
  TRecordMatchObjectByState matcher(data, HandbookState::Accepted);
  EXPECT_EQ(Accepted(data, matcher), (std::vector<int>{0}));
}

TEST(FilterMatcher, EvaluatesTheExpressionOverTheRecordsColumns) {
  TStaticSet data;
  data.AddField("Код", FieldType::String, 10);
  data.AddField("Вид", FieldType::Integer);
  data.Open();
  AppendRow(data, {Variant("100"), Variant(int32_t{1})});
  // Вид is left null. Such a row must fail "Вид = 1" and be found by "is null".
  AppendRow(data, {Variant("200")});
  AppendRow(data, {Variant("300"), Variant(int32_t{2})});

  // "Код = 200" finds the text '200' by a number. The bare "Вид" accepts the row holding 1, but
  // neither the null nor the row holding 2.
  struct Case {
    const char* expression;
    std::vector<int> accepted;
  } cases[] = {
      {"Вид = 1", {0}},
      {"Вид is null", {1}},
      {"(Код > '150') and not (Вид is null)", {2}},
      {"Код = 200", {1}},
      {"Вид", {0}},
  };
  for (const auto& c : cases) {
    TRecordMatchObjectByFilter matcher(data, c.expression);
    EXPECT_EQ(Accepted(data, matcher), c.accepted) << c.expression;
  }
  // An unknown column is reported when the matcher is built, before any record is seen.
  EXPECT_THROW(TRecordMatchObjectByFilter(data, "Нет = 1"), EExpressionError);
  // The brackets are balanced, but ten thousand levels are refused with an ordinary expression
  // error, which must come before the nesting can exhaust the stack.
  EXPECT_THROW(TRecordMatchObjectByFilter(data, std::string(10000, '(') + "1" + std::string(10000, ')')),
               EExpressionError);
}

namespace {

constexpr const char* kKinds = "Платформа.Тест.Виды";

class EntityListFilter : public mv::testing::EntitiesTest {
 protected:
  void SetUp() override {
    // Must run first, because the manager used below comes from the base fixture.
    EntitiesTest::SetUp();
    // The class has to be registered before the list is requested, so that the list made for this
    // kind offers ILayerEntityListEx.
    RegisterEntityListClass<TIDIndexedLayerEntityList>(kKinds);
    list_ = QueryAs<ILayerEntityListEx>(Manager().SystemEntityManager().GetEntityList(kKinds));
    // A fatal check, since the next line dereferences the list.
    ASSERT_TRUE(list_);
    layer_ = list_->GetLayer();
  }

  // The entities of the list whose "ИД" is one of `ids`.
  ComPtr<IList> Entities(std::vector<int32_t> ids) {
    auto entities = MakeCom<TArrayList>();
    for (int32_t id : ids) {
      ComPtr<IUnknown> found;
      // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed search a
      // null entry is still added to the list.
      EXPECT_TRUE(list_->FindByKey({Variant(id)}, IEntity::IID, found));
      entities->Add(found);
    }
    return entities;
  }

  std::vector<std::string> VisibleNames() {
    std::vector<std::string> names;
    // Walks with the cursor, so unlike a pass over the record buffers it sees only what the
    // current filter lets through. It leaves the cursor at the end.
    TStaticSet& data = *layer_->GetData();
    for (data.First(); !data.Eof(); data.Next()) names.push_back(data.FieldByName("Имя").AsString());
    return names;
  }

  ComPtr<ILayerEntityListEx> list_;
  ComPtr<ILayer> layer_;
};

}  // namespace

TEST_F(EntityListFilter, ShowsOnlyTheListedEntitiesAndRestoresTheDataset) {
  TStaticSet& data = *layer_->GetData();
  {
    auto entities = Entities({1, 3});
    // The filter lasts as long as this object. The inner block ends its life, and the checks after
    // it look at the restored dataset.
    TFilterLayerForEntityList filter(*layer_, *entities);
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Первый", "Третий"}));
  }
  EXPECT_FALSE(data.Filtered());
  EXPECT_EQ(data.Filter(), "");
  EXPECT_FALSE(data.OnFilterRecord());
  EXPECT_EQ(data.RecordCount(), 3);
}

TEST_F(EntityListFilter, NarrowsAFilterTheDatasetHadAndPutsItBack) {
  TStaticSet& data = *layer_->GetData();
  auto entities = Entities({1, 2, 3});
  auto some = Entities({2, 3});
  // The expression and the callback below apply together: a record must pass both, which leaves
  // only "Первый".
  data.SetFilter("Вид = 1");
  data.SetOnFilterRecord([](TStaticSet& set, RecBuf record) {
    return set.SectorByName("Имя").AsString(record) != "Второй";
  });
  data.SetFiltered(true);
  EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Первый"}));
  {
    // The list holds 2 and 3 but not the one record the old filter shows, so nothing is visible. A
    // list can only narrow what was there, never bring back a hidden record.
    TFilterLayerForEntityList filter(*layer_, *some);
    EXPECT_EQ(VisibleNames(), std::vector<std::string>()) << "the old filter decides first";
  }
  {
    TFilterLayerForEntityList filter(*layer_, *entities);
    EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Первый"}));
  }
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.Filter(), "Вид = 1");
  // This tells only that some callback is set. The names on the next line show that it works
  // together with the old expression as before.
  ASSERT_TRUE(data.OnFilterRecord());
  EXPECT_EQ(VisibleNames(), (std::vector<std::string>{"Первый"}));
}

TEST_F(EntityListFilter, ApplyMatchersKeepsAcceptedEntitiesAndPrunesGoneOnes) {
  auto entities = Entities({1, 2, 3});
  // Both must accept an entity. "Третий" passes the name test, so it is the first matcher that
  // drops it.
  const std::vector<ComPtr<IRecordMatchObject>> matchers{
      MakeCom<TRecordMatchObjectByFilter>(*layer_->GetData(), "Вид = 1"),
      MakeCom<TRecordMatchObjectByFilter>(*layer_->GetData(), "Имя <> 'Второй'")};
  auto names = [](IList& list) {
    std::vector<std::string> result;
    for (int32_t i = 0; i < list.Size(); ++i)
      result.push_back(QueryAs<IEntity>(list.Get(i))->Get_AttributeValue("Имя").AsString());
    return result;
  };
  EXPECT_EQ(names(*ApplyMatchers(*entities, matchers)), (std::vector<std::string>{"Первый"}));
  // No matchers gives an empty result, not the whole list, unlike a field matcher without fields,
  // which accepts everything.
  EXPECT_EQ(ApplyMatchers(*entities, {})->Size(), 0);

  // Index 0 is "Первый", the only entity both matchers accept, so the next result has to be empty.
  dynamic_cast<TBaseRecordAdapter&>(*entities->Get(0)).Finalize();  // as when its record is deleted
  EXPECT_EQ(ApplyMatchers(*entities, matchers)->Size(), 0);
  // The source loses only the finalised entity. Those the matchers turned down stay in it, so the
  // same list can be matched again.
  EXPECT_EQ(names(*entities), (std::vector<std::string>{"Второй", "Третий"})) << "the gone entity left the source";
}
