/*
 * Checks that a fixed list of field names, resolved against a set, gives the same fields as the
 * set's own lookup by name. The tests fill a set through Describe, build a TKnownFields over a few
 * names and ask it by position in that list. The expected field is read from the set anew at each
 * step, because fields are added, moved and removed between lookups and one name list is asked
 * about several sets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/zelmar5/uKnownFields.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

void Describe(TStaticSet& set) {
  set.AddField("Год", FieldType::Integer);
  set.AddField("Остаток", FieldType::Float);
}

}  // namespace

TEST(KnownFields, FindsFieldsByNameAndRaisesTheSetsErrorForOneMissing) {
  TStaticSet set;
  Describe(set);
  TKnownFields known({"остаток", "Год", "Сумма"});
  EXPECT_EQ(known.Find(set, 0), set.FindField("Остаток")) << "any letter case, as the set finds it";
  EXPECT_EQ(&known.Get(set, 1), &set.FieldByName("Год"));
  EXPECT_EQ(known.Find(set, 2), nullptr);
  try {
    // Position 2 holds a name the set lacks: Find answers null for it, while Get raises with the
    // name spelled as in the list.
    known.Get(set, 2);
    FAIL() << "a missing field must raise";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Поле \"Сумма\" не найдено");
  }
}

TEST(KnownFields, GivesARunOfFieldsAndRaisesForOneMissingOrOnePastTheNames) {
  TStaticSet set;
  Describe(set);
  TKnownFields known({"Год", "Остаток", "Сумма"});
  const std::span<TField* const> run = known.GetRange(set, 0, 2);
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0], set.FindField("Год"));
  EXPECT_EQ(run[1], set.FindField("Остаток"));
  try {
    known.GetRange(set, 1, 2);
    FAIL() << "a missing field must raise";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Поле \"Сумма\" не найдено");
  }
  // Start 2 with length 2 would end at 4, past the three names, which is a different exception
  // from that of a missing field.
  EXPECT_THROW(known.GetRange(set, 2, 2), std::out_of_range);
  EXPECT_TRUE(known.GetRange(set, 3, 0).empty());
}

TEST(KnownFields, FollowsTheFieldsOfASetAsTheyChange) {
  TStaticSet set;
  Describe(set);
  TKnownFields known({"Сумма", "Остаток"});
  ASSERT_EQ(known.Find(set, 0), nullptr);
  TField& added = set.AddField("Сумма", FieldType::Float);
  EXPECT_EQ(known.Find(set, 0), &added) << "a field added after the first lookup";
  set.MoveField(added, 0);
  EXPECT_EQ(known.Find(set, 1), set.FindField("Остаток")) << "fields moved";
  set.RemoveField("Остаток");
  EXPECT_EQ(known.Find(set, 1), nullptr) << "a field removed";
  set.AddField("Остаток", FieldType::Float);
  EXPECT_EQ(known.Find(set, 1), set.FindField("Остаток")) << "the same name on a new field";
}

TEST(KnownFields, KeepsEachSetsOwnFieldsWhateverSetsAreAskedInTurn) {
  std::vector<std::unique_ptr<TStaticSet>> sets;
  for (int i = 0; i < 6; ++i) {  // more sets than are kept
    sets.push_back(std::make_unique<TStaticSet>());
    Describe(*sets.back());
  }
  TKnownFields known({"Год"});
  for (int round = 0; round < 2; ++round)
    for (auto& set : sets) EXPECT_EQ(known.Find(*set, 0), set->FindField("Год"));

  // A set gone and another made in its place answers with its own fields.
  std::optional<TStaticSet> place;
  place.emplace();
  Describe(*place);
  ASSERT_EQ(known.Find(*place, 0), place->FindField("Год"));
  place.reset();
  // An optional rebuilds its value in the same storage, so both sets share one address and a field
  // remembered by address alone would belong to the destroyed set.
  place.emplace();
  place->AddField("Год", FieldType::Integer);
  EXPECT_EQ(known.Find(*place, 0), place->FindField("Год"));
}
