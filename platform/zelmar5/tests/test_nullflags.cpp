// Null flags as bits: slots a growth brings in are null, also after shrinking within a word and
// across words; flags of the other slots are kept; runs of them clear the mask bytes of nulls and
// tell whether they hold a null.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/zelmar5/uNullFlags.h"

using namespace mv;

TEST(NullFlags, GrowthBringsNullSlotsAndKeepsTheOthers) {
  NullFlags flags;
  std::vector<bool> expected;
  auto resize = [&](size_t slots) {
    flags.Resize(slots);
    expected.resize(slots, true);
  };
  // Sizes across and within words, shrinking and growing again over slots once set not null.
  auto check = [&](size_t slots) {
    for (size_t i = 0; i < slots; ++i) {
      ASSERT_EQ(flags.IsNull(i), expected[i]) << "slot " << i << " of " << slots;
      ASSERT_EQ(NullFlags::IsNull(flags.Words(), i), expected[i]);
    }
    // Runs of every start and length within the slots, across word edges.
    std::vector<uint8_t> bytes(slots);
    for (size_t first = 0; first < slots; first += 5)
      for (size_t n : {size_t{1}, size_t{63}, size_t{64}, size_t{65}, slots - first}) {
        if (first + n > slots) continue;
        std::fill(bytes.begin(), bytes.end(), uint8_t{1});
        NullFlags::KeepValues(flags.Words(), first, n, bytes.data());
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(bytes[i], expected[first + i] ? 0 : 1) << first << "+" << i;
        const bool anyNull = std::any_of(expected.begin() + first, expected.begin() + first + n, [](bool b) { return b; });
        ASSERT_EQ(NullFlags::AnyNull(flags.Words(), first, first + n - 1), anyNull) << first << "+" << n;
      }
  };
  for (size_t slots : {0, 1, 63, 64, 65, 200, 70, 130, 3, 128, 129, 64, 300}) {
    resize(slots);
    check(slots);
    for (size_t i = 0; i < slots; i += 3) {
      flags.SetNotNull(i);
      expected[i] = false;
    }
    for (size_t i = 1; i < slots; i += 7) {
      flags.Put(i, true);
      expected[i] = true;
    }
    check(slots);
  }
}

// A run of values between nulls, read across word edges: only ranges that reach a null hold one.
TEST(NullFlags, AnyNullSeesOnlyTheSlotsAsked) {
  NullFlags flags;
  flags.Resize(300);
  for (size_t i = 10; i <= 200; ++i) flags.SetNotNull(i);  // nulls at 0..9 and 201..299
  const struct {
    size_t first, last;
    bool anyNull;
  } cases[] = {{10, 200, false}, {10, 10, false}, {63, 64, false}, {64, 127, false}, {11, 199, false},
               {9, 200, true},   {10, 201, true}, {0, 299, true},  {201, 201, true},  {9, 9, true},
               {130, 200, false}, {192, 255, true}};
  for (const auto& c : cases)
    EXPECT_EQ(NullFlags::AnyNull(flags.Words(), c.first, c.last), c.anyNull) << c.first << ".." << c.last;
}
