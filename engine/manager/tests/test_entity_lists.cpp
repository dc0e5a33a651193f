// Metadata layers read as lists of record adapters on a throw-away database: the system entity
// manager opens a layer by its dotted name (any letter case) and wraps it in the list class
// registered for it; keyed lookups, filters and ranges; adapters made once per record version.

#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uEntityListFactory.h"
#include "engine/manager/uLayerEntityList.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uOrvantaExceptions.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Reads a metadata layer of three rows as a list of adapters, one for each record. The entity
// manager opens the layer by name, wraps it in the list class registered for that name and keeps
// it until a refresh; the list makes adapters on demand and drops one when its record is posted
// again. Edits go through the layer's dataset, which shares its current position with the list, so
// tests locate a record before they change it. The last test registers item classes of its own,
// whose references lead back through the same manager.
constexpr const char* kKinds = "Платформа.Тест.Виды";

class EntityLists : public mv::testing::EntitiesTest {
 protected:
  void SetUp() override {
    EntitiesTest::SetUp();
    // Registered before the list is asked for, since the class is chosen when the manager wraps
    // the layer and the wrapped list is then kept.
    RegisterEntityListClass<TIDIndexedLayerEntityList>(kKinds);
    list_ = QueryAs<ILayerEntityListEx>(Manager().SystemEntityManager().GetEntityList(kKinds));
    ASSERT_TRUE(list_);
  }

  static std::vector<std::string> Names(IList& entities) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < entities.Size(); ++i)
      names.push_back(QueryAs<IEntity>(entities.Get(i))->Get_AttributeValue("Имя").AsString());
    return names;
  }

  ComPtr<IEntity> ByID(int32_t id) {
    ComPtr<IUnknown> found;
    // An unknown key gives nil here, which lets a test check for absence without an exception.
    if (!list_->FindByKey({Variant(id)}, IEntity::IID, found)) return {};
    return QueryAs<IEntity>(found);
  }

  ComPtr<ILayerEntityListEx> list_;
};

}  // namespace

TEST_F(EntityLists, AMetadataLayerIsAnIDIndexedListWhateverTheLetterCase) {
  EXPECT_EQ(Manager().SystemEntityManager().GetEntityList("ПЛАТФОРМА.тест.виды").Get(),
            static_cast<ILayerEntityList*>(list_.Get()))
      << "one cached list for the name in any letter case";
  EXPECT_TRUE(dynamic_cast<TIDIndexedLayerEntityList*>(list_.Get())) << "the registered class wraps the layer";
  ASSERT_EQ(list_->Size(), 3);
  EXPECT_THAT(Names(*list_), ElementsAre("Первый", "Второй", "Третий")) << "in the order of \"ИД\"";

  ComPtr<IEntity> second = ByID(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Get_AttributeValue("Имя"), Variant("Второй"));
  EXPECT_EQ(second->Get_AttributeValue("Родитель"), Variant(int32_t{1}));
  EXPECT_FALSE(ByID(99)) << "an unknown key is no error";
  EXPECT_EQ(list_->GetLayer()->GetDescription()->Get_Alias(), kKinds);
  EXPECT_TRUE(list_->IsFieldRequired("Вид"));
  EXPECT_FALSE(list_->IsFieldRequired("Родитель"));

  // The key 2 exists, but its adapter does not offer ILayer. That raises an exception, unlike an
  // unknown key, which just answers false.
  ComPtr<IUnknown> found;
  try {
    list_->FindByKey({Variant(int32_t{2})}, ILayer::IID, found);
    FAIL() << "an entity is no layer";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerEntityList.FindByKey: Запрашиваемый интерфейс не поддерживается объектом");
  }
  EXPECT_TRUE(list_->FindByKeyFields("Имя", Variant("третий"), IEntity::IID, found)) << "by named fields, any case";
  EXPECT_EQ(QueryAs<IEntity>(found)->Get_AttributeValue("ИД"), Variant(int32_t{3}));
}

TEST_F(EntityLists, FiltersAndRangesLeaveTheDataAsItWas) {
  TStaticSet& data = *list_->GetLayer()->GetData();
  // The result is a list of its own. The filter is set on the shared dataset only for the search,
  // and the dataset must come back unfiltered or later reads of the list would miss rows.
  EXPECT_THAT(Names(*list_->GetByFilter("Вид=1")), ElementsAre("Первый", "Второй"));
  EXPECT_FALSE(data.Filtered());
  EXPECT_EQ(data.Filter(), "");
  EXPECT_THAT(Names(*list_->GetByFilter("Родитель is null")), ElementsAre("Первый"));

  EXPECT_ANY_THROW(list_->GetByFilter("Вид=(((")) << "an invalid filter text raises";
  EXPECT_FALSE(data.Filtered()) << "and leaves the data unfiltered";
  EXPECT_EQ(data.Filter(), "");

  // The range is taken on the list's key, here ИД = 3, and is removed again before the result is
  // returned.
  EXPECT_THAT(Names(*list_->GetByRange({Variant(int32_t{3})})), ElementsAre("Третий"));
  EXPECT_FALSE(data.HasRange());
  EXPECT_EQ(list_->Size(), 3);
}

TEST_F(EntityLists, BoundsAndChangingOperations) {
  // The valid indexes are 0 to 2, so these are the nearest wrong values on both sides.
  for (int32_t index : {-1, 3}) {
    try {
      list_->Get(index);
      FAIL() << index;
    } catch (const EIndexOutOfBoundsException& e) {
      EXPECT_EQ(e.MethodName(), "Get");
    }
  }
  try {
    list_->Add(MakeCom<TBaseObject>());
    FAIL();
  } catch (const EBaseException& e) {
    // Add ends in Insert and Set in Replace, which is why the messages name those methods and not
    // the ones called.
    EXPECT_STREQ(e.what(), "TLayerEntityList.Insert: метод не реализован");
  }
  try {
    list_->Set(0, MakeCom<TBaseObject>());
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerEntityList.Replace: метод не реализован");
  }
  // Unlike Get, Delete ignores an index past the end; with three rows, 3 is the first such index.
  list_->Delete(3);
  EXPECT_EQ(list_->Size(), 3) << "an index past the end deletes nothing";
  list_->Delete(0);
  EXPECT_EQ(list_->Size(), 2);
  EXPECT_TRUE(list_->GetLayer()->GetUpdatesPending()) << "a cached deletion of the layer";
}

TEST_F(EntityLists, AnAdapterLivesUntilItsRecordIsPostedAgain) {
  EXPECT_EQ(list_->ChangeCount(), 0);
  EXPECT_FALSE(IsEntityListChanged(list_.Get()));
  ComPtr<IUnknown> first = list_->Get(1);
  // Asking twice must give the same object, because callers compare adapters by address and hold
  // on to them.
  EXPECT_EQ(list_->Get(1).Get(), first.Get()) << "one adapter per record";
  EXPECT_TRUE(IsEntityAlive(first.Get()));

  TStaticSet& data = *list_->GetLayer()->GetData();
  // Moves the dataset to the adapter's record; without this, Edit would change whatever row the
  // data stands on.
  ASSERT_TRUE(list_->LocateEntity(QueryAs<IEntity>(first).Get()));
  data.Edit();
  data.FieldByName("Имя").SetAsString("Второй, исправленный");
  data.Post();

  // Posting ends the life of the adapter and raises the change count. The next Get makes a new
  // adapter with the new value, and the old one can no longer be located.
  EXPECT_FALSE(IsEntityAlive(first.Get())) << "the record was posted again";
  EXPECT_EQ(list_->ChangeCount(), 1);
  EXPECT_TRUE(IsEntityListChanged(list_.Get()));
  ComPtr<IUnknown> fresh = list_->Get(1);
  EXPECT_NE(fresh.Get(), first.Get());
  EXPECT_EQ(QueryAs<IEntity>(fresh)->Get_AttributeValue("Имя"), Variant("Второй, исправленный"));
  // The record still exists, but the list looks for the adapter itself and has let this one go.
  EXPECT_FALSE(list_->LocateEntity(QueryAs<IEntity>(first).Get())) << "the dead adapter is no longer held";
  EXPECT_NO_THROW(QueryAs<ILayerEntity>(first)->GetOwnerLayer()) << "a dead adapter still answers";

  ComPtr<IUnknown> held = list_->Get(0);
  list_->Clear();
  EXPECT_FALSE(IsEntityAlive(held.Get())) << "Clear finalizes every adapter made";
  EXPECT_EQ(list_->Size(), 0);
  EXPECT_EQ(list_->ChangeCount(), 2);
  // Each Clear counts as a change, even with nothing to remove, so the count goes from 2 to 3.
  list_->Clear();
  EXPECT_EQ(list_->ChangeCount(), 3) << "also on an empty list";
}

TEST_F(EntityLists, AdaptersReadAndWriteTheRecordInPlace) {
  ComPtr<IEntity> entity = ByID(1);
  TStaticSet& data = *list_->GetLayer()->GetData();
  // The value goes straight into the record's buffer, without Edit and Post. The dataset stays in
  // browse state.
  entity->Set_AttributeValue("Имя", Variant("Новое имя"));
  EXPECT_EQ(data.State(), DataSetState::Browse) << "no edit state";
  EXPECT_EQ(entity->Get_AttributeValue("имя"), Variant("Новое имя"));
  auto object = QueryAs<IObjectPropsAccessor>(entity);
  EXPECT_EQ(object->GetPropValue("Имя"), entity->Get_AttributeValue("Имя")) << "property names are column names";
  EXPECT_TRUE(entity->IsNull("Родитель"));
  EXPECT_TRUE(entity->HasAttribute("Вид"));
  EXPECT_FALSE(entity->HasAttribute("НетТакого"));
  EXPECT_ANY_THROW(entity->Get_AttributeValue("НетТакого")) << "an unknown column is refused, not read";
  EXPECT_FALSE(entity->Get_Metadata());

  // CreateEntity makes a new adapter on each call, even for the same buffer. The two read the same
  // values but are not registered with the list, so LocateEntity does not find them.
  ComPtr<IEntity> a = list_->CreateEntity(data.ActiveBuffer());
  ComPtr<IEntity> b = list_->CreateEntity(data.ActiveBuffer());
  EXPECT_NE(a.Get(), b.Get());
  EXPECT_EQ(a->Get_AttributeValue("ИД"), b->Get_AttributeValue("ИД"));
  EXPECT_FALSE(list_->LocateEntity(a.Get())) << "entities made aside are not the list's";
  EXPECT_FALSE(list_->LocateEntity(nullptr));

  EXPECT_EQ(MakeCom<TRecordAdapter>(data, kNoBuffer)->ToString(), "TRecordAdapter") << "outside a list: the base text";
  // Reading the third row moves the dataset. The text of the adapter for row 1 then describes row
  // 3, since ToString follows the dataset's position and not the adapter's own record.
  list_->Get(2);
  EXPECT_EQ(entity->ToString(), "Наименование=Третий,Вид записи=2")
      << "the natural key of the record the data stands on, by display labels";
}

TEST_F(EntityLists, ARefreshOpensTheLayerAgain) {
  ILayersEntityManager& manager = Manager().SystemEntityManager();
  // Kept across the refresh on purpose, to see what an adapter does once its layer is gone.
  ComPtr<IUnknown> held = list_->Get(0);
  manager_->RefreshCache();
  ComPtr<ILayerEntityList> again = manager.GetEntityList(kKinds);
  EXPECT_NE(again.Get(), static_cast<ILayerEntityList*>(list_.Get()));
  EXPECT_EQ(again->Size(), 3);
  EXPECT_FALSE(IsEntityAlive(held.Get())) << "the old layer's adapters went with it";
  try {
    // The adapter outlives the layer because the test holds a reference. It must answer with an
    // exception that names the field instead of reading a freed buffer.
    QueryAs<IEntity>(held)->Get_AttributeValue("Имя");
    ADD_FAILURE() << "a released adapter was read through its freed layer";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Запись уже освобождена: поле \"Имя\" не прочитать");
  }
  EXPECT_THROW(QueryAs<IEntity>(held)->HasAttribute("Имя"), EBaseException);
  EXPECT_THROW(manager.GetEntityList("Платформа.НетТакого"), EBaseException);
}

TEST_F(EntityLists, ARefreshOfTheCacheEmptiesTheNamedEntityManagersToo) {
  // These managers are created by name and keep lists of their own, so the refresh has to reach
  // them as well as the system entity manager.
  for (const char* name : {"LayersEntityManager", "LayersEntityManagerCustomized"}) {
    auto named = CreateObjectAs<ILayersEntityManager>(name);
    ASSERT_TRUE(named) << name;
    ComPtr<ILayerEntityList> before = named->GetEntityList(kKinds);
    EXPECT_EQ(named->GetEntityList(kKinds).Get(), before.Get()) << name << " keeps its list until a refresh";
    manager_->RefreshCache();
    EXPECT_NE(named->GetEntityList(kKinds).Get(), before.Get()) << name;
  }
}

TEST_F(EntityLists, TheFactoryServesRegisteredNamesFollowedOnceBySuffix) {
  ComPtr<IDynamicObjectFactory> factory = EntityListFactory();
  EXPECT_TRUE(factory->GetChild(std::string(kKinds) + "$Список"));
  // The bare name, a doubled suffix and an unregistered name are all refused: the factory takes a
  // registered name followed by the suffix exactly once.
  for (const std::string name : {std::string(kKinds), std::string(kKinds) + "$Список$Список", std::string("Нет.Такого$Список")})
    EXPECT_THROW(factory->GetChild(name), EClassNotSupported) << name;
  const std::vector<std::string> names = factory->GetSupportedClassNames();
  EXPECT_NE(std::find(names.begin(), names.end(), std::string(kKinds) + "$Список"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), std::string("Платформа.Свойства$Список")), names.end())
      << "registered at start-up";
  EXPECT_TRUE(CreateObjectAs<ILayersEntityManager>("LayersEntityManager"));
  EXPECT_TRUE(CreateObjectAs<ILayersEntityManager>("LayersEntityManagerCustomized"));
}

TEST_F(EntityLists, TheCustomizedManagerConnectsTheBlockExtensionsToItsLayers) {
  auto plain = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  auto customized = CreateObjectAs<ILayersEntityManager>("LayersEntityManagerCustomized");
  EXPECT_EQ(customized->GetEntityList(kKinds)->Size(), 3) << "opens as it is while nothing is registered";
  // The list opened above is kept, and a kept list is not opened again. It has to be dropped, or
  // the controller registered next would have no opening to take part in.
  customized->InvalidateLayer(kKinds);

  int opened = 0;
  // Stands in for the controller that connects extensions, and counts how often a layer opening
  // calls it.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою", MakeCom<mv::testing::TLambdaController>([&](IParamValues*) { ++opened; }));
  ComPtr<ILayerEntityList> list = customized->GetEntityList(kKinds);
  EXPECT_EQ(opened, 1) << "after the layer's data opened";
  EXPECT_EQ(customized->GetEntityList("платформа.тест.виды").Get(), list.Get()) << "kept: not opened again";
  // The plain manager opens the same layer for itself, and the count must stay at 1.
  plain->GetEntityList(kKinds);
  EXPECT_EQ(opened, 1) << "the plain manager connects nothing";
  EXPECT_EQ(QueryAs<ILayersEntityManager>(list->GetLayer()->GetEntityManager())->GetEntityList(kKinds).Get(), list.Get())
      << "a layer reaches the manager that made it";
}

TEST_F(EntityLists, TheManagerIsFreedWithTheLayersItsEntityManagersKeep) {
  CreateObjectAs<ILayersEntityManager>("LayersEntityManager")->GetEntityList(kKinds);
  // A handle does not keep the manager alive, so it can be used at the end to ask whether the
  // object still exists.
  const int32_t handle = Manager().ObjectHandle();
  // The test's own references go first. After the globals are freed, only a cycle between the
  // manager and its kept layers could still hold it.
  list_.Reset();
  manager_.Reset();
  FreeGlobalVars();
  EXPECT_EQ(ResolveHandle(handle), nullptr) << "no reference cycle through the kept layers";
}

namespace {

// A definition whose "Вид" (required) and "Родитель" (optional) refer to rows of its own layer.
class TKindDef : public ComImplements<TRecordAdapter> {
 public:
  using ComImplements::ComImplements;
  // ResolveReference reads the id in the column, finds the row in the given layer and keeps the
  // target in the member passed in, so a second call gives the same object while that target is
  // alive.
  ComPtr<IEntity> Get_Kind() { return QueryAs<IEntity>(ResolveReference(kind_, "Вид", kKinds, IEntity::IID, "Get_Kind")); }
  ComPtr<IEntity> Get_Parent() {
    return QueryAs<IEntity>(ResolveReference(parent_, "Родитель", kKinds, IEntity::IID, "Get_Parent"));
  }

 private:
  ComPtr<IUnknown> kind_, parent_;
};

class TKindDefList : public ComImplements<TIDIndexedLayerEntityList> {
 public:
  using ComImplements::ComImplements;

 protected:
  // The hook by which a list decides the class of its adapters; the records and the key lookup
  // stay those of the base list.
  ComPtr<TRecordAdapter> MakeItem(RecBuf buffer) override { return MakeCom<TKindDef>(*this, buffer); }
};

}  // namespace

TEST_F(EntityLists, ReferencesOfADefinitionResolveThroughTheEntityManager) {
  // The fixture has already had this layer wrapped in the plain list class. Without the refresh
  // the kept list would be returned, and its items would not be TKindDef.
  manager_->RefreshCache();
  RegisterEntityListClass<TKindDefList>(kKinds);
  auto list = Manager().SystemEntityManager().GetEntityList(kKinds);
  ComPtr<IUnknown> found;
  ASSERT_TRUE(list->FindByKey({Variant(int32_t{3})}, IEntity::IID, found));
  auto* third = dynamic_cast<TKindDef*>(found.Get());
  ASSERT_TRUE(third) << "the registered item class";
  ComPtr<IEntity> kind = third->Get_Kind();
  ASSERT_TRUE(kind);
  EXPECT_EQ(kind->Get_AttributeValue("Имя"), Variant("Второй"));
  EXPECT_EQ(third->Get_Kind().Get(), kind.Get()) << "kept while alive";
  EXPECT_EQ(third->Get_Parent()->Get_AttributeValue("ИД"), Variant(int32_t{1}));

  TStaticSet& data = *list->GetLayer()->GetData();
  // Posting the target's record ends the kept adapter, so the next Get_Kind has to look the row up
  // again and sees the new name.
  ASSERT_TRUE(QueryAs<ILayerEntityListEx>(list)->LocateEntity(kind.Get()));
  data.Edit();
  data.FieldByName("Имя").SetAsString("Второй, исправленный");
  data.Post();
  EXPECT_EQ(third->Get_Kind()->Get_AttributeValue("Имя"), Variant("Второй, исправленный"))
      << "a dead target is looked up again";

  // Both columns now point to a row that does not exist. Row 1 is still alive as the kept parent,
  // so the old answer stays although the column has changed.
  third->Set_AttributeValue("Родитель", Variant(int32_t{99}));
  third->Set_AttributeValue("Вид", Variant(int32_t{99}));
  EXPECT_EQ(third->Get_Parent()->Get_AttributeValue("ИД"), Variant(int32_t{1})) << "a live target stays kept";
  // A second adapter on the same buffer has no kept targets, so it has to resolve 99 and finds
  // nothing: the optional "Родитель" gives nil, while the required "Вид" raises EUnresolvRef with
  // the name of the getter.
  ComPtr<IEntity> fresh = QueryAs<ILayerEntityListEx>(list)->CreateEntity(third->GetRecordBuffer());
  auto* unresolved = dynamic_cast<TKindDef*>(fresh.Get());
  EXPECT_FALSE(unresolved->Get_Parent()) << "an optional reference to no row answers nil";
  try {
    unresolved->Get_Kind();
    FAIL() << "a required reference to no row";
  } catch (const EUnresolvRef& e) {
    EXPECT_EQ(e.MethodName(), "Get_Kind");
  }
}
