/*
 * Checks how names lead to objects through the process-wide object factory. Tests register
 * instances, prototypes, creator functions, child factories and routes, then mostly ask the root
 * by name with CreateObjectAs, which gives an empty pointer when nothing serves the name or the
 * object lacks the wanted interface. The root outlives a test, so the fixture frees it after each
 * one and registrations do not reach the next. The registry of ordered, case-free names is also
 * checked alone, with no factory involved.
 */
#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uNamedEntries.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {
struct IGreeter : virtual IObject {
  MV_INTERFACE("{7A1B2C3D-0001-4E5F-8A9B-0C1D2E3F4A5B}", IObject);
  virtual std::string Greet() = 0;
};

class TGreeter : public ComImplements<TBaseObject, IGreeter> {
 public:
  explicit TGreeter(std::string text = "Привет") : text_(std::move(text)) {}
  std::string Greet() override { return text_; }
  // The added "!" tells a clone from its prototype: "Шаблон" gives "Шаблон!".
  ComPtr<IObject> Clone() override { return MakeCom<TGreeter>(text_ + "!"); }

 private:
  std::string text_;
};

class FactoryTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};
}  // namespace

TEST_F(FactoryTest, NamedFactoriesResolveDottedNamesFromTheRoot) {
  auto controllers = MakeCom<TDynamicObjectFactory>();
  ObjectFactory()->RegisterFactory("System.Controllers", controllers, "Контроллеры");
  auto singleton = MakeCom<TGreeter>();
  // The name is registered whole in the child factory and does not mention "System.Controllers";
  // the requests below go to the root, which still finds the object in its child.
  controllers->Registrator()->RegisterInstance("Платформа.Слои.Приветствие", singleton);

  auto first = CreateObjectAs<IGreeter>("платформа.слои.ПРИВЕТСТВИЕ");
  auto second = CreateObjectAs<IGreeter>("Платформа.Слои.Приветствие");
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), second.Get()) << "a registered instance is a singleton";
  EXPECT_EQ(first.Get(), singleton.As<IGreeter>().Get());
  EXPECT_FALSE(CreateObjectAs<IParamValues>("Платформа.Слои.Приветствие")) << "an object that lacks the interface";
  EXPECT_FALSE(CreateObjectAs<IGreeter>("Платформа.Нет"));

  EXPECT_EQ(ObjectFactory()->GetFactory("system.controllers").Get(), controllers.As<IDynamicObjectFactory>().Get());
  EXPECT_EQ(ObjectFactory()->FactoryCaption("System.Controllers"), "Контроллеры");
  // The names come back in the spelling of registration, although the object was also requested in
  // another case.
  EXPECT_EQ(controllers->GetSupportedClassNames(), std::vector<std::string>{"Платформа.Слои.Приветствие"});
}

TEST_F(FactoryTest, GetChildRaisesClassNotSupportedWithTheName) {
  auto factory = MakeCom<TDynamicObjectFactory>();
  try {
    factory->GetChild("Платформа.Нет");
    // Reached only if GetChild returns normally, which would otherwise let the test pass without
    // checking anything.
    FAIL();
  } catch (const EClassNotSupported& e) {
    EXPECT_EQ(e.ClassName(), "Платформа.Нет");
    EXPECT_STREQ(e.what(), "Класс \"Платформа.Нет\" не поддерживается");
  }
  EXPECT_THROW(factory->CreateObject("Платформа.Нет"), EClassNotSupported);
  // FindChild reports a missing name with an empty pointer, where GetChild and CreateObject throw.
  // Code that merely probes for a name needs this one.
  EXPECT_FALSE(factory->FindChild("Платформа.Нет"));
}

TEST_F(FactoryTest, PrototypesCloneAndClassesCreateAnew) {
  auto factory = MakeCom<TDynamicObjectFactory>();
  // The registered object is kept as a template: each request gets the result of its Clone, not
  // the object itself.
  factory->Registrator()->RegisterPrototype("Копия", MakeCom<TGreeter>("Шаблон"));
  int made = 0;
  factory->Registrator()->RegisterClass("Новый", [&made](IParamValues* params) -> ComPtr<IUnknown> {
    ++made;
    // params is null when the caller passes none, as in the second request for "Новый", so it is
    // tested before it is read.
    return MakeCom<TGreeter>(params ? params->Get_AsString("Текст") : "без параметров");
  });
  ObjectFactory()->RegisterFactory("System.Test", factory, "");
  EXPECT_TRUE(ObjectFactory()->SupportsClass("новый"));
  EXPECT_FALSE(ObjectFactory()->SupportsClass("Старый"));
  EXPECT_EQ(made, 0) << "asking whether a name is served makes nothing";

  auto a = CreateObjectAs<IGreeter>("Копия");
  auto b = CreateObjectAs<IGreeter>("Копия");
  EXPECT_NE(a.Get(), b.Get());
  // A single "!" means one Clone call lies between the prototype and the object received.
  EXPECT_EQ(a->Greet(), "Шаблон!");

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Текст", "с параметрами");
  EXPECT_EQ(CreateObjectAs<IGreeter>("Новый", params.Get())->Greet(), "с параметрами");
  EXPECT_EQ(CreateObjectAs<IGreeter>("Новый")->Greet(), "без параметров");
  // One call of the creator for each of the two requests for "Новый"; the SupportsClass questions
  // added none.
  EXPECT_EQ(made, 2);
}

TEST_F(FactoryTest, ReadyObjectsRoutesAndChildFactoriesByOwnName) {
  auto manager = MakeCom<TGreeter>("Менеджер");
  ObjectFactory()->RegisterObject("TQueryManager", manager);
  EXPECT_EQ(CreateObjectAs<IGreeter>("TQueryManager").Get(), manager.As<IGreeter>().Get());

  auto layers = MakeCom<TSingletoneBasedFactory>(MakeCom<TGreeter>("Слой"));
  ObjectFactory()->RegisterFactory("System.Layers", layers, "Слои");
  // A route sends a name to a registered factory, here one that was never told of "Бюджет" and
  // answers with the object it was built around.
  ObjectFactory()->RegisterRoute("Бюджет", "System.Layers");
  EXPECT_EQ(CreateObjectAs<IGreeter>("Бюджет")->Greet(), "Слой");
  EXPECT_EQ(CreateObjectAs<IGreeter>("System.Layers")->Greet(), "Слой") << "the child makes the object of its own name";
  // The same name gives two answers by the interface asked for: TGreeter does not implement
  // IObjectFactory, so the request falls to the child factory.
  EXPECT_TRUE(CreateObjectAs<IObjectFactory>("System.Layers")) << "else the child answers itself";

  // Only the factory's link is removed; the local pointer keeps the object alive, so the empty
  // answer comes from the lookup and not from the object's end.
  ObjectFactory()->UnregisterObject("TQueryManager");
  EXPECT_FALSE(CreateObjectAs<IGreeter>("TQueryManager"));
}

TEST_F(FactoryTest, FreeGlobalVarsStartsAFreshRoot) {
  // Holding the old root keeps its memory in use, so the new root cannot get the same address and
  // the pointer comparison below is meaningful.
  auto root = ObjectFactory();
  EXPECT_EQ(root.Get(), ObjectFactory().Get());
  root->RegisterObject("X", MakeCom<TGreeter>());
  FreeGlobalVars();
  EXPECT_NE(root.Get(), ObjectFactory().Get());
  EXPECT_FALSE(CreateObjectAs<IGreeter>("X"));
}

namespace {
// A customization provider that renames one component, "Старый" to "Новый", and counts its
// refreshes. It offers no maps and customizes nothing, so the renaming can only come from
// ResolveReplacement.
class TRenamer : public ComImplements<TBaseObject, IComponentCustomization, IRefreshable> {
 public:
  int refreshed = 0;
  ComPtr<IStringKeyMap> ReplacementMap() override { return {}; }
  ComPtr<IStringKeyMap> ExtensionMap() override { return {}; }
  std::string ResolveReplacement(const std::string& name, bool& keep) override {
    keep = true;
    return name == "Старый" ? "Новый" : name;
  }
  void Customize(const std::string&, IUnknown*) override {}
  void ReplaceAndCustomize(const std::string&, const std::string&, IUnknown*, bool) override {}
  void Refresh() override { ++refreshed; }
};
}  // namespace

TEST_F(FactoryTest, ComponentReplacementServiceAndRefresh) {
  // Starts as true so that the false written for an unknown name can be seen.
  bool found = true;
  EXPECT_EQ(ObjectFactory()->ReplaceComponentName("Старый", found), "Старый");
  EXPECT_FALSE(found);

  auto renamer = MakeCom<TRenamer>();
  int callbacks = 0;
  auto extension = ObjectFactory().As<IComponentCustomizationExtension>();
  ASSERT_TRUE(extension);
  extension->SetCustomizationProvider(renamer, [&callbacks] { ++callbacks; });
  EXPECT_EQ(ObjectFactory()->ReplaceComponentName("Старый", found), "Новый");
  EXPECT_TRUE(found);
  EXPECT_EQ(ObjectFactory()->ReplaceComponentName("Другой", found), "Другой");
  // The provider sets keep to true for this name as well, so found does not simply repeat keep: it
  // is false because the name came back unchanged.
  EXPECT_FALSE(found);

  // A refresh of the root reaches both the provider and the callback given along with it, once
  // each.
  ObjectFactory().As<IRefreshable>()->Refresh();
  EXPECT_EQ(renamer->refreshed, 1);
  EXPECT_EQ(callbacks, 1);
}

// The registries behind the factory: any letter case finds a name, order is that of first
// registration, and removing one keeps every other lookup pointing at its own value.
TEST(NamedEntriesTest, CaseFreeLookupOrderAndRemoval) {
  TNamedEntries<int> entries;
  entries.Put("Платформа.Слои", 1);
  entries.Put("TCoolGrid", 2);
  entries.Put("Бюджет.Расходы", 3);
  entries.Put("tcoolgrid", 20);  // again, in another case: keeps its place and first spelling
  ASSERT_NE(entries.Find("ПЛАТФОРМА.СЛОИ"), nullptr);
  EXPECT_EQ(*entries.Find("ПЛАТФОРМА.СЛОИ"), 1);
  EXPECT_EQ(*entries.Find("TCOOLGRID"), 20);
  EXPECT_EQ(entries.Find("TCoolGrid2"), nullptr);
  std::vector<std::string> names;
  for (const auto& [name, value] : entries) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Платформа.Слои", "TCoolGrid", "Бюджет.Расходы"}));

  // Erasing the first entry is the case that affects the places of those after it; the second call
  // shows that erasing an unknown name does nothing.
  entries.Erase("платформа.слои");
  entries.Erase("нет такого");
  EXPECT_EQ(entries.Find("Платформа.Слои"), nullptr);
  EXPECT_EQ(*entries.Find("TCoolGrid"), 20);
  EXPECT_EQ(*entries.Find("бюджет.расходы"), 3);
  // A name put back after removal counts as new: it goes last instead of returning to its first
  // place.
  entries.Put("Платформа.Слои", 4);
  EXPECT_EQ(entries.Entries().back().first, "Платформа.Слои");
  EXPECT_EQ(*entries.Find("Бюджет.Расходы"), 3);
}
