/*
 * Tests how connection definitions become live links between an object's event and a registered
 * controller. A definition gives a path from a root object, a connection point and a controller
 * name; the fixture's root leads to one evented target, and the registered controller counts its
 * calls, so firing the event tells how many links are joined. The connections made come back as a
 * list that can be detached, joined again or emptied. A path with a dynamic step is not followed
 * to its end at once: the connection waits in the container before that step until it is
 * completed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/uControllerConnections.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

// The defaults describe a working link to the counting controller, so a test spells out just what
// differs: the path, the controller or the disabled flag.
ComPtr<IControllerConnectionDef> Definition(const std::string& path, const std::string& controller = "Тест.Счётчик",
                                            bool disabled = false) {
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ObjectPath(path);
  definition->Set_ConnectionPointName("Событие");
  definition->Set_ControllerName(controller);
  definition->Set_Disabled(disabled);
  return definition;
}

ComPtr<IList> List(const std::vector<ComPtr<IControllerConnectionDef>>& definitions) {
  auto list = MakeCom<TArrayList>();
  for (const auto& definition : definitions) list->Add(definition);
  return list;
}

class ConnectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The controller refers to this fixture object, and each test has a fixture object of its own,
    // so the registration is made anew for every test.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Счётчик",
                                                          MakeController([this](IParamValues*) { ++calls_; }));
    root_->Set_Value("Цель", Variant(ComPtr<IEventedObject>(target_)));
    // A path that exists but leads to a number. It stands for an object that cannot take
    // controllers, which is an error, unlike a path that leads nowhere.
    root_->Set_Value("Число", 5);
  }
  void TearDown() override { FreeGlobalVars(); }

  // The counter is cleared first, so the result covers this firing alone. Each joined link adds
  // one call.
  int Fire() {
    calls_ = 0;
    target_->FireEvent("Событие", MakeCom<TParamValues>().Get());
    return calls_;
  }
  IObject* Root() { return root_.Get(); }

  ComPtr<TParamValues> root_ = MakeCom<TParamValues>();
  ComPtr<TEventedObject> target_ = MakeCom<TEventedObject>();
  int calls_ = 0;
};

}  // namespace

TEST_F(ConnectionsTest, StrictAndLenientModesTreatMissingObjectsDifferently) {
  // One definition works, one is disabled and one points to a missing object. Strict mode keeps
  // just the first; lenient mode keeps the first and the missing one, in that order, which is why
  // index 1 is checked below.
  auto definitions = List({Definition("Цель"), Definition("Цель", "Тест.Счётчик", true), Definition("Нет")});
  auto strict = ConnectControllers(Root(), nullptr, definitions.Get(), false);
  EXPECT_EQ(strict->Size(), 1) << "the disabled and the missing one make nothing";
  EXPECT_EQ(Fire(), 1);

  // The flag decides what happens to the list: true detaches the connections but leaves them in
  // it, ready to be joined again without the definitions, while false also empties it.
  DisconnectControllers(strict.Get(), true);
  EXPECT_EQ(strict->Size(), 1) << "kept, detached";
  EXPECT_EQ(Fire(), 0);
  ReconnectControllers(Root(), strict.Get());
  EXPECT_EQ(Fire(), 1);
  DisconnectControllers(strict.Get(), false);
  EXPECT_EQ(strict->Size(), 0);
  EXPECT_EQ(Fire(), 0);

  auto lenient = ConnectControllers(Root(), nullptr, definitions.Get(), true);
  ASSERT_EQ(lenient->Size(), 2) << "the missing object's connection is kept detached";
  // A connection without connection points is how the detached state shows; its object was not
  // found, yet it remains in the list.
  EXPECT_FALSE(lenient->Get(1).As<IControllerConnection>()->Get_ConnectionPoints());
  EXPECT_TRUE(ConnectControllers(nullptr, nullptr, definitions.Get(), false)->IsEmpty()) << "no root, no object";
}

TEST_F(ConnectionsTest, AnErrorLeavesNoneOfTheListJoined) {
  // The working definition comes first in each list, so its link may already exist when the second
  // one fails. Firing must then reach no controller, which shows that the earlier link was undone.
  // The two failures differ: an object that takes no controllers, and a controller name that is
  // not registered.
  for (const auto& failing : {Definition("Число"), Definition("Цель", "Тест.НетТакого")}) {
    try {
      ConnectControllers(Root(), nullptr, List({Definition("Цель"), failing}).Get(), false);
      FAIL() << "connected " << failing->Get_ObjectPath();
    } catch (const EBaseException&) {
    }
    EXPECT_EQ(Fire(), 0);
  }
  try {
    ConnectControllers(Root(), nullptr, List({Definition("Число")}).Get(), false);
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Объект \"Число\" не поддерживает интерфейс подключения обработчиков");
  }
}

TEST_F(ConnectionsTest, DynamicStepsAreFoundWhereverThePathHasThem) {
  struct Case {
    std::string path;
    int32_t kind;
    std::string name, before, after;
  };
  // A step counts as dynamic if its name is followed by an index, and it must not itself stand
  // inside another index. The part before keeps its final dot, the part after loses its leading
  // one, and dots inside the brackets belong to the name: the detail case splits into "Слой.",
  // "Строки.Суммы" and "Поле.Итог".
  const std::vector<Case> cases = {
      {"Цель", dsNone, "", "", ""},
      {"ДинОбъект", dsNone, "", "", ""},
      {"ДинОбъект[Форма].Кнопка", dsDynamicObject, "Форма", "", "Кнопка"},
      {"Слой.ДинДетализация[Строки.Суммы].Поле.Итог", dsDetail, "Строки.Суммы", "Слой.", "Поле.Итог"},
      {"А.Б.ДинПредставлениеДетали[*]", dsDetailView, "*", "А.Б.", ""},
      {"А[ДинОбъект]", dsNone, "", "", ""},
  };
  for (const auto& c : cases) {
    const DynamicStep step = FindDynamicStep(c.path);
    EXPECT_EQ(step.kind, c.kind) << c.path;
    EXPECT_EQ(step.objectName, c.name) << c.path;
    EXPECT_EQ(step.pathBefore, c.before) << c.path;
    EXPECT_EQ(step.pathAfter, c.after) << c.path;
  }
  // Ten thousand opening brackets without a closing one have to end in an ordinary error, however
  // deep the nesting looks.
  std::string deep(10000, '[');
  EXPECT_THROW(FindDynamicStep("ДинОбъект" + deep), EBaseException) << "an unclosed index is refused";
}

namespace {
// A container that just keeps what it is given. Running the delayed connections does nothing here,
// so the test completes the connection itself and can look at the state before and after.
class TDynamicContainer : public ComImplements<TBaseObject, IDynamicObjectContainer> {
 public:
  void AddDelayedConnection(IDelayedConnection* connection) override { kept.emplace_back(connection); }
  void RunDelayedConnections(const std::string&, IObject*, IObject*) override {}
  std::vector<ComPtr<IDelayedConnection>> kept;
};
}  // namespace

TEST_F(ConnectionsTest, ADynamicObjectConnectionWaitsInItsContainerUntilTheObjectExists) {
  auto container = MakeCom<TDynamicContainer>();
  root_->Set_Value("Контейнер", Variant(ComPtr<IDynamicObjectContainer>(container)));
  // The path falls into three parts: the container found from the root, the name of the dynamic
  // object and the rest to follow inside it. Nothing is linked yet, so the returned list is empty
  // and the container holds the one waiting connection.
  auto made = ConnectControllers(Root(), nullptr, List({Definition("Контейнер.ДинОбъект[Форма].Цель")}).Get(), false);
  EXPECT_TRUE(made->IsEmpty());
  ASSERT_EQ(container->kept.size(), 1u);
  EXPECT_EQ(container->kept[0]->Get_DynamicObjectName(), "Форма");
  EXPECT_EQ(container->kept[0]->Get_RestPath(), "Цель");
  EXPECT_EQ(Fire(), 0);
  // The root plays the dynamic object here. The remaining path is followed from it to the target,
  // and from then on the event reaches the controller.
  container->kept[0]->Connect(Root(), nullptr, nullptr);
  EXPECT_EQ(Fire(), 1) << "completed once the object is there";

  // Lenient mode does not help in this case: without a root the container cannot be found, so
  // there is nowhere to leave the waiting connection.
  EXPECT_THROW(ConnectControllers(nullptr, nullptr, List({Definition("Контейнер.ДинОбъект[Форма].Цель")}).Get(), true),
               EBaseException)
      << "a path before the step needs a root";
}
