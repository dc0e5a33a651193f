// The compact store of a text column: texts read back as written, whatever their length, from
// other places of the same store too; reading one slot survives writes to the others; space of
// texts that are gone is given back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zelmar5/uTextStore.h"

using namespace mv;

namespace {

const std::vector<std::string> kTexts = {
    "",
    "a",
    "four",           // 4: the longest kept in the cell
    "five!",          // 5: the shortest kept in a block
    "twelve bytes",
    "thirteen byte",
    "Наименование 17",
    std::string(20000, 'x'),   // long enough for a block of its own
    std::string(70000, 'y'),   // longer than a shared block
    std::string("with\0zero", 9),
};

}  // namespace

TEST(TextStore, TextsReadBackAsWritten) {
  TextStore store;
  store.Resize(kTexts.size());
  for (size_t i = 0; i < kTexts.size(); ++i) store.Set(i, kTexts[i]);
  for (size_t i = 0; i < kTexts.size(); ++i) {
    EXPECT_EQ(store.Get(i), kTexts[i]) << i;
    EXPECT_TRUE(store.Equals(i, kTexts[i])) << i;
    for (size_t j = 0; j < kTexts.size(); ++j) {
      if (j == i) continue;
      EXPECT_FALSE(store.Equals(i, kTexts[j])) << i << " " << j;
    }
  }
  // Same length and first bytes, different end.
  store.Set(0, "thirteen bytz");
  EXPECT_FALSE(store.Equals(0, "thirteen byte"));
  // New slots hold "".
  store.Resize(kTexts.size() + 2);
  EXPECT_EQ(store.Get(kTexts.size() + 1), "");
}

TEST(TextStore, EveryLengthOverwritesEveryOther) {
  TextStore store;
  store.Resize(2);
  store.Set(1, "a neighbour that stays as it is");
  const std::string_view neighbour = store.Get(1);
  for (const std::string& from : kTexts) {
    for (const std::string& to : kTexts) {
      store.Set(0, from);
      store.Set(0, to);
      ASSERT_EQ(store.Get(0), to);
    }
  }
  // A text read from one slot stays valid while the others are written.
  EXPECT_EQ(neighbour, "a neighbour that stays as it is");
}

TEST(TextStore, TextsOfTheStoreItselfAreCopiedSafely) {
  TextStore store;
  store.Resize(3);
  for (const std::string& text : kTexts) {
    store.Set(0, text);
    store.Set(1, store.Get(0));  // from another slot
    store.Set(0, store.Get(0));  // onto itself
    ASSERT_EQ(store.Get(0), text);
    ASSERT_EQ(store.Get(1), text);
    // A part of its own text.
    store.Set(2, text);
    store.Set(2, store.Get(2).substr(store.Get(2).size() / 2));
    ASSERT_EQ(store.Get(2), text.substr(text.size() / 2));
  }
}

TEST(TextStore, SpaceOfTextsThatAreGoneIsGivenBack) {
  TextStore store;
  store.Resize(1000);
  const size_t empty = store.BytesHeld();
  // Rewriting the same slots again and again does not pile up space.
  for (int round = 0; round < 200; ++round)
    for (size_t i = 0; i < 1000; ++i) store.Set(i, "round " + std::to_string(round) + " of slot " + std::to_string(i));
  EXPECT_LT(store.BytesHeld(), empty + 3 * 64 * 1024 + 1000 * 40);
  // Cleared one by one or many at once.
  std::vector<uint32_t> many;
  for (uint32_t i = 500; i < 1000; ++i) many.push_back(i);
  for (size_t i = 0; i < 500; ++i) store.Clear(i);
  store.Clear(many);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(store.Get(i), "") << i;
  EXPECT_LE(store.BytesHeld(), empty + 64 * 1024 + 1024);
  // Slots cut off give their texts back too.
  store.Set(999, std::string(100000, 'z'));
  store.Resize(10);
  EXPECT_LE(store.BytesHeld(), empty + 64 * 1024 + 1024);
}

// A column of a few texts (a description's row) holds a small block, not a full one; the blocks
// grow as texts come, every text still reading back.
TEST(TextStore, AFewTextsHoldASmallBlock) {
  TextStore store;
  store.Resize(3000);
  const size_t empty = store.BytesHeld();
  store.Set(0, "Наименование строки");
  store.Set(1, "Сумма");
  EXPECT_LE(store.BytesHeld(), empty + 4096);
  for (size_t i = 0; i < 3000; ++i) store.Set(i, "text of slot " + std::to_string(i));
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(store.Get(i), "text of slot " + std::to_string(i)) << i;
}
