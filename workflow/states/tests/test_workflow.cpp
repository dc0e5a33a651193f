// The run-time workflow over schemes described in memory and documents in memory: initial
// states, look-ups, availability and its cache, jumps with their per-type companions.

#include "workflow/states/tests/uFakeScheme.h"

#include <optional>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "workflow/states/uDocContext.h"
#include "platform/belmaro/tests/uErrorOf.h"

using namespace mv;
using mv::testing::ErrorOf;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// States 1, 2 and 3 form a chain, so state 1 is the only one that no jump leads into. The one
// action covers both jumps, so it can move a document from 1 to 2 or from 2 to 3.
FakeScheme ThreeStates() {
  return {"Простая", {{1, "A"}, {2, "B"}, {3, "C"}}, {{"A-B", 1, 2}, {"B-C", 2, 3}}, {{"Вперёд", {{1, 2}, {2, 3}}}}};
}

// Keeps the order of the list, so a comparison with ElementsAre checks the order of the jumps as
// well as their names.
std::vector<std::string> Names(IList* items) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < items->Size(); ++i) names.push_back(QueryAs<IJump>(items->Get(i))->Get_Name());
  return names;
}

// The same refusal is expected whether no state qualifies or several do.
constexpr const char* kManyInitialStates =
    "В схеме более, чем одно возможное начальное состояние. Необходимо подключить обработчик, явно задающий его";

// A state qualifies as initial when no jump ends in it. In the first case A-B and B-C end in 2 and
// 3, which leaves 1. Two opposite jumps rule out both states, and with no jumps both 1 and 2
// remain, so neither scheme gives a single answer without a handler.
TEST(StateWorkflow, ANewDocumentGetsTheOnlyStateNoJumpLeadsToOrTheHandlersCode) {
  struct Case {
    const char* title;
    FakeScheme scheme;
    std::optional<int32_t> handlerAnswer;
    int32_t expected;  // -1: refused, the document keeps its state
  };
  const Case cases[] = {
      {"A, B, C with A-B and B-C", ThreeStates(), std::nullopt, 1},
      {"A and B joined both ways: no state qualifies", {"Круг", {{1, "A"}, {2, "B"}}, {{"A-B", 1, 2}, {"B-A", 2, 1}}},
       std::nullopt, -1},
      {"two states, no jump: both qualify", {"Пара", {{1, "A"}, {2, "B"}}, {}}, std::nullopt, -1},
      {"a handler's code wins, even one no state has", ThreeStates(), 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto workflow = BuildWorkflow(c.scheme);
    // Connected only where the case has an answer, so the other cases run the built-in choice
    // alone.
    if (c.handlerAnswer)
      On(workflow, "ПолучитьКодНачальногоСостояния", [&](IParamValues* p) {
        EXPECT_TRUE(p->Get_AsItf("Документ"));
        EXPECT_TRUE(SameObject(p->Get_AsItf("Схема").Get(), workflow.As<IUnknown>().Get()));
        p->Set_AsInteger("Результат", *c.handlerAnswer);
      });
    // Code -1 stands for a document that has no state yet.
    auto document = Doc(-1);
    if (c.expected < 0) {
      EXPECT_EQ(ErrorOf([&] { workflow->SetBeginState(document.Get()); }), kManyInitialStates);
      // The refusal must come before anything is written to the document.
      EXPECT_EQ(document->GetStateCode(), -1);
    } else {
      workflow->SetBeginState(document.Get());
      EXPECT_EQ(document->GetStateCode(), c.expected);
    }
  }
}

TEST(StateWorkflow, FindsStatesJumpsAndActionsAndHandsOutCopies) {
  FakeScheme scheme = ThreeStates();
  // A second jump between 1 and 2 lets the look-up by states show which of the two it returns.
  scheme.jumps.push_back({"A-B снова", 1, 2});
  auto workflow = BuildWorkflow(scheme);

  // The name is matched without regard to case, while the action found reports the spelling of the
  // scheme.
  ASSERT_TRUE(workflow->GetActionByName("вПЕРЁД"));
  EXPECT_EQ(workflow->GetActionByName("вПЕРЁД")->Get_Name(), "Вперёд");
  EXPECT_FALSE(workflow->GetActionByName("Назад"));
  EXPECT_EQ(workflow->GetJumpByStates(1, 2)->Get_Name(), "A-B") << "the first of two jumps between the same states";
  EXPECT_FALSE(workflow->GetJumpByStates(3, 1));
  EXPECT_EQ(workflow->GetStateByCode(2)->Get_Name(), "B");
  EXPECT_FALSE(workflow->GetStateByCode(9));

  auto states = workflow->Get_States();
  // Changing a returned list must not change the workflow, or one caller could break the scheme
  // for the others. The checks fetch the lists anew: there are still three states and three jumps.
  states->Add(states->Get(0));
  EXPECT_EQ(workflow->Get_States()->Size(), 3) << "a copy";
  workflow->Get_Jumps()->Clear();
  EXPECT_EQ(workflow->Get_Jumps()->Size(), 3);
  // The action lists its jumps by pairs of states. The pair 1 to 2 fits two jumps here, yet adds
  // only one, so the count stays 2.
  EXPECT_EQ(workflow->GetActionByName("Вперёд")->Get_Jumps()->Size(), 2);

  // A document is offered the jumps that start in its state, in scheme order. B-C starts in 2 and
  // is left out, and nothing starts in -1.
  EXPECT_THAT(Names(workflow->GetAvailableJumps(Doc(1).Get()).Get()), ElementsAre("A-B", "A-B снова"));
  EXPECT_THAT(Names(workflow->GetAvailableJumps(Doc(-1).Get()).Get()), ElementsAre());
  // GetAllAvailableJumps takes no document, so the starting state does not filter its result. B-C
  // is missing below only because this handler answers false.
  On(workflow->GetJumpByStates(2, 3), "ПроверкаДоступностиПерехода",
     [](IParamValues* p) { p->Set_AsBoolean("Результат", false); });
  EXPECT_THAT(Names(workflow->GetAllAvailableJumps().Get()), ElementsAre("A-B", "A-B снова"));

  // An unknown action name is an error in all four calls. The two availability queries raise it
  // too instead of answering false, so a misspelt name is not taken for a closed action.
  for (auto call : std::vector<std::function<void()>>{
           [&] { workflow->MakeAction(Doc(1).Get(), "Назад"); },
           [&] { workflow->IsActionAvailable(Doc(1).Get(), "Назад"); },
           [&] { workflow->MakeActionForDocs(Docs({Doc(1)}).Get(), "Назад"); },
           [&] { workflow->IsActionAvailableForDocs(Docs({Doc(1)}).Get(), "Назад"); }})
    EXPECT_EQ(ErrorOf(call), "Действие Назад отсутствует в схеме Простая");
}

// GetPropAccessor picks a collection by its kind, and GetPropValue then finds a member by name
// without regard to case: "b-c" gives the jump B-C.
TEST(StateWorkflow, ScriptsReachStatesJumpsAndActionsByName) {
  auto workflow = BuildWorkflow(ThreeStates());
  ComPtr<IObjectPropsAccessor> jumps;
  ASSERT_TRUE(workflow->GetPropAccessor("переход", jumps));
  auto jump = QueryAs<IJump>(jumps->GetPropValue("b-c").AsUnknown());
  ASSERT_TRUE(jump);
  // An unknown member name gives Null here and raises no error.
  EXPECT_TRUE(jumps->GetPropValue("Нет").IsNull());
  EXPECT_TRUE(SameObject(QueryAs<IObject>(jump)->Clone().Get(), jump.Get())) << "a jump clones to itself";
  // Properties can be followed from object to object: jump B-C leads to its final state C, whose
  // code is 3.
  auto final = QueryAs<IObjectPropsAccessor>(jump)->GetPropValue("КонечноеСостояние").AsUnknown();
  EXPECT_EQ(QueryAs<IState>(final)->Get_Name(), "C");
  EXPECT_EQ(QueryAs<IObjectPropsAccessor>(final)->GetPropValue("Код").AsInt32(), 3);

  ComPtr<IObjectPropsAccessor> actions, states;
  ASSERT_TRUE(workflow->GetPropAccessor("Действие", actions));
  ASSERT_TRUE(workflow->GetPropAccessor("Состояние", states));
  auto action = QueryAs<IAction>(actions->GetPropValue("ВПЕРЁД").AsUnknown());
  ASSERT_TRUE(action);
  EXPECT_TRUE(SameObject(QueryAs<IObjectPropsAccessor>(action)->GetPropValue("Схема").AsUnknown().Get(),
                         workflow.As<IUnknown>().Get()));
  // The enumeration has one row for each state, in scheme order, so index 1 is B.
  EXPECT_EQ(states->EnumPropsList()->Size(), 3);
  EXPECT_EQ(QueryAs<IParamValues>(states->EnumPropsList()->Get(1))->Get_AsString("Имя"), "B");
}

// Both schemes are refused while being built, before any document is involved. The second has a
// jump from 1 to 2 but its action asks for 2 to 1, which shows that the direction of a pair
// counts.
TEST(StateWorkflow, RefusesJumpsAndActionsThatLeadNowhere) {
  struct Case {
    FakeScheme scheme;
    const char* error;
  };
  const Case cases[] = {
      {{"Битая", {{1, "A"}, {2, "B"}}, {{"A-X", 1, 9}}}, "Переход A-X ссылается на состояние 9, которого нет в схеме Битая"},
      {{"Битая", {{1, "A"}, {2, "B"}}, {{"A-B", 1, 2}}, {{"Назад", {{2, 1}}}}},
       "Действие Назад: в схеме Битая нет перехода из состояния 2 в состояние 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { BuildWorkflow(c.scheme); }), c.error);
}

TEST(Jumps, AnAvailabilityAnswerStandsUntilAFiringCarriesReset) {
  auto workflow = BuildWorkflow(ThreeStates());
  auto jump = workflow->GetJumpByStates(1, 2);
  EXPECT_TRUE(jump->IsAvailable()) << "nobody answers: open";

  int calls = 0;
  std::optional<bool> answer;  // nullopt: the handler abstains
  // Counting the calls tells a kept answer from a fresh one, which the returned value alone could
  // not show.
  On(jump, "ПроверкаДоступностиПерехода", [&](IParamValues* p) {
    ++calls;
    EXPECT_TRUE(SameObject(p->Get_AsItf("Переход").Get(), jump.Get()));
    if (answer) p->Set_AsBoolean("Результат", *answer);
  });
  EXPECT_TRUE(jump->IsAvailable());
  EXPECT_TRUE(jump->IsAvailable());
  EXPECT_EQ(calls, 2) << "an abstention is not kept";

  // The third call answers false and that is kept. Changing the variable to true has no effect
  // yet, because the handler is not asked again.
  answer = false;
  EXPECT_FALSE(jump->IsAvailable());
  answer = true;
  EXPECT_FALSE(jump->IsAvailable());
  EXPECT_EQ(calls, 3) << "the answer is kept";

  // The event is fired by hand here, so the test must supply the jump itself: the handler above
  // checks it on each call.
  auto reset = MakeCom<TParamValues>();
  reset->Set_AsItf("Переход", jump);
  // The value is false on purpose: the presence of the parameter causes the reset, not its value.
  reset->Set_AsBoolean("СброситьКэш", false);
  QueryAs<IConnectionPoints>(jump)->FireEvent("ПроверкаДоступностиПерехода", reset.Get());
  EXPECT_TRUE(reset->Get_AsBoolean("Результат"));
  // The firing above was the fourth call. This query adds none, so the answer given to a firing
  // with a reset is kept in its turn.
  EXPECT_TRUE(jump->IsAvailable());
  EXPECT_EQ(calls, 4) << "a reset of any value asks again";

  auto docs = std::vector{Doc(1)};
  // A jump of a new workflow starts with no kept answer, so the one from the first jump cannot
  // influence this check.
  auto fresh = BuildWorkflow(ThreeStates())->GetJumpByStates(1, 2);
  On(fresh, "ПроверкаДоступностиПерехода", [](IParamValues* p) { p->Set_AsBoolean("Результат", false); });
  // Jump asks for availability first and raises when it is refused, which leaves the document in
  // state 1.
  EXPECT_EQ(ErrorOf([&] { fresh->Jump(Docs(docs).Get()); }), "Переход не доступен");
  EXPECT_THAT(Codes(docs), ElementsAre(1));
}

// Jump 1 to 2 has its own handlers and a companion for each of two document types. They all write
// to one log, so the tests can check who was called, in what order and in which state the document
// was.
class JumpCompanions : public ::testing::Test {
 protected:
  // The handlers are registered before the workflow is built, so the names in its connections
  // exist by the time they are resolved.
  void SetUp() override {
    for (const char* who : {"Переход", "Компаньон.А", "Компаньон.Б"})
      RegisterHandler(std::string("Тест.") + who, [this, who](IParamValues* p) { Record(who, p); });
    FakeScheme scheme = ThreeStates();
    scheme.jumps[0].companions = {{"А", Handlers("Компаньон.А")}, {"Б", Handlers("Компаньон.Б")}};
    scheme.jumps[0].handlers = Handlers("Переход");
    workflow_ = BuildWorkflow(scheme);
    jump_ = workflow_->GetJumpByStates(1, 2);
  }
  // The registered handlers capture this fixture, so nothing may fire them once it is gone.
  void TearDown() override {
    workflow_->Finalize();
    FreeGlobalVars();
  }

  // One controller serves all three events of its owner. What it received shows which event fired.
  static std::vector<FakeConnection> Handlers(const std::string& who) {
    std::vector<FakeConnection> handlers;
    for (const char* event : {"ДоПерехода", "ПослеПерехода", "ПроверкаНаКомандуПерехода"})
      handlers.push_back({event, "Тест." + who});
    return handlers;
  }

  // "<who> <event> <document types or contexts' types> <state seen>".
  void Record(const std::string& who, IParamValues* p) {
    // An event for a single document carries "Документ", the check of a command carries the list
    // "Документы". Entries for one document hold no event name: for this jump, state 1 means
    // before and 2 means after.
    EXPECT_TRUE(SameObject(p->Get_AsItf("Переход").Get(), jump_.Get())) << "companions get the jump, not themselves";
    if (auto document = QueryAs<IStatefulDocument>(p->Get_AsItf("Документ"))) {
      log_.push_back(who + " " + document->GetDocumentType() + " " + std::to_string(document->GetStateCode()));
      return;
    }
    std::string types;
    auto contexts = QueryAs<IList>(p->Get_AsItf("Документы"));
    for (int32_t i = 0; i < contexts->Size(); ++i)
      types += QueryAs<IDocContext>(contexts->Get(i))->Get_Document()->GetDocumentType();
    log_.push_back(who + " проверка " + types);
  }

  ComPtr<TStateWorkflow> workflow_;
  ComPtr<IJump> jump_;
  std::vector<std::string> log_;
};

// The companion is chosen once, by the first document, and then serves documents of other types
// too. Each document finishes its move before the next begins, and at each event the jump's
// handler runs ahead of the companion's.
TEST_F(JumpCompanions, TheCompanionOfTheFirstDocumentsTypeServesTheWholeMove) {
  jump_->DoJump(MakeCom<TArrayList>().Get());
  EXPECT_THAT(log_, ElementsAre()) << "an empty list fires nothing";

  auto docs = std::vector{Doc(1, "В"), Doc(1, "А")};
  jump_->DoJump(Docs(docs).Get());
  EXPECT_THAT(log_, ElementsAre("Переход В 1", "Переход В 2", "Переход А 1", "Переход А 2"))
      << "the first document's type has no companion";
  EXPECT_THAT(Codes(docs), ElementsAre(2, 2));

  log_.clear();
  // The second document has a companion of its own type, yet the log below shows only the first
  // document's companion.
  docs = {Doc(1, "А"), Doc(1, "Б")};
  jump_->DoJump(Docs(docs).Get());
  EXPECT_THAT(log_, ElementsAre("Переход А 1", "Компаньон.А А 1", "Переход А 2", "Компаньон.А А 2", "Переход Б 1",
                                "Компаньон.А Б 1", "Переход Б 2", "Компаньон.А Б 2"));
}

// Unlike a move, the check shares the contexts out by type. The jump sees all four at once, then
// the first companion gets items 1 and 4 and the second gets item 2. Item 3 has no companion, so
// only the jump's handler sees it.
TEST_F(JumpCompanions, ACommandsContextsAreGroupedByCompanionInOrderOfFirstAppearance) {
  auto contexts = MakeCom<TArrayList>();
  for (const char* type : {"Б", "А", "В", "Б"})
    contexts->Add(MakeCom<TStdDocContext>(Doc(1, type)).As<IDocContext>());
  jump_->CheckCommand(contexts.Get());
  EXPECT_THAT(log_, ElementsAre("Переход проверка БАВБ", "Компаньон.Б проверка ББ", "Компаньон.А проверка А"));
}

}  // namespace
