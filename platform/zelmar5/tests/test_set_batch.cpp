/*
 * Checks batch brackets on a set: nested TSetBatch objects count as one run, whose start and end
 * the owner hears once, while a listener gets a single notification after the outermost run ends.
 * The fixture records both channels in heard and notifications, so that each test can compare them
 * after its runs. The second test swaps in owner callbacks that throw, to see that a failing start
 * or end leaves neither an open batch nor disabled controls.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/zelmar5/uSetBatch.h"

using namespace mv;

namespace {

// A set with a listener, and what its batch owner heard.
struct BatchFixture {
  TStaticSet set;
  std::vector<std::string> heard;
  int notifications = 0;
  BatchFixture() {
    set.AddField("Код", FieldType::Integer);
    set.Open();
    // Registered after Open, so the opening of the set is not counted.
    set.AddNotifyListener([this](TStaticSet&, int) { ++notifications; });
    SetBatchOwner(set, {[this](TStaticSet&, int count) { heard.push_back("начало " + std::to_string(count)); },
                        [this](TStaticSet&) { heard.push_back("конец"); }});
  }
  void Append(int code) {
    set.Append();
    set.FieldByName("Код").SetAsInteger(code);
    set.Post();
  }
};

}  // namespace

TEST(SetBatch, TheOwnerHearsTheOutermostRunAndTheListenersOneRefill) {
  BatchFixture f;
  {
    TSetBatch outer(f.set, 2);
    f.Append(1);
    {
      TSetBatch inner(f.set, 5);
      f.Append(2);
    }
    EXPECT_TRUE(InSetBatch(f.set));
    EXPECT_EQ(f.notifications, 0);
    // The scope closes right after this, so the destructor meets a run already ended; a second end
    // would add another "конец" to heard.
    outer.End();
  }
  EXPECT_EQ(f.heard, (std::vector<std::string>{"начало 2", "конец"}));
  EXPECT_EQ(f.notifications, 1);
  EXPECT_FALSE(InSetBatch(f.set));
  EXPECT_FALSE(f.set.ControlsDisabled());

  TStaticSet other;  // a set without an owner runs batches all the same
  other.Open();
  TSetBatch batch(other, 3);
  EXPECT_TRUE(InSetBatch(other));
  EXPECT_FALSE(InSetBatch(f.set));
}

TEST(SetBatch, AFailingStartLeavesNoRunAndAFailingEndStillLetsTheControlsGo) {
  BatchFixture f;
  SetBatchOwner(f.set, {[](TStaticSet&, int) { throw std::runtime_error("нет значений генератора"); }, {}});
  EXPECT_THROW(TSetBatch(f.set, 10), std::runtime_error);
  EXPECT_FALSE(InSetBatch(f.set));
  EXPECT_FALSE(f.set.ControlsDisabled());

  SetBatchOwner(f.set, {{}, [](TStaticSet&) { throw std::runtime_error("итоги не посчитаны"); }});
  TSetBatch batch(f.set, 1);
  f.Append(1);
  EXPECT_THROW(batch.End(), std::runtime_error);
  EXPECT_FALSE(InSetBatch(f.set));
  EXPECT_FALSE(f.set.ControlsDisabled());
  EXPECT_EQ(f.notifications, 1) << "the held notification went out";
  EXPECT_NO_THROW(batch.End()) << "a run ends once";
}
