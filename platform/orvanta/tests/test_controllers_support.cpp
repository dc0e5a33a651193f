/*
 * Covers the pieces controllers are built from: lookup by name, the check for required parameters,
 * the interface map and list, named object slots with connect hooks, the value parser and the
 * stored definitions. The tests are independent of one another, but those that register
 * controllers do so in a global factory, which the fixture frees after each test. Small subclasses
 * override the protected or abstract methods and leave a trace of what reached them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerConnection.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/orvanta/uValueParserController.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
class SupportTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};

class TUpperParser : public ComImplements<TAbstractValueParserController> {
 public:
  // Returns the text unchanged, adding "+" when a source object came along, so the result shows
  // whether Execute passed one on.
  Variant Parse(const std::string& text, IUnknown* source) override { return text + (source ? "+" : ""); }
};

class TRecordingBind : public ComImplements<TAbstractObjectsBind> {
 public:
  using ComImplements::ComImplements;
  // Records the calls in order as "connect:" or "disconnect:" followed by the name the hook
  // received.
  std::vector<std::string> hooks;

 protected:
  bool DoReconnect(const std::string& name) override {
    hooks.push_back("connect:" + name);
    // Succeeds once the slot is filled, so the answer of Connect can be traced back to this hook.
    return Get_Obj("Слой") != nullptr;
  }
  void DoDisconnect(const std::string& name) override { hooks.push_back("disconnect:" + name); }
};
}  // namespace

TEST_F(SupportTest, ControllersAreFoundByNameInTheirFactory) {
  // Must come before the registration below, which brings the factory into being; a missing
  // factory raises the same error as a missing name.
  EXPECT_THROW(CreateController("Платформа.Нет"), EControllerNotRegistered) << "no factory at all";
  auto controller = MakeController([](IParamValues*) {});
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Есть", controller);
  EXPECT_EQ(ObjectFactory()->FactoryCaption("System.Controllers"), "Контроллеры");
  // The lookup ignores case and gives back the registered instance itself, not a new object.
  EXPECT_EQ(CreateController("платформа.есть").Get(), controller.Get());
  try {
    CreateController("Платформа.Нет");
    FAIL();
  } catch (const EControllerNotRegistered& e) {
    EXPECT_EQ(e.ControllerName(), "Платформа.Нет");
    EXPECT_STREQ(e.what(), "Контроллер \"Платформа.Нет\" не зарегистрирован");
  }
  // Unlike CreateController, this answers an unknown name with an empty reference.
  EXPECT_FALSE(FindController("Платформа.Нет"));
}

TEST_F(SupportTest, RequiredParamsNameTheMissingOneAndTheClass) {
  auto params = MakeCom<TParamValues>();
  // A parameter set to Null counts as given: the check asks whether the name is present, not
  // whether it holds something. The name is compared without regard to case.
  params->Set_Value("Слой", Variant::Null());
  EXPECT_NO_THROW(CheckRequiredParams("TКонтроллер", params.Get(), {"слой"}));
  try {
    CheckRequiredParams("TКонтроллер", params.Get(), {"Слой", "Поле"});
    FAIL();
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Sender(), "TКонтроллер");
    EXPECT_STREQ(e.what(), "Не задан обязательный параметр \"Поле\"");
  }
  // Without a collection a required parameter cannot be present, so null raises the same error
  // instead of being skipped.
  EXPECT_THROW(CheckRequiredParams("TКонтроллер", nullptr, {"Слой"}), EIllegalArgumentException);
}

TEST_F(SupportTest, InterfaceMapKeepsInsertionOrder) {
  auto map = MakeCom<TInterfaceMap>();
  auto a = MakeCom<TStringValue>("a"), b = MakeCom<TStringValue>("b"), c = MakeCom<TStringValue>("c");
  map->Put("Шаг2", a);
  map->Put("_1", b);
  // Differs from the first key in case alone, so it replaces that entry's value: four calls to Put
  // leave three entries.
  map->Put("шаг2", c);
  map->Put("Яблоко", a);
  ASSERT_EQ(map->Count(), 3);
  EXPECT_EQ(map->Key(0), "Шаг2") << "a repeated key keeps its place and takes the new value";
  EXPECT_EQ(map->Value(0).Get(), static_cast<IUnknown*>(c.Get()));
  EXPECT_EQ(map->Key(2), "Яблоко");
  EXPECT_EQ(map->Get("ШАГ2").Get(), static_cast<IUnknown*>(c.Get()));
  EXPECT_FALSE(map->Get("Нет"));
  // Removing entry 1 closes the gap: "Яблоко" moves from 2 to 1, and index 2 is then out of range.
  map->Remove("_1");
  EXPECT_EQ(map->Key(1), "Яблоко");
  EXPECT_TRUE(map->ContainsKey("яблоко"));
  EXPECT_THROW(map->Key(2), EIndexOutOfBoundsException);
}

TEST_F(SupportTest, InterfaceListFindsItemsByIdentity) {
  auto list = MakeCom<TInterfaceListEx>();
  auto first = MakeCom<TStringValue>("x"), twin = MakeCom<TStringValue>("x");
  list->Add(first);
  // Puts the twin in front and moves the first object to 1. A search by equal text would stop at
  // the twin and answer 0.
  list->Insert(0, twin);
  EXPECT_EQ(list->IndexOf(first.Get()), 1) << "an equal object is not the same object";
  // Remove returns the index the item had, or -1 when it is not in the list.
  EXPECT_EQ(list->Remove(twin.Get()), 0);
  EXPECT_EQ(list->Remove(twin.Get()), -1);
  EXPECT_EQ(list->Size(), 1);
}

TEST_F(SupportTest, BindSlotsAreNamedAndHooksGetTheName) {
  // The slots are fixed by the names given here: a known but unfilled one reads as Null or empty,
  // while an unknown name raises. Slot names ignore case.
  auto bind = MakeCom<TRecordingBind>(TBindObjectNames{"Слой", "Документ"});
  auto layer = MakeCom<TStringValue>("слой");
  EXPECT_FALSE(bind->Connect()) << "the hook answers";
  bind->Set_Obj("слой", layer);
  EXPECT_TRUE(bind->Connect());
  bind->ReconnectObjects("Слой.Детали");
  bind->DisconnectObjects("Документ");
  EXPECT_EQ(bind->GetPropValue("Слой").AsUnknown().Get(), static_cast<IUnknown*>(static_cast<IObject*>(layer.Get())));
  EXPECT_TRUE(bind->GetPropValue("Документ").IsNull());
  EXPECT_THROW(bind->Get_Obj("Нет"), EIllegalArgumentException);
  // Clearing empties the slots and also goes through the disconnect hook, which accounts for the
  // last entry below.
  bind->Clear();
  EXPECT_FALSE(bind->Get_Obj("Слой"));
  // Connect hands the hook an empty name, and its first, failed call is recorded as well;
  // ReconnectObjects and DisconnectObjects pass their name through whole, dots included.
  EXPECT_EQ(bind->hooks, (std::vector<std::string>{"connect:", "connect:", "connect:Слой.Детали", "disconnect:Документ",
                                                   "disconnect:"}));
}

TEST_F(SupportTest, ValueParserControllerAnswersInResult) {
  auto parser = MakeCom<TUpperParser>();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Значение", "текст");
  parser->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("Результат"), "текст");
  // The parser doubles as the source here, since the override looks only at whether there is one.
  // The second run overwrites the earlier "Результат".
  params->Set_AsItf("ИсходныйОбъект", parser.As<IUnknown>());
  parser->Execute(params.Get());
  EXPECT_EQ(params->Get_AsString("Результат"), "текст+");
}

TEST_F(SupportTest, DefinitionCopiesAreDetached) {
  auto original = MakeCom<TControllerConnectionDefImpl>();
  original->Set_ObjectPath("Слой.Детали");
  original->Set_ConnectionPointName("ПослеОткрытия");
  original->Set_ControllerName("Платформа.Что-то");
  original->Set_Priority(7);
  original->Set_Condition("%a = 1");
  // 7 is not one of the direction constants; it is there to see what an unknown stored number
  // turns into.
  original->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Слой", "", 7, "Layer", "Параметры"));

  // The copy is made before the original is changed, so every later check on it shows that it kept
  // its own priority and its own list of mappings. Sharing the list would leave the copy with none
  // after Clear.
  auto copy = MakeCom<TControllerConnectionDefImpl>(original.Get());
  original->Get_ParamMappings()->Clear();
  original->Set_Priority(1);
  EXPECT_EQ(copy->Get_Priority(), 7);
  EXPECT_EQ(copy->Get_ObjectPath(), "Слой.Детали");
  EXPECT_EQ(copy->Get_Condition(), "%a = 1");
  EXPECT_FALSE(copy->Get_Disabled());
  ASSERT_EQ(copy->Get_ParamMappings()->Size(), 1);
  auto mapping = QueryAs<ICallerParamMappingDef>(copy->Get_ParamMappings()->Get(0).Get());
  EXPECT_EQ(mapping->Get_Direction(), pdInOut) << "any stored direction but 0 and 1 reads 2";
  EXPECT_EQ(mapping->Get_SourceString(), "Layer");
  EXPECT_EQ(copy->GetPropValue("ИмяТочкиПодключения").AsString(), "ПослеОткрытия") << "columns read by name";

  auto step = MakeCom<TPipelineControllerDefImpl>("Платформа.Шаг", "", 1000);
  EXPECT_EQ(step->Get_Priority(), 1000);
  EXPECT_TRUE(step->Get_Identifier().empty());
  // The inner definition is held by a temporary that ends with this statement; the path is then
  // read from the outer copy.
  auto path = MakeCom<TChildObjectPathDefImpl>(MakeCom<TChildObjectPathDefImpl>("Деталь", "Слой.Детали").Get());
  EXPECT_EQ(path->Get_ObjectPath(), "Слой.Детали");

  auto aspect = MakeCom<TAspectConnectDefImpl>();
  aspect->Set_Disabled(true);
  aspect->Set_Context("Режим=1");
  aspect->Get_PropertyValues()->Add(MakeCom<TPropertyValueDefImpl>("Заголовок", "Документ"));
  // The same rule for a list of property values: clearing the original's list must leave the
  // copy's one row.
  auto aspectCopy = MakeCom<TAspectConnectDefImpl>(aspect.Get());
  aspect->Get_PropertyValues()->Clear();
  EXPECT_TRUE(aspectCopy->Get_Disabled());
  EXPECT_EQ(aspectCopy->Get_Context(), "Режим=1");
  EXPECT_EQ(aspectCopy->Get_PropertyValues()->Size(), 1);

  // With null for its first argument the connection belongs to no set of connection points, yet it
  // still keeps its event name.
  auto connection = MakeCom<TControllerConnection>(nullptr, MakeController([](IParamValues*) {}), "Путь", "Событие");
  EXPECT_FALSE(connection->Get_ConnectionPoints()) << "detached";
  EXPECT_EQ(connection->Get_EventName(), "Событие");
}
