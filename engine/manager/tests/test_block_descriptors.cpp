// Block descriptors on a throw-away database: the five definition lists and their references,
// "System.BlockDescriptorDefs", the active replacements and extensions, the replacement and
// customization service (chains, a refused cycle, extensions in order, initialization actions)
// and the settings layers as contextual properties.

#include "engine/components/uBlockDescriptorsDefImpl.h"
#include "engine/components/uComponentSetup.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uComponentReplacementAndCustomization.h"
#include "engine/manager/uLayerContextualPropertiesSource.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Follows block descriptors from their rows to the components they change. The fixture starts a
// host project on a database built from two SQL texts, takes the layers manager from it and
// installs a set-up function that records extensions instead of applying them. Definition rows are
// read through the entity manager; the active ones form the replacement and extension maps, and
// the service uses these to find a component's final name and to customize it. Two tests give the
// service a map of their own, and the last one does without the database altogether.
class BlockDescriptors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project comes first, since the layers manager is obtained from its registry.
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // Set-up records which extension reached which component; the property names it was given.
    InstallComponentSetup([this](IObject*, IObject* object, IEventedObjectDef* definition) {
      // An entry is the component's name, a colon and the property names joined by commas, such as
      // "компонент:Подпись"; entries stand in the order in which the extensions were applied.
      std::string properties;
      ComPtr<IList> values = definition->GetPropertyValues();
      for (int32_t i = 0; i < values->Size(); ++i)
        properties += (i ? "," : "") + QueryAs<IPropertyValueDef>(values->Get(i))->Get_PropertyName();
      setUp_.push_back(object->GetInternalObjectName() + ":" + properties);
      return ComPtr<IList>(MakeCom<TArrayList>());
    });
  }
  void TearDown() override {
    // The set-up function captures this fixture and would outlive it, so it is taken out first.
    // The manager is released before the global objects are freed.
    InstallComponentSetup(nullptr);
    manager_.Reset();
    FreeGlobalVars();
  }

  ILayersEntityManager& Entities() { return *manager_->GetSystemEntityManager(); }
  ComPtr<IComponentCustomization> Service() {
    return ObjectFactory().As<IComponentCustomizationExtension>()->CustomizationProvider();
  }
  template <class I>
  ComPtr<I> Row(const char* layer, int32_t id) {
    ComPtr<IUnknown> found;
    // An unknown id gives nil. Tests that call a method straight on the result rely on the row
    // being in the fixture data.
    if (!Entities().GetEntityList(layer)->FindByKey({Variant(id)}, I::IID, found)) return {};
    return QueryAs<I>(found);
  }
  static std::vector<std::string> Keys(IStringKeyMap& map) { return map.Keys(); }

  // Declared first and so destroyed last: the project and the manager declared below are gone
  // before their database is.
  TestDatabase db_{mv::testing::ReadEntitiesFixture() + mv::testing::ReadSqlFixture("blocks_fixture.sql")};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  std::vector<std::string> setUp_;
};

// The smallest component the service can customize: a base object with an internal name, which is
// what the recording set-up reads.
class TNamed : public ComImplements<TBaseObject> {
 public:
  explicit TNamed(std::string name) { SetInternalObjectName(std::move(name)); }
};

}  // namespace

TEST_F(BlockDescriptors, DescriptorsAndTheirReferences) {
  ComPtr<IUnknown> found;
  auto factory = ObjectFactory()->GetFactory(kBlockDescriptorsFactoryName);
  ASSERT_TRUE(factory->CreateObjectGetItf("основной", IBlockDescriptorDef::IID, found)) << "by name, any case";
  auto main = QueryAs<IBlockDescriptorDef>(found);
  EXPECT_EQ(main->Get_Version(), "1.0");
  EXPECT_EQ(main->Get_SettingsLayer(), "Тест.НастройкиБлока");
  EXPECT_EQ(main->Get_Replacements()->Size(), 8);
  EXPECT_EQ(main->Get_Extensions()->Size(), 5);
  EXPECT_EQ(main->Get_Blocks()->Size(), 1);
  // An unknown name is reported by the result false, not by an exception.
  EXPECT_FALSE(factory->CreateObjectGetItf("Нет такого", IBlockDescriptorDef::IID, found));
  EXPECT_THAT(factory->GetSupportedClassNames(), ElementsAre("Основной", "Второй"));

  EXPECT_EQ(Row<IBlockDef>(kSystemStructureLayer, 1)->Get_Descriptor()->Get_Name(), "Основной");
  ComPtr<IBlockDependencyDef> dependency = Row<IBlockDependencyDef>(kBlockDependenciesLayer, 1);
  EXPECT_EQ(dependency->Get_WhoDepends()->Get_Name(), "Второй");
  EXPECT_EQ(dependency->Get_OnWhoDepends()->Get_Name(), "Основной");
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // Row 2 of each layer holds a reference that cannot be resolved. The calls are stored as
  // functions so that they raise inside the try of the loop and not while this table is built.
  const Case broken[] = {
      {[&] { Row<IBlockDef>(kSystemStructureLayer, 2)->Get_Descriptor(); }, "Не могу получить дескриптор логического блока"},
      {[&] { Row<IBlockDependencyDef>(kBlockDependenciesLayer, 2)->Get_OnWhoDepends(); },
       "Не могу получить главный блок зависимости"},
  };
  for (const Case& c : broken) {
    try {
      c.call();
      // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test.
      ADD_FAILURE() << c.message;
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(BlockDescriptors, OnlyActiveRowsMakeTheMaps) {
  ComPtr<IStringKeyMap> replacements = Service()->ReplacementMap();
  EXPECT_THAT(Keys(*replacements), ElementsAre("A", "B", "Z", "Ц1", "Ц2", "D")) << "X is switched off, \" 1\" is not";
  EXPECT_EQ(QueryAs<IComponentReplacement>(replacements->Get("D"))->Get_ReplacingName(), "E2") << "the later row wins";

  ComPtr<IStringKeyMap> extensions = Service()->ExtensionMap();
  // A component may have several extensions, so this map holds a list under each name, whereas the
  // replacement map holds a single definition.
  auto forC = QueryAs<IList>(extensions->Get("C"));
  ASSERT_TRUE(forC);
  ASSERT_EQ(forC->Size(), 2) << "51 and 54 belong to the remote workplace";
  auto first = QueryAs<IEventedObjectDef>(forC->Get(0));
  ASSERT_EQ(first->GetPropertyValues()->Size(), 1) << "the satisfied condition is left out";
  EXPECT_EQ(QueryAs<IPropertyValueDef>(first->GetPropertyValues()->Get(0))->Get_PropertyName(), "Подпись");
  EXPECT_EQ(QueryAs<IPropertyValueDef>(QueryAs<IEventedObjectDef>(forC->Get(1))->GetPropertyValues()->Get(0))->Get_Value(),
            "нет") << "53: a failing condition, yet active for the budget system type";

  // Which extensions are active depends on the system type, so the service is refreshed after the
  // change to build its maps again. For "C" the rows 50 and 53 give way to 50, 51 and 54.
  SystemProperties().Set("ТипСистемы", "УРМ");
  ObjectFactory().As<IRefreshable>()->Refresh();
  EXPECT_EQ(QueryAs<IList>(Service()->ExtensionMap()->Get("C"))->Size(), 3) << "50, 51 and 54 in the remote workplace";
}

TEST_F(BlockDescriptors, AChainIsFollowedToItsEndAndACycleIsRefused) {
  // Starts as false so that true can come only from the call, which hands the flag back through
  // this argument.
  bool keep = false;
  EXPECT_EQ(Service()->ResolveReplacement("A", keep), "C");
  EXPECT_TRUE(keep) << "the flag of the last replacement";
  keep = false;
  // "C" has no replacement: the name comes back unchanged and the flag stays false.
  EXPECT_EQ(Service()->ResolveReplacement("C", keep), "C");
  EXPECT_FALSE(keep);
  bool found = false;
  // The object factory must reach the same final name as the service; its second argument tells
  // whether a replacement was found.
  EXPECT_EQ(ObjectFactory()->ReplaceComponentName("A", found), "C");
  EXPECT_TRUE(found);
  try {
    Service()->ResolveReplacement("Ц1", keep);
    FAIL() << "a cycle";
  } catch (const EBaseException& e) {
    // The message lists the names in the order they were followed and ends with the one met twice.
    EXPECT_STREQ(e.what(), "Замены компонентов образуют цикл: Ц1 -> Ц2 -> Ц1");
  }
}

TEST_F(BlockDescriptors, AReplacedComponentIsCustomizedUnderItsFinalName) {
  auto component = MakeCom<TNamed>("компонент");
  // The arguments are the requested name, the final name, the component and the flag that keeps
  // the old handlers. With false, the extensions of "A" are left out.
  Service()->ReplaceAndCustomize("A", "C", component.Get(), false);
  EXPECT_THAT(setUp_, ElementsAre("компонент:Подпись", "компонент:Платформа.Тест")) << "C's two extensions, in order";
  setUp_.clear();
  // One extension of "A" and two of "C" make three.
  Service()->ReplaceAndCustomize("A", "C", component.Get(), true);
  EXPECT_EQ(setUp_.size(), 3u) << "A's extension first when the old handlers are kept";
  setUp_.clear();
  // The requested and the final name are equal, so the flag must not lead to a second round: two
  // entries, not four.
  Service()->ReplaceAndCustomize("C", "C", component.Get(), true);
  EXPECT_EQ(setUp_.size(), 2u) << "one name: customized once";

  InstallComponentSetup([](IObject*, IObject*, IEventedObjectDef*) -> ComPtr<IList> {
    throw EBaseException("Тест", "не настроить", "Setup");
  });
  try {
    Service()->Customize("C", component.Get());
    FAIL();
  } catch (const EBaseException& e) {
    // Customize puts the component's name in front of the error and keeps the original text after
    // the line break, so the cause is not lost.
    EXPECT_STREQ(e.what(), "Ошибка при кастомизации компонента C\r\nне настроить");
  }
}

TEST_F(BlockDescriptors, InitializationConnectionsRunOnceAndAreNeverConnected) {
  int runs = 0;
  // Counts its calls and checks that the component is handed over under the parameter name
  // "Компонент".
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Инициализация", MakeController([&](IParamValues* params) {
    ++runs;
    EXPECT_TRUE(params->Get_AsItf("Компонент"));
  }));
  // Both connections made with this name the same controller, so the counter would give it away if
  // the ordinary one were run during customization too.
  auto makeConnection = [](const char* point) {
    auto connection = MakeCom<TControllerConnectionDefImpl>();
    connection->Set_ConnectionPointName(point);
    connection->Set_ControllerName("Тест.Инициализация");
    return ComPtr<IUnknown>(static_cast<IControllerConnectionDef*>(connection.Get()));
  };
  // An extension row as the metadata gives it: one initialization connection, one ordinary.
  class TRow : public ComImplements<TAbstractEntity, IEventedObjectDef, IComponentExtension> {
   public:
    // One list serves both as handler connections and as extension connections, so the row itself
    // does not separate the two kinds; the map builder has to.
    ComPtr<IList> connections = MakeCom<TArrayList>();
    ComPtr<IList> GetHandlerConnections() override { return connections; }
    ComPtr<IList> GetPropertyValues() override { return MakeCom<TArrayList>(); }
    ComPtr<IList> GetAspectConnections() override { return MakeCom<TArrayList>(); }
    ComPtr<IList> GetChildDefinitions() override { return {}; }
    std::string Get_ComponentName() override { return "К"; }
    void Set_ComponentName(const std::string&) override {}
    ComPtr<IList> Get_ExtensionConnections() override { return connections; }
    ComPtr<IList> Get_ExtensionItems() override { return MakeCom<TArrayList>(); }
    ComPtr<IEventedObjectDef> AsEventedObjectDef() override { return ComPtr<IEventedObjectDef>(this); }
  };
  auto row = MakeCom<TRow>();
  // The odd letter case is deliberate input: the connection point is recognized whatever the case.
  row->connections->Add(makeConnection("иНИЦИАЛИЗАЦИЯкомпонента"));
  row->connections->Add(makeConnection("ПослеОткрытия"));
  auto rows = MakeCom<TArrayList>();
  rows->Add(ComPtr<IUnknown>(static_cast<IComponentExtension*>(row.Get())));
  // Building the map splits the row's two connections: one goes to the initialization list, the
  // other stays among the handlers. A connection left in both lists would make the second count 2.
  ComPtr<IStringKeyMap> map = BuildComponentExtensionMap(rows.Get());
  auto extension = QueryAs<IComponentInitialization>(QueryAs<IList>(map->Get("К"))->Get(0));
  EXPECT_EQ(extension->Get_InitializationConnections()->Size(), 1);
  EXPECT_EQ(QueryAs<IEventedObjectDef>(extension.Get())->GetHandlerConnections()->Size(), 1);

  // The service with that map: the initialization runs once per customization.
  class TService : public ComImplements<TComponentReplacementAndCustomization> {
   public:
    explicit TService(ComPtr<IStringKeyMap> map) : map_(std::move(map)) {}
    // Replaces the map read from the database with the one built above, while customization itself
    // runs unchanged.
    ComPtr<IStringKeyMap> ExtensionMap() override { return map_; }

   private:
    ComPtr<IStringKeyMap> map_;
  };
  auto service = MakeCom<TService>(map);
  auto component = MakeCom<TNamed>("к");
  service->Customize("К", component.Get());
  EXPECT_EQ(runs, 1);
  // Nothing is remembered about a component already customized: the same object is initialized
  // again and the count goes from 1 to 2.
  service->Customize("К", component.Get());
  EXPECT_EQ(runs, 2);
}

TEST_F(BlockDescriptors, SettingsLayersGiveContextualProperties) {
  // The result is a map of maps. The outer key is the context, with "" for the rows without one,
  // and the inner key is the property name: "a" is "1" in general and "2" in the context "X".
  ComPtr<IStringKeyMap> properties = MakeCom<TLayerContextualPropertiesSource>("Тест.НастройкиБлока")->GetProperties();
  EXPECT_THAT(Keys(*properties), ::testing::UnorderedElementsAre("", "X"));
  EXPECT_EQ(QueryAs<IObject>(QueryAs<IStringKeyMap>(properties->Get(""))->Get("a"))->ToString(), "1");
  EXPECT_EQ(QueryAs<IObject>(QueryAs<IStringKeyMap>(properties->Get("X"))->Get("a"))->ToString(), "2");
  // Without a context the general value "1" is found; the default "нет" would show that the source
  // was not installed.
  EXPECT_EQ(ContextualProperties().Get("a", nullptr, "нет"), "1") << "installed at start-up";

  const size_t shown = dialogs_->ShownMessages().size();  // descriptor 2's layer, read with the others
  // A layer without the structure of a settings layer gives nil and shows exactly one message, so
  // a wrong descriptor does not raise an exception here.
  EXPECT_FALSE(MakeCom<TLayerContextualPropertiesSource>("Платформа.Тест.Виды")->GetProperties());
  ASSERT_EQ(dialogs_->ShownMessages().size(), shown + 1);
  EXPECT_THAT(dialogs_->ShownMessages().back().text, HasSubstr("имеет неверную структуру для слоя настроек"));
}

TEST(ComponentReplacements, ALongChainIsFollowedWithoutRecursion) {
  class TService : public ComImplements<TComponentReplacementAndCustomization> {
   public:
    // Filled by the test and returned as the replacement map, so that the chain can be long
    // without any database rows.
    ComPtr<IStringKeyMap> map = MakeCom<TStringKeyMap>();
    ComPtr<IStringKeyMap> ReplacementMap() override { return map; }
  };
  auto service = MakeCom<TService>();
  constexpr int kLength = 100'000;
  // Each name points to the next: К0 to К1, К1 to К2 and so on up to К99999, which points to
  // К100000. The last name has no entry and so ends the chain.
  for (int i = 0; i < kLength; ++i)
    service->map->Put("К" + std::to_string(i), ComPtr<IUnknown>(static_cast<IComponentReplacement*>(
                                                   MakeCom<TComponentReplacementDefImpl>("К" + std::to_string(i + 1), false,
                                                                                         MakeCom<TStringKeyMap>())
                                                       .Get())));
  // Starts as true, the opposite of what the links carry, so that false proves the flag was
  // written.
  bool keep = true;
  EXPECT_EQ(service->ResolveReplacement("К0", keep), "К" + std::to_string(kLength));
  EXPECT_FALSE(keep);
  // This entry leads the end back to К0 and closes the chain into a ring of 100,001 names.
  // Starting from К5 the search has to go all the way round before it meets a name again.
  service->map->Put("К" + std::to_string(kLength),
                    ComPtr<IUnknown>(static_cast<IComponentReplacement*>(
                        MakeCom<TComponentReplacementDefImpl>("К0", false, MakeCom<TStringKeyMap>()).Get())));
  EXPECT_THROW(service->ResolveReplacement("К5", keep), EBaseException) << "a long cycle is refused too";
  // There is no fixture here to free the global objects, so the test does it itself.
  FreeGlobalVars();
}
