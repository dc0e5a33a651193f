/*
 * Fires delegates at small recording listeners and compares the order of the calls and what is
 * left in the parameter collection. The plain delegates let their listeners work on one shared
 * collection. The boolean and list delegates instead hide the value under their result name from
 * each listener, then join the replies: answers by conjunction, lists by appending. When a
 * listener throws, the first-refusal and merging delegates restore the caller's value and let the
 * exception through, while the all-errors delegate goes on and counts the failure as a refusal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uControllerDelegate.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
constexpr const char* kAnswer = "ВставкаРазрешена";

// A listener that answers (or abstains with nullopt), records that it ran and what it saw.
struct Reply {
  std::optional<bool> answer;
  // A failing listener throws before it reaches its answer, so `answer` has no effect when this is
  // set.
  bool fails = false;
  std::string message = {};
};

// The listener keeps a reference to `ran`, so that vector must outlive the firing, while the reply
// and id are copied. The flag behind `sawAnswer` is only ever raised, so one flag can serve all
// listeners of a delegate.
ComPtr<IController> Replying(Reply reply, std::vector<int>& ran, int id, bool* sawAnswer = nullptr) {
  return MakeController([=, &ran](IParamValues* p) {
    ran.push_back(id);
    if (sawAnswer && p->HasValue(kAnswer)) *sawAnswer = true;
    if (reply.fails) throw std::runtime_error(reply.message);
    if (reply.answer) p->Set_AsBoolean(kAnswer, *reply.answer);
  });
}

struct BoolCase {
  const char* title;
  std::vector<Reply> replies;
  std::optional<bool> preset;
  std::optional<bool> expected;  // nullopt: the collection holds no answer
  // Ids of the listeners that run when the delegate stops at the first false; the next field is
  // for the delegate that asks everyone.
  std::vector<int> ranFirstRefusal;
  std::vector<int> ranAllErrors;
};
}  // namespace

// The caller's default takes no part in the conjunction: a default of false with one yes gives
// true. With the replies yes, no, yes the first delegate runs 0 and 1 and stops; the other runs 0,
// 1 and 2, and the last yes does not undo the no.
TEST(BoolResultDelegates, AnswersJoinByConjunction) {
  const std::vector<BoolCase> cases = {
      {"nobody answers", {{}, {}}, std::nullopt, std::nullopt, {0, 1}, {0, 1}},
      {"nobody answers: the caller's default stays", {{}, {}}, false, false, {0, 1}, {0, 1}},
      {"all agree", {{true}, {true}}, std::nullopt, true, {0, 1}, {0, 1}},
      {"an answer overrides the default", {{true}}, false, true, {0}, {0}},
      {"one refusal refuses", {{true}, {false}, {true}}, true, false, {0, 1}, {0, 1, 2}},
      {"abstaining does not refuse", {{}, {true}, {}}, std::nullopt, true, {0, 1, 2}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    for (const bool allErrors : {false, true}) {
      ComPtr<TBoolResultControllerDelegate> delegate =
          allErrors ? MakeCom<TBoolResultAllErrorsControllerDelegate>("МожноВставить", kAnswer, "", 3)
                    : MakeCom<TBoolResultControllerDelegate>("МожноВставить", kAnswer, 3);
      std::vector<int> ran;
      bool sawEarlierAnswer = false;
      for (size_t i = 0; i < c.replies.size(); ++i)
        delegate->AddListener(Replying(c.replies[i], ran, static_cast<int>(i), &sawEarlierAnswer), 0);
      auto params = MakeCom<TParamValues>();
      // The default is in place before the firing, so the check on sawEarlierAnswer covers it too:
      // a listener sees neither the default nor another listener's answer.
      if (c.preset) params->Set_AsBoolean(kAnswer, *c.preset);

      delegate->Perform(params.Get());

      SCOPED_TRACE(std::string(c.title) + (allErrors ? " (all errors)" : ""));
      // Without a default and without any reply the name must stay unset, so that the caller can
      // tell silence from a no.
      EXPECT_EQ(params->HasValue(kAnswer), c.expected.has_value());
      if (c.expected) {
        EXPECT_EQ(params->Get_AsBoolean(kAnswer), *c.expected);
      }
      EXPECT_EQ(ran, allErrors ? c.ranAllErrors : c.ranFirstRefusal);
      EXPECT_FALSE(sawEarlierAnswer) << "each listener starts without an answer";
    }
  }
}

TEST(BoolResultDelegates, AFailingListenerPutsTheAnswerBackAndPassesThrough) {
  auto delegate = MakeCom<TBoolResultControllerDelegate>("МожноУдалить", kAnswer, 3);
  std::vector<int> ran;
  delegate->AddListener(Replying({true}, ran, 0), 0);
  delegate->AddListener(Replying({std::nullopt, true, "Нет связи"}, ran, 1), 0);
  auto params = MakeCom<TParamValues>();

  EXPECT_THROW(delegate->Perform(params.Get()), std::runtime_error);
  EXPECT_FALSE(params->HasValue(kAnswer)) << "the first listener's yes must not be read as the answer";

  // The second round starts from a default of false: the first listener says yes, the second
  // fails, and the false must come back in place of that yes.
  params->Set_AsBoolean(kAnswer, false);
  EXPECT_THROW(delegate->Perform(params.Get()), std::runtime_error);
  // Checked first so that the false below is known to be a stored value and not the reading of a
  // missing one.
  EXPECT_FALSE(params->Get_Value(kAnswer).IsNull());
  EXPECT_FALSE(params->Get_AsBoolean(kAnswer)) << "the caller's default is back";
}

TEST(BoolResultDelegates, AllErrorsAsksEveryoneAndGathersFailures) {
  // `errorsName` decides where failures go: with a name, their messages are stored under it and
  // Perform returns normally; when it is empty, Perform raises them after the last listener has
  // run. The collection is returned in both cases, so the answer can be examined even after an
  // exception.
  const auto run = [](const std::string& errorsName, std::vector<Reply> replies, std::vector<int>& ran) {
    auto delegate = MakeCom<TBoolResultAllErrorsControllerDelegate>("МожноВыполнятьЗапрос", kAnswer, errorsName, 1);
    for (size_t i = 0; i < replies.size(); ++i) delegate->AddListener(Replying(replies[i], ran, static_cast<int>(i)), 0);
    auto params = MakeCom<TParamValues>();
    std::string raised;
    try {
      delegate->Perform(params.Get());
    } catch (const std::runtime_error& e) {
      raised = e.what();
    }
    return std::make_pair(params, raised);
  };

  std::vector<int> ran;
  // Listeners 1 and 3 fail between two that agree. All four run, the answer is false, and the
  // messages are joined by a line break in listener order.
  auto [gathered, none] = run("Ошибки", {{true}, {std::nullopt, true, "A"}, {true}, {std::nullopt, true, "B"}}, ran);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(gathered->Get_AsBoolean(kAnswer)) << "a failure is a refusal";
  EXPECT_EQ(gathered->Get_AsString("Ошибки"), "A\r\nB");

  // `run` appends to the vector it is given, so it has to be emptied between rounds.
  ran.clear();
  auto [single, singleMessage] = run("", {{true}, {std::nullopt, true, "Только одна"}, {true}}, ran);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(singleMessage, "Только одна") << "a single failure comes back as it was raised";
  EXPECT_FALSE(single->Get_AsBoolean(kAnswer));

  ran.clear();
  // Two failures cannot both be rethrown, so one exception carries the joined messages.
  auto [several, severalMessage] = run("", {{std::nullopt, true, "A"}, {std::nullopt, true, "B"}}, ran);
  EXPECT_EQ(severalMessage, "A\r\nB");
}

TEST(Delegates, ListenersShareTheCollectionAndADisabledDelegateRunsNothing) {
  // The braced list needs a single element type, hence the conversion of the second pointer. Both
  // kinds of delegate must meet the same expectations.
  for (ComPtr<TControllerDelegate> delegate :
       {MakeCom<TControllerDelegate>("Событие", 1), ComPtr<TControllerDelegate>(MakeCom<TDirectControllerDelegate>("Событие", 1))}) {
    // The arithmetic shows the order: an unset Счёт reads as 0, so adding first gives (0 + 1) * 10
    // = 10, and multiplying first would give 1. Had the disabled delegate run, the result would be
    // (10 + 1) * 10 = 110.
    delegate->AddListener(MakeController([](IParamValues* p) { p->Set_AsInteger("Счёт", p->Get_AsInteger("Счёт") + 1); }), 0);
    delegate->AddListener(MakeController([](IParamValues* p) { p->Set_AsInteger("Счёт", p->Get_AsInteger("Счёт") * 10); }), 0);
    auto params = MakeCom<TParamValues>();
    delegate->Perform(params.Get());
    EXPECT_EQ(params->Get_AsInteger("Счёт"), 10);

    delegate->Set_Disabled(true);
    delegate->Perform(params.Get());
    EXPECT_EQ(params->Get_AsInteger("Счёт"), 10);
    EXPECT_EQ(delegate->Get_EventName(), "Событие");
  }
}

TEST(Delegates, ChangesMadeByAListenerApplyToTheNextFiring) {
  auto delegate = MakeCom<TControllerDelegate>("Событие", 1);
  std::vector<std::string> ran;
  auto late = MakeController([&](IParamValues*) { ran.push_back("late"); });
  // Declared before it is assigned because the lambda needs the finished reference in order to
  // remove itself.
  ComPtr<IController> self;
  self = MakeController([&](IParamValues*) {
    ran.push_back("self");
    delegate->RemoveListener(self.Get());
    delegate->AddListener(late, 0);
  });
  delegate->AddListener(self, 0);
  delegate->AddListener(MakeController([&](IParamValues*) { ran.push_back("second"); }), 0);

  // The first firing works from the listeners present at its start: "self" leaves and "late" joins
  // while it runs, yet "second" is not skipped and "late" is not called. The second firing runs
  // "second", then "late". The listeners ignore their collection, so null will do.
  delegate->Perform(nullptr);
  delegate->Perform(nullptr);
  EXPECT_EQ(ran, (std::vector<std::string>{"self", "second", "second", "late"}));
  self.Reset();
}

namespace {
constexpr const char* kLocks = "СписокБлокировок";

// A list of boxed texts.
ComPtr<IList> Texts(const std::vector<std::string>& items) {
  auto list = MakeCom<TArrayList>();
  // The list holds objects, so each text is boxed here and unboxed again in TextsOf.
  for (const auto& item : items) list->Add(PackValue(Variant(item)));
  return list;
}

std::vector<std::string> TextsOf(IParamValues& params) {
  std::vector<std::string> texts;
  auto list = params.Get_AsItf(kLocks).As<IList>();
  // An absent list reads as an empty one, so an empty result does not tell whether the parameter
  // was set.
  for (int32_t i = 0; list && i < list->Size(); ++i) texts.push_back(UnpackValue(list->Get(i).Get()).AsString());
  return texts;
}
}  // namespace

TEST(MergeListsDelegate, GathersTheCallersListAndEveryListenersListInOrder) {
  struct Case {
    const char* title;
    std::optional<std::vector<std::string>> preset;
    // A reply is the list the listener itself leaves under the name; joining is the delegate's
    // work. A caller's "своя" with the replies "а", "б" and "в" gives "своя", "а", "б", "в", and
    // repeated items are kept.
    std::vector<std::optional<std::vector<std::string>>> replies;  // nullopt: the listener leaves nothing
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nobody listens", std::nullopt, {}, {}},
      {"the caller's list stays first", {{"своя"}}, {{{"а", "б"}}, {{"в"}}}, {"своя", "а", "б", "в"}},
      {"a listener that leaves nothing adds nothing", std::nullopt, {std::nullopt, {{"а"}}, {{}}}, {"а"}},
      {"the same item twice stays twice", std::nullopt, {{{"а"}}, {{"а"}}}, {"а", "а"}},
  };
  for (const Case& c : cases) {
    auto delegate = MakeCom<TMergeListsControllerDelegate>("НастройкаБлокировок", kLocks, 1);
    bool sawEarlierList = false;
    for (const auto& reply : c.replies)
      delegate->AddListener(MakeController([reply, &sawEarlierList](IParamValues* p) {
                              // Also catches the caller's own list, which is set before the firing
                              // and must be out of sight while listeners run.
                              if (p->HasValue(kLocks)) sawEarlierList = true;
                              if (reply) p->Set_AsItf(kLocks, Texts(*reply));
                            }),
                            0);
    auto params = MakeCom<TParamValues>();
    if (c.preset) params->Set_AsItf(kLocks, Texts(*c.preset));

    delegate->Perform(params.Get());

    SCOPED_TRACE(c.title);
    EXPECT_EQ(TextsOf(*params), c.expected);
    EXPECT_FALSE(sawEarlierList) << "each listener starts without a list";
  }
}

TEST(MergeListsDelegate, AFailingListenerPutsTheCallersListBack) {
  auto delegate = MakeCom<TMergeListsControllerDelegate>("НастройкаБлокировок", kLocks, 1);
  delegate->AddListener(MakeController([](IParamValues* p) { p->Set_AsItf(kLocks, Texts({"а"})); }), 0);
  delegate->AddListener(MakeController([](IParamValues*) { throw std::runtime_error("сбой"); }), 0);
  auto params = MakeCom<TParamValues>();
  auto own = Texts({"своя"});
  params->Set_AsItf(kLocks, own);
  EXPECT_THROW(delegate->Perform(params.Get()), std::runtime_error);
  // The very object the caller put in has to come back, not an equal copy. The check after it
  // shows that the "а" of the first listener was not added to that object before the second one
  // failed.
  EXPECT_TRUE(SameObject(params->Get_AsItf(kLocks).Get(), own.Get()));
  EXPECT_EQ(TextsOf(*params), std::vector<std::string>{"своя"});
}
