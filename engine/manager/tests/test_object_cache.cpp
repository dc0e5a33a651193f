// The object cache and its two controllers: owned objects finalized when they leave, values
// reached as properties, the filler's priority order, its sources and its "%name%" substitution.

#include <gmock/gmock.h>

#include "engine/components/uComponentSetup.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uObjectCache.h"
#include "engine/manager/uParamValuesIterator.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// An object that notes its finalization.
class TTracked : public ComImplements<TBaseObject> {
 public:
  // The name is what the cache lists for owned objects and what the set-up hook records.
  explicit TTracked(std::string name) { SetInternalObjectName(std::move(name)); }
  // Counts the call and then lets the base class do its work. The tests keep their own reference,
  // so the counter can still be read after the cache has let the object go.
  void Finalize() override {
    ++finalized;
    TBaseObject::Finalize();
  }
  int finalized = 0;
};

// One object-composition definition, kept in memory.
class TCompositionDef : public ComImplements<TBaseObject, IObjectCompositionDef, IEventedObjectDef> {
 public:
  // One definition says under which name a value is stored, which source it comes from, the path
  // to look up there and its place in the order. With inner set, the cache becomes the owner of
  // the object.
  TCompositionDef(std::string name, std::string source, std::string retrieval, int32_t priority, bool inner = false)
      : name_(std::move(name)), source_(std::move(source)), retrieval_(std::move(retrieval)), priority_(priority),
        inner_(inner) {}
  // Attributes play no part in these tests: reads answer Null and writes are dropped.
  Variant Get_AttributeValue(const std::string&) override { return Variant::Null(); }
  void Set_AttributeValue(const std::string&, const Variant&) override {}
  ComPtr<IUnknown> Get_Metadata() override { return {}; }
  bool IsNull(const std::string&) override { return true; }
  bool HasAttribute(const std::string&) override { return false; }
  // The three connection and value lists are empty but not null, whereas the child definitions are
  // null.
  ComPtr<IList> GetHandlerConnections() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetPropertyValues() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetAspectConnections() override { return MakeCom<TArrayList>(); }
  ComPtr<IList> GetChildDefinitions() override { return {}; }
  std::string Get_ObjectName() override { return name_; }
  void Set_ObjectName(const std::string& v) override { name_ = v; }
  std::string Get_SourceName() override { return source_; }
  void Set_SourceName(const std::string& v) override { source_ = v; }
  std::string Get_RetrievalPath() override { return retrieval_; }
  void Set_RetrievalPath(const std::string& v) override { retrieval_ = v; }
  int32_t Get_Priority() override { return priority_; }
  void Set_Priority(int32_t v) override { priority_ = v; }
  bool Get_IsInner() override { return inner_; }
  void Set_IsInner(bool v) override { inner_ = v; }

 private:
  std::string name_, source_, retrieval_;
  int32_t priority_;
  bool inner_;
};

class ObjectCache : public ::testing::Test {
 protected:
  // Replaces the process-wide set-up hook with one that records the object's name and answers an
  // empty list. It captures this fixture, so TearDown has to remove it before the fixture is
  // destroyed.
  void SetUp() override {
    InstallComponentSetup([this](IObject*, IObject* object, IEventedObjectDef*) {
      setUp.push_back(object->GetInternalObjectName());
      return ComPtr<IList>(MakeCom<TArrayList>());
    });
  }
  void TearDown() override {
    InstallComponentSetup(nullptr);
    FreeGlobalVars();
  }

  // Runs a new filler over the fixture's cache with the parameters it reads. What one call stored
  // is still there for the next, which the replacing checks rely on. The parameters are returned
  // because the filler also writes its handler connections into them.
  ComPtr<IParamValues> Fill(std::vector<ComPtr<TCompositionDef>> definitions, bool replace = false) {
    auto list = MakeCom<TArrayList>();
    // The definition class implements two interfaces, so the cast names the one through which
    // IUnknown is reached.
    for (auto& definition : definitions) list->Add(ComPtr<IUnknown>(static_cast<IObjectCompositionDef*>(definition.Get())));
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Кэш", ComPtr<IUnknown>(static_cast<IObjectCache*>(cache_.Get())));
    params->Set_Value("Описание", ComPtr<IUnknown>(static_cast<IList*>(list.Get())));
    params->Set_AsBoolean("ЗаменятьСуществующие", replace);
    // The value that definitions with the source "Параметры" fetch by the path "Входной".
    params->Set_Value("Входной", Variant("из параметров"));
    MakeCom<TObjectCacheFiller>()->Execute(params.Get());
    return params;
  }

  ComPtr<TObjectCache> cache_ = MakeCom<TObjectCache>();
  std::vector<std::string> setUp;
};

}  // namespace

TEST_F(ObjectCache, OwnedObjectsAreFinalizedWhenTheyLeave) {
  EXPECT_EQ(cache_->GetOwnedCount(), 0);
  cache_->Put("пусто", Variant::Null(), false);
  EXPECT_FALSE(cache_->Contains("пусто")) << "a Null value counts as absent";

  auto shared = MakeCom<TTracked>("общий");
  // The last argument makes the cache the owner. Ownership is kept per object and not per name, so
  // the second Put adds a name but no second entry.
  cache_->Put("a", Variant(ComPtr<IUnknown>(static_cast<IObject*>(shared.Get()))), true);
  cache_->Put("b", Variant(ComPtr<IUnknown>(static_cast<IObject*>(shared.Get()))), true);
  EXPECT_EQ(cache_->GetOwnedCount(), 1) << "one entry for an object owned twice";
  cache_->Remove("a");
  EXPECT_EQ(shared->finalized, 1) << "removing one name finalizes the object";
  EXPECT_TRUE(cache_->Contains("b")) << "the other name still refers to it";
  EXPECT_EQ(cache_->GetOwnedCount(), 0);

  auto first = MakeCom<TTracked>("первый");
  // The empty name is deliberate: this object is owned like the others but must leave no gap in
  // the joined list of names.
  auto second = MakeCom<TTracked>("");
  auto third = MakeCom<TTracked>("третий");
  cache_->Put("x", Variant(ComPtr<IUnknown>(static_cast<IObject*>(first.Get()))), true);
  cache_->Put("y", Variant(ComPtr<IUnknown>(static_cast<IObject*>(second.Get()))), true);
  cache_->Put("z", Variant(ComPtr<IUnknown>(static_cast<IObject*>(third.Get()))), true);
  EXPECT_EQ(cache_->GetOwnedObjectNames(), "третий;первый") << "newest first, empty names skipped";
  // Overwriting an owned object finalizes it even though the new value is plain text that nobody
  // owns.
  cache_->Put("x", Variant("текст"), false);
  EXPECT_EQ(first->finalized, 1) << "replaced";
  // By now x holds text, so the refresh has y and z left to finalize, and it clears the plain
  // values too.
  cache_->Refresh();
  EXPECT_EQ(second->finalized, 1);
  EXPECT_EQ(third->finalized, 1);
  EXPECT_FALSE(cache_->Contains("x")) << "cleared";
  cache_->Put("x", Variant(int32_t{7}), false);
  EXPECT_EQ(cache_->Get("x"), Variant(int32_t{7})) << "usable again after clearing";
}

TEST_F(ObjectCache, ValuesAreItsProperties) {
  auto inner = MakeCom<TObjectCache>();
  inner->Put("Имя", Variant("внутри"), false);
  // Writing through a path ends up as an entry of the cache, so path access and Put and Get work
  // on the same values.
  SetValueByPath(Variant(ComPtr<IUnknown>(static_cast<IObjectCache*>(cache_.Get()))), "Вложенный",
                 Variant(ComPtr<IUnknown>(static_cast<IObjectCache*>(inner.Get()))));
  const Variant root(ComPtr<IUnknown>(static_cast<IObjectCache*>(cache_.Get())));
  // The dot descends from the outer cache into the inner one: first "Вложенный", then "Имя" inside
  // it.
  EXPECT_EQ(GetValueByPath(root, "Вложенный.Имя"), Variant("внутри"));
  ComPtr<IList> props = cache_->EnumProps();
  // Lists the cache's own entries only; the name stored in the inner cache is not counted.
  ASSERT_EQ(props->Size(), 1);
  auto description = QueryAs<IParamValues>(props->Get(0));
  EXPECT_EQ(description->Get_AsString(AccPropParams::Name), "Вложенный");
  EXPECT_EQ(description->Get_AsInteger(AccPropParams::Kind), 5);
}

TEST_F(ObjectCache, InitCacheWritesANewCacheAtThePath) {
  auto params = MakeCom<TParamValues>();
  // The owner is the fixture's cache, so the path "Кэш" given below becomes a key in it.
  params->Set_Value("Владелец", ComPtr<IUnknown>(static_cast<IObjectCache*>(cache_.Get())));
  EXPECT_THROW(MakeCom<TInitCache>()->Execute(params.Get()), EIllegalArgumentException) << "no path";
  params->Set_AsString("ПутьККэшу", "Кэш");
  // Creating the controller by name needs this registration; the instance made directly above did
  // not.
  RegisterObjectCache();
  CreateController(kInitCacheControllerName)->Execute(params.Get());
  EXPECT_TRUE(QueryAs<IObjectCache>(cache_->Get("Кэш").AsUnknown().Get()));
}

TEST_F(ObjectCache, ObjectBindsMakeTheirCacheOfTheRegisteredClass) {
  auto bind = MakeCom<TStdObjectsBind>(TBindObjectNames{"Объект"});
  // The bind makes its cache when the path is first read and finds the class through the factory,
  // so this read has to come before the registration. The same bind works afterwards, so the
  // failure leaves no mark on it.
  EXPECT_THROW(GetValueByPath(Variant(ComPtr<IObject>(bind)), "Кэш"), EClassNotSupported) << "not registered yet";
  RegisterObjectCache();
  auto cache = QueryAs<IObjectCache>(GetValueByPath(Variant(ComPtr<IObject>(bind)), "Кэш").IfUnknown());
  ASSERT_TRUE(cache);
  // Brackets address a key inside the cache. The pointer fetched earlier sees the new value, so
  // the bind keeps one cache and does not make another per access.
  SetValueByPath(Variant(ComPtr<IObject>(bind)), "Кэш[Ключ]", Variant(7));
  EXPECT_EQ(cache->Get("Ключ"), Variant(7));
  bind->Finalize();
}

TEST_F(ObjectCache, TheFillerGoesByPriorityAndReadsEachSource) {
  auto made = MakeCom<TTracked>("из фабрики");
  ObjectFactory()->RegisterObject("ТестовыйОбъект", ComPtr<IUnknown>(static_cast<IObject*>(made.Get())));
  // Gives "%Путь%" something to expand to. The factory definition looks up "ТестовыйОбъект", while
  // the constant with the same text stays unexpanded.
  cache_->Put("Путь", Variant("ТестовыйОбъект"), false);
  // "Копия" reads from the cache what "ИзПараметров" has just stored there. Both have priority 3,
  // so it works only if equal priorities keep their list order.
  Fill({MakeCom<TCompositionDef>("Константа", "Константа", "%Путь%", 1),
        MakeCom<TCompositionDef>("ИзФабрики", "Фабрика", "%Путь%", 5, true),
        MakeCom<TCompositionDef>("ИзПараметров", "Параметры", "Входной", 3),
        MakeCom<TCompositionDef>("Копия", "Контейнер", "ИзПараметров", 3)});
  EXPECT_EQ(cache_->Get("Константа"), Variant("%Путь%")) << "a constant is taken as written";
  EXPECT_EQ(cache_->Get("ИзФабрики").AsUnknown().Get(), static_cast<IUnknown*>(static_cast<IObject*>(made.Get())));
  // Four values were stored, but only the factory object's definition is marked inner, so the
  // cache owns one.
  EXPECT_EQ(cache_->GetOwnedCount(), 1);
  EXPECT_EQ(cache_->Get("ИзПараметров"), Variant("из параметров"));
  EXPECT_EQ(cache_->Get("Копия"), Variant("из параметров")) << "equal priorities go in list order";
  // The other three values are plain text and never reach the set-up hook.
  EXPECT_THAT(setUp, ElementsAre("из фабрики")) << "objects are set up from their definition";

  // Puts a different value in place so that the next two fills show the difference: without the
  // flag it stays, with it the parameter's value wins.
  cache_->Put("ИзПараметров", Variant("старое"), false);
  Fill({MakeCom<TCompositionDef>("ИзПараметров", "Параметры", "Входной", 1)});
  EXPECT_EQ(cache_->Get("ИзПараметров"), Variant("старое")) << "kept unless replacing is asked";
  ComPtr<IParamValues> params = Fill({MakeCom<TCompositionDef>("ИзПараметров", "Параметры", "Входной", 1)}, true);
  EXPECT_EQ(cache_->Get("ИзПараметров"), Variant("из параметров"));
  EXPECT_TRUE(QueryAs<IList>(params->Get_AsItf("ПодключенияОбработчиков")));

  try {
    // An unknown source stops the fill with an error that names the source, instead of skipping
    // the definition.
    Fill({MakeCom<TCompositionDef>("Н", "Реестр", "x", 1)});
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TObjectCacheFiller: источник объектов с именем \"Реестр\" не поддерживается");
  }
}

TEST_F(ObjectCache, SubstitutionScansTheTextOnce) {
  cache_->Put("x", Variant("1"), false);
  // Expanding this value again would bring its placeholder back each time and never end, which is
  // why inserted text must not be scanned.
  cache_->Put("сам", Variant("<%сам%>"), false);
  cache_->Put("число", Variant(int32_t{7}), false);
  const Variant root(ComPtr<IUnknown>(static_cast<IObjectCache*>(cache_.Get())));
  struct Case {
    const char* text;
    const char* expected;
  };
  // In the first row both placeholders become 1, giving a1b1. In the third the percent sign has no
  // partner, so it is kept as text.
  const Case cases[] = {
      {"a%x%b%x%", "a1b1"},
      {"%сам%", "<%сам%>"},  // a value holding its own placeholder is not scanned again
      {"100%", "100%"},
      {"без подстановок", "без подстановок"},
  };
  for (const Case& c : cases) EXPECT_EQ(SubstituteCachePaths(c.text, root), c.expected) << c.text;
  try {
    // A number is not turned into text on the way: a placeholder must lead to a string, or the
    // call throws naming it.
    SubstituteCachePaths("=%число%", root);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "Параметр с именем \"число\" не содержит строкового значения, и не может быть использован в подстановке");
  }
  std::string many;
  // 300000 characters of input shrink to 100000, one per placeholder. Restarting from the
  // beginning after each replacement would make this very slow.
  for (int i = 0; i < 100000; ++i) many += "%x%";
  EXPECT_EQ(SubstituteCachePaths(many, root).size(), 100000u);
}

TEST(ParamValuesIterator, StepsOverTheNamesAnsweringEntriesForObjects) {
  auto values = MakeCom<TParamValues>();
  auto object = MakeCom<TTracked>("объект");
  values->Set_Value("Объект", ComPtr<IUnknown>(static_cast<IObject*>(object.Get())));
  values->Set_Value("Число", Variant(int32_t{5}));
  auto iterator = MakeCom<TParamValuesIterator>(ComPtr<IParamValues>(values));
  ASSERT_TRUE(iterator->HasNext());
  auto entry = QueryAs<IMapEntry>(iterator->Next());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->GetKey()->ToString(), "Объект");
  EXPECT_EQ(entry->GetValue().Get(), static_cast<IObject*>(object.Get()));
  ASSERT_TRUE(iterator->HasNext());
  // The step is still taken, so HasNext is false afterwards. A null from Next can mean a plain
  // value or the end, and HasNext, asked beforehand, tells them apart.
  EXPECT_FALSE(iterator->Next()) << "a value that is no object";
  EXPECT_FALSE(iterator->HasNext());
  EXPECT_FALSE(iterator->Next()) << "past the end";
}
