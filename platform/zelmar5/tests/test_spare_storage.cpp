// Storage kept between sets: an array given back is taken again by the next one that fits (and
// would not have had much less room fresh), with nothing of its old values showing; arrays of
// different value types never mix; the bounds on what is kept hold, the storage kept longest
// going first.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/zelmar5/uSpareStorage.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

// Value types no other test keeps, so that what the store holds of them is this test's own.
struct Probe {
  int64_t a;
  int64_t b;
};
struct OtherProbe {
  int64_t a;
  int64_t b;
};

constexpr size_t kPage = spare_storage::kMinBytes / sizeof(Probe);

std::vector<Probe> Given(size_t capacity) {
  std::vector<Probe> values;
  values.reserve(capacity);
  values.push_back({1, 2});
  return values;
}

// Takes back every Probe array the store holds (the tests give none larger than 128 pages).
void Drain() {
  for (size_t n = 128 * kPage;; n = std::max(kPage, n * 9 / 10)) {
    for (size_t before = spare_storage::KeptBytes() + 1; spare_storage::KeptBytes() != before;) {
      before = spare_storage::KeptBytes();
      SpareStorage<Probe>::Take(n);
    }
    if (n == kPage) break;
  }
}

}  // namespace

TEST(SpareStorage, TakesTheLeastRoomThatFitsAndOnlyOfItsOwnType) {
  Drain();
  std::vector<Probe> small = Given(kPage + kPage / 8), large = Given(3 * kPage + kPage / 4);
  const Probe* smallData = small.data();
  const Probe* largeData = large.data();
  SpareStorage<Probe>::Give(std::move(large));
  SpareStorage<Probe>::Give(std::move(small));
  EXPECT_EQ(small.capacity(), 0u);

  EXPECT_EQ(SpareStorage<OtherProbe>::Take(kPage).capacity(), kPage);  // fresh: no Probe array given

  std::vector<Probe> taken = SpareStorage<Probe>::Take(kPage + 1);
  EXPECT_EQ(taken.data(), smallData);
  EXPECT_TRUE(taken.empty());
  taken = SpareStorage<Probe>::Take(3 * kPage);
  EXPECT_EQ(taken.data(), largeData);
  EXPECT_EQ(SpareStorage<Probe>::Take(3 * kPage).capacity(), 3 * kPage);  // none left: fresh

  // An array with much more room than a fresh one would have stays for a larger set.
  SpareStorage<Probe>::Give(Given(8 * kPage));
  EXPECT_EQ(SpareStorage<Probe>::Take(6 * kPage).capacity(), 6 * kPage);
  EXPECT_EQ(SpareStorage<Probe>::Take(4 * kPage, 8 * kPage).capacity(), 8 * kPage);
}

TEST(SpareStorage, ReserveKeepsTheValuesAndGivesTheOldRoomBack) {
  Drain();
  std::vector<Probe> values = Given(2 * kPage);
  values.push_back({3, 4});
  const Probe* old = values.data();
  SpareStorage<Probe>::Reserve(values, 4 * kPage);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].a, 1);
  EXPECT_EQ(values[1].b, 4);
  EXPECT_GE(values.capacity(), 4 * kPage);
  EXPECT_EQ(SpareStorage<Probe>::Take(2 * kPage).data(), old);

  const Probe* kept = values.data();
  SpareStorage<Probe>::Reserve(values, kPage);  // room enough already
  EXPECT_EQ(values.data(), kept);
}

TEST(SpareStorage, SmallArraysAreNotKept) {
  Drain();
  const size_t before = spare_storage::KeptBytes();
  SpareStorage<Probe>::Give(Given(kPage / 2));
  EXPECT_EQ(spare_storage::KeptBytes(), before);
}

TEST(SpareStorage, KeepsWithinItsBoundsDroppingTheOldestFirst) {
  Drain();
  const size_t arrays = spare_storage::kKeepBytes / (64 * spare_storage::kMinBytes) + 4;
  for (size_t i = 0; i < arrays; ++i) SpareStorage<Probe>::Give(Given(64 * kPage + i));
  EXPECT_LE(spare_storage::KeptBytes(), spare_storage::kKeepBytes);
  EXPECT_NE(SpareStorage<Probe>::Take(64 * kPage).capacity(), 64 * kPage);  // the first given is gone
  EXPECT_EQ(SpareStorage<Probe>::Take(64 * kPage + arrays - 1).capacity(), 64 * kPage + arrays - 1);

  Drain();
  for (size_t i = 0; i < spare_storage::kMaxEntries + 10; ++i) SpareStorage<Probe>::Give(Given(kPage + 1 + i));
  EXPECT_NE(SpareStorage<Probe>::Take(kPage + 1).capacity(), kPage + 1);
  EXPECT_EQ(SpareStorage<Probe>::Take(kPage + spare_storage::kMaxEntries + 10).capacity(),
            kPage + spare_storage::kMaxEntries + 10);
  Drain();
}

TEST(SpareStorage, ThreadsGiveAndTakeAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        std::vector<Probe> values = SpareStorage<Probe>::Take(kPage + 1 + (i + t) % 7);
        values.assign(kPage, Probe{t, i});
        ASSERT_EQ(values[kPage - 1].a, t);
        SpareStorage<Probe>::Give(std::move(values));
      }
    });
  for (std::thread& t : threads) t.join();
  Drain();
}

// A set made where another one was shows none of the other's values.
TEST(SpareStorage, ASetOnReusedStorageStartsWithNulls) {
  constexpr int kRows = 100000;  // columns large enough to be kept
  auto makeSet = [] {
    auto set = std::make_unique<TStaticSet>();
    set->AddField("ID", FieldType::Integer);
    set->AddField("Code", FieldType::String, 4);
    set->AddField("Amount", FieldType::Currency);
    set->AddField("Rate", FieldType::Float);
    set->Open();
    set->Relation().Reserve(kRows);
    return set;
  };
  {
    auto first = makeSet();
    for (int i = 0; i < kRows; ++i) {
      first->Append();
      first->FieldByName("ID").SetAsInteger(i + 1);
      first->FieldByName("Code").SetAsString("K" + std::to_string(i % 100));
      first->FieldByName("Amount").SetAsFloat(i * 1.5);
      first->FieldByName("Rate").SetAsFloat(0.5);
      first->Post();
    }
  }
  const size_t kept = spare_storage::KeptBytes();
  auto second = makeSet();
  ASSERT_LT(spare_storage::KeptBytes(), kept);  // the second set took the first one's storage
  for (int i = 0; i < kRows; ++i) {
    second->Append();
    if (i % 2 == 0) second->FieldByName("ID").SetAsInteger(-i);
    second->Post();
  }
  int row = 0;
  for (second->First(); !second->Eof(); second->Next(), ++row) {
    if (row % 2 == 0) EXPECT_EQ(second->FieldByName("ID").AsInteger(), -row);
    else EXPECT_TRUE(second->FieldByName("ID").IsNull()) << row;
    EXPECT_TRUE(second->FieldByName("Code").IsNull()) << row;
    EXPECT_EQ(second->FieldByName("Code").AsString(), "") << row;
    EXPECT_TRUE(second->FieldByName("Amount").IsNull()) << row;
    EXPECT_EQ(second->FieldByName("Rate").AsFloat(), 0.0) << row;
  }
  EXPECT_EQ(row, kRows);
}
