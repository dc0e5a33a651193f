// Versioning metadata on a throw-away database (versions_fixture.sql): typed references between
// assemblies, their types and versions, the assembly code, the walk of an assembly's versions
// tree, and the factory of batch classifier changes.

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/components/uVersionsDef.h"
#include "platform/orvanta/uOrvantaExceptions.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Every test loads the same fixture script and works as "tester". The helpers look records up by
// layer name and key, so the tests can speak of assembly codes and version numbers.
class VersionsDefinitions : public mv::testing::MetadataTest {
 protected:
  VersionsDefinitions() : MetadataTest("versions_fixture.sql") {}
  void SetUp() override { StartAs("tester"); }

  template <class I>
  ComPtr<I> Find(const char* layerName, std::vector<Variant> key) {
    // A missing row gives an empty pointer, not an error, so a test should assert the result
    // before using it. The key values must follow the order of the layer's key columns, as with
    // alias and then number for a version.
    ComPtr<IUnknown> found;
    if (!Manager().SystemEntityManager().GetEntityList(layerName)->FindByKey(key, I::IID, found)) return {};
    return QueryAs<I>(found);
  }
  ComPtr<IAssemblyDef> Assembly(int32_t code) {
    return Find<IAssemblyDef>("Платформа.Версионность.ОписаниеСборок", {Variant(code)});
  }
  ComPtr<IVersionDef> Version(const char* alias, int32_t number) {
    return Find<IVersionDef>("Платформа.Версионность.ОписаниеВерсий", {Variant(alias), Variant(number)});
  }

  // Each walked item as "alias/number" (a version in the assembly) or "parent>child".
  static std::vector<std::string> Walk(IList& tree) {
    // Goes through the iterator and not Get(i), because the two differ: the iterator descends into
    // sub-assemblies while indexes cover only the assembly's own rows. An item of neither kind is
    // skipped without notice. The list is taken by reference and must outlive the call.
    std::vector<std::string> items;
    for (ComPtr<IIterator> it = tree.Iterator(); it->HasNext();) {
      ComPtr<IUnknown> item = it->Next();
      if (auto version = QueryAs<IVersionInAssemblyDef>(item))
        items.push_back(version->Get_Version()->Get_LayerAlias() + "/" + std::to_string(version->Get_Version()->Get_Number()));
      else if (auto sub = QueryAs<IAssemblyTreeEntity>(item))
        items.push_back(std::to_string(sub->Get_Parent()->Get_Code()) + ">" + std::to_string(sub->Get_Child()->Get_Code()));
    }
    return items;
  }
};

}  // namespace

TEST_F(VersionsDefinitions, RecordsAndTheirReferences) {
  ComPtr<IAssemblyDef> main = Assembly(3001);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->Get_Number(), 1);
  EXPECT_EQ(main->Get_Remark(), "Главная");
  EXPECT_EQ(main->Get_Context(), "к1");
  ASSERT_TRUE(main->Get_AssemblyType());
  EXPECT_EQ(main->Get_AssemblyType()->Get_Name(), "Годовая");
  EXPECT_FALSE(Assembly(7001)->Get_AssemblyType()) << "an optional reference to no row answers nil";

  ComPtr<IVersionDef> approved = Version("Бюджет.Расходы", 2);
  ASSERT_TRUE(approved);
  EXPECT_EQ(approved->Get_Name(), "Утвержденная");
  // Compares pointers: following a reference and looking up by key lead to one shared record, so a
  // change made through either is seen by both.
  EXPECT_EQ(approved->Get_SourceAssembly().Get(), main.Get()) << "the same record object";
  EXPECT_FALSE(Version("Бюджет.Доходы", 2)->Get_SourceAssembly());

  const std::pair<const char*, int32_t> currentFlags[] = {{"Бюджет.Расходы", 2}, {"Бюджет.Расходы", 1}, {"Бюджет.Доходы", 1}, {"Бюджет.Доходы", 2}};
  std::vector<bool> current;
  for (const auto& [alias, number] : currentFlags) current.push_back(Version(alias, number)->Get_IsCurrent());
  EXPECT_THAT(current, ElementsAre(true, false, false, false)) << "only 1 is current (0, 2, empty are not)";

  EXPECT_TRUE(approved->Get_Context().IsNull()) << "no Контекст column";
  // Writing to an attribute that has no column is ignored without an error, and reading it still
  // gives null.
  approved->Set_Context(Variant("ignored"));
  EXPECT_TRUE(approved->Get_Context().IsNull());

  // The setter stores the assembly's code in the "КодСборки" column, and nullptr empties that
  // column, after which the reference reads as nil again.
  approved->Set_SourceAssembly(Assembly(3002).Get());
  EXPECT_EQ(approved->Get_AttributeValue("КодСборки").AsInt32(), 3002);
  approved->Set_SourceAssembly(nullptr);
  EXPECT_TRUE(approved->Get_AttributeValue("КодСборки").IsNull());
  EXPECT_FALSE(approved->Get_SourceAssembly());
}

// The code follows from type and number and is recalculated whenever either changes. The test
// keeps hold of the object, because the code is also the key that Assembly() searches by and it
// changes at each step.
TEST_F(VersionsDefinitions, TheAssemblyCodeIsTypeTimesAThousandPlusNumber) {
  ComPtr<IAssemblyDef> assembly = Assembly(3015);
  ASSERT_TRUE(assembly);
  // Without a type the thousands drop out: 3 * 1000 + 15 becomes 15. Type 5 then gives 5 * 1000 +
  // 15 = 5015, and number 7 gives 5007.
  assembly->Set_AssemblyType(nullptr);
  EXPECT_EQ(assembly->Get_Code(), 15);
  auto quarterly = Find<IAssemblyTypeDef>("Платформа.Версионность.ОписаниеТиповСборок", {Variant(5)});
  assembly->Set_AssemblyType(quarterly.Get());
  EXPECT_EQ(assembly->Get_Code(), 5015);
  EXPECT_EQ(assembly->Get_AssemblyType().Get(), quarterly.Get());
  assembly->Set_Number(7);
  EXPECT_EQ(assembly->Get_Code(), 5007);
}

TEST_F(VersionsDefinitions, AVersionReferenceNeedsBothColumns) {
  auto rows = Manager().SystemEntityManager().GetEntityList("Платформа.Версионность.ОписаниеВерсийВСборках");
  // Takes the first row with this assembly code, so it suits codes where any matching row will do.
  auto rowOf = [&](int32_t code) {
    ComPtr<IList> found = rows->GetByFilter("КодСборки=" + std::to_string(code));
    return QueryAs<IVersionInAssemblyDef>(found->Get(0));
  };
  // An absent number is reported as -1, and the alias is empty as well, which is why the expected
  // text ends in a space.
  EXPECT_EQ(ErrorOf([&] { rowOf(9000)->Get_Version(); }), "Не найдена версия -1 объекта ") << "no number";
  // Both columns are filled here, but no such version exists. The reference is resolved only when
  // it is read, so finding the row itself succeeds.
  EXPECT_EQ(ErrorOf([&] { rowOf(9001)->Get_Version(); }), "Не найдена версия 9 объекта Бюджет.Доходы");
  EXPECT_THROW(rowOf(9001)->Get_Version(), EUnresolvRef);
  EXPECT_EQ(rowOf(3001)->Get_Assembly()->Get_Code(), 3001);
}

// The list holds the assembly's own rows, versions first and then sub-assemblies, while iterating
// it goes down through each sub-assembly as it is met. Hence a size of 3 but six walked items.
TEST_F(VersionsDefinitions, AnAssemblyTreeWalksDepthFirst) {
  ComPtr<IList> tree = Assembly(3001)->GetVersionsTree();
  ASSERT_EQ(tree->Size(), 3) << "two versions and one sub-assembly";
  EXPECT_TRUE(QueryAs<IVersionInAssemblyDef>(tree->Get(0)) && QueryAs<IVersionInAssemblyDef>(tree->Get(1)));
  EXPECT_TRUE(QueryAs<IAssemblyTreeEntity>(tree->Get(2)));
  // Asking again must return the same list object, so callers share it and should not treat it as
  // a private copy.
  EXPECT_EQ(Assembly(3001)->GetVersionsTree().Get(), tree.Get()) << "kept while its lists do not change";

  // After the two versions of 3001 comes its link to 3002, then the version held by 3002, its link
  // to 5001, and last the version in 5001.
  EXPECT_THAT(Walk(*tree), ElementsAre("Бюджет.Расходы/1", "Бюджет.Расходы/2", "3001>3002", "Бюджет.Доходы/1",
                                       "3002>5001", "Бюджет.Доходы/2"));
  EXPECT_EQ(Assembly(3001)->GetVersions()->Size(), 2);
  EXPECT_EQ(Assembly(3002)->GetSubAssemblies()->Size(), 1);

  // A cycle has to end in an error naming the assembly, since a walk that kept descending would
  // never finish.
  EXPECT_EQ(ErrorOf([&] { Walk(*Assembly(7001)->GetVersionsTree()); }), "Сборка 7001 входит в саму себя");
}

TEST_F(VersionsDefinitions, AnAssemblySharedByBranchesIsWalkedOnce) {
  // A ladder of diamonds: assembly T000+i holds (T+1)000+i and (T+2)000+i, which both hold
  // T000+i+1; the last holds one version.
  int id = 100;
  // Each ladder uses three neighbouring types, 11 to 13 and 14 to 16, so their codes cannot
  // collide. Numbers go up to 40, well below the thousand that separates types. The id counter is
  // captured by reference and runs on through both ladders and all three tables.
  const auto ladder = [&](int type, int levels) {
    const auto add = [&](int t, int number) {
      Execute("insert into ASSEMBLIES values (" + std::to_string(++id) + ", " + std::to_string(t * 1000 + number) + ", " +
              std::to_string(t) + ", " + std::to_string(number) + ", null, null)");
    };
    const auto hold = [&](int parent, int child) {
      Execute("insert into ASM_TREE values (" + std::to_string(++id) + ", " + std::to_string(parent) + ", " +
              std::to_string(child) + ")");
    };
    for (int i = 0; i <= levels; ++i) {
      add(type, i);
      // The last rung has only its top assembly, which closes the final diamond and receives the
      // version inserted after the loop.
      if (i == levels) break;
      add(type + 1, i);
      add(type + 2, i);
      hold(type * 1000 + i, (type + 1) * 1000 + i);
      hold(type * 1000 + i, (type + 2) * 1000 + i);
      hold((type + 1) * 1000 + i, type * 1000 + i + 1);
      hold((type + 2) * 1000 + i, type * 1000 + i + 1);
    }
    Execute("insert into VERSIONS_IN_ASM values (" + std::to_string(++id) + ", " + std::to_string(type * 1000 + levels) +
            ", 'Бюджет.Доходы', 1)");
  };
  ladder(11, 2);
  ladder(14, 40);

  // The link 13000>11001 is listed, but 11001 is not entered again, because the branch through
  // 12000 has already walked it. The result is eight links, four for each of two levels, and one
  // version.
  EXPECT_THAT(Walk(*Assembly(11000)->GetVersionsTree()),
              ElementsAre("11000>12000", "12000>11001", "11001>12001", "12001>11002", "Бюджет.Доходы/1", "11001>13001",
                          "13001>11002", "11000>13000", "13000>11001"));
  // With 40 levels this also guards running time: 4 * 40 links and one version make 161 items,
  // whereas entering shared assemblies again would double the work at each level.
  const std::vector<std::string> deep = Walk(*Assembly(14000)->GetVersionsTree());
  EXPECT_EQ(deep.size(), 4u * 40 + 1) << "every row once, the version once; path by path it would be 2^40";
  EXPECT_EQ(std::count(deep.begin(), deep.end(), "Бюджет.Доходы/1"), 1);
}

// In this factory the class names are the names of rows, so CreateObject finds an existing record
// and makes nothing new. Two spellings give one shared object, whose "Имя" keeps the stored letter
// case.
TEST_F(VersionsDefinitions, BatchClassifierChangesByName) {
  auto changes = ObjectFactory()->GetFactory("System.PacketClassificationChanges");
  ASSERT_TRUE(changes);
  EXPECT_EQ(ObjectFactory()->FactoryCaption("System.PacketClassificationChanges"), "ПакетнаяЗаменаКлассификации");
  ComPtr<IUnknown> lower = changes->CreateObject("замена кбк 2027");
  ComPtr<IUnknown> upper = changes->CreateObject("ЗАМЕНА КБК 2027");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower.Get(), upper.Get()) << "the row itself, in any letter case";
  EXPECT_EQ(QueryAs<IEntity>(lower)->Get_AttributeValue("Имя").AsString(), "Замена КБК 2027");
  // An unknown name raises an error that quotes it, so a caller of GetChild does not get an empty
  // result to test for.
  EXPECT_EQ(ErrorOf([&] { changes->GetChild("Нет такой"); }),
            "Описание пакетной смены классификаторов под названием Нет такой отсутствует");
  EXPECT_THAT(changes->GetSupportedClassNames(), ElementsAre("Замена КБК 2027"));
}
