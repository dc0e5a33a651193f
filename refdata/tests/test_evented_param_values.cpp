// The shared evented parameter collection: one firing of each event per write, listeners that
// replace the new value, writes without events, clones without connections, and the one shared
// instance the start-up registers.

#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "refdata/tests/uRequestsTestSupport.h"
#include "refdata/uEventedParamValues.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// Records what the listeners see during a write, so a test can compare the order and content of
// the events with what the collection finally holds. The fixture connects two recording listeners
// before a test begins; the test writes through the setters, may connect a further listener of its
// own, and reads both the record and the collection. Since the record keeps growing, tests empty
// it after their preparatory writes. oldValue stays empty for the changed event, whose listener
// does not ask for an old value.
struct Firing {
  std::string event, name;
  Variant oldValue, value;
};

class EventedParams : public ::testing::Test {
 protected:
  void SetUp() override {
    values_ = MakeCom<TEventedParamValues>();
    Listen(*values_, firings_);
  }
  // The listeners hold a reference to the vector, so it must outlive the last write that can reach
  // them. The pushed strings and variants are the Firing's own and can be checked after the write
  // is over.
  static void Listen(TEventedParamValues& values, std::vector<Firing>& firings) {
    values.ConnectController(kValueChangingEvent, MakeController([&firings](IParamValues* p) {
                               firings.push_back({kValueChangingEvent, p->Get_AsString("ИмяПараметра"),
                                                  p->Get_Value("СтароеЗначение"), p->Get_Value("НовоеЗначение")});
                             }));
    // The stored value arrives here under "Значение", whereas the changing event uses
    // "НовоеЗначение"; a listener has to read the name that belongs to its event.
    values.ConnectController(kValueChangedEvent, MakeController([&firings](IParamValues* p) {
                               firings.push_back({kValueChangedEvent, p->Get_AsString("ИмяПараметра"), Variant(),
                                                  p->Get_Value("Значение")});
                             }));
  }
  ComPtr<TEventedParamValues> values_;
  std::vector<Firing> firings_;
};

TEST_F(EventedParams, EverySetterFiresEachEventOnceAndStoresItsValue) {
  struct Case {
    const char* setter;
    std::function<void(IParamValues&)> write;
    std::function<Variant(IParamValues&)> read;
    Variant expected;
  };
  // A setter is paired with the getter of its own type, and the getter's answer is wrapped in a
  // Variant. That lets one loop compare values of five types by their text.
  const std::vector<Case> cases = {
      {"Set_Value", [](IParamValues& v) { v.Set_Value("X", Variant("текст")); },
       [](IParamValues& v) { return v.Get_Value("X"); }, Variant("текст")},
      {"Set_AsInteger", [](IParamValues& v) { v.Set_AsInteger("X", 5); },
       [](IParamValues& v) { return Variant(v.Get_AsInteger("X")); }, Variant(5)},
      {"Set_AsFloat", [](IParamValues& v) { v.Set_AsFloat("X", 2.5); },
       [](IParamValues& v) { return Variant(v.Get_AsFloat("X")); }, Variant(2.5)},
      {"Set_AsString", [](IParamValues& v) { v.Set_AsString("X", "abc"); },
       [](IParamValues& v) { return Variant(v.Get_AsString("X")); }, Variant("abc")},
      {"Set_AsBoolean", [](IParamValues& v) { v.Set_AsBoolean("X", true); },
       [](IParamValues& v) { return Variant(v.Get_AsBoolean("X")); }, Variant(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    // The cases share the name X. Without this the second case would report "текст" as its old
    // value and fail the check for a first write.
    values_->Clear();
    firings_.clear();
    c.write(*values_);
    // An assertion and not an expectation, because the lines below index both entries.
    ASSERT_EQ(firings_.size(), 2u);
    EXPECT_EQ(firings_[0].event, kValueChangingEvent);
    EXPECT_EQ(firings_[0].name, "X");
    EXPECT_TRUE(firings_[0].oldValue.IsNullOrEmpty()) << "a first write has no old value";
    EXPECT_EQ(firings_[1].event, kValueChangedEvent);
    EXPECT_EQ(c.read(*values_).AsString(), c.expected.AsString());
    EXPECT_EQ(firings_[1].value.AsString(), c.expected.AsString());
  }
}

TEST_F(EventedParams, ListenerReplacesTheNewValueAndTheOldValueIsReported) {
  values_->Set_AsInteger("Счёт", 3);
  // Joins the recording listener instead of replacing it. It writes into the event's parameters,
  // and the setter takes its value back from there: 5 is written, the listener puts 7, and 7 is
  // stored and reported by the changed event.
  values_->ConnectController(kValueChangingEvent,
                             MakeController([](IParamValues* p) { p->Set_AsInteger("НовоеЗначение", 7); }));
  // Drops the two firings of the preparatory write of 3, so index 0 is the changing event of the
  // write of 5.
  firings_.clear();
  values_->Set_AsInteger("Счёт", 5);
  EXPECT_EQ(values_->Get_AsInteger("Счёт"), 7);
  ASSERT_EQ(firings_.size(), 2u);
  EXPECT_EQ(firings_[0].oldValue.AsInt32(), 3);
  EXPECT_EQ(firings_[1].value.AsInt32(), 7) << "the value stored, not the one written";
}

TEST_F(EventedParams, RefusalStoresNothingAndAssignAndClearFireNothing) {
  values_->Set_AsString("A", "старое");
  values_->ConnectController(kValueChangingEvent, MakeController([](IParamValues*) {
                               throw EBaseException("test", "нельзя");
                             }));
  firings_.clear();
  // The exception travels out of the setter before the value is stored. The single firing counted
  // below comes from the recording listener, which SetUp connected ahead of the refusing one.
  EXPECT_THROW(values_->Set_AsString("A", "новое"), EBaseException);
  EXPECT_EQ(values_->Get_AsString("A"), "старое");
  EXPECT_EQ(firings_.size(), 1u) << "the second event does not fire";

  firings_.clear();
  auto other = MakeCom<TParamValues>();
  other->Set_AsInteger("B", 1);
  // The refusing listener is still connected, so a changing event raised by Assign or Clear would
  // end this test with an exception as well as leave a firing.
  values_->Assign(other.Get());
  values_->Clear();
  EXPECT_TRUE(firings_.empty());
}

TEST_F(EventedParams, CloneHoldsTheValuesWithoutConnections) {
  values_->Set_AsInteger("A", 1);
  ComPtr<IParamValues> clone = QueryAs<IParamValues>(values_->Clone().Get());
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->Get_AsInteger("A"), 1);
  // Forgets the original's write of 1, so whatever is recorded afterwards could come only from the
  // write to the clone.
  firings_.clear();
  clone->Set_AsInteger("A", 2);
  EXPECT_TRUE(firings_.empty());
  // The clone now holds 2; the original keeping 1 shows that the two do not share storage.
  EXPECT_EQ(values_->Get_AsInteger("A"), 1);
}

TEST_F(EventedParams, ConnectionPointsEndWithTheTwoOwnEvents) {
  ComPtr<IList> points = values_->EnumConnectionPoints();
  // Keeps the indexes Size() - 2 and Size() - 1 from going negative. Counting from the end leaves
  // the number of points ahead of these two open.
  ASSERT_GE(points->Size(), 2);
  auto name = [&](int32_t i) { return QueryAs<IParamValues>(points->Get(i).Get())->Get_AsString("Name"); };
  EXPECT_EQ(name(points->Size() - 2), kValueChangingEvent);
  EXPECT_EQ(name(points->Size() - 1), kValueChangedEvent);
}

// The start-up's registration runs when the layers manager starts.
class SharedEventedParams : public mv::testing::RequestsDatabase {};

TEST_F(SharedEventedParams, IsOneInstanceOfTheObjectFactoryNotAController) {
  ComPtr<IParamValues> first = CreateObjectAs<IParamValues>(kSharedEventedParamsName);
  ComPtr<IParamValues> second = CreateObjectAs<IParamValues>(kSharedEventedParamsName);
  // Needed before the pointers are compared, since two null results would be equal as well.
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get());
  first->Set_AsInteger("Общее", 11);
  EXPECT_EQ(second->Get_AsInteger("Общее"), 11);
  // The same name answers in the object factory but must not be found among the controllers.
  EXPECT_FALSE(FindController(kSharedEventedParamsName));
}

}  // namespace
