/*
 * Checks how TEventedObject carries a named event to the controllers connected to it and on to its
 * aspects, through delegates that hold the listeners. Handlers made by Logging append their name
 * to the fixture's log, so comparing the log after FireEvent shows both which handlers ran and in
 * what order. Tests about values pass a TParamValues collection instead and read what the handlers
 * left in it. Several tests work in phases on the same objects and clear the log in between, so a
 * later phase depends on the connections, aspects and disabled events the earlier ones left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
// GoogleTest builds a new fixture for each test, so the log starts empty and holds only what that
// test's handlers wrote.
class EventedObjectTest : public ::testing::Test {
 protected:
  // Runs after the test body but before the fixture is destroyed, so the log that the handlers
  // write to still exists while global state is released.
  void TearDown() override { FreeGlobalVars(); }

  // The lambda keeps a pointer to the fixture and its own copy of the name, so the controller may
  // outlive the string it was made from but must not be executed after the fixture is gone.
  ComPtr<IController> Logging(const std::string& name) {
    return MakeController([this, name](IParamValues*) { log.push_back(name); });
  }
  // Names in the order the handlers ran; a test that fires again clears it first, unless it wants
  // several runs in one list.
  std::vector<std::string> log;
};

// Knows two events; the second answers through a boolean-result delegate.
class TDocument : public ComImplements<TEventedObject> {
 public:
  // Called with the event name when the object needs a delegate for it. The comparison here is
  // exact, so a name in another letter case would count as unknown.
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override {
    if (eventName == "Открытие") return MakeCom<TDirectControllerDelegate>(eventName, 1);
    if (eventName == "МожноУдалить") return MakeCom<TBoolResultControllerDelegate>(eventName, "УдалениеРазрешено", 3);
    // An empty result refuses the name: ConnectController then raises and no delegate is added.
    return {};
  }
};
}  // namespace

// Higher priorities run first and equal ones keep connection order. B and D have 5, A and C take
// the default, E has -1, which gives B, D, A, C, E; the default therefore lies between 5 and -1. X
// listens to another event and must stay out of the log.
TEST_F(EventedObjectTest, HandlersRunByPriorityThenConnectionOrder) {
  auto object = MakeCom<TEventedObject>();
  auto b = Logging("B");
  object->ConnectController("ПослеОткрытия", Logging("A"));
  object->ConnectController("ПослеОткрытия", b, 5);
  object->ConnectController("ПослеОткрытия", Logging("C"));
  object->ConnectController("ПослеОткрытия", Logging("D"), 5);
  object->ConnectController("ПослеОткрытия", Logging("E"), -1);
  object->ConnectController("ДругоеСобытие", Logging("X"));

  object->FireEvent("послеоткрытия", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"B", "D", "A", "C", "E"})) << "names ignore case";

  log.clear();
  // The controller is found by identity, which is why B alone was kept in a variable. D, with the
  // same priority, must stay connected.
  object->DisconnectController("ПослеОткрытия", b.Get());
  object->FireEvent("ПослеОткрытия", MakeCom<TParamValues>().Get());
  EXPECT_EQ(log, (std::vector<std::string>{"D", "A", "C", "E"}));

  log.clear();
  // Firing a name nobody connected to is allowed and does nothing.
  object->FireEvent("НикемНеСлушаемое", nullptr);
  EXPECT_TRUE(log.empty());
}

// The owner's own handlers run first, then its aspect's, then those of the aspect's aspect. The
// chain owner, aspect, inner built here is what the later phases take apart.
TEST_F(EventedObjectTest, AspectsJoinTheOwnersEvents) {
  auto owner = MakeCom<TEventedObject>();
  auto aspect = MakeCom<TEventedObject>();
  auto inner = MakeCom<TEventedObject>();
  owner->ConnectController("Сохранение", Logging("owner"));
  aspect->ConnectController("Сохранение", Logging("aspect"));
  inner->ConnectController("Сохранение", Logging("inner"));
  aspect->AddAspect(inner);
  owner->AddAspect(aspect);
  owner->AddAspect(aspect);

  owner->FireEvent("Сохранение", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "aspect", "inner"})) << "an aspect added twice runs once";

  EXPECT_THROW(owner->AddAspect(owner), EIllegalArgumentException);
  // The owner already reaches inner through aspect, so this link would close the ring and firing
  // would have no end. The check must follow the whole chain, not just direct aspects.
  EXPECT_THROW(inner->AddAspect(owner), EIllegalArgumentException) << "a circle through aspects";

  log.clear();
  // Removing the aspect also cuts off inner, which the owner reached only through it.
  owner->RemoveAspect(aspect.Get());
  owner->FireEvent("Сохранение", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"owner"}));

  log.clear();
  auto bare = MakeCom<TEventedObject>();
  bare->AddAspect(aspect);
  bare->FireEvent("Сохранение", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"aspect", "inner"})) << "an object without handlers still runs its aspects";

  log.clear();
  // Finalizing goes down the chain: bare finalizes aspect, and aspect finalizes inner. The
  // variables here still hold references, so the objects exist, but their connections are gone and
  // firing aspect logs nothing.
  bare->Finalize();
  aspect->FireEvent("Сохранение", nullptr);
  EXPECT_TRUE(log.empty()) << "an object that goes takes its aspects, and theirs, with it";
}

// Disabling belongs to the event name on the object, not to a connection: it may come before the
// first ConnectController and holds for handlers added later. It also stops the event from going
// on to the aspects, although the aspect itself has nothing disabled.
TEST_F(EventedObjectTest, ADisabledEventFiresNothing) {
  auto owner = MakeCom<TEventedObject>();
  auto aspect = MakeCom<TEventedObject>();
  owner->AddAspect(aspect);
  // The list is separated by commas, and the blank after a comma is not part of the name.
  owner->DisableEvents("Первое, Второе");
  owner->ConnectController("Первое", Logging("first"));
  owner->ConnectController("Второе", Logging("second"));
  aspect->ConnectController("Второе", Logging("aspect"));

  owner->FireEvent("Первое", nullptr);
  owner->FireEvent("Второе", nullptr);
  EXPECT_TRUE(log.empty()) << "disabled before anything was connected, aspects included";
  EXPECT_TRUE(owner->FindDelegate("Первое")->Get_Disabled());

  // Enabling ignores letter case and touches only the names given, so the first event stays silent
  // in the next two calls.
  owner->EnableEvents("второе");
  owner->FireEvent("Первое", nullptr);
  owner->FireEvent("Второе", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "aspect"}));
}

// HasHandlers lets a caller skip work for an event nobody hears. False means nothing would run;
// true may be too cautious, as the last check shows.
TEST_F(EventedObjectTest, AnObjectTellsWhetherAnEventWouldReachAnything) {
  auto owner = MakeCom<TEventedObject>();
  EXPECT_FALSE(owner->HasHandlers("Сохранение")) << "no connections at all";
  owner->ConnectController("Сохранение", Logging("owner"));
  EXPECT_TRUE(owner->HasHandlers("Сохранение"));
  EXPECT_TRUE(owner->HasHandlers("СОХРАНЕНИЕ")) << "names compare without regard to case";
  EXPECT_FALSE(owner->HasHandlers("Открытие"));
  owner->DisableEvents("Сохранение");
  EXPECT_FALSE(owner->HasHandlers("Сохранение")) << "a disabled event reaches nothing";

  auto bare = MakeCom<TEventedObject>();
  // This aspect has no connections, yet the answer is true: the object does not ask its aspects,
  // it only knows that it has one.
  bare->AddAspect(MakeCom<TEventedObject>());
  EXPECT_TRUE(bare->HasHandlers("Открытие")) << "an aspect may listen to any event";
}

// A memo answers until anything that changes the answer happens; then it is read again.
TEST_F(EventedObjectTest, AMemoOfHandlersIsReadAgainAfterEveryChangeOfTheEvents) {
  // One step of the scenario: a label for failure messages, the change itself, and whether the
  // event has handlers once this and the earlier steps are done.
  struct Change {
    const char* what;
    std::function<void(TEventedObject&)> make;
    bool handledAfter;
  };
  const auto aspect = MakeCom<TEventedObject>();
  // The steps build on each other, so their order matters. The listener from the first step is
  // still there when the event is enabled again and when the delegate is replaced; finalizing
  // drops it, so after that the answer is true only because of the aspect, and false once the
  // aspect is removed.
  const std::vector<Change> changes = {
      {"connected", [&](TEventedObject& o) { o.ConnectController("Запись", Logging("x")); }, true},
      {"disabled", [](TEventedObject& o) { o.DisableEvents("Запись"); }, false},
      {"enabled", [](TEventedObject& o) { o.EnableEvents("Запись"); }, true},
      {"another delegate installed", [](TEventedObject& o) { o.AddDelegate("Запись", "Тест.Делегат"); }, true},
      {"an aspect added", [&](TEventedObject& o) { o.AddAspect(aspect); }, true},
      {"another event disabled", [](TEventedObject& o) { o.DisableEvents("Другое"); }, true},
      {"finalized", [](TEventedObject& o) { o.Finalize(); }, false},
      {"an aspect added again", [&](TEventedObject& o) { o.AddAspect(aspect); }, true},
      {"the aspect removed", [&](TEventedObject& o) { o.RemoveAspect(aspect.Get()); }, false},
      {"connections copied", [&](TEventedObject& o) {
         auto source = MakeCom<TEventedObject>();
         source->ConnectController("Запись", Logging("copied"));
         o.CopyConnectionsFrom(source.Get());
       }, true},
  };
  // Must be registered before the loop, since the step that installs another delegate looks the
  // class up by this name. The new delegate learns its event from the parameter passed to the
  // maker.
  ObjectFactory()->Registrator()->RegisterClass("Тест.Делегат", [](IParamValues* p) -> ComPtr<IUnknown> {
    return MakeCom<TControllerDelegate>(p->Get_AsString("ИмяСобытия"), 1);
  });
  auto object = MakeCom<TEventedObject>();
  TEventedObject::THandlersMemo memo;
  // Fills the memo with a negative answer first, so the first step already has to overturn a
  // remembered one.
  EXPECT_FALSE(object->HasHandlers("Запись", memo));
  for (const auto& change : changes) {
    change.make(*object);
    // The same memo goes through the whole loop; a change that failed to invalidate it would show
    // up here as the previous step's answer.
    EXPECT_EQ(object->HasHandlers("Запись", memo), change.handledAfter) << change.what;
    // Asks once more with nothing changed in between, so an answer taken from the memo is compared
    // with one worked out without it.
    EXPECT_EQ(object->HasHandlers("Запись", memo), object->HasHandlers("Запись")) << change.what;
  }

  // A memo written for one object is not taken as another's answer.
  auto other = MakeCom<TEventedObject>();
  // The memo now holds true for the first object, while this one has no connections, so a memo
  // checked without regard to its object would give the wrong answer.
  EXPECT_FALSE(other->HasHandlers("Запись", memo));
}

// Looking up an event must depend on the letters of the name, not on where the string lies or on
// an answer remembered for it earlier.
TEST_F(EventedObjectTest, NamesAreFoundByTheirLettersWhateverTextTheyComeFrom) {
  auto object = MakeCom<TEventedObject>();
  object->ConnectController("Первое", Logging("first"));
  // Asked on purpose before the connection exists: a remembered "not found" must not hide the
  // event connected next.
  EXPECT_FALSE(object->HasHandlers("Второе"));
  object->ConnectController("Второе", Logging("second"));
  EXPECT_TRUE(object->HasHandlers("Второе")) << "an event connected after it was asked for";

  // One buffer holding different names of the same length in turn.
  std::string name = "Первое";
  // The names written into this buffer all have six letters, so a lookup that recognised a string
  // by its address and length would take the second for the first. The third name matches nothing,
  // which leaves three entries in the log for four calls.
  object->FireEvent(name, nullptr);
  name = "Второе";
  object->FireEvent(name, nullptr);
  name = "Третье";
  object->FireEvent(name, nullptr);
  name = "ВТОРОЕ";
  object->FireEvent(name, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));

  // More names than are remembered at once: each still answers by its own letters.
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("Событие" + std::to_string(i));
  // Each name is first asked for while unknown, so the connections made next have to overcome a
  // hundred negative answers.
  for (const auto& each : names) EXPECT_FALSE(object->HasHandlers(each));
  for (int i = 0; i < 100; i += 2) object->ConnectController(names[static_cast<size_t>(i)], Logging(names[static_cast<size_t>(i)]));
  // The second round repeats the questions after all hundred names have passed through once, when
  // early answers may have been pushed out by later ones. Even numbers were connected, odd ones
  // were not.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 100; ++i)
      EXPECT_EQ(object->HasHandlers(names[static_cast<size_t>(i)]), i % 2 == 0) << names[static_cast<size_t>(i)];
  // A spelling found before those events were added still finds its own event.
  log.clear();
  object->FireEvent("ВТОРОЕ", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"second"}));
}

// An exception from a handler passes through FireEvent unchanged, and the caller's collection
// comes back without the answer of the handlers that ran before it.
TEST_F(EventedObjectTest, ARaisingHandlerReachesTheFirerAndLeavesNoHalfAnswer) {
  auto object = MakeCom<TEventedObject>();
  object->ConnectController("Проверка", MakeController([](IParamValues* p) { p->Set_AsBoolean("Результат", true); }));
  // Connected second with the same priority, so it raises after the first handler has already set
  // the result.
  object->ConnectController("Проверка", MakeController([](IParamValues*) { throw EIllegalArgumentException("Т", "Сбой"); }));
  auto params = MakeCom<TParamValues>();
  try {
    object->FireEvent("Проверка", params.Get());
    FAIL() << "the exception must not be swallowed";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Сбой");
  }
  // The true set by the first handler must not remain, or a caller that catches the exception
  // could take it for a finished answer.
  EXPECT_FALSE(params->HasValue("Результат"));

  // With a value present beforehand, the failed event must leave that value in place, not merely
  // remove the key.
  params->Set_Value("Результат", "прежний");
  EXPECT_THROW(object->FireEvent("Проверка", params.Get()), EIllegalArgumentException);
  EXPECT_EQ(params->Get_AsString("Результат"), "прежний");
}

// TDocument supplies a delegate for two names and refuses the rest, so connecting to an unknown
// name is an error, where a plain TEventedObject would accept it.
TEST_F(EventedObjectTest, TheObjectChoosesItsDelegatesAndMayRefuseNames) {
  auto document = MakeCom<TDocument>();
  try {
    document->ConnectController("Неизвестное", Logging("x"));
    FAIL();
  } catch (const EIllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Событие не поддерживается: Неизвестное");
  }
  // The refused connection must not leave an empty delegate behind.
  EXPECT_TRUE(document->Delegates().empty());

  document->ConnectController("МожноУдалить", MakeController([](IParamValues* p) { p->Set_AsBoolean("УдалениеРазрешено", false); }));
  document->ConnectController("Открытие", Logging("open"));
  auto params = MakeCom<TParamValues>();
  document->FireEvent("МожноУдалить", params.Get());
  EXPECT_FALSE(params->Get_AsBoolean("УдалениеРазрешено"));
  // Separates an answer of false from no answer at all.
  EXPECT_TRUE(params->HasValue("УдалениеРазрешено"));

  auto delegates = document->Delegates();
  ASSERT_EQ(delegates.size(), 2u);
  EXPECT_EQ(delegates[0]->Get_EventName(), "МожноУдалить");
  EXPECT_TRUE(delegates[1].As<IControllerDelegate>());
  EXPECT_EQ(document->EnumConnectionPoints()->Size(), 0);
}

// Copying into an object that already has listeners merges the two lists by priority: shared has
// 10, own the default, low -5. An event the target did not have yet is added with its listeners.
TEST_F(EventedObjectTest, ConnectionsCopyWithTheirOrderAndPriorities) {
  auto prototype = MakeCom<TEventedObject>();
  auto shared = Logging("shared");
  prototype->ConnectController("Событие", Logging("low"), -5);
  prototype->ConnectController("Событие", shared, 10);
  prototype->ConnectController("Другое", Logging("other"));

  auto copy = MakeCom<TEventedObject>();
  copy->ConnectController("Событие", Logging("own"));
  copy->CopyConnectionsFrom(prototype.Get());
  copy->FireEvent("Событие", nullptr);
  copy->FireEvent("Другое", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"shared", "own", "low", "other"}));
  // The first listener is the very controller connected to the prototype: a copied connection
  // refers to the same controller and does not clone it.
  EXPECT_EQ(copy->FindDelegate("Событие")->Listeners()[0].controller.Get(), shared.Get()) << "controllers are shared";
}

// A fresh object takes the events as the prototype spells them, with delegates of its own: later
// connections in any letter case join the copied event, the prototype hears none of them, and the
// copy none of the prototype's later ones.
TEST_F(EventedObjectTest, AFreshCopyHasTheEventsWithDelegatesOfItsOwn) {
  auto prototype = MakeCom<TEventedObject>();
  prototype->ConnectController("Событие", Logging("low"), -5);
  prototype->ConnectController("Событие", Logging("high"), 10);
  prototype->ConnectController("Другое", Logging("other"));

  auto copy = MakeCom<TEventedObject>();
  copy->CopyConnectionsFrom(prototype.Get());
  // Made after the copy, so it must be missing from the copy's log below.
  prototype->ConnectController("Другое", Logging("prototype's later"));
  copy->ConnectController("СОБЫТИЕ", Logging("own"));
  ASSERT_EQ(copy->Delegates().size(), 2u);
  EXPECT_NE(copy->FindDelegate("событие").Get(), prototype->FindDelegate("Событие").Get());
  copy->FireEvent("событие", nullptr);
  copy->FireEvent("Другое", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"high", "own", "low", "other"}));
  log.clear();
  prototype->FireEvent("Событие", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"high", "low"}));
}

// Replacing an event's delegate by one of a registered class moves the listeners and the disabled
// state to the new delegate.
TEST_F(EventedObjectTest, ANamedDelegateTakesOverTheEventsListeners) {
  ObjectFactory()->Registrator()->RegisterClass("Тест.ДелегатДаНет", [](IParamValues* p) -> ComPtr<IUnknown> {
    return MakeCom<TBoolResultControllerDelegate>(p->Get_AsString("ИмяСобытия"), "Ответ", 1);
  });
  auto object = MakeCom<TEventedObject>();
  object->ConnectController("Вопрос", MakeController([](IParamValues* p) { p->Set_AsBoolean("Ответ", true); }));
  object->ConnectController("Вопрос", MakeController([](IParamValues* p) { p->Set_AsBoolean("Ответ", false); }));
  // Disabled before the replacement, so the check below shows that the state was carried over and
  // not reset.
  object->DisableEvents("Вопрос");
  object->AddDelegate("Вопрос", "Тест.ДелегатДаНет");

  auto delegate = object->FindDelegate("Вопрос");
  EXPECT_EQ(delegate->ListenerCount(), 2);
  EXPECT_TRUE(delegate->Get_Disabled());
  object->EnableEvents("Вопрос");
  auto params = MakeCom<TParamValues>();
  object->FireEvent("Вопрос", params.Get());
  // The handlers answer true and then false, and the event as a whole answers false.
  EXPECT_FALSE(params->Get_AsBoolean("Ответ"));

  EXPECT_THROW(object->AddDelegate("Вопрос", "Тест.НетТакого"), EClassNotSupported);
}

// A definition names the controller and the mappings; the connected object is a caller that wraps
// the controller. Here 21 goes from "Исходное" into "Число", the controller writes 42 into
// "Ответ", and the out-mapping stores it in "Итог".
TEST_F(EventedObjectTest, ConnectingFromADefinitionWrapsTheNamedController) {
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Удвоить", MakeController([](IParamValues* p) { p->Set_AsInteger("Ответ", p->Get_AsInteger("Число") * 2); }));
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ConnectionPointName("Расчёт");
  definition->Set_ControllerName("Тест.Удвоить");
  // The last two arguments are the path within the source and then the source's name, the reverse
  // of the order in mapping text.
  definition->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Число", "", pdIn, "Исходное", "Параметры"));
  definition->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Ответ", "", pdOut, "Итог", "Параметры"));
  auto object = MakeCom<TEventedObject>();

  auto caller = object->ConnectController(definition.Get(), nullptr);
  ASSERT_TRUE(caller);
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Исходное", 21);
  object->FireEvent("Расчёт", params.Get());
  EXPECT_EQ(params->Get_AsInteger("Итог"), 42);

  definition->Set_Disabled(true);
  // A disabled definition is not an error: nothing is connected and the result is empty.
  EXPECT_FALSE(object->ConnectController(definition.Get(), nullptr));
  definition->Set_Disabled(false);
  definition->Set_ControllerName("Тест.Нет");
  EXPECT_THROW(object->ConnectController(definition.Get(), nullptr), EClassNotSupported);
  // Neither the disabled definition nor the unknown controller added a listener; only the first
  // connection counts.
  EXPECT_EQ(object->FindDelegate("Расчёт")->ListenerCount(), 1);
}
