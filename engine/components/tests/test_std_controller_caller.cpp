/*
 * Checks how a controller caller moves values between named sources and the parameters of the
 * controller it runs. Each test gets a caller, either built directly over a container or made by
 * connecting a definition to an evented object, then runs it or calls its source methods and looks
 * at what arrived and what was written back. A value is addressed by a source name, such as
 * "Контейнер" or "Параметры", and a path inside that source. The caller maker and the global
 * variables are shared by the whole process, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/components/uControllersStd.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
// Answers both as a controller and as a converter: the first lets it be registered in the
// controllers factory, the second is what a mapping uses. Execute stays empty because only Convert
// matters here.
class TNegation : public ComImplements<TBaseObject, IController, IValueConverter> {
 public:
  void Execute(IParamValues*) override {}
  Variant Convert(const Variant& value) override { return !value.AsBool(); }
};

// The container: {"a": {"b.c": map {"x.y": {"Значение": 42}}}, "Итог": 0}
ComPtr<IParamValues> Container() {
  // Built from the inside out. Both "b.c" and "x.y" contain a dot, so a path has to quote the
  // first and put the second in brackets, or the dot would read as a step.
  auto leaf = MakeCom<TParamValues>();
  leaf->Set_Value("Значение", 42);
  auto map = MakeCom<TInterfaceMap>();
  map->Put("x.y", leaf);
  auto middle = MakeCom<TParamValues>();
  middle->Set_Value("b.c", Variant(map));
  auto container = MakeCom<TParamValues>();
  container->Set_Value("a", Variant(middle));
  container->Set_Value("Итог", 0);
  return container;
}

class StdCallerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A maker left installed would decide which callers later tests get from ConnectController.
    SetControllerCallerMaker(nullptr);
    FreeGlobalVars();
  }
};
}  // namespace

TEST_F(StdCallerTest, AControllerGetsAValueFromAContainerPath) {
  auto container = Container();
  Variant received;
  auto controller = MakeController([&](IParamValues* p) {
    received = p->Get_Value("Число");
    p->Set_AsInteger("Удвоено", p->Get_AsInteger("Число") * 2);
  });
  // Inputs stand before the colon and outputs after it inside the brackets' mapping: "Число" is
  // read through a, "b.c", [x.y] and "Значение", giving 42, and "Удвоено", 84, goes to "Итог".
  auto caller = MakeCom<TStdControllerCaller>(container, "Число<Контейнер:a.\"b.c\"[x.y].Значение,Удвоено>:Итог",
                                              controller);
  // The passed parameters are empty, so 42 can come only from the container.
  caller->Execute(MakeCom<TParamValues>().Get());
  EXPECT_EQ(received.AsInt32(), 42);
  EXPECT_EQ(container->Get_AsInteger("Итог"), 84) << "written back through the empty source name";
}

TEST_F(StdCallerTest, SourcesReadAndWritePaths) {
  auto container = Container();
  auto caller = MakeCom<TStdControllerCaller>(container, "", MakeController([](IParamValues*) {}));
  auto bare = MakeCom<TStdControllerCaller>(nullptr, "", MakeController([](IParamValues*) {}));
  auto context = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Контекст", Variant(context));
  Variant value;

  EXPECT_FALSE(bare->GetValueFromSource(params.Get(), "", "a", value)) << "no container, no value";
  EXPECT_FALSE(bare->GetValueFromSource(params.Get(), "Контейнер", "a", value));
  // A true result does not promise an object: an unregistered name still succeeds, with a null
  // value.
  EXPECT_TRUE(bare->GetValueFromSource(params.Get(), "Фабрика", "Тест.Нет", value)) << "the factory always answers";
  EXPECT_TRUE(value.IsNull());
  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "", "a.\"b.c\"[x.y].Значение", value));
  EXPECT_EQ(value.AsInt32(), 42);

  caller->SetValueToSource(params.Get(), "Параметры", "Простое", 1);
  // The first step, "Контекст", is read from the parameters, and "$Год" is then set on the
  // variables found there, not as a new parameter.
  caller->SetValueToSource(params.Get(), "Параметры", "Контекст.$Год", 2020);
  EXPECT_EQ(params->Get_AsInteger("Простое"), 1);
  EXPECT_EQ(context->Get("$Год").AsInt32(), 2020) << "a dotted name writes through the object in the parameter";
  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "Параметры", "Контекст.$Год", value));
  EXPECT_EQ(value.AsInt32(), 2020);

  bare->SetValueToSource(params.Get(), "Контейнер", "Итог", 5);
  // The last step need not exist yet: "Новое" is added to the object held under "a".
  caller->SetValueToSource(params.Get(), "Контейнер", "a.Новое", 5);
  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "", "a.Новое", value));
  EXPECT_EQ(value.AsInt32(), 5);
  EXPECT_EQ(container->Get_AsInteger("Итог"), 0) << "no container, nothing written";
  // The factory can be read but not written, and unlike a write to an absent container this one
  // throws.
  EXPECT_THROW(caller->SetValueToSource(params.Get(), "Фабрика", "Тест", 1), EIllegalArgumentException);
  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "Константа", "1", value)) << "the base serves the rest";
}

TEST_F(StdCallerTest, ConvertersAreNamedControllers) {
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Отрицание", MakeCom<TNegation>());
  // A registered controller that offers no conversion, for the first failure below.
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Пустой", MakeController([](IParamValues*) {}));
  // Starts as true so that the final false proves the controller ran and received the converted
  // value.
  bool seen = true;
  auto controller = MakeController([&](IParamValues* p) { seen = p->Get_AsBoolean("Флаг"); });
  auto caller = MakeCom<TStdControllerCaller>(nullptr, "", controller);
  auto mappings = MakeCom<TArrayList>();
  // "Исходный" is taken from the parameters as true, negated by the converter, and reaches the
  // controller as "Флаг" equal to false.
  auto mapping = MakeCom<TCallerParamMappingDefImpl>("Флаг", "Тест.Отрицание", pdIn, "Исходный", "Параметры");
  mappings->Add(mapping);
  caller->AddParamsMapping(mappings.Get());
  auto params = MakeCom<TParamValues>();
  params->Set_AsBoolean("Исходный", true);
  caller->Execute(params.Get());
  EXPECT_FALSE(seen);

  // The caller shares this mapping object, so the new converter name takes effect at the next
  // Execute without adding the mapping again.
  mapping->Set_ConverterName("Тест.Пустой");
  EXPECT_THROW(caller->Execute(params.Get()), EIllegalArgumentException);
  mapping->Set_ConverterName("Тест.Нет");
  EXPECT_THROW(caller->Execute(params.Get()), EControllerNotRegistered);
}

TEST_F(StdCallerTest, ConnectionsFromDefinitionsReadTheirContainer) {
  // Has to come before ConnectController, whose result is expected to be a standard caller.
  RegisterStdControllerCaller();
  Variant received;
  ControllersFactory()->Registrator()->RegisterInstance(
      "Тест.Приёмник", MakeController([&](IParamValues* p) { received = p->Get_Value("Число"); }));
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ConnectionPointName("Событие");
  definition->Set_ControllerName("Тест.Приёмник");
  definition->Get_ParamMappings()->Add(
      MakeCom<TCallerParamMappingDefImpl>("Число", "", pdIn, "a.\"b.c\"[x.y].Значение", "Контейнер"));
  auto object = MakeCom<TEventedObject>();
  // The temporary container is released by this statement, so the 42 read later depends on the
  // caller holding its own reference.
  auto caller = object->ConnectController(definition.Get(), Container().Get()).As<IStdControllerCaller>();
  ASSERT_TRUE(caller);
  object->FireEvent("Событие", nullptr);
  EXPECT_EQ(received.AsInt32(), 42);

  auto* concrete = dynamic_cast<TStdControllerCaller*>(caller.Get());
  ASSERT_NE(concrete, nullptr);
  // The definition is copied together with its mappings, so the later change of the object path
  // does not reach the caller, while the one mapping is still there.
  concrete->KeepConnectionDef(definition.Get());
  definition->Set_ObjectPath("Изменено");
  EXPECT_TRUE(caller->Get_ConnectionDef()->Get_ObjectPath().empty()) << "a detached copy";
  EXPECT_EQ(caller->Get_ConnectionDef()->Get_ParamMappings()->Size(), 1);
}
