// Actions over many documents: which documents get which jump, which move, which carry errors,
// and which events a command fires, over a scheme and documents in memory.

#include "workflow/states/tests/uFakeScheme.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "workflow/states/uDocContext.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Draft 1 → on review 2 → approved 3 or rejected 4.
FakeScheme Review() {
  // "Решить" holds both jumps that leave state 2, so a document in 2 has two open jumps under it.
  // "Дальше" holds 1→2 and 2→3, so documents in 1 and 2 have one open jump each, a different one.
  // No jump leaves 3 or 4, which makes these the states for documents that must fail.
  return {"Согласование",
          {{1, "Черновик"}, {2, "НаПроверке"}, {3, "Утверждён"}, {4, "Отклонён"}},
          {{"Отправить", 1, 2}, {"Утвердить", 2, 3}, {"Отклонить", 2, 4}},
          {{"Отправить", {{1, 2}}}, {"Решить", {{2, 3}, {2, 4}}}, {"Дальше", {{1, 2}, {2, 3}}}}};
}

// Watch connects a logger to each name in this list, so log_ shows only these events. The tests
// compare log_ as a whole; a name added here shows up in their expected logs as soon as the event
// fires.
constexpr const char* kActionEvents[] = {"ПроверкаДоступностиДействия", "ВыборПереходаДляДокумента",
                                         "ПроверкаНаКомандуДействия", "ПродолжитьПослеОшибкиДействия",
                                         "ДоДействия", "ПослеДействия"};

// SetUp builds a fresh workflow but leaves log_ and contexts_ alone. The tests that loop over
// cases call SetUp and TearDown themselves for every case and clear by hand what they read
// afterwards.
class ActionCommand : public ::testing::Test {
 protected:
  void SetUp() override { workflow_ = BuildWorkflow(Review()); }
  void TearDown() override { workflow_->Finalize(); }

  ComPtr<IAction> Action(const char* name) { return workflow_->GetActionByName(name); }

  // Logs every event of the action as "<event> <count of Документы>" and keeps the contexts of
  // "ПродолжитьПослеОшибкиДействия".
  void Watch(const ComPtr<IAction>& action) {
    // The handler outlives the loop, so it keeps its own std::string copy of the event name. It
    // reaches log_ and contexts_ through `this`, and with them the fixture that must still exist
    // when the event fires.
    for (const char* event : kActionEvents)
      On(action, event, [this, event = std::string(event)](IParamValues* p) {
        // The availability event comes without "Документы" and is logged by its bare name. A list
        // that is there but empty still gives a count, as in "ПроверкаНаКомандуДействия 0".
        auto list = QueryAs<IList>(p->Get_AsItf("Документы"));
        log_.push_back(event + (list ? " " + std::to_string(list->Size()) : ""));
        // The list itself is kept, not its texts, so Errors() reads the documents after the
        // command is over and shows the states they ended in.
        if (event == "ПродолжитьПослеОшибкиДействия") contexts_ = list;
      });
  }

  // The errors of every context of the command, "<state>:<text>" in context order.
  std::vector<std::string> Errors() {
    std::vector<std::string> errors;
    // An event that never fired leaves contexts_ null, which gives the same empty result as an
    // empty list.
    for (int32_t i = 0; contexts_ && i < contexts_->Size(); ++i) {
      auto context = QueryAs<IDocContext>(contexts_->Get(i));
      auto list = context->Get_Errors();
      for (int32_t e = 0; e < list->Size(); ++e)
        errors.push_back(std::to_string(context->Get_Document()->GetStateCode()) + ":" +
                         QueryAs<IStateError>(list->Get(e))->Get_Text());
      // A context without errors still gets an entry, so "2:-" proves that the document was part
      // of the command and shows its place in the order.
      if (list->Size() == 0) errors.push_back(std::to_string(context->Get_Document()->GetStateCode()) + ":-");
    }
    return errors;
  }

  ComPtr<TStateWorkflow> workflow_;
  std::vector<std::string> log_;
  ComPtr<IList> contexts_;
};

TEST_F(ActionCommand, ADocumentWithoutAStateGetsItsInitialStateAndEndsTheCommand) {
  Watch(Action("Отправить"));
  // Both -1 and 0 count as having no state. The document in 1 could take the jump 1→2, yet it
  // stays, because the command ends once initial states have been given out.
  auto docs = std::vector{Doc(-1), Doc(1), Doc(0)};
  Action("Отправить")->MakeMultiple(Docs(docs).Get());
  EXPECT_THAT(Codes(docs), ElementsAre(1, 1, 1)) << "only the documents without a state change";
  EXPECT_THAT(log_, ElementsAre()) << "no action event fires";
}

TEST_F(ActionCommand, AnUnavailableActionRaisesBeforeTouchingAnyDocument) {
  auto action = Action("Отправить");
  Watch(action);
  // This handler comes on top of the logger Watch connected to the same event. Both run, so the
  // refused question still appears in log_.
  On(action, "ПроверкаДоступностиДействия", [](IParamValues* p) { p->Set_AsBoolean("Результат", false); });
  auto docs = std::vector{Doc(1)};
  try {
    action->MakeMultiple(Docs(docs).Get());
    ADD_FAILURE() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Действие Отправить не доступно");
    EXPECT_EQ(e.MethodName(), "MakeMultiple");
  }
  EXPECT_THAT(Codes(docs), ElementsAre(1));
  EXPECT_THAT(log_, ElementsAre("ПроверкаДоступностиДействия"));
}

TEST_F(ActionCommand, EachDocumentMovesByItsOneOpenJumpOrCarriesTheReason) {
  // `expected` follows the order of `states`, while `errors` follows the order of the contexts,
  // which differs as soon as one document fails.
  struct Case {
    const char* title;
    const char* action;
    std::vector<int32_t> states;
    const char* choice;  // the jump a choice handler answers; nullptr: no handler
    std::vector<int32_t> expected;
    std::vector<std::string> errors;  // of every context, in context order
  };
  // In the first case states 1, 3, 1 end as 2, 3, 2, but the errors read "2:-", "2:-", "3:…": the
  // document without a jump goes behind the two that have one.
  const Case cases[] = {
      {"no open jump fails only that document", "Отправить", {1, 3, 1}, nullptr, {2, 3, 2},
       {"2:-", "2:-", "3:Не доступен ни один переход"}},
      {"two open jumps and nobody chooses", "Решить", {2}, nullptr, {2}, {"2:Доступен более чем 1 переход"}},
      {"the handler chooses an open jump", "Решить", {2, 2}, "Отклонить", {4, 4}, {"4:-", "4:-"}},
      {"a choice outside the open jumps leaves the document out", "Решить", {2}, "Отправить", {2}, {}},
      {"documents in different states take different jumps", "Дальше", {2, 1}, nullptr, {3, 2}, {"3:-", "2:-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SetUp();
    log_.clear();
    // Without this a case whose command does not reach the event would read the contexts of the
    // case before it.
    contexts_.Reset();
    auto action = Action(c.action);
    Watch(action);
    if (c.choice)
      On(action, "ВыборПереходаДляДокумента", [&](IParamValues* p) {
        // The choice is asked about a document in state 2 under "Решить", whose open jumps are
        // "Утвердить" and "Отклонить", hence 2.
        EXPECT_EQ(QueryAs<IList>(p->Get_AsItf("ДоступныеПереходы"))->Size(), 2);
        EXPECT_TRUE(QueryAs<IStateWorkflow>(p->Get_AsItf("СхемаДокументооборота")));
        // The answer is looked up among all three jumps of the scheme, not among the open ones.
        // That lets a case answer "Отправить", which does not start in state 2.
        for (auto jumps = workflow_->Get_Jumps(); auto i : {0, 1, 2})
          if (QueryAs<IJump>(jumps->Get(i))->Get_Name() == c.choice) p->Set_AsItf("Результат", jumps->Get(i));
      });
    std::vector<ComPtr<IStatefulDocument>> docs;
    for (int32_t state : c.states) docs.push_back(Doc(state));

    action->MakeMultiple(Docs(docs).Get());

    EXPECT_EQ(Codes(docs), c.expected);
    EXPECT_EQ(Errors(), c.errors);
    TearDown();
  }
}

TEST_F(ActionCommand, HandlersErrorsKeepTheirDocumentsUnlessIgnored) {
  auto action = Action("Дальше");
  Watch(action);
  // The handler marks the first context only, the document that starts in state 1. The `true`
  // makes its error an ignored one, so the document still moves.
  On(action, "ПроверкаНаКомандуДействия", [](IParamValues* p) {
    auto contexts = QueryAs<IList>(p->Get_AsItf("Документы"));
    QueryAs<IDocContext>(contexts->Get(0))->AddError("предупреждение", true, 2);
  });
  std::vector<int32_t> checkedByJump;
  // Connected to the jump 2→3 alone. The document in 1 goes by 1→2 and so must not turn up in this
  // handler's list.
  On(workflow_->GetJumpByStates(2, 3), "ПроверкаНаКомандуПерехода", [&](IParamValues* p) {
    auto contexts = QueryAs<IList>(p->Get_AsItf("Документы"));
    for (int32_t i = 0; i < contexts->Size(); ++i) {
      auto context = QueryAs<IDocContext>(contexts->Get(i));
      checkedByJump.push_back(context->Get_Document()->GetStateCode());
      context->AddError("ошибка", false, 1);
    }
  });
  auto docs = std::vector{Doc(1), Doc(2), Doc(3)};

  action->MakeMultiple(Docs(docs).Get());

  EXPECT_THAT(checkedByJump, ElementsAre(2)) << "a jump checks the contexts of its own documents";
  EXPECT_THAT(Codes(docs), ElementsAre(2, 2, 3)) << "the ignored warning moves, the error keeps";
  EXPECT_THAT(Errors(), ElementsAre("2:предупреждение", "2:ошибка", "3:Не доступен ни один переход"))
      << "contexts with a jump first, then the failed ones";
  // The counts follow the three documents: two have a jump and are checked, all three are shown
  // with their errors, and one is left to move after the error on the second and the missing jump
  // of the third.
  EXPECT_THAT(log_, ElementsAre("ПроверкаДоступностиДействия", "ПроверкаНаКомандуДействия 2",
                                "ПродолжитьПослеОшибкиДействия 3", "ДоДействия 1", "ПослеДействия 1"));
}

TEST_F(ActionCommand, NothingMovesWhenAHandlerStopsOrEveryDocumentFails) {
  struct Case {
    const char* title;
    std::vector<int32_t> states;
    bool stop;
    std::vector<std::string> log;
  };
  // The check event fires even when no document has a jump, then with 0 contexts, and the question
  // whether to go on still lists the failed ones. "ДоДействия" and "ПослеДействия" are missing
  // from every log, as nothing is left to move.
  const Case cases[] = {
      {"a stop without any error", {1, 1}, true,
       {"ПроверкаДоступностиДействия", "ПроверкаНаКомандуДействия 2", "ПродолжитьПослеОшибкиДействия 2"}},
      {"every document fails", {3, 4}, false,
       {"ПроверкаДоступностиДействия", "ПроверкаНаКомандуДействия 0", "ПродолжитьПослеОшибкиДействия 2"}},
      {"an empty list", {}, false,
       {"ПроверкаДоступностиДействия", "ПроверкаНаКомандуДействия 0", "ПродолжитьПослеОшибкиДействия 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    SetUp();
    log_.clear();
    auto action = Action("Отправить");
    Watch(action);
    // The documents of this case have no errors and would move, so the `false` of this handler is
    // the one thing that holds them back.
    if (c.stop)
      On(action, "ПродолжитьПослеОшибкиДействия", [](IParamValues* p) { p->Set_AsBoolean("Результат", false); });
    std::vector<ComPtr<IStatefulDocument>> docs;
    for (int32_t state : c.states) docs.push_back(Doc(state));

    action->MakeMultiple(Docs(docs).Get());

    EXPECT_EQ(Codes(docs), c.states);
    EXPECT_EQ(log_, c.log);
    TearDown();
  }
}

TEST_F(ActionCommand, TheAfterEventNamesEachJumpUsedWithItsDocuments) {
  auto action = Action("Дальше");
  std::vector<std::string> moved;
  On(action, "ПослеДействия", [&](IParamValues* p) {
    // The two lists run in parallel: entry i of the second is the list of documents moved by jump
    // i of the first.
    auto jumps = QueryAs<IList>(p->Get_AsItf("JumpsListForJump"));
    auto perJump = QueryAs<IList>(p->Get_AsItf("DocsListForJump"));
    // A failing ASSERT leaves only this handler, not the test. It keeps the loop from reading past
    // the shorter list, and `moved` then stays empty and fails below.
    ASSERT_EQ(jumps->Size(), perJump->Size());
    for (int32_t i = 0; i < jumps->Size(); ++i)
      moved.push_back(QueryAs<IJump>(jumps->Get(i))->Get_Name() + " " +
                      std::to_string(QueryAs<IList>(perJump->Get(i))->Size()));
    EXPECT_EQ(QueryAs<IList>(p->Get_AsItf("Документы"))->Size(), 3);
    EXPECT_TRUE(SameObject(p->Get_AsItf("Действие").Get(), action.Get()));
  });
  auto docs = std::vector{Doc(2), Doc(1), Doc(2)};
  action->MakeMultiple(Docs(docs).Get());
  // States 2, 1, 2 meet "Утвердить" first, for documents one and three, then "Отправить" for the
  // second.
  EXPECT_THAT(moved, ElementsAre("Утвердить 2", "Отправить 1")) << "jumps in order of first use";
  EXPECT_THAT(Codes(docs), ElementsAre(3, 2, 3));
}

TEST_F(ActionCommand, AvailabilityForDocumentsNeedsExactlyOneOpenJumpEach) {
  struct Case {
    const char* action;
    std::vector<int32_t> states;
    bool available;
  };
  // One document without a single open jump is enough to refuse, be it none (state 3) or two
  // ("Решить" in 2). An empty list has no such document and counts as available.
  const Case cases[] = {
      {"Отправить", {1, 1}, true}, {"Отправить", {1, 3}, false}, {"Решить", {2}, false},
      {"Дальше", {2, 1}, true},    {"Отправить", {}, true},
  };
  for (const Case& c : cases) {
    std::vector<ComPtr<IStatefulDocument>> docs;
    for (int32_t state : c.states) docs.push_back(Doc(state));
    EXPECT_EQ(Action(c.action)->IsAvailableForDocs(Docs(docs).Get()), c.available) << c.action << " " << c.states.size();
  }
  On(Action("Отправить"), "ПроверкаДоступностиДействия", [](IParamValues* p) { p->Set_AsBoolean("Результат", false); });
  EXPECT_FALSE(workflow_->IsActionAvailable(Doc(1).Get(), "отправить"));
  // The same empty list was available in the table above, so this refusal can come only from the
  // handler.
  EXPECT_FALSE(Action("Отправить")->IsAvailableForDocs(Docs({}).Get()));
}

}  // namespace
